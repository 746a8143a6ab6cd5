-- Repair: one record per asset and repair. fResult "0" not repaired, "1" repaired.

CREATE TABLE tRepair (
    fID         TEXT NOT NULL PRIMARY KEY,
    fAssetId    TEXT,
    fRepairDate @DATETIME,
    fShop       TEXT,
    fMoney      @MONEY,
    fRemark     TEXT,
    fReason     TEXT DEFAULT '',
    fResult     TEXT DEFAULT '0',
    fUserId     TEXT,
    fUserName   TEXT,
    fDate       @DATE,
    fAuditorId  TEXT DEFAULT ''
)
GO
CREATE INDEX ix_tRepair_asset ON tRepair (fAssetId)
GO
