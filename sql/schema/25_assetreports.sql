-- needs: 06_assets.sql
-- Views of the asset reports. v_WillQuit: the register view under the name the
-- will-quit list and browse read (every column of v_AssetsStock, so the query
-- panel's columns, the order and label columns and the three paths). rpt_AssetDetail:
-- the additions and decreases of the asset detail report, one addition per asset
-- (components aside, as in the change reports) on its fAccountDate and one decrease per scrapped asset
-- (fUseStatus '3') on its fQuitDate, counting fNumber and valuing fMoney; an asset
-- without the date gives no row. fDepartId and fStyleId carry the group's scope.
CREATE VIEW v_WillQuit AS
SELECT * FROM v_AssetsStock
GO
CREATE VIEW rpt_AssetDetail AS
SELECT fAssetId, fAccountDate AS fHappenDate, fStyleName, fModSpec,
       fNumber AS fAddNum, fMoney AS fAddMoney, 0 AS fDeNum, 0 AS fDeMoney,
       fStyleIdPath, fDepartIdPath, fStoreIdPath, fDepartId, fStyleId
FROM v_AssetsStock
WHERE fAccountDate IS NOT NULL AND fAssetType <> '3'
UNION ALL
SELECT fAssetId, fQuitDate AS fHappenDate, fStyleName, fModSpec,
       0 AS fAddNum, 0 AS fAddMoney, fNumber AS fDeNum, fMoney AS fDeMoney,
       fStyleIdPath, fDepartIdPath, fStoreIdPath, fDepartId, fStyleId
FROM v_AssetsStock
WHERE fUseStatus = '3' AND fQuitDate IS NOT NULL AND fAssetType <> '3'
GO
