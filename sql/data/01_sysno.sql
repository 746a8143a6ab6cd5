-- The serial counters, one row per key that the program draws from (55 keys,
-- matched without regard to case). Every number is 10 characters: prefix, the
-- two-digit year and the zero-padded counter. No prefix except the report
-- definitions, whose keys keep the "RS" + eight digits shape of the shipped ones,
-- and the add-batch numbers of the asset entry, "Add" and 20 characters in all.
-- Sn_Year empty: the first draw starts the current year at counter 1.

INSERT INTO T_SysNo (SN_ID, SN_TableName, SN_NoHead, sn_long, Sn_Year, SN_Index) VALUES (1, 'T_RptSet', 'RS', 10, '', 0)
GO
INSERT INTO T_SysNo (SN_ID, SN_TableName, SN_NoHead, sn_long, Sn_Year, SN_Index) VALUES (2, 'T_RptSetDet', '', 10, '', 0)
GO
INSERT INTO T_SysNo (SN_ID, SN_TableName, SN_NoHead, sn_long, Sn_Year, SN_Index) VALUES (3, 'tAssetsStock', '', 10, '', 0)
GO
INSERT INTO T_SysNo (SN_ID, SN_TableName, SN_NoHead, sn_long, Sn_Year, SN_Index) VALUES (4, 'T_AdvancedSearchSave', '', 10, '', 0)
GO
INSERT INTO T_SysNo (SN_ID, SN_TableName, SN_NoHead, sn_long, Sn_Year, SN_Index) VALUES (5, 'tAssetStatus', '', 10, '', 0)
GO
INSERT INTO T_SysNo (SN_ID, SN_TableName, SN_NoHead, sn_long, Sn_Year, SN_Index) VALUES (6, 'tDepartment', '', 10, '', 0)
GO
INSERT INTO T_SysNo (SN_ID, SN_TableName, SN_NoHead, sn_long, Sn_Year, SN_Index) VALUES (7, 'tKeeper', '', 10, '', 0)
GO
INSERT INTO T_SysNo (SN_ID, SN_TableName, SN_NoHead, sn_long, Sn_Year, SN_Index) VALUES (8, 'tManufacturer', '', 10, '', 0)
GO
INSERT INTO T_SysNo (SN_ID, SN_TableName, SN_NoHead, sn_long, Sn_Year, SN_Index) VALUES (9, 'tPropertyRight', '', 10, '', 0)
GO
INSERT INTO T_SysNo (SN_ID, SN_TableName, SN_NoHead, sn_long, Sn_Year, SN_Index) VALUES (10, 'tPurchaseMode', '', 10, '', 0)
GO
INSERT INTO T_SysNo (SN_ID, SN_TableName, SN_NoHead, sn_long, Sn_Year, SN_Index) VALUES (11, 'tQuitMode', '', 10, '', 0)
GO
INSERT INTO T_SysNo (SN_ID, SN_TableName, SN_NoHead, sn_long, Sn_Year, SN_Index) VALUES (12, 'tStoreSite', '', 10, '', 0)
GO
INSERT INTO T_SysNo (SN_ID, SN_TableName, SN_NoHead, sn_long, Sn_Year, SN_Index) VALUES (13, 'tStyle', '', 10, '', 0)
GO
INSERT INTO T_SysNo (SN_ID, SN_TableName, SN_NoHead, sn_long, Sn_Year, SN_Index) VALUES (14, 'tStyleExtendDscp', '', 10, '', 0)
GO
INSERT INTO T_SysNo (SN_ID, SN_TableName, SN_NoHead, sn_long, Sn_Year, SN_Index) VALUES (15, 'tUseOfAsset', '', 10, '', 0)
GO
INSERT INTO T_SysNo (SN_ID, SN_TableName, SN_NoHead, sn_long, Sn_Year, SN_Index) VALUES (16, 'tStockCheck', '', 10, '', 0)
GO
INSERT INTO T_SysNo (SN_ID, SN_TableName, SN_NoHead, sn_long, Sn_Year, SN_Index) VALUES (17, 'tStockCheckDet', '', 10, '', 0)
GO
INSERT INTO T_SysNo (SN_ID, SN_TableName, SN_NoHead, sn_long, Sn_Year, SN_Index) VALUES (18, 'tAssetQuit', '', 10, '', 0)
GO
INSERT INTO T_SysNo (SN_ID, SN_TableName, SN_NoHead, sn_long, Sn_Year, SN_Index) VALUES (19, 'tAssetQuitDet', '', 10, '', 0)
GO
INSERT INTO T_SysNo (SN_ID, SN_TableName, SN_NoHead, sn_long, Sn_Year, SN_Index) VALUES (20, 'tAssetMove', '', 10, '', 0)
GO
INSERT INTO T_SysNo (SN_ID, SN_TableName, SN_NoHead, sn_long, Sn_Year, SN_Index) VALUES (21, 'tLendList', '', 10, '', 0)
GO
INSERT INTO T_SysNo (SN_ID, SN_TableName, SN_NoHead, sn_long, Sn_Year, SN_Index) VALUES (22, 'tLendReport', '', 10, '', 0)
GO
INSERT INTO T_SysNo (SN_ID, SN_TableName, SN_NoHead, sn_long, Sn_Year, SN_Index) VALUES (23, 'tReturnList', '', 10, '', 0)
GO
INSERT INTO T_SysNo (SN_ID, SN_TableName, SN_NoHead, sn_long, Sn_Year, SN_Index) VALUES (24, 'tReturnReport', '', 10, '', 0)
GO
INSERT INTO T_SysNo (SN_ID, SN_TableName, SN_NoHead, sn_long, Sn_Year, SN_Index) VALUES (25, 'tRepair', '', 10, '', 0)
GO
INSERT INTO T_SysNo (SN_ID, SN_TableName, SN_NoHead, sn_long, Sn_Year, SN_Index) VALUES (26, 'tAssetQuitApply', '', 10, '', 0)
GO
INSERT INTO T_SysNo (SN_ID, SN_TableName, SN_NoHead, sn_long, Sn_Year, SN_Index) VALUES (27, 'tAssetQuitApplyDet', '', 10, '', 0)
GO
INSERT INTO T_SysNo (SN_ID, SN_TableName, SN_NoHead, sn_long, Sn_Year, SN_Index) VALUES (28, 'tAssetLendApply', '', 10, '', 0)
GO
INSERT INTO T_SysNo (SN_ID, SN_TableName, SN_NoHead, sn_long, Sn_Year, SN_Index) VALUES (29, 'tAssetLendApplyDet', '', 10, '', 0)
GO
INSERT INTO T_SysNo (SN_ID, SN_TableName, SN_NoHead, sn_long, Sn_Year, SN_Index) VALUES (30, 'tAssetMoveApply', '', 10, '', 0)
GO
INSERT INTO T_SysNo (SN_ID, SN_TableName, SN_NoHead, sn_long, Sn_Year, SN_Index) VALUES (31, 'tAssetMoveApplyDet', '', 10, '', 0)
GO
INSERT INTO T_SysNo (SN_ID, SN_TableName, SN_NoHead, sn_long, Sn_Year, SN_Index) VALUES (32, 'tAssetRepairApply', '', 10, '', 0)
GO
INSERT INTO T_SysNo (SN_ID, SN_TableName, SN_NoHead, sn_long, Sn_Year, SN_Index) VALUES (33, 'tAssetRepairApplyDet', '', 10, '', 0)
GO
INSERT INTO T_SysNo (SN_ID, SN_TableName, SN_NoHead, sn_long, Sn_Year, SN_Index) VALUES (34, 'tExpendable', '', 10, '', 0)
GO
INSERT INTO T_SysNo (SN_ID, SN_TableName, SN_NoHead, sn_long, Sn_Year, SN_Index) VALUES (35, 'tExpendableOrder', '', 10, '', 0)
GO
INSERT INTO T_SysNo (SN_ID, SN_TableName, SN_NoHead, sn_long, Sn_Year, SN_Index) VALUES (36, 'tExpendableStyle', '', 10, '', 0)
GO
INSERT INTO T_SysNo (SN_ID, SN_TableName, SN_NoHead, sn_long, Sn_Year, SN_Index) VALUES (37, 'tExpendableRuku', '', 10, '', 0)
GO
INSERT INTO T_SysNo (SN_ID, SN_TableName, SN_NoHead, sn_long, Sn_Year, SN_Index) VALUES (38, 'tExpendableRukuDet', '', 10, '', 0)
GO
INSERT INTO T_SysNo (SN_ID, SN_TableName, SN_NoHead, sn_long, Sn_Year, SN_Index) VALUES (39, 'tExpendableChuku', '', 10, '', 0)
GO
INSERT INTO T_SysNo (SN_ID, SN_TableName, SN_NoHead, sn_long, Sn_Year, SN_Index) VALUES (40, 'tExpendableChukuDet', '', 10, '', 0)
GO
INSERT INTO T_SysNo (SN_ID, SN_TableName, SN_NoHead, sn_long, Sn_Year, SN_Index) VALUES (41, 'tExpendableBaofei', '', 10, '', 0)
GO
INSERT INTO T_SysNo (SN_ID, SN_TableName, SN_NoHead, sn_long, Sn_Year, SN_Index) VALUES (42, 'tExpendableBaofeiDet', '', 10, '', 0)
GO
INSERT INTO T_SysNo (SN_ID, SN_TableName, SN_NoHead, sn_long, Sn_Year, SN_Index) VALUES (43, 'tExpendablePandian', '', 10, '', 0)
GO
INSERT INTO T_SysNo (SN_ID, SN_TableName, SN_NoHead, sn_long, Sn_Year, SN_Index) VALUES (44, 'tExpendablePandianDet', '', 10, '', 0)
GO
INSERT INTO T_SysNo (SN_ID, SN_TableName, SN_NoHead, sn_long, Sn_Year, SN_Index) VALUES (45, 'tExpendableRukuOrder', '', 10, '', 0)
GO
INSERT INTO T_SysNo (SN_ID, SN_TableName, SN_NoHead, sn_long, Sn_Year, SN_Index) VALUES (46, 'tExpendableRukuDetOrder', '', 10, '', 0)
GO
INSERT INTO T_SysNo (SN_ID, SN_TableName, SN_NoHead, sn_long, Sn_Year, SN_Index) VALUES (47, 'tExpendableChukuOrder', '', 10, '', 0)
GO
INSERT INTO T_SysNo (SN_ID, SN_TableName, SN_NoHead, sn_long, Sn_Year, SN_Index) VALUES (48, 'tExpendableChukuDetOrder', '', 10, '', 0)
GO
INSERT INTO T_SysNo (SN_ID, SN_TableName, SN_NoHead, sn_long, Sn_Year, SN_Index) VALUES (49, 'tExpendableBaofeiOrder', '', 10, '', 0)
GO
INSERT INTO T_SysNo (SN_ID, SN_TableName, SN_NoHead, sn_long, Sn_Year, SN_Index) VALUES (50, 'tExpendableBaofeiDetOrder', '', 10, '', 0)
GO
INSERT INTO T_SysNo (SN_ID, SN_TableName, SN_NoHead, sn_long, Sn_Year, SN_Index) VALUES (51, 'tExpendablePandianOrder', '', 10, '', 0)
GO
INSERT INTO T_SysNo (SN_ID, SN_TableName, SN_NoHead, sn_long, Sn_Year, SN_Index) VALUES (52, 'tExpendablePandianDetOrder', '', 10, '', 0)
GO
INSERT INTO T_SysNo (SN_ID, SN_TableName, SN_NoHead, sn_long, Sn_Year, SN_Index) VALUES (53, 'tExpendableStockOrder', '', 10, '', 0)
GO
INSERT INTO T_SysNo (SN_ID, SN_TableName, SN_NoHead, sn_long, Sn_Year, SN_Index) VALUES (54, 'tActiveUser', '', 10, '', 0)
GO
INSERT INTO T_SysNo (SN_ID, SN_TableName, SN_NoHead, sn_long, Sn_Year, SN_Index) VALUES (55, 'AddBatchNo', 'Add', 20, '', 0)
GO
