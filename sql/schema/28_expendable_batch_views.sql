-- Consumables batch-stock bills: the batch view (a batch with its item and the
-- item's category, which the batch picker and the stock reports read), the
-- header views (the people's names and the bill's money, each line's price x
-- quantity rounded to the cent, so a printed total equals the sum of the printed
-- amounts) and the line views the line grids and the printout read.
-- needs: 28_expendable_batch.sql
-- needs: 26_consumables.sql
-- needs: 27_expendable_bills_views.sql

CREATE VIEW v_ExpendableStockOrder AS
SELECT b.fESID, b.fENo, b.fEPrice, b.fEQty, b.fEDate,
       e.fEID, e.fEName, e.fESpecMod, e.fEUnit, e.fEStyleID,
       s.fParentID, s.fEStyleNo, s.fEStyleName, s.fParentIDPath AS fEStyleIDPath,
       ROUND(b.fEPrice * b.fEQty, 2) AS fEMoney
FROM tExpendableStockOrder b
LEFT JOIN tExpendableOrder e ON e.fENo = b.fENo
LEFT JOIN tExpendableStyle s ON s.fEStyleID = e.fEStyleID
GO

CREATE VIEW v_ExpendableRukuOrder AS
SELECT h.fERukuID, h.fERukuDate, h.fEBuyerId, h.fSupplierId, h.fESummary, h.fEUserId, h.fState,
       h.fECheckInDate, h.fECheckInUserId,
       u.name AS fEUserName, k.fKeeperName AS fEBuyerName, m.fManufName,
       (SELECT COALESCE(SUM(ROUND(d.fEPrice * d.fEQty, 2)), 0) FROM tExpendableRukuDetOrder d
         WHERE d.fERukuID = h.fERukuID) AS sumfEMoney
FROM tExpendableRukuOrder h
LEFT JOIN userid u ON u.userid = h.fEUserId
LEFT JOIN tKeeper k ON k.fKeepID = h.fEBuyerId
LEFT JOIN tManufacturer m ON m.fManufId = h.fSupplierId
GO

CREATE VIEW v_ExpendableChukuOrder AS
SELECT h.fEChukuID, h.fEChukuDate, h.fEReceiverId, h.fEDepartId, h.fESummary, h.fEUserId, h.fState,
       h.fECheckInDate, h.fECheckInUserId,
       u.name AS fEUserName, k.fKeeperName AS fEReceiverName, dp.fDepartName AS fEDepartName,
       (SELECT COALESCE(SUM(ROUND(d.fEPrice * d.fEQty, 2)), 0) FROM tExpendableChukuDetOrder d
         WHERE d.fEChukuID = h.fEChukuID) AS sumfEMoney
FROM tExpendableChukuOrder h
LEFT JOIN userid u ON u.userid = h.fEUserId
LEFT JOIN tKeeper k ON k.fKeepID = h.fEReceiverId
LEFT JOIN tDepartment dp ON dp.fDepartID = h.fEDepartId
GO

CREATE VIEW v_ExpendableBaofeiOrder AS
SELECT h.fEBaofeiID, h.fEBaofeiDate, h.fETransactor, h.fESummary, h.fEUserId, h.fState,
       h.fECheckInDate, h.fECheckInUserId,
       u.name AS fEUserName, k.fKeeperName AS fETransactorName,
       (SELECT COALESCE(SUM(ROUND(d.fEPrice * d.fEQty, 2)), 0) FROM tExpendableBaofeiDetOrder d
         WHERE d.fEBaofeiID = h.fEBaofeiID) AS sumfEMoney
FROM tExpendableBaofeiOrder h
LEFT JOIN userid u ON u.userid = h.fEUserId
LEFT JOIN tKeeper k ON k.fKeepID = h.fETransactor
GO

CREATE VIEW v_ExpendablePandianOrder AS
SELECT h.fEPandianID, h.fEPandianDate, h.fETransactor, h.fESummary, h.fEUserId, h.fState,
       h.fECheckInDate, h.fECheckInUserId,
       u.name AS fEUserName, k.fKeeperName AS fETransactorName,
       (SELECT COALESCE(SUM(d.fEDifMoney), 0) FROM tExpendablePandianDetOrder d
         WHERE d.fEPandianID = h.fEPandianID) AS sumfEDifMoney
FROM tExpendablePandianOrder h
LEFT JOIN userid u ON u.userid = h.fEUserId
LEFT JOIN tKeeper k ON k.fKeepID = h.fETransactor
GO

CREATE VIEW v_ExpendableRukuDetOrder AS
SELECT d.fERukuDetID, d.fERukuID, d.fENo, d.fESID, d.fEPrice, d.fEQty,
       ROUND(d.fEPrice * d.fEQty, 2) AS fEMoney, e.fEName, e.fESpecMod, e.fEUnit
FROM tExpendableRukuDetOrder d LEFT JOIN tExpendableOrder e ON e.fENo = d.fENo
GO

CREATE VIEW v_ExpendableChukuDetOrder AS
SELECT d.fEChukuDetID, d.fEChukuID, d.fENo, d.fESID, d.fEPrice, d.fEQty,
       ROUND(d.fEPrice * d.fEQty, 2) AS fEMoney, e.fEName, e.fESpecMod, e.fEUnit
FROM tExpendableChukuDetOrder d LEFT JOIN tExpendableOrder e ON e.fENo = d.fENo
GO

CREATE VIEW v_ExpendableBaofeiDetOrder AS
SELECT d.fEBaofeiDetID, d.fEBaofeiID, d.fENo, d.fESID, d.fEPrice, d.fEQty,
       ROUND(d.fEPrice * d.fEQty, 2) AS fEMoney, e.fEName, e.fESpecMod, e.fEUnit
FROM tExpendableBaofeiDetOrder d LEFT JOIN tExpendableOrder e ON e.fENo = d.fENo
GO

CREATE VIEW v_ExpendablePandianDetOrder AS
SELECT d.fEPandianDetID, d.fEPandianID, d.fENo, d.fESID, d.fEPrice, d.fEOldQty, d.fENewQty, d.fEDifQty,
       d.fEDifMoney, e.fEName, e.fESpecMod, e.fEUnit
FROM tExpendablePandianDetOrder d LEFT JOIN tExpendableOrder e ON e.fENo = d.fENo
GO
