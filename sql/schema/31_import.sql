-- Template imports: the duplicate tests of an import compare asset numbers and
-- earlier codes without regard to case, once per sheet row.
-- needs: 06_assets.sql

CREATE INDEX ix_tAssetsStock_serial_lower ON tAssetsStock (lower(fSerial))
GO
CREATE INDEX ix_tAssetsStock_oldid_lower ON tAssetsStock (lower(foldAssetId))
GO
