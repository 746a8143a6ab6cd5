-- Template imports: the duplicate tests of an import compare asset numbers and
-- earlier codes without regard to case, once per sheet row.
-- needs: 06_assets.sql

CREATE INDEX ix_tAssetsStock_serial_lower ON tAssetsStock (lower(fSerial))
GO
CREATE INDEX ix_tAssetsStock_oldid_lower ON tAssetsStock (lower(foldAssetId))
GO
-- The ledger's scrap offer lists every normal asset of the register as its run
-- begins: read from the index alone, not from the rows of the whole register.
CREATE INDEX ix_tAssetsStock_usestatus_id ON tAssetsStock (fUseStatus, fAssetId)
GO
