-- Depreciation: the months already posted ("yyyy-mm", each once) and one record
-- per asset and posted month (the database's own key fID).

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
