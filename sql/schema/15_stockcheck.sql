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

-- The assets of each check as the terminal's asset list shows them: the asset's
-- own columns and the names of its keeper, site and department as they are now.
CREATE VIEW v_HT470In AS
SELECT d.fCheckID, d.fSubCheckID, x.fAssetId AS fAssetID, x.fBarCode AS fBarcode, x.fModSpec, x.fSerial,
       k.fKeeperName, s.fStoreSiteName, p.fDepartName, x.fOrderDate, x.fFixYears
FROM tStockCheckDet d
JOIN tAssetsStock x ON x.fAssetId = d.fAssetID
LEFT JOIN tKeeper k ON k.fKeepID = x.fKeeperId
LEFT JOIN tStoreSite s ON s.fStoreID = x.fStoreSiteId
LEFT JOIN tDepartment p ON p.fDepartID = x.fDepartId
GO

-- One row per detail row with the asset, its category and department, the book
-- site and the found site. A surplus row (status '2') carries the site where it
-- was scanned as its book site, so the reports place it where it was found. The
-- execution grid (RS05000032) and the plan grid (RS05000034) read it too. The
-- asset's department and category ids carry the group's data scope; a row with
-- no registered asset has them empty, so the scope never hides it.
CREATE VIEW v_Grid_StockCheckDet AS
SELECT d.fSubCheckID, d.fCheckID, d.fAssetID, d.fStatus, d.fCheckDispose, d.fCheckResult, d.fCheckResultId,
       COALESCE(x.fDepartId, '') AS fDepartId, COALESCE(x.fStyleId, '') AS fStyleId,
       d.fCheckMemo, d.fStoreId_theory, d.fStoreId_Actual,
       x.fBarCode AS fBarcode, x.fModSpec, x.foldAssetId, e.fStyleName, p.fDepartName, x.fMoney, x.fNumber,
       t.fStoreSiteNo AS fStoreSiteNo_Theory, t.fStoreSiteName AS fStoreSiteName_Theory,
       COALESCE(a.fStoreSiteNo, '') AS fStoreSiteNo_Actual, COALESCE(a.fStoreSiteName, '') AS fStoreSiteName_Actual,
       e.fParentIDPath AS fStyleIdPath,
       p.fParentIDPath || p.fDepartID AS fDepartIdPath,
       t.fParentIDPath || t.fStoreID AS fStoreIdPath_theory
FROM tStockCheckDet d
LEFT JOIN tAssetsStock x ON x.fAssetId = d.fAssetID
LEFT JOIN tStyle e ON e.fStyleID = x.fStyleId
LEFT JOIN tDepartment p ON p.fDepartID = x.fDepartId
LEFT JOIN tStoreSite t ON t.fStoreID = d.fStoreId_theory
LEFT JOIN tStoreSite a ON a.fStoreID = d.fStoreId_Actual
GO
