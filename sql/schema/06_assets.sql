-- Asset register: the asset table and the two asset views.
--
-- tAssetsStock keeps fAssetId as its first and fBarCode as its second column:
-- splitting and merging copy a row column by column by position from the third
-- on. Code columns that readers compare as text ("1", "2", "3") are text;
-- fOverState is a number. fFixYears is a whole number of years and fMonths is
-- fFixYears x 12.
-- needs: 11_basedata.sql

-- On the server the table's pages are filled half: the monthly depreciation
-- rewrites every asset's running totals, none of them indexed, and a page with
-- room takes the new row beside the old one without touching the table's ten
-- indexes (a full page sends it elsewhere and every index gets an entry). A
-- register posted every month holds the dead half in any case.
CREATE TABLE tAssetsStock (
    fAssetId               TEXT NOT NULL PRIMARY KEY,
    fBarCode               TEXT,
    fStyleId               TEXT,
    fSerial                TEXT,
    fBriefDscp             TEXT,
    fMoney                 @MONEY DEFAULT 0,
    fKeeperId              TEXT,
    fStoreSiteId           TEXT,
    fDepartId              TEXT,
    fSupply                TEXT,
    fOrderDate             @DATE,
    fPurchaseId            TEXT,
    fPurchaseNo            TEXT,
    fNumber                INTEGER DEFAULT 1,
    fModSpec               TEXT,
    fInvoice               TEXT,
    fRemainPrice           @MONEY DEFAULT 0,
    fFixYears              SMALLINT@SQLITE{ CHECK (fFixYears = CAST(fFixYears AS INTEGER))},
    fMonths                INTEGER,
    fRemain                @DOUBLE,
    fMonthDepreciation     @MONEY DEFAULT 0,
    fTotalDepreciation     @MONEY DEFAULT 0,
    fAccountNo             TEXT,
    fBudgetYear            TEXT,
    fAccountDate           @DATE,
    fAccount               TEXT,
    fParentAssetID         TEXT DEFAULT '',
    fAssetType             TEXT DEFAULT '1',
    fService               INTEGER,
    fCycDays               INTEGER,
    fUseStatus             TEXT DEFAULT '1',
    fQuitId                TEXT,
    fQuitDate              @DATE,
    fDepreciationType      TEXT,
    fUserId                TEXT,
    fUserName              TEXT,
    fDate                  @DATE,
    fRemark                TEXT,
    fDepreciationEnd       TEXT DEFAULT '0',
    fStartDepreciationTime TEXT,
    fNextDepreciationTime  TEXT,
    fEndDepreciationTime   TEXT,
    fEndDepreciationDate   @DATE,
    fOverState             INTEGER DEFAULT 0,
    fAddBatchNo            TEXT,
    fDeValue               @DOUBLE DEFAULT 0,
    fExtend01              TEXT,
    fExtend02              TEXT,
    fExtend03              TEXT,
    fExtend04              TEXT,
    fExtend05              TEXT,
    fExtend06              TEXT,
    fExtend07              TEXT,
    fExtend08              TEXT,
    fExtend09              TEXT,
    fExtend10              TEXT,
    fExtend11              TEXT,
    fExtend12              TEXT,
    fExtend13              TEXT,
    fExtend14              TEXT,
    fExtend15              TEXT,
    fExtend16              TEXT,
    fExtend17              TEXT,
    fExtend18              TEXT,
    fExtend19              TEXT,
    fExtend20              TEXT,
    fExtend21              TEXT,
    fExtend22              TEXT,
    fExtend23              TEXT,
    fExtend24              TEXT,
    fExtend25              TEXT,
    fExtend26              TEXT,
    fExtend27              TEXT,
    fExtend28              TEXT,
    fExtend29              TEXT,
    fExtend30              TEXT,
    fPropertyRightID       TEXT,
    foldAssetId            TEXT,
    fSpecMod               TEXT,
    fPicture               @BLOB,
    fActiveUserId          TEXT,
    fUseOfAssetId          TEXT,
    fAssetStatusId         TEXT,
    fManufId               TEXT,
    fTradeType             TEXT,
    fNAV                   @MONEY DEFAULT 0,
    fRemainMonth           INTEGER,
    fRuntimeEnvironment    TEXT,
    fTemperature           TEXT,
    fRelativeTemperature   TEXT,
    fIsCheckDevice         SMALLINT DEFAULT 0,
    fSupplierId            TEXT,
    fPicture2              @BLOB,
    fPicture3              @BLOB,
    fPicture4              @BLOB,
    fPicture5              @BLOB,
    fStatusFlag            TEXT DEFAULT '1',
    fWarrantyReminderFlag  SMALLINT DEFAULT 0,
    fResChar1              TEXT DEFAULT '',
    fDepreciationSn        INTEGER DEFAULT 0,
    fProductDate           @DATE
)
@PG{WITH (fillfactor = 50)}
GO
-- Writers keep barcodes unique (the barcode draw skips codes in use); the index
-- serves the many lookups by barcode, the others the lists and trees.
CREATE INDEX ix_tAssetsStock_barcode ON tAssetsStock (fBarCode)
GO
CREATE INDEX ix_tAssetsStock_style ON tAssetsStock (fStyleId)
GO
CREATE INDEX ix_tAssetsStock_depart ON tAssetsStock (fDepartId)
GO
CREATE INDEX ix_tAssetsStock_site ON tAssetsStock (fStoreSiteId)
GO
CREATE INDEX ix_tAssetsStock_parent ON tAssetsStock (fParentAssetID)
GO
CREATE INDEX ix_tAssetsStock_batch ON tAssetsStock (fAddBatchNo)
GO

