-- Core services: the serial counters from which every new id and bill number is
-- drawn. One row per key; the rows ship with the database (sql/data/01_sysno.sql)
-- and the program never adds or removes one. The server-time query also reads
-- this table, so it always holds rows.

CREATE TABLE T_SysNo (
    SN_ID        INTEGER NOT NULL PRIMARY KEY,
    SN_TableName TEXT NOT NULL,
    SN_NoHead    TEXT DEFAULT '',
    sn_long      SMALLINT DEFAULT 10,
    Sn_Year      TEXT DEFAULT '',
    SN_Index     INTEGER DEFAULT 0
)
GO
