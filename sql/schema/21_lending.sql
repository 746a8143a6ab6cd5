-- Lending and return: the bill headers and their rows. A header's fAssetId is the
-- bill's first asset. fReturnFlag is never NULL (the lending execution does not
-- write it, and the editors test it against 0). A planned return date that is
-- missing is NULL.

CREATE TABLE tLendList (
    fID             TEXT,
    fLendID         TEXT NOT NULL PRIMARY KEY,
    fAssetId        TEXT,
    fPerson         TEXT,
    fLendDate       @DATE,
    fReturnPlanDate @DATE,
    fReturnFlag     SMALLINT NOT NULL DEFAULT 0,
    fUserId         TEXT,
    fUserName       TEXT,
    fDate           @DATE,
    fAuditorId      TEXT
)
GO
CREATE INDEX ix_tLendList_asset ON tLendList (fAssetId)
GO

CREATE TABLE tLendReport (
    fID             TEXT NOT NULL PRIMARY KEY,
    fLendList       TEXT,
    fAssetId        TEXT,
    fBarcode        TEXT,
    fPerson         TEXT,
    fDepartmentName TEXT,
    fLendDate       @DATE,
    fReturnPlanDate @DATE,
    fReturnFlag     SMALLINT NOT NULL DEFAULT 0,
    fUserId         TEXT,
    fUserName       TEXT,
    fDate           @DATE
)
GO
CREATE INDEX ix_tLendReport_bill ON tLendReport (fLendList)
GO
CREATE INDEX ix_tLendReport_asset ON tLendReport (fAssetId)
GO

CREATE TABLE tReturnList (
    fID         TEXT,
    fReturnID   TEXT NOT NULL PRIMARY KEY,
    fAssetId    TEXT,
    fPerson     TEXT,
    fReturnDate @DATE,
    fUserId     TEXT,
    fDate       TEXT,
    fAuditorId  TEXT
)
GO

CREATE TABLE tReturnReport (
    fID         TEXT NOT NULL PRIMARY KEY,
    fReturnID   TEXT,
    fAssetId    TEXT,
    fBarcode    TEXT,
    fPerson     TEXT,
    fReturnDate @DATE,
    fUserId     TEXT,
    fDate       TEXT
)
GO
CREATE INDEX ix_tReturnReport_bill ON tReturnReport (fReturnID)
GO
CREATE INDEX ix_tReturnReport_asset ON tReturnReport (fAssetId)
GO
