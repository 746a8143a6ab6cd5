-- Base data: the four code trees (departments, property-right units, storage
-- sites, asset categories), the categories' extension-attribute labels, the flat
-- code lists and the firms (manufacturers and suppliers).
--
-- Code trees: the root is no row; its key is "A" and top-level nodes have
-- fParentID 'A'. fParentIDPath is "A." followed by each ancestor id and "." (so
-- "A." at the top); tStyle's path ends with the category's own id instead
-- ("A.X.K"). Ids of one table have one width, so a path prefix selects exactly a
-- subtree. Uniqueness of numbers and names is an editor rule (imports add rows
-- without it), so no UNIQUE constraints stand here.

CREATE TABLE tDepartment (
    fDepartID     TEXT NOT NULL PRIMARY KEY,
    fDepartNo     TEXT,
    fDepartName   TEXT,
    fShortName    TEXT,
    fParentID     TEXT,
    fParentIDPath TEXT,
    ftmp          TEXT
)
GO
CREATE INDEX ix_tDepartment_path ON tDepartment (fParentIDPath)
GO

CREATE TABLE tPropertyRight (
    fPropertyRightID   TEXT NOT NULL PRIMARY KEY,
    fPropertyRightNo   TEXT,
    fPropertyRightName TEXT,
    fShortName         TEXT,
    fParentID          TEXT,
    fParentIDPath      TEXT
)
GO
CREATE INDEX ix_tPropertyRight_path ON tPropertyRight (fParentIDPath)
GO

CREATE TABLE tStoreSite (
    fStoreID       TEXT NOT NULL PRIMARY KEY,
    fStoreSiteNo   TEXT,
    fStoreSiteName TEXT,
    fRemark        TEXT,
    fParentID      TEXT,
    fParentIDPath  TEXT
)
GO
CREATE INDEX ix_tStoreSite_path ON tStoreSite (fParentIDPath)
GO
CREATE INDEX ix_tStoreSite_no ON tStoreSite (fStoreSiteNo)
GO

-- fFixYears and fRemain are the texts of numbers (the editor's boxes);
-- fBarCodeMaxID is the counter of the category's next barcode. fStyleTip: 1 marks
-- a last-level national-standard class, NULL a freely chosen category, 0 a class
-- that cannot be picked.
CREATE TABLE tStyle (
    fStyleID      TEXT NOT NULL PRIMARY KEY,
    fStyleNo      TEXT,
    fStyleName    TEXT,
    fModSpec      TEXT,
    fUnit         TEXT,
    fFixYears     TEXT DEFAULT '1',
    fRemain       TEXT DEFAULT '0.03',
    fBarCodeHead  TEXT DEFAULT '',
    fBarCodeMaxID INTEGER DEFAULT 1,
    fDepartId     TEXT,
    fSiteId       TEXT,
    fKeeperId     TEXT,
    fRemark       TEXT,
    fParentID     TEXT,
    fParentIDPath TEXT,
    fIsTop        SMALLINT DEFAULT 0,
    fStyleTip     SMALLINT,
    fResChar1     TEXT,
    fResChar2     TEXT
)
GO
CREATE INDEX ix_tStyle_path ON tStyle (fParentIDPath)
GO

-- Labels of a category's extension attributes: fExtendVal names the asset
-- column ("fextend01".."fextend30"); fid fixes the order.
CREATE TABLE tStyleExtendDscp (
    fid         TEXT NOT NULL PRIMARY KEY,
    fStyleId    TEXT,
    fExtendVal  TEXT,
    fExtendDscp TEXT
)
GO
CREATE INDEX ix_tStyleExtendDscp_style ON tStyleExtendDscp (fStyleId)
GO

-- Flat code lists: id, number, name.
CREATE TABLE tKeeper (
    fKeepID     TEXT NOT NULL PRIMARY KEY,
    fKeeperNo   TEXT,
    fKeeperName TEXT
)
GO
CREATE TABLE tPurchaseMode (
    fPurchaseModeID   TEXT NOT NULL PRIMARY KEY,
    fPurchaseModeNo   TEXT,
    fPurchaseModeName TEXT
)
GO
CREATE TABLE tQuitMode (
    fQuitID   TEXT NOT NULL PRIMARY KEY,
    fQuitNo   TEXT,
    fQuitName TEXT
)
GO
CREATE TABLE tUseOfAsset (
    fUseOfAssetId   TEXT NOT NULL PRIMARY KEY,
    fUseOfAssetNo   TEXT,
    fUseOfAssetName TEXT
)
GO
CREATE TABLE tAssetStatus (
    fAssetStatusId   TEXT NOT NULL PRIMARY KEY,
    fAssetStatusNo   TEXT,
    fAssetStatusName TEXT
)
GO

-- Manufacturers and suppliers. fManufType: '生产商' manufacturer, '代理商'
-- supplier, empty or NULL both. The licence validity dates are "yyyy-MM-dd"
-- texts, NULL until first set.
CREATE TABLE tManufacturer (
    fManufId             TEXT NOT NULL PRIMARY KEY,
    fManufNo             TEXT,
    fManufName           TEXT,
    fAddress             TEXT,
    fManufPhone          TEXT,
    fManufLinkMan        TEXT,
    fManufEmail          TEXT,
    fManufType           TEXT,
    fManufLicence        TEXT,
    fManufUsefullife     TEXT,
    fSupplyfLicence      TEXT,
    fSupplyUsefullife    TEXT,
    fMedicalManufLicence TEXT,
    fMedicalDevlicence   TEXT,
    fBusinessLicence     TEXT,
    fBusinessUsefullife  TEXT,
    fHealthLicense       TEXT,
    fHealthUsefullife    TEXT,
    fProductCode         TEXT,
    fCompanyName         TEXT
)
GO
