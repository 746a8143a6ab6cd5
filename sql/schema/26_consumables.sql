-- Consumables catalogue: the category tree shared by both stock models and the
-- items of the general model (tExpendable, with stock and moving-average price)
-- and of the batch model (tExpendableOrder, stock held per batch). Quantities are
-- decimal. Bill lines, batches and reports name an item by its number, so a
-- number is unique within its model.

CREATE TABLE tExpendableStyle (
    fEStyleID     TEXT NOT NULL PRIMARY KEY,
    fEStyleNo     TEXT,
    fEStyleName   TEXT,
    fParentID     TEXT,
    fParentIDPath TEXT,
    fRemark       TEXT,
    fMaxID        INTEGER DEFAULT 1
)
GO
CREATE INDEX ix_tExpendableStyle_path ON tExpendableStyle (fParentIDPath)
GO

CREATE TABLE tExpendable (
    fEID      TEXT NOT NULL PRIMARY KEY,
    fENo      TEXT,
    fEName    TEXT,
    fEStyleID TEXT,
    fESpecMod TEXT,
    fEUnit    TEXT,
    fESupply  TEXT,
    fEPrice   @MONEY DEFAULT 0,
    fEQty     @PG{NUMERIC(18,4)}@SQLITE{NUMERIC} DEFAULT 0,
    fRemark   TEXT
)
GO
CREATE UNIQUE INDEX ix_tExpendable_no ON tExpendable (fENo)
GO
CREATE INDEX ix_tExpendable_style ON tExpendable (fEStyleID)
GO

CREATE TABLE tExpendableOrder (
    fEID      TEXT NOT NULL PRIMARY KEY,
    fENo      TEXT,
    fEName    TEXT,
    fEStyleID TEXT,
    fESpecMod TEXT,
    fEUnit    TEXT,
    fESupply  TEXT,
    fRemark   TEXT
)
GO
CREATE UNIQUE INDEX ix_tExpendableOrder_no ON tExpendableOrder (fENo)
GO
CREATE INDEX ix_tExpendableOrder_style ON tExpendableOrder (fEStyleID)
GO
