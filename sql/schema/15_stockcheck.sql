-- Stock check: the checks and their counted assets, and the titles the check
-- forms offer. The register reads tStockCheckDet.fAssetID (an asset's history)
-- and the title view; the stock-check forms own the rest.

CREATE TABLE tStockCheck (
    fCheckID    TEXT NOT NULL PRIMARY KEY,
    fMainTitle  TEXT,
    fName       TEXT,
    fDate       @DATE,
    fUserID     TEXT,
    fUserName   TEXT,
    fAuditorId  TEXT,
    fIsOver     SMALLINT DEFAULT 0,
    fOverDate   @DATE,
    fDefaultEnd @DATE
)
GO

CREATE TABLE tStockCheckDet (
    fSubCheckID     TEXT NOT NULL PRIMARY KEY,
    fCheckID        TEXT,
    fAssetID        TEXT,
    fStoreId_theory TEXT,
    fStoreId_Actual TEXT,
    fStatus         TEXT,
    fCheckDispose   TEXT,
    fCheckResult    TEXT,
    fCheckResultId  TEXT,
    fCheckMemo      TEXT
)
GO
CREATE INDEX ix_tStockCheckDet_check ON tStockCheckDet (fCheckID)
GO
CREATE INDEX ix_tStockCheckDet_asset ON tStockCheckDet (fAssetID)
GO

-- The titles already given to stock checks, each once; a check without a title
-- offers nothing.
CREATE VIEW v_CheckMainTitle AS
SELECT DISTINCT fMainTitle
FROM tStockCheck
WHERE fMainTitle IS NOT NULL AND fMainTitle <> ''
GO
