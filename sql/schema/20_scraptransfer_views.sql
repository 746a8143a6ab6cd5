-- needs: 06_assets.sql
-- needs: 20_scraptransfer.sql
-- Views of the scrapping and transfer bills: the rows of a scrapping bill with
-- their assets (the bill editor's grid), the nine fields of a bill's assets as the
-- terminal's asset file takes them, and the transfer rows with every name looked
-- up (the asset cards' history).

CREATE VIEW v_AssetQuitDet AS
SELECT d.fID, d.fFID, d.fAssetId, d.fCost, d.fIsExit, d.fMemo,
       a.fBarCode, a.fStyleName, a.fModSpec, a.fSpecMod, a.fMoney, a.fAssetType_cn, a.fAssetType_en,
       a.fStoreSiteName, a.fDepartName, a.fKeeperName
FROM tAssetQuitDet d
LEFT JOIN v_AssetsStockBase a ON a.fAssetId = d.fAssetId
GO

CREATE VIEW v_AssetQuitHT470In AS
SELECT d.fFID, x.fAssetId AS fAssetID, x.fBarCode AS fBarcode, x.fModSpec, x.fSerial,
       k.fKeeperName, s.fStoreSiteName, p.fDepartName, x.fOrderDate, x.fFixYears
FROM tAssetQuitDet d
JOIN tAssetsStock x ON x.fAssetId = d.fAssetId
LEFT JOIN tKeeper k ON k.fKeepID = x.fKeeperId
LEFT JOIN tStoreSite s ON s.fStoreID = x.fStoreSiteId
LEFT JOIN tDepartment p ON p.fDepartID = x.fDepartId
GO

CREATE VIEW v_MoveList AS
SELECT m.fID, m.fFID, m.fAssetId, m.fMoveDate, m.fDate,
       m.fDepartId, nd.fDepartName, m.fOldDepartId, od.fDepartName AS fOldDepartName,
       m.fKeeperId, nk.fKeeperName, m.fOldKeeperId, ok.fKeeperName AS fOldKeeperName,
       m.fActiveUserId, nu.fKeeperName AS fActiveUserName, m.fOldActiveUserId, ou.fKeeperName AS fOldActiveUserName,
       m.fSiteId, ns.fStoreSiteName, m.fOldSiteId, os.fStoreSiteName AS fOldfStoreSiteName,
       m.fUserId, m.fUserName AS fUsername, m.fAuditorId, au.name AS fAuditorName
FROM tMoveList m
LEFT JOIN tDepartment nd ON nd.fDepartID = m.fDepartId
LEFT JOIN tDepartment od ON od.fDepartID = m.fOldDepartId
LEFT JOIN tKeeper nk ON nk.fKeepID = m.fKeeperId
LEFT JOIN tKeeper ok ON ok.fKeepID = m.fOldKeeperId
LEFT JOIN tKeeper nu ON nu.fKeepID = m.fActiveUserId
LEFT JOIN tKeeper ou ON ou.fKeepID = m.fOldActiveUserId
LEFT JOIN tStoreSite ns ON ns.fStoreID = m.fSiteId
LEFT JOIN tStoreSite os ON os.fStoreID = m.fOldSiteId
LEFT JOIN userid au ON au.userid = m.fAuditorId
GO