-- Every column of tAssetsStock, the names of its codes (left joins: an id
-- without a base-data row gives a NULL name), the numbers and tree paths of its
-- department and site, the category path, the warranty end (purchase date plus
-- the warranty days; NULL when either is missing), the kind as text, the main
-- asset's barcode and the manufacturer's licences.
CREATE VIEW v_AssetsStock AS
SELECT x.*,
       a.fKeeperName,
       b.fStoreSiteName,
       c.fDepartName,
       d.fQuitName,
       e.fStyleName,
       e.fUnit AS fStyleUnit,
       f.fPropertyRightName,
       g.fKeeperName AS fActiveUserName,
       h.fUseOfAssetName,
       i.fPurchaseModeName,
       j.fAssetStatusName,
       k.fManufName,
       l.fManufName AS fSupplierName,
       c.fDepartNo,
       b.fStoreSiteNo,
       e.fParentIDPath AS fStyleIdPath,
       c.fParentIDPath || c.fDepartID AS fDepartIdPath,
       b.fParentIDPath || b.fStoreID AS fStoreIdPath,
       @PG{x.fOrderDate + x.fService}@SQLITE{date(x.fOrderDate, x.fService || ' days')} AS fWarrantyDate,
       CASE x.fAssetType WHEN '1' THEN '主资产' WHEN '2' THEN '附资产' WHEN '3' THEN '部件' END AS fAssetType_cn,
       CASE x.fAssetType WHEN '1' THEN 'Main Asset' WHEN '2' THEN 'Attach Asset' WHEN '3' THEN 'Component' END AS fAssetType_en,
       p.fBarCode AS fParentAssetBarcode,
       k.fManufLicence,
       k.fManufUsefullife,
       k.fSupplyfLicence,
       k.fSupplyUsefullife,
       k.fMedicalDevlicence,
       k.fMedicalManufLicence,
       k.fProductCode
FROM tAssetsStock x
LEFT JOIN tKeeper a ON a.fKeepID = x.fKeeperId
LEFT JOIN tStoreSite b ON b.fStoreID = x.fStoreSiteId
LEFT JOIN tDepartment c ON c.fDepartID = x.fDepartId
LEFT JOIN tQuitMode d ON d.fQuitID = x.fQuitId
LEFT JOIN tStyle e ON e.fStyleID = x.fStyleId
LEFT JOIN tPropertyRight f ON f.fPropertyRightID = x.fPropertyRightID
LEFT JOIN tKeeper g ON g.fKeepID = x.fActiveUserId
LEFT JOIN tUseOfAsset h ON h.fUseOfAssetId = x.fUseOfAssetId
LEFT JOIN tPurchaseMode i ON i.fPurchaseModeID = x.fPurchaseId
LEFT JOIN tAssetStatus j ON j.fAssetStatusId = x.fAssetStatusId
LEFT JOIN tManufacturer k ON k.fManufId = x.fManufId
LEFT JOIN tManufacturer l ON l.fManufId = x.fSupplierId
LEFT JOIN tAssetsStock p ON p.fAssetId = x.fParentAssetID
GO

-- The lighter asset view of the bill editors and pickers: the columns they read,
-- the columns their conditions name and the three paths.
CREATE VIEW v_AssetsStockBase AS
SELECT fAssetId, fBarCode, fModSpec, fSpecMod, fSerial, fStyleId, fStyleName, fMoney,
       fAssetType, fAssetType_cn, fAssetType_en, fParentAssetID,
       fDepartId, fDepartName, fStoreSiteId, fStoreSiteName, fKeeperId, fKeeperName,
       fActiveUserId, fActiveUserName, fFixYears, fUseStatus, fStatusFlag, fOverState,
       fOrderDate, fAccountDate, fStyleIdPath, fDepartIdPath, fStoreIdPath
FROM v_AssetsStock
GO
