-- Users and rights: login users, their groups, the groups' operation rights and
-- the rights catalogue. Every flag and rights column holds text.

CREATE TABLE userid (
    userid          TEXT NOT NULL PRIMARY KEY,
    usr_gp_id       TEXT,
    name            TEXT,
    pwd             TEXT DEFAULT '',
    crtn_dte        @DATE,
    cre_by          TEXT,
    lst_pwd_chg_dte @DATE,
    pwd_chg_req_flg TEXT DEFAULT '0',
    rowguid         TEXT
)
GO

CREATE TABLE usr_gp (
    usr_gp_id   TEXT NOT NULL PRIMARY KEY,
    Usr_Gp_Name TEXT,
    Crtn_Dte    @DATE,
    Cre_By      TEXT,
    auth_flg    TEXT DEFAULT '',
    ReDepart    TEXT DEFAULT '',
    ReStyle     TEXT DEFAULT ''
)
GO

-- Operation rights: eight "0"/"1" characters (search, add, edit, delete, export,
-- print, check, execute) per group and catalogue row.
CREATE TABLE UsrGp_Auth (
    Usr_Gp_Id       TEXT NOT NULL,
    Auth_Flg_Id     INTEGER NOT NULL,
    OperateAuth_flg TEXT,
    Crtn_Dte        @DATE,
    Cre_By          TEXT,
    PRIMARY KEY (Usr_Gp_Id, Auth_Flg_Id)
)
GO

-- The rights catalogue (reference data, never written by the program): one row
-- per governed menu item; auth_flg_id is the position in every menu-rights string
-- and runs 1..N without gaps, so the order is fixed for good once shipped.
CREATE TABLE auth_flg_dscp (
    auth_flg_id   INTEGER NOT NULL PRIMARY KEY,
    dscp          TEXT NOT NULL,
    dscpmnu       TEXT NOT NULL,
    IsOperateAuth TEXT DEFAULT '0'
)
GO
