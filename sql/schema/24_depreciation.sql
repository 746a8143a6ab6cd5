-- Depreciation: the months already posted ("yyyy-mm", each once), one record
-- per asset and posted month (the database's own key fID), and the register's
-- depreciation columns as the monthly run reads them.
-- needs: 06_assets.sql

CREATE TABLE tBalanceHistory (
    fYearMonth TEXT NOT NULL PRIMARY KEY
)
GO

CREATE TABLE tBalance (
    fID                @AUTOID,
    fMonth             TEXT,
    fAssetId           TEXT,
    fMoney             @MONEY,
    fRemain            @DOUBLE,
    fMonths            INTEGER,
    fMonthDepreciation @MONEY,
    fTotalDepreciation @MONEY,
    fUserId            TEXT,
    fUserName          TEXT
)
GO
CREATE UNIQUE INDEX ux_tBalance_month_asset ON tBalance (fMonth, fAssetId)
GO
CREATE INDEX ix_tBalance_asset ON tBalance (fAssetId)
GO

-- One row per asset of the register: what the monthly run selects by and lists.
CREATE VIEW v_AssetBalanceCalcu AS
SELECT fAssetId, fModSpec, fBarCode, fSerial, fMoney, fMonths, fRemain, fMonthDepreciation,
       fTotalDepreciation, fNAV, fNextDepreciationTime, fEndDepreciationTime, fDepreciationEnd,
       fUseStatus, fQuitDate, fAccountDate
FROM tAssetsStock
GO
