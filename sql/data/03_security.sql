-- The rights catalogue: one row per governed menu item of the main window, in
-- the order of the menu tree. auth_flg_id is the position in every group's
-- menu-rights string, so this order must never change once groups are saved.
-- dscp is the menu caption without its access key; IsOperateAuth '1' marks the
-- items whose forms apply operation rights.

INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (1, '系统设置', 'mnuSysSetUp', '0')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (2, '导出用户', 'User', '0')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (3, '数据备份', 'menuBackup', '0')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (4, '数据恢复', 'menuRecover', '0')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (5, '数据导入', 'mnuImportData', '0')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (6, '使用模版导入', 'mnuImport', '0')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (7, '导入金蝶数据', 'mnuImportKD', '0')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (8, '数据导出', 'mnuExport', '0')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (9, '权限管理', 'mnuAuth', '0')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (10, '密码修改', 'mnuUpdatePwd', '0')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (11, '标签打印机设置', 'menuPrinterSet', '0')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (12, '采集器设置', 'mnuTerminalSet', '0')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (13, '系统退出', 'mnuEnd', '0')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (14, '部门', 'mnuDepart', '1')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (15, '资产类型', 'mnuAssetType', '1')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (16, '购置方式', 'mnuOrderType', '1')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (17, '存放地点', 'mnuSite', '1')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (18, '报废方式', 'mnuQuitType', '1')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (19, '保管员/使用人', 'mnuKeeper', '1')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (20, '产权单位', 'mnuPropertyRight', '1')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (21, '资产用途', 'mnuUseOfAsset', '1')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (22, '资产当前状态', 'mnuAssetStatus', '1')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (23, '供应商', 'mnuManufacturer', '1')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (24, '资产汇总', 'mnuAssetsStock', '1')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (25, '资产浏览', 'mnuAssetsBrowse', '1')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (26, '资产新增', 'mnuAssetsStockAdd', '0')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (27, '资产批量修改', 'mnuAssetsStockBatchUpdate', '0')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (28, '资产拆分', 'mnuAssetsSplit', '0')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (29, '资产合并', 'mnuAssetsMerge', '0')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (30, '资产报废', 'mnuAssetQuitView', '1')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (31, '报废新增', 'mnuAssetQuit', '0')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (32, '资产转移', 'mnuAssetMove', '1')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (33, '资产借用', 'mnuAssetLend', '1')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (34, '资产归还', 'mnuAssetReturn', '1')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (35, '资产维修', 'mnuRepair', '1')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (36, '资产维修编辑', 'mnuRepairView', '1')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (37, '维修费统计', 'mnuRepairTotal', '1')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (38, '资产折旧', 'mnuOldReg', '0')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (39, '折旧更改', 'mnuHandle', '0')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (40, '打印条码', 'mnuPrintLabel', '0')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (41, '资产浏览扫描', 'mnuAssetsScan', '0')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (42, '盘点汇总', 'mnuPanDianReport', '1')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (43, '新建盘点', 'mnuBeginPanDian', '0')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (44, '盘点汇总报表', 'mnuStockCheckCollect', '1')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (45, '盘点明细报表', 'mnuStockCheckDet', '1')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (46, '报废申请', 'mnuAssetQuitApply', '1')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (47, '转移申请', 'mnuAssetMoveApply', '1')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (48, '借用申请', 'mnuAssetLendApply', '1')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (49, '维修申请', 'mnuRepairApply', '1')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (50, '综合查询', 'mnuSearch', '1')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (51, '资产折旧计算表', 'mnuDepreciationRpt', '1')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (52, '资产分类明细报表', 'mnuAssetDetailReport', '1')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (53, '资产分类变动表', 'mnuAssetMonthReport', '1')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (54, '资产分类变动年报表', 'mnuAssetYearReport', '1')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (55, '资产增减变动表', 'mnuAssetAddDecReport', '1')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (56, '待报废固定资产明细表', 'mnuWillQuitRpt', '1')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (57, '待报废固定资产浏览', 'mnuWillQuitBrowse', '1')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (58, '即将过保资产查询', 'mnuWarrantyReminder', '0')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (59, '辅助功能', 'mnuTools', '0')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (60, '低值易耗品设置', 'mnuExpendableSet', '0')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (61, '低值易耗品分类', 'mnuExpendableStyle', '1')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (62, '低值易耗品清单', 'mnuExpendable', '1')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (63, '采购入库', 'mnuExpendableRuku', '1')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (64, '领用出库', 'mnuExpendableChuku', '1')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (65, '库存报废', 'mnuExpendableBaofei', '1')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (66, '库存盘点', 'mnuExpendablePandian', '1')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (67, '库存明细查询', 'mnuExpendableSeek', '0')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (68, '库存变动汇总统计表', 'mnuExpStockSummaryReport', '0')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (69, '库存变动明细统计表', 'mnuExpStockDetailReport', '0')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (70, '入库汇总统计表', 'mnuExpRukuSummaryReport', '0')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (71, '入库明细统计表', 'mnuExpRukuDetailReport', '0')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (72, '出库汇总统计表', 'mnuExpChukuSummaryReport', '0')
GO
INSERT INTO auth_flg_dscp (auth_flg_id, dscp, dscpmnu, IsOperateAuth) VALUES (73, '出库明细统计表', 'mnuExpChukuDetailReport', '0')
GO
