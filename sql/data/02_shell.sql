-- The settings rows (all 16 keys: the program updates rows and never inserts
-- one) and the organisation-name row. Whole-number settings hold digits, since an
-- empty or non-numeric value stops the settings load.

INSERT INTO T_SystemSet (S_EName, S_Value) VALUES ('ExpendableDspName', '低值易耗品')
GO
INSERT INTO T_SystemSet (S_EName, S_Value) VALUES ('ExpendableMode', '0')
GO
INSERT INTO T_SystemSet (S_EName, S_Value) VALUES ('UseNAV', 'No')
GO
INSERT INTO T_SystemSet (S_EName, S_Value) VALUES ('DepartmentSort', '2')
GO
INSERT INTO T_SystemSet (S_EName, S_Value) VALUES ('StoreSiteSort', '2')
GO
INSERT INTO T_SystemSet (S_EName, S_Value) VALUES ('KeeperSort', '2')
GO
INSERT INTO T_SystemSet (S_EName, S_Value) VALUES ('WarrantyReminder', 'False')
GO
INSERT INTO T_SystemSet (S_EName, S_Value) VALUES ('WarrantyReminderMode', '2')
GO
INSERT INTO T_SystemSet (S_EName, S_Value) VALUES ('WarrantyReminderDay', '30')
GO
INSERT INTO T_SystemSet (S_EName, S_Value) VALUES ('WarrantyReminderYue', '1')
GO
INSERT INTO T_SystemSet (S_EName, S_Value) VALUES ('MoneyModify', 'False')
GO
INSERT INTO T_SystemSet (S_EName, S_Value) VALUES ('DateModify', 'False')
GO
INSERT INTO T_SystemSet (S_EName, S_Value) VALUES ('AdvancedSearch', '2')
GO
INSERT INTO T_SystemSet (S_EName, S_Value) VALUES ('RunAssetsBrowse', 'False')
GO
INSERT INTO T_SystemSet (S_EName, S_Value) VALUES ('Tools1Name', '辅助功能一')
GO
INSERT INTO T_SystemSet (S_EName, S_Value, S_Extend01, S_Extend02, S_Extend03)
VALUES ('AcceptanceReport', '', '使用单位', '管理部门', '供货单位')
GO

INSERT INTO tStatus (fId, fStatusType, fStatusChsName) VALUES ('1', '公司名称', '本单位')
GO
