-- Application shell: the organisation-wide settings, the organisation texts and
-- the classification scheme of a server installation.

-- One row per named setting; the program updates rows and never inserts one, so
-- every key ships (sql/data/02_shell.sql).
CREATE TABLE T_SystemSet (
    S_EName    TEXT NOT NULL PRIMARY KEY,
    S_Value    TEXT,
    S_Extend01 TEXT,
    S_Extend02 TEXT,
    S_Extend03 TEXT
)
GO

-- Organisation texts. Row fId '1' with fStatusType '公司名称' holds the name that
-- report and bill titles print; readers find it by either column. fId is text on
-- both engines: readers bind it as a text parameter.
CREATE TABLE tStatus (
    fId            TEXT NOT NULL PRIMARY KEY,
    fStatusType    TEXT,
    fStatusChsName TEXT
)
GO

-- The classification scheme of a server installation ("STANDARD", "NORMAL";
-- empty or no row: not chosen yet). Only the first row counts. The SQLite file
-- keeps the scheme in BarCode.INI instead, so there the table stays empty.
CREATE TABLE tStandardStyle (
    AssetStyle TEXT
)
GO
