-- Consumables catalogue: the item views of both stock models, each item with the
-- number, name and path of its category (fEStyleIDPath selects a category's
-- subtree of items).
-- needs: 26_consumables.sql

CREATE VIEW v_Expendable AS
SELECT e.fEID, e.fENo, e.fEName, e.fEStyleID, e.fESpecMod, e.fEUnit, e.fESupply, e.fEPrice, e.fEQty, e.fRemark,
       s.fEStyleNo, s.fEStyleName, s.fParentIDPath AS fEStyleIDPath
FROM tExpendable e LEFT JOIN tExpendableStyle s ON s.fEStyleID = e.fEStyleID
GO

CREATE VIEW v_ExpendableOrder AS
SELECT e.fEID, e.fENo, e.fEName, e.fEStyleID, e.fESpecMod, e.fEUnit, e.fESupply, e.fRemark,
       s.fEStyleNo, s.fEStyleName, s.fParentIDPath AS fEStyleIDPath
FROM tExpendableOrder e LEFT JOIN tExpendableStyle s ON s.fEStyleID = e.fEStyleID
GO
