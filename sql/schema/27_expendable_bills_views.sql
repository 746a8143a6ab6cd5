-- Consumables stock bills of the general model: the header views (the header
-- with the names of the people it names and the bill's money, the lines' price x
-- quantity each rounded to the cent) and the line views the line grids read (the
-- line with its item's name, model and unit, and its money).
-- needs: 27_expendable_bills.sql
-- needs: 26_consumables.sql

CREATE VIEW v_ExpendableRuku AS
SELECT h.fERukuID, h.fERukuDate, h.fEBuyerId, h.fSupplierId, h.fESummary, h.fEUserId, h.fState,
       h.fECheckInDate, h.fECheckInUserId,
       u.name AS fEUserName, k.fKeeperName AS fEBuyerName, m.fManufName,
       (SELECT COALESCE(SUM(ROUND(d.fEPrice * d.fEQty, 2)), 0) FROM tExpendableRukuDet d
         WHERE d.fERukuID = h.fERukuID) AS sumfEMoney
FROM tExpendableRuku h
LEFT JOIN userid u ON u.userid = h.fEUserId
LEFT JOIN tKeeper k ON k.fKeepID = h.fEBuyerId
LEFT JOIN tManufacturer m ON m.fManufId = h.fSupplierId
GO

CREATE VIEW v_ExpendableChuku AS
SELECT h.fEChukuID, h.fEChukuDate, h.fEReceiverId, h.fEDepartId, h.fESummary, h.fEUserId, h.fState,
       h.fECheckInDate, h.fECheckInUserId,
       u.name AS fEUserName, k.fKeeperName AS fEReceiverName, dp.fDepartName AS fEDepartName,
       (SELECT COALESCE(SUM(ROUND(d.fEPrice * d.fEQty, 2)), 0) FROM tExpendableChukuDet d
         WHERE d.fEChukuID = h.fEChukuID) AS sumfEMoney
FROM tExpendableChuku h
LEFT JOIN userid u ON u.userid = h.fEUserId
LEFT JOIN tKeeper k ON k.fKeepID = h.fEReceiverId
LEFT JOIN tDepartment dp ON dp.fDepartID = h.fEDepartId
GO

CREATE VIEW v_ExpendableBaofei AS
SELECT h.fEBaofeiID, h.fEBaofeiDate, h.fETransactor, h.fESummary, h.fEUserId, h.fState,
       h.fECheckInDate, h.fECheckInUserId,
       u.name AS fEUserName, k.fKeeperName AS fETransactorName,
       (SELECT COALESCE(SUM(ROUND(d.fEPrice * d.fEQty, 2)), 0) FROM tExpendableBaofeiDet d
         WHERE d.fEBaofeiID = h.fEBaofeiID) AS sumfEMoney
FROM tExpendableBaofei h
LEFT JOIN userid u ON u.userid = h.fEUserId
LEFT JOIN tKeeper k ON k.fKeepID = h.fETransactor
GO

CREATE VIEW v_ExpendablePandian AS
SELECT h.fEPandianID, h.fEPandianDate, h.fETransactor, h.fESummary, h.fEUserId, h.fState,
       h.fECheckInDate, h.fECheckInUserId,
       u.name AS fEUserName, k.fKeeperName AS fETransactorName,
       (SELECT COALESCE(SUM(d.fEDifMoney), 0) FROM tExpendablePandianDet d
         WHERE d.fEPandianID = h.fEPandianID) AS sumfEDifMoney
FROM tExpendablePandian h
LEFT JOIN userid u ON u.userid = h.fEUserId
LEFT JOIN tKeeper k ON k.fKeepID = h.fETransactor
GO

CREATE VIEW v_ExpendableRukuDet AS
SELECT d.fERukuDetID, d.fERukuID, d.fENo, d.fEPrice, d.fEQty, d.fEPrice * d.fEQty AS fEMoney,
       e.fEName, e.fESpecMod, e.fEUnit
FROM tExpendableRukuDet d LEFT JOIN tExpendable e ON e.fENo = d.fENo
GO

CREATE VIEW v_ExpendableChukuDet AS
SELECT d.fEChukuDetID, d.fEChukuID, d.fENo, d.fEPrice, d.fEQty, d.fEPrice * d.fEQty AS fEMoney,
       e.fEName, e.fESpecMod, e.fEUnit
FROM tExpendableChukuDet d LEFT JOIN tExpendable e ON e.fENo = d.fENo
GO

CREATE VIEW v_ExpendableBaofeiDet AS
SELECT d.fEBaofeiDetID, d.fEBaofeiID, d.fENo, d.fEPrice, d.fEQty, d.fEPrice * d.fEQty AS fEMoney,
       e.fEName, e.fESpecMod, e.fEUnit
FROM tExpendableBaofeiDet d LEFT JOIN tExpendable e ON e.fENo = d.fENo
GO

CREATE VIEW v_ExpendablePandianDet AS
SELECT d.fEPandianDetID, d.fEPandianID, d.fENo, d.fEPrice, d.fEOldQty, d.fENewQty, d.fEDifQty, d.fEDifMoney,
       e.fEName, e.fESpecMod, e.fEUnit
FROM tExpendablePandianDet d LEFT JOIN tExpendable e ON e.fENo = d.fENo
GO
