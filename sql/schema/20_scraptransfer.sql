-- Scrapping and transfer: scrapping bills with their assets, transfer bills with
-- one row per asset moved. The register's reference checks read the asset,
-- department, site, keeper and user columns; the forced delete of an asset's
-- history removes its rows.

CREATE TABLE tAssetQuit (
    fID        TEXT NOT NULL PRIMARY KEY,
    fQuitId    TEXT,
    fDate      TEXT,
    fUserId    TEXT,
    fUserName  TEXT,
    fAuditorId TEXT,
    fMemo      TEXT,
    fIsOver    SMALLINT DEFAULT 0
)
GO
CREATE INDEX ix_tAssetQuit_quit ON tAssetQuit (fQuitId)
GO

CREATE TABLE tAssetQuitDet (
    fID      TEXT NOT NULL PRIMARY KEY,
    fFID     TEXT,
    fAssetId TEXT,
    fCost    @MONEY DEFAULT 0,
    fIsExit  SMALLINT DEFAULT 0,
    fMemo    TEXT
)
GO
CREATE INDEX ix_tAssetQuitDet_bill ON tAssetQuitDet (fFID)
GO
CREATE INDEX ix_tAssetQuitDet_asset ON tAssetQuitDet (fAssetId)
GO

CREATE TABLE tAssetMove (
    fID        TEXT NOT NULL PRIMARY KEY,
    fDepartId  TEXT,
    fMoveDate  TEXT,
    fUserId    TEXT,
    fUserName  TEXT,
    fDate      TEXT,
    fAuditorId TEXT
)
GO

-- fID is the database's own key; the stock check writes rows without a bill
-- (fFID '').
CREATE TABLE tMoveList (
    fID              @AUTOID,
    fFID             TEXT DEFAULT '',
    fAssetId         TEXT,
    fDepartId        TEXT,
    fOldDepartId     TEXT,
    fSiteId          TEXT,
    fOldSiteId       TEXT,
    fKeeperId        TEXT,
    fOldKeeperId     TEXT,
    fActiveUserId    TEXT,
    fOldActiveUserId TEXT,
    fMoveDate        TEXT,
    fDate            TEXT,
    fUserId          TEXT,
    fUserName        TEXT,
    fAuditorId       TEXT
)
GO
CREATE INDEX ix_tMoveList_bill ON tMoveList (fFID)
GO
CREATE INDEX ix_tMoveList_asset ON tMoveList (fAssetId)
GO
