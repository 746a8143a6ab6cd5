-- Consumables batch-stock bills: the stock batches (one per posted goods-in
-- line, with its own price and the quantity left) and the four bills of the
-- batch model, whose lines name their batch in fESID.
-- Batch prices keep three decimals (a batch bought at 2.345 stays 2.345).
-- needs: 26_consumables.sql

CREATE TABLE tExpendableStockOrder (
    fESID  TEXT NOT NULL PRIMARY KEY,
    fENo   TEXT,
    fEPrice @PG{NUMERIC(18,3)}@SQLITE{NUMERIC} DEFAULT 0,
    fEQty  @PG{NUMERIC(18,4)}@SQLITE{NUMERIC} DEFAULT 0,
    fEDate TEXT
)
GO
CREATE INDEX ix_tExpendableStockOrder_no ON tExpendableStockOrder (fENo)
GO

CREATE TABLE tExpendableRukuOrder (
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

CREATE TABLE tExpendableRukuDetOrder (
    fERukuDetID    TEXT NOT NULL PRIMARY KEY,
    fERukuID       TEXT,
    fENo           TEXT,
    fESID          TEXT,
    fEPrice        @PG{NUMERIC(18,3)}@SQLITE{NUMERIC} DEFAULT 0,
    fEQty          @PG{NUMERIC(18,4)}@SQLITE{NUMERIC} DEFAULT 0
)
GO
CREATE INDEX ix_tExpendableRukuDetOrder_bill ON tExpendableRukuDetOrder (fERukuID)
GO
CREATE INDEX ix_tExpendableRukuDetOrder_no ON tExpendableRukuDetOrder (fENo)
GO
CREATE INDEX ix_tExpendableRukuDetOrder_batch ON tExpendableRukuDetOrder (fESID)
GO

CREATE TABLE tExpendableChukuOrder (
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

CREATE TABLE tExpendableChukuDetOrder (
    fEChukuDetID    TEXT NOT NULL PRIMARY KEY,
    fEChukuID       TEXT,
    fENo           TEXT,
    fESID          TEXT,
    fEPrice        @PG{NUMERIC(18,3)}@SQLITE{NUMERIC} DEFAULT 0,
    fEQty          @PG{NUMERIC(18,4)}@SQLITE{NUMERIC} DEFAULT 0
)
GO
CREATE INDEX ix_tExpendableChukuDetOrder_bill ON tExpendableChukuDetOrder (fEChukuID)
GO
CREATE INDEX ix_tExpendableChukuDetOrder_no ON tExpendableChukuDetOrder (fENo)
GO
CREATE INDEX ix_tExpendableChukuDetOrder_batch ON tExpendableChukuDetOrder (fESID)
GO

CREATE TABLE tExpendableBaofeiOrder (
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

CREATE TABLE tExpendableBaofeiDetOrder (
    fEBaofeiDetID    TEXT NOT NULL PRIMARY KEY,
    fEBaofeiID       TEXT,
    fENo           TEXT,
    fESID          TEXT,
    fEPrice        @PG{NUMERIC(18,3)}@SQLITE{NUMERIC} DEFAULT 0,
    fEQty          @PG{NUMERIC(18,4)}@SQLITE{NUMERIC} DEFAULT 0
)
GO
CREATE INDEX ix_tExpendableBaofeiDetOrder_bill ON tExpendableBaofeiDetOrder (fEBaofeiID)
GO
CREATE INDEX ix_tExpendableBaofeiDetOrder_no ON tExpendableBaofeiDetOrder (fENo)
GO
CREATE INDEX ix_tExpendableBaofeiDetOrder_batch ON tExpendableBaofeiDetOrder (fESID)
GO

CREATE TABLE tExpendablePandianOrder (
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

CREATE TABLE tExpendablePandianDetOrder (
    fEPandianDetID    TEXT NOT NULL PRIMARY KEY,
    fEPandianID       TEXT,
    fENo           TEXT,
    fESID          TEXT,
    fEPrice        @PG{NUMERIC(18,3)}@SQLITE{NUMERIC} DEFAULT 0,
    fEOldQty       @PG{NUMERIC(18,4)}@SQLITE{NUMERIC} DEFAULT 0,
    fENewQty       @PG{NUMERIC(18,4)}@SQLITE{NUMERIC} DEFAULT 0,
    fEDifQty       @PG{NUMERIC(18,4)}@SQLITE{NUMERIC} DEFAULT 0,
    fEDifMoney     @MONEY DEFAULT 0
)
GO
CREATE INDEX ix_tExpendablePandianDetOrder_bill ON tExpendablePandianDetOrder (fEPandianID)
GO
CREATE INDEX ix_tExpendablePandianDetOrder_no ON tExpendablePandianDetOrder (fENo)
GO
CREATE INDEX ix_tExpendablePandianDetOrder_batch ON tExpendablePandianDetOrder (fESID)
GO

