-- The repair records with their asset's names, for the repair query, the printed
-- repair bill and the asset cards. The query binds the first eighteen columns by
-- position, so their order is fixed; the names after them are read by name.

CREATE VIEW v_rpt_repair AS
SELECT r.fID,
       r.fAssetId,
       a.fBarCode,
       a.fStyleId,
       s.fStyleName,
       d.fDepartName,
       a.fModSpec,
       a.fFixYears,
       r.fRepairDate,
       r.fShop,
       r.fRemark,
       r.fMoney,
       r.fResult,
       CASE WHEN r.fResult = '1' THEN '是' ELSE '否' END AS fResultText,
       r.fUserId,
       r.fUserName,
       r.fDate,
       r.fAuditorId,
       d.fDepartName AS fDepartmentName,
       t.fStoreSiteName,
       s.fUnit
FROM tRepair r
LEFT JOIN tAssetsStock a ON a.fAssetId = r.fAssetId
LEFT JOIN tStyle s ON s.fStyleID = a.fStyleId
LEFT JOIN tDepartment d ON d.fDepartID = a.fDepartId
LEFT JOIN tStoreSite t ON t.fStoreID = a.fStoreSiteId
GO
