-- Depreciation: the grid of the monthly run (RS05000019). The run fills the rows
-- itself, column by column id; the definition gives the columns, their captions
-- and widths. The asset id is a working column (width 0). It is no report of
-- the report centre (no Rs_KeyName).

-- RS05000019 资产折旧
INSERT INTO T_RptSet (Rs_No, Rs_ChineseName, Rs_EnglishName, Rs_ClassName, Rs_TableName, Rs_KeyName, Rs_MaxRec, Rs_PKName, Rs_rptSearchSql, Rs_rptPaperTitle, Rs_rptUseType, Rs_rptPaperSize, Rs_rptPaperWidth, Rs_rptPaperHeight, Rs_rptPrintOrientation, Rs_Memo) VALUES ('RS05000019', '资产折旧', 'Balance', '', 'v_AssetBalanceCalcu', '', '0', '', 'v_AssetBalanceCalcu', '资产折旧报表', '', 0, 0, 0, 1, '19')
GO
INSERT INTO T_RptSetDet (Rsd_No, Rsd_FNo, Rsd_ChineseName, Rsd_EnglishName, Rsd_ExpressionCN, Rsd_ExpressionEN, Rsd_ClassName, Rsd_TableName, Rsd_FieldName, Rsd_FieldType, Rsd_Sn, Rsd_IsVisible, Rsd_IsUserSet, Rsd_IsEdit, Rsd_Width, Rsd_IsSelfField, Rsd_NewFormTag, Rsd_NewFormRtnClass, Rsd_DisplayMode, Rsd_ComboText, Rsd_ComboFillMode, Rsd_ComboValueType) VALUES ('D05000019-01', 'RS05000019', '折旧年月', 'Month', 'fnextdepreciationtime', 'fnextdepreciationtime', 'dfmonth', 'v_AssetBalanceCalcu', 'fNextDepreciationTime', 'string', 1, 1, 0, 0, 9, 0, '', '', 0, '', 0, 0)
GO
INSERT INTO T_RptSetDet (Rsd_No, Rsd_FNo, Rsd_ChineseName, Rsd_EnglishName, Rsd_ExpressionCN, Rsd_ExpressionEN, Rsd_ClassName, Rsd_TableName, Rsd_FieldName, Rsd_FieldType, Rsd_Sn, Rsd_IsVisible, Rsd_IsUserSet, Rsd_IsEdit, Rsd_Width, Rsd_IsSelfField, Rsd_NewFormTag, Rsd_NewFormRtnClass, Rsd_DisplayMode, Rsd_ComboText, Rsd_ComboFillMode, Rsd_ComboValueType) VALUES ('D05000019-02', 'RS05000019', '资产ID', 'Asset ID', 'fassetid', 'fassetid', 'dfassetid', 'v_AssetBalanceCalcu', 'fAssetId', 'string', 2, 0, 0, 0, 0, 0, '', '', 0, '', 0, 0)
GO
INSERT INTO T_RptSetDet (Rsd_No, Rsd_FNo, Rsd_ChineseName, Rsd_EnglishName, Rsd_ExpressionCN, Rsd_ExpressionEN, Rsd_ClassName, Rsd_TableName, Rsd_FieldName, Rsd_FieldType, Rsd_Sn, Rsd_IsVisible, Rsd_IsUserSet, Rsd_IsEdit, Rsd_Width, Rsd_IsSelfField, Rsd_NewFormTag, Rsd_NewFormRtnClass, Rsd_DisplayMode, Rsd_ComboText, Rsd_ComboFillMode, Rsd_ComboValueType) VALUES ('D05000019-03', 'RS05000019', '资产条码', 'Barcode', 'fbarcode', 'fbarcode', 'dfbarcode', 'v_AssetBalanceCalcu', 'fBarCode', 'string', 3, 1, 0, 0, 12, 0, '', '', 0, '', 0, 0)
GO
INSERT INTO T_RptSetDet (Rsd_No, Rsd_FNo, Rsd_ChineseName, Rsd_EnglishName, Rsd_ExpressionCN, Rsd_ExpressionEN, Rsd_ClassName, Rsd_TableName, Rsd_FieldName, Rsd_FieldType, Rsd_Sn, Rsd_IsVisible, Rsd_IsUserSet, Rsd_IsEdit, Rsd_Width, Rsd_IsSelfField, Rsd_NewFormTag, Rsd_NewFormRtnClass, Rsd_DisplayMode, Rsd_ComboText, Rsd_ComboFillMode, Rsd_ComboValueType) VALUES ('D05000019-04', 'RS05000019', '资产名称', 'Asset Name', 'fmodspec', 'fmodspec', 'dfmodspec', 'v_AssetBalanceCalcu', 'fModSpec', 'string', 4, 1, 0, 0, 15, 0, '', '', 0, '', 0, 0)
GO
INSERT INTO T_RptSetDet (Rsd_No, Rsd_FNo, Rsd_ChineseName, Rsd_EnglishName, Rsd_ExpressionCN, Rsd_ExpressionEN, Rsd_ClassName, Rsd_TableName, Rsd_FieldName, Rsd_FieldType, Rsd_Sn, Rsd_IsVisible, Rsd_IsUserSet, Rsd_IsEdit, Rsd_Width, Rsd_IsSelfField, Rsd_NewFormTag, Rsd_NewFormRtnClass, Rsd_DisplayMode, Rsd_ComboText, Rsd_ComboFillMode, Rsd_ComboValueType) VALUES ('D05000019-05', 'RS05000019', '序号', 'Serial No', 'fserial', 'fserial', 'dfserial', 'v_AssetBalanceCalcu', 'fSerial', 'string', 5, 1, 0, 0, 10, 0, '', '', 0, '', 0, 0)
GO
INSERT INTO T_RptSetDet (Rsd_No, Rsd_FNo, Rsd_ChineseName, Rsd_EnglishName, Rsd_ExpressionCN, Rsd_ExpressionEN, Rsd_ClassName, Rsd_TableName, Rsd_FieldName, Rsd_FieldType, Rsd_Sn, Rsd_IsVisible, Rsd_IsUserSet, Rsd_IsEdit, Rsd_Width, Rsd_IsSelfField, Rsd_NewFormTag, Rsd_NewFormRtnClass, Rsd_DisplayMode, Rsd_ComboText, Rsd_ComboFillMode, Rsd_ComboValueType) VALUES ('D05000019-06', 'RS05000019', '资产原值', 'Money', 'fmoney', 'fmoney', 'dfmoney', 'v_AssetBalanceCalcu', 'fMoney', 'double', 6, 1, 0, 0, 11, 0, '', '', 0, '', 0, 0)
GO
INSERT INTO T_RptSetDet (Rsd_No, Rsd_FNo, Rsd_ChineseName, Rsd_EnglishName, Rsd_ExpressionCN, Rsd_ExpressionEN, Rsd_ClassName, Rsd_TableName, Rsd_FieldName, Rsd_FieldType, Rsd_Sn, Rsd_IsVisible, Rsd_IsUserSet, Rsd_IsEdit, Rsd_Width, Rsd_IsSelfField, Rsd_NewFormTag, Rsd_NewFormRtnClass, Rsd_DisplayMode, Rsd_ComboText, Rsd_ComboFillMode, Rsd_ComboValueType) VALUES ('D05000019-07', 'RS05000019', '折旧月数', 'Months', 'fmonths', 'fmonths', 'dfmonths', 'v_AssetBalanceCalcu', 'fMonths', 'integer', 7, 1, 0, 0, 8, 0, '', '', 0, '', 0, 0)
GO
INSERT INTO T_RptSetDet (Rsd_No, Rsd_FNo, Rsd_ChineseName, Rsd_EnglishName, Rsd_ExpressionCN, Rsd_ExpressionEN, Rsd_ClassName, Rsd_TableName, Rsd_FieldName, Rsd_FieldType, Rsd_Sn, Rsd_IsVisible, Rsd_IsUserSet, Rsd_IsEdit, Rsd_Width, Rsd_IsSelfField, Rsd_NewFormTag, Rsd_NewFormRtnClass, Rsd_DisplayMode, Rsd_ComboText, Rsd_ComboFillMode, Rsd_ComboValueType) VALUES ('D05000019-08', 'RS05000019', '残值率', 'Residual Rate', 'fremain', 'fremain', 'dfremain', 'v_AssetBalanceCalcu', 'fRemain', 'double', 8, 1, 0, 0, 12, 0, '', '', 0, '', 0, 0)
GO
INSERT INTO T_RptSetDet (Rsd_No, Rsd_FNo, Rsd_ChineseName, Rsd_EnglishName, Rsd_ExpressionCN, Rsd_ExpressionEN, Rsd_ClassName, Rsd_TableName, Rsd_FieldName, Rsd_FieldType, Rsd_Sn, Rsd_IsVisible, Rsd_IsUserSet, Rsd_IsEdit, Rsd_Width, Rsd_IsSelfField, Rsd_NewFormTag, Rsd_NewFormRtnClass, Rsd_DisplayMode, Rsd_ComboText, Rsd_ComboFillMode, Rsd_ComboValueType) VALUES ('D05000019-09', 'RS05000019', '月折旧', 'Monthly Depreciation', 'fmonthdepreciation', 'fmonthdepreciation', 'dfmonthdepreciation', 'v_AssetBalanceCalcu', 'fMonthDepreciation', 'double', 9, 1, 0, 0, 18, 0, '', '', 0, '', 0, 0)
GO
INSERT INTO T_RptSetDet (Rsd_No, Rsd_FNo, Rsd_ChineseName, Rsd_EnglishName, Rsd_ExpressionCN, Rsd_ExpressionEN, Rsd_ClassName, Rsd_TableName, Rsd_FieldName, Rsd_FieldType, Rsd_Sn, Rsd_IsVisible, Rsd_IsUserSet, Rsd_IsEdit, Rsd_Width, Rsd_IsSelfField, Rsd_NewFormTag, Rsd_NewFormRtnClass, Rsd_DisplayMode, Rsd_ComboText, Rsd_ComboFillMode, Rsd_ComboValueType) VALUES ('D05000019-10', 'RS05000019', '累计折旧', 'Total Depreciation', 'ftotaldepreciation', 'ftotaldepreciation', 'dftotaldepreciation', 'v_AssetBalanceCalcu', 'fTotalDepreciation', 'double', 10, 1, 0, 0, 17, 0, '', '', 0, '', 0, 0)
GO

-- The run's rows are assets without their department and category columns: the
-- group's data scope goes through the asset.
UPDATE T_RptSet SET Rs_DataScope = 2 WHERE Rs_No = 'RS05000019'
GO
