-- Applications: requests for scrapping, lending, transfer and repair that an
-- auditor approves and an executor turns into the formal bill. fState "0"
-- submitted, "1" audited, "2" executed. Each header has its rows table (fFID).

CREATE TABLE tAssetQuitApply (
    fID           TEXT NOT NULL PRIMARY KEY,
    fQuitId       TEXT,
    fUserId       TEXT,
    fUserName     TEXT,
    fDate         @DATE,
    fMemo         TEXT DEFAULT '',
    fState        TEXT DEFAULT '0',
    fAuditorId    TEXT DEFAULT '',
    fAuditor      TEXT DEFAULT '',
    fTransactorId TEXT DEFAULT '',
    fTransactor   TEXT DEFAULT '',
    fBillId       TEXT DEFAULT ''
)
GO
CREATE TABLE tAssetQuitApplyDet (
    fID      TEXT NOT NULL PRIMARY KEY,
    fFID     TEXT,
    fAssetId TEXT,
    fCost    @MONEY DEFAULT 0
)
GO
CREATE INDEX ix_tAssetQuitApplyDet_f ON tAssetQuitApplyDet (fFID)
GO

CREATE TABLE tAssetLendApply (
    fID           TEXT NOT NULL PRIMARY KEY,
    fUserId       TEXT,
    fUserName     TEXT,
    fDate         @DATE,
    fMemo         TEXT DEFAULT '',
    fState        TEXT DEFAULT '0',
    fAuditorId    TEXT DEFAULT '',
    fAuditor      TEXT DEFAULT '',
    fTransactorId TEXT DEFAULT '',
    fTransactor   TEXT DEFAULT '',
    fBillId       TEXT DEFAULT ''
)
GO
CREATE TABLE tAssetLendApplyDet (
    fID             TEXT NOT NULL PRIMARY KEY,
    fFID            TEXT,
    fAssetId        TEXT,
    fbarcode        TEXT,
    fPerson         TEXT,
    fDepartmentName TEXT,
    fLendDate       @DATE,
    fReturnPlanDate @DATE,
    fUserId         TEXT,
    fUserName       TEXT
)
GO
CREATE INDEX ix_tAssetLendApplyDet_f ON tAssetLendApplyDet (fFID)
GO

CREATE TABLE tAssetMoveApply (
    fID           TEXT NOT NULL PRIMARY KEY,
    fDepartId     TEXT DEFAULT '',
    fUserId       TEXT,
    fUserName     TEXT,
    fDate         @DATE,
    fMemo         TEXT DEFAULT '',
    fState        TEXT DEFAULT '0',
    fAuditorId    TEXT DEFAULT '',
    fAuditor      TEXT DEFAULT '',
    fTransactorId TEXT DEFAULT '',
    fTransactor   TEXT DEFAULT '',
    fBillId       TEXT DEFAULT ''
)
GO
CREATE TABLE tAssetMoveApplyDet (
    fID              TEXT NOT NULL PRIMARY KEY,
    fFid             TEXT,
    fAssetId         TEXT,
    fDepartId        TEXT DEFAULT '',
    fOldDepartId     TEXT DEFAULT '',
    fSiteId          TEXT DEFAULT '',
    fOldSiteId       TEXT DEFAULT '',
    fKeeperId        TEXT DEFAULT '',
    fOldKeeperId     TEXT DEFAULT '',
    fActiveUserId    TEXT DEFAULT '',
    fOldActiveUserId TEXT DEFAULT '',
    fMoveDate        @DATE
)
GO
CREATE INDEX ix_tAssetMoveApplyDet_f ON tAssetMoveApplyDet (fFid)
GO

