-- Consumables stock bills of the general model: goods-in, issue, scrap and stock
-- count, each a header and its lines. fState "0" saved, "1" posted. Amounts are
-- price x quantity and not stored; quantities are decimal. Dates are
-- "yyyy-MM-dd" texts.
-- needs: 26_consumables.sql

CREATE TABLE tExpendableRuku (
    fERukuID        TEXT NOT NULL PRIMARY KEY,
    fERukuDate      TEXT,
    fEBuyerId       TEXT DEFAULT '',
    fSupplierId     TEXT DEFAULT '',
    fESummary       TEXT,
    fEUserId        TEXT,
    fState          TEXT DEFAULT '0',
    fECheckInDate   @DATE,
    fECheckInUserId TEXT DEFAULT ''
)
GO

CREATE TABLE tExpendableRukuDet (
    fERukuDetID    TEXT NOT NULL PRIMARY KEY,
    fERukuID       TEXT,
    fENo           TEXT,

    fEPrice        @MONEY DEFAULT 0,
    fEQty          @PG{NUMERIC(18,4)}@SQLITE{NUMERIC} DEFAULT 0
)
GO
CREATE INDEX ix_tExpendableRukuDet_bill ON tExpendableRukuDet (fERukuID)
GO
CREATE INDEX ix_tExpendableRukuDet_no ON tExpendableRukuDet (fENo)
GO

CREATE TABLE tExpendableChuku (
    fEChukuID        TEXT NOT NULL PRIMARY KEY,
    fEChukuDate     TEXT,
    fEReceiverId    TEXT,
    fEDepartId      TEXT,
    fESummary       TEXT,
    fEUserId        TEXT,
    fState          TEXT DEFAULT '0',
    fECheckInDate   @DATE,
    fECheckInUserId TEXT DEFAULT ''
)
GO

CREATE TABLE tExpendableChukuDet (
    fEChukuDetID    TEXT NOT NULL PRIMARY KEY,
    fEChukuID       TEXT,
    fENo           TEXT,

    fEPrice        @MONEY DEFAULT 0,
    fEQty          @PG{NUMERIC(18,4)}@SQLITE{NUMERIC} DEFAULT 0
)
GO
CREATE INDEX ix_tExpendableChukuDet_bill ON tExpendableChukuDet (fEChukuID)
GO
CREATE INDEX ix_tExpendableChukuDet_no ON tExpendableChukuDet (fENo)
GO

CREATE TABLE tExpendableBaofei (
    fEBaofeiID        TEXT NOT NULL PRIMARY KEY,
    fEBaofeiDate    TEXT,
    fETransactor    TEXT,
    fESummary       TEXT,
    fEUserId        TEXT,
    fState          TEXT DEFAULT '0',
    fECheckInDate   @DATE,
    fECheckInUserId TEXT DEFAULT ''
)
GO

CREATE TABLE tExpendableBaofeiDet (
    fEBaofeiDetID    TEXT NOT NULL PRIMARY KEY,
    fEBaofeiID       TEXT,
    fENo           TEXT,

    fEPrice        @MONEY DEFAULT 0,
    fEQty          @PG{NUMERIC(18,4)}@SQLITE{NUMERIC} DEFAULT 0
)
GO
CREATE INDEX ix_tExpendableBaofeiDet_bill ON tExpendableBaofeiDet (fEBaofeiID)
GO
CREATE INDEX ix_tExpendableBaofeiDet_no ON tExpendableBaofeiDet (fENo)
GO

CREATE TABLE tExpendablePandian (
    fEPandianID        TEXT NOT NULL PRIMARY KEY,
    fEPandianDate   TEXT,
    fETransactor    TEXT,
    fESummary       TEXT,
    fEUserId        TEXT,
    fState          TEXT DEFAULT '0',
    fECheckInDate   @DATE,
    fECheckInUserId TEXT DEFAULT ''
)
GO

CREATE TABLE tExpendablePandianDet (
    fEPandianDetID    TEXT NOT NULL PRIMARY KEY,
    fEPandianID       TEXT,
    fENo           TEXT,

    fEPrice        @MONEY DEFAULT 0,
    fEOldQty       @PG{NUMERIC(18,4)}@SQLITE{NUMERIC} DEFAULT 0,
    fENewQty       @PG{NUMERIC(18,4)}@SQLITE{NUMERIC} DEFAULT 0,
    fEDifQty       @PG{NUMERIC(18,4)}@SQLITE{NUMERIC} DEFAULT 0,
    fEDifMoney     @MONEY DEFAULT 0
)
GO
CREATE INDEX ix_tExpendablePandianDet_bill ON tExpendablePandianDet (fEPandianID)
GO
CREATE INDEX ix_tExpendablePandianDet_no ON tExpendablePandianDet (fENo)
GO

