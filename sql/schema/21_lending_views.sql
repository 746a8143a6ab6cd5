-- needs: 06_assets.sql
-- needs: 11_basedata.sql
-- needs: 21_lending.sql
-- Views of the lending and return bills: the rows of a lending bill with their
-- assets (the lending editor's grid), every lending row with its header (the
-- lending list, the printed lending bill, the lending scans' look-up) and every
-- return row with its header and asset (the return editor and list).
--
-- A lending row's return date pairs it with a return as the printed return bill
-- does: a returned row takes the earliest return row of its asset dated on or
-- after its lend date; an open row has none.

CREATE VIEW v_lendreportlist AS
SELECT r.fID, r.fAssetId, r.fLendList, a.fSerial, r.fBarcode, a.fModSpec, a.fFixYears,
       r.fPerson, r.fDepartmentName, r.fLendDate, r.fReturnPlanDate,
       CASE WHEN r.fReturnFlag <> 0 THEN
           (SELECT MIN(t.fReturnDate) FROM tReturnReport t
            WHERE t.fAssetId = r.fAssetId AND t.fReturnDate >= r.fLendDate)
       END AS fReturnDate,
       r.fReturnFlag, r.fUserId, r.fUserName, r.fDate
FROM tLendReport r
LEFT JOIN tAssetsStock a ON a.fAssetId = r.fAssetId
GO

CREATE VIEW v_lendlist AS
SELECT h.fID, r.fID AS fFid, h.fLendID AS fLendId, r.fAssetId, r.fBarcode, a.fModSpec, s.fStyleName,
       r.fDepartmentName, h.fPerson, h.fLendDate, h.fReturnPlanDate,
       CASE WHEN r.fReturnFlag <> 0 THEN
           (SELECT MIN(t.fReturnDate) FROM tReturnReport t
            WHERE t.fAssetId = r.fAssetId AND t.fReturnDate >= r.fLendDate)
       END AS fReturnDate,
       h.fReturnFlag AS lendListReturnFlag, h.fUserName, h.fDate,
       r.fReturnFlag, r.fLendDate AS fRowLendDate, h.fAuditorId
FROM tLendReport r
JOIN tLendList h ON h.fLendID = r.fLendList
LEFT JOIN tAssetsStock a ON a.fAssetId = r.fAssetId
LEFT JOIN tStyle s ON s.fStyleID = a.fStyleId
GO

CREATE VIEW v_returnList AS
SELECT h.fID, r.fID AS fFid, r.fReturnID, r.fAssetId, r.fBarcode, a.fSerial, a.fModSpec, a.fFixYears,
       s.fStyleName, r.fPerson, r.fReturnDate, r.fUserId, r.fDate, h.fAuditorId
FROM tReturnReport r
JOIN tReturnList h ON h.fReturnID = r.fReturnID
LEFT JOIN tAssetsStock a ON a.fAssetId = r.fAssetId
LEFT JOIN tStyle s ON s.fStyleID = a.fStyleId
GO
