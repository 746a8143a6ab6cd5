-- Search framework: the saved searches of the newer condition builder. One
-- T_AdvancedSearchSave row per search (its name unique over the whole table, kept
-- so by the save dialog) and one T_AdvancedSearchSaveList row per condition row,
-- in the order in which they were inserted (ASL_ID is drawn by the database).
-- The list rows keep the six texts a builder row shows and its fragment text; a
-- load rebuilds the condition from the field, operator and value texts.

CREATE TABLE T_AdvancedSearchSave (
    AS_ID     TEXT NOT NULL PRIMARY KEY,
    AS_Name   TEXT NOT NULL DEFAULT '',
    AS_Remark TEXT DEFAULT '',
    AS_UserID TEXT DEFAULT '',
    AS_Date   @DATETIME,
    Rs_No     TEXT DEFAULT ''
)
GO
CREATE INDEX ix_T_AdvancedSearchSave_rs ON T_AdvancedSearchSave (Rs_No)
GO

CREATE TABLE T_AdvancedSearchSaveList (
    ASL_ID           @AUTOID,
    AS_ID            TEXT NOT NULL,
    ASL_Relation     TEXT DEFAULT '',
    ASL_Parentheses1 TEXT DEFAULT '',
    ASL_Name         TEXT DEFAULT '',
    ASL_Opration     TEXT DEFAULT '',
    ASL_Condition    TEXT DEFAULT '',
    ASL_Parentheses2 TEXT DEFAULT '',
    ASL_Tag          TEXT DEFAULT ''
)
GO
CREATE INDEX ix_T_AdvancedSearchSaveList_as ON T_AdvancedSearchSaveList (AS_ID, ASL_ID)
GO
