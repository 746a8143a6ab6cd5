-- Starter code lists. The disposal modes include the mode named exactly '丢失',
-- which the stock check records on the scrapping bills of assets not found, and
-- the mode numbered '001', the default of the ledger imports. The ids keep the
-- width of the drawn ids (10 characters) but begin with '00', a year the
-- counters never draw, so they cannot collide with the program's own ids.

INSERT INTO tQuitMode (fQuitID, fQuitNo, fQuitName) VALUES ('0000000001', '001', '报废')
GO
INSERT INTO tQuitMode (fQuitID, fQuitNo, fQuitName) VALUES ('0000000002', '002', '丢失')
GO
INSERT INTO tQuitMode (fQuitID, fQuitNo, fQuitName) VALUES ('0000000003', '003', '出售')
GO
INSERT INTO tQuitMode (fQuitID, fQuitNo, fQuitName) VALUES ('0000000004', '004', '捐赠')
GO
INSERT INTO tQuitMode (fQuitID, fQuitNo, fQuitName) VALUES ('0000000005', '005', '调出')
GO

INSERT INTO tPurchaseMode (fPurchaseModeID, fPurchaseModeNo, fPurchaseModeName) VALUES ('0000000001', '001', '购入')
GO
INSERT INTO tPurchaseMode (fPurchaseModeID, fPurchaseModeNo, fPurchaseModeName) VALUES ('0000000002', '002', '调入')
GO
INSERT INTO tPurchaseMode (fPurchaseModeID, fPurchaseModeNo, fPurchaseModeName) VALUES ('0000000003', '003', '捐赠')
GO
INSERT INTO tPurchaseMode (fPurchaseModeID, fPurchaseModeNo, fPurchaseModeName) VALUES ('0000000004', '004', '自建')
GO
INSERT INTO tPurchaseMode (fPurchaseModeID, fPurchaseModeNo, fPurchaseModeName) VALUES ('0000000005', '005', '盘盈')
GO
