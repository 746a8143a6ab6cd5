-- Asset batch operations: the add-batch numbers the batch editor lists, the
-- non-empty fAddBatchNo of the register (the timestamp form of older batches and
-- the counter form alike).
-- needs: 06_assets.sql
CREATE VIEW v_AddBatchNo AS
SELECT DISTINCT fAddBatchNo FROM tAssetsStock WHERE fAddBatchNo IS NOT NULL AND fAddBatchNo <> ''
