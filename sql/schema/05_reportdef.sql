-- Report and grid definitions: one T_RptSet row per list or report, and its
-- ordered columns in T_RptSetDet. The rows ship with the database
-- (sql/data/05_reportdef.sql); the program changes them only where an operator
-- or the administrator changes a layout, and adds rows for new definitions.
--
-- Flags are 0/1 small integers on both engines: the loads take any nonzero value
-- as true and the condition builders select "Rsd_IsUserSet = 1". Columns that
-- the loads convert straight to their type (a Null there stops the load) are NOT
-- NULL with a default, so rows written by the definition editor, which names only
-- some columns, load back.

CREATE TABLE T_RptSet (
    Rs_No                  TEXT NOT NULL PRIMARY KEY,
    Rs_ChineseName         TEXT DEFAULT '',
    Rs_EnglishName         TEXT DEFAULT '',
    Rs_ClassName           TEXT DEFAULT '',
    Rs_TableName           TEXT DEFAULT '',
    Rs_KeyName             TEXT NOT NULL DEFAULT '',
    Rs_MaxRec              TEXT DEFAULT '0',
    Rs_PKName              TEXT DEFAULT '',
    Rs_rptSearchSql        TEXT DEFAULT '',
    Rs_rptPaperTitle       TEXT DEFAULT '',
    Rs_rptUseType          TEXT DEFAULT '',
    Rs_rptPaperSize        SMALLINT DEFAULT 0,
    Rs_rptPaperWidth       SMALLINT DEFAULT 0,
    Rs_rptPaperHeight      SMALLINT DEFAULT 0,
    Rs_rptPrintOrientation SMALLINT DEFAULT 0,
    Rs_Memo                TEXT DEFAULT '',
    -- The user group's data scope over every list and report of this
    -- definition: 0 none (rows that are not assets); 1 the source carries the
    -- asset's own fDepartId and fStyleId; 2 the source carries the asset's
    -- fAssetId only (bill lines, depreciation rows), so the scope goes through
    -- the asset's own department and category.
    Rs_DataScope           SMALLINT NOT NULL DEFAULT 0
)
GO

CREATE TABLE T_RptSetDet (
    Rsd_No              TEXT NOT NULL PRIMARY KEY,
    Rsd_FNo             TEXT NOT NULL,
    Rsd_ChineseName     TEXT DEFAULT '',
    Rsd_EnglishName     TEXT DEFAULT '',
    Rsd_ExpressionCN    TEXT DEFAULT '',
    Rsd_ExpressionEN    TEXT DEFAULT '',
    Rsd_ClassName       TEXT DEFAULT '',
    Rsd_TableName       TEXT DEFAULT '',
    Rsd_FieldName       TEXT DEFAULT '',
    Rsd_FieldType       TEXT DEFAULT '',
    Rsd_Sn              SMALLINT DEFAULT 0,
    Rsd_IsVisible       SMALLINT NOT NULL DEFAULT 0,
    Rsd_IsUserSet       SMALLINT NOT NULL DEFAULT 0,
    Rsd_IsEdit          SMALLINT NOT NULL DEFAULT 0,
    Rsd_Width           @DOUBLE DEFAULT 0,
    Rsd_IsSelfField     SMALLINT NOT NULL DEFAULT 0,
    Rsd_NewFormTag      TEXT DEFAULT '',
    Rsd_NewFormRtnClass TEXT DEFAULT '',
    Rsd_DisplayMode     SMALLINT NOT NULL DEFAULT 0,
    Rsd_ComboText       TEXT NOT NULL DEFAULT '',
    Rsd_ComboFillMode   SMALLINT NOT NULL DEFAULT 0,
    Rsd_ComboValueType  SMALLINT NOT NULL DEFAULT 0
)
GO
-- Every grid fill reads one definition's columns in order.
CREATE INDEX ix_T_RptSetDet_fno ON T_RptSetDet (Rsd_FNo, Rsd_Sn)
GO
