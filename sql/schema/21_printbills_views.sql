-- needs: 06_assets.sql
-- needs: 11_basedata.sql
-- needs: 21_lending.sql
-- needs: 22_repair.sql
-- Views that the printed bills and the asset cards read: the lending rows with
-- their bill's header and asset, and the repair records with their asset's names.

-- One row per lending row; the header's columns repeated on each. A returned row's
-- return date is the first return of its asset on or after its lending date.
CREATE VIEW v_lendlist AS
SELECT h.fID, r.fID AS fFid, r.fLendList AS fLendId, r.fAssetId, x.fBarCode AS fBarcode, x.fModSpec,
       b.fStyleName, r.fDepartmentName, r.fPerson, r.fLendDate, r.fReturnPlanDate,
       CASE WHEN r.fReturnFlag = 1 THEN
           (SELECT MIN(t.fReturnDate) FROM tReturnReport t
            WHERE t.fAssetId = r.fAssetId AND t.fReturnDate >= r.fLendDate)
       END AS fReturnDate,
       h.fReturnFlag AS lendListReturnFlag, r.fUserName, r.fDate
FROM tLendReport r
LEFT JOIN tLendList h ON h.fLendID = r.fLendList
LEFT JOIN tAssetsStock x ON x.fAssetId = r.fAssetId
LEFT JOIN tStyle b ON b.fStyleID = x.fStyleId
GO

-- One row per repair record. The first eighteen columns are read by position.
CREATE VIEW v_rpt_repair AS
SELECT t.fID, t.fAssetId, x.fBarCode, b.fStyleNo, b.fStyleName, d.fDepartName, x.fModSpec, x.fFixYears,
       t.fRepairDate, t.fShop, t.fRemark, t.fMoney, t.fResult, t.fResult AS fResultText,
       t.fUserId, t.fUserName, t.fDate, t.fAuditorId,
       d.fDepartName AS fDepartmentName, s.fStoreSiteName, b.fUnit
FROM tRepair t
LEFT JOIN tAssetsStock x ON x.fAssetId = t.fAssetId
LEFT JOIN tStyle b ON b.fStyleID = x.fStyleId
LEFT JOIN tDepartment d ON d.fDepartID = x.fDepartId
LEFT JOIN tStoreSite s ON s.fStoreID = x.fStoreSiteId
GO