CREATE TABLE tAssetRepairApply (
    fID           TEXT NOT NULL PRIMARY KEY,
    fUserId       TEXT,
    fUserName     TEXT,
    fDate         @DATE,
    fMemo         TEXT DEFAULT '',
    fState        TEXT DEFAULT '0',
    fAuditorId    TEXT DEFAULT '',
    fAuditor      TEXT DEFAULT '',
    fTransactorId TEXT DEFAULT '',
    fTransactor   TEXT DEFAULT '',
    fBillId       TEXT DEFAULT ''
)
GO
CREATE TABLE tAssetRepairApplyDet (
    fID      TEXT NOT NULL PRIMARY KEY,
    fFID     TEXT,
    fAssetId TEXT,
    fShop    TEXT DEFAULT '',
    fMemo    TEXT DEFAULT '',
    fBillId  TEXT DEFAULT ''
)
GO
CREATE INDEX ix_tAssetRepairApplyDet_f ON tAssetRepairApplyDet (fFID)
GO

CREATE VIEW v_AssetLendApplyDet AS
SELECT d.fID, d.fFID, d.fAssetId, d.fbarcode AS fBarcode, d.fPerson, d.fDepartmentName, d.fLendDate,
       d.fReturnPlanDate, d.fUserId, d.fUserName, h.fMemo, h.fAuditorId, h.fState, h.fDate,
       a.fModSpec, a.fFixYears
FROM tAssetLendApplyDet d
JOIN tAssetLendApply h ON h.fID = d.fFID
LEFT JOIN tAssetsStock a ON a.fAssetId = d.fAssetId
GO

CREATE VIEW v_AssetMoveApply AS
SELECT h.fID, h.fDepartId, dp.fDepartName, h.fUserId, h.fUserName, h.fDate, h.fMemo, h.fState,
       h.fAuditorId, h.fAuditor, h.fTransactorId, h.fTransactor, h.fBillId
FROM tAssetMoveApply h
LEFT JOIN tDepartment dp ON dp.fDepartID = h.fDepartId
GO

CREATE VIEW v_AssetMoveApplyDet AS
SELECT d.fID, d.fFid AS fFID, d.fAssetId, a.fBarCode, a.fModSpec, a.fFixYears,
       d.fOldDepartId, od.fDepartName AS fOldDepartName, d.fOldSiteId, os.fStoreSiteName AS fOldSiteName,
       d.fOldKeeperId, ok.fKeeperName AS fOldKeeperName, d.fOldActiveUserId, ou.fKeeperName AS fOldActiveUserName,
       d.fMoveDate, h.fUserId, h.fUserName, h.fMemo,
       d.fDepartId, nd.fDepartName, d.fKeeperId, nk.fKeeperName, d.fActiveUserId, nu.fKeeperName AS fActiveUserName,
       d.fSiteId, ns.fStoreSiteName AS fSiteName
FROM tAssetMoveApplyDet d
JOIN tAssetMoveApply h ON h.fID = d.fFid
LEFT JOIN tAssetsStock a ON a.fAssetId = d.fAssetId
LEFT JOIN tDepartment od ON od.fDepartID = d.fOldDepartId
LEFT JOIN tStoreSite os ON os.fStoreID = d.fOldSiteId
LEFT JOIN tKeeper ok ON ok.fKeepID = d.fOldKeeperId
LEFT JOIN tKeeper ou ON ou.fKeepID = d.fOldActiveUserId
LEFT JOIN tDepartment nd ON nd.fDepartID = d.fDepartId
LEFT JOIN tKeeper nk ON nk.fKeepID = d.fKeeperId
LEFT JOIN tKeeper nu ON nu.fKeepID = d.fActiveUserId
LEFT JOIN tStoreSite ns ON ns.fStoreID = d.fSiteId
GO

CREATE VIEW v_AssetRepairApplyDet AS
SELECT d.fID AS fRowID, d.fFID, d.fAssetId, d.fShop, d.fBillId AS fRowBillId, h.fID, h.fUserId, h.fUserName,
       h.fMemo, h.fDate, h.fState, h.fAuditorId
FROM tAssetRepairApplyDet d
JOIN tAssetRepairApply h ON h.fID = d.fFID
GO
