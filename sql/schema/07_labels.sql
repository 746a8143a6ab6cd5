-- Label design: the label templates. fDefineXml holds the template document
-- exactly as the designer writes it (root TavixLabelDefine, no declaration, no
-- whitespace between elements). fCurrent marks the one template the label
-- printing windows load (1; every other row 0). The database numbers the rows;
-- names are unique, so "the template of that name" is always one row.

CREATE TABLE tLabelDefine (
    fID        @AUTOID,
    fName      TEXT NOT NULL,
    fDefineXml TEXT NOT NULL DEFAULT '',
    fCurrent   SMALLINT NOT NULL DEFAULT 0
)
GO
CREATE UNIQUE INDEX ux_tLabelDefine_fName ON tLabelDefine (fName)
GO

-- The label printers: one row per printer, identified by (Manufacturer,
-- PrinterName). A command-language printer's PrinterName is its model and
-- chooses the printer language; the manufacturer "通用打印机" marks a printer of
-- the OS print system, whose PrinterName is the print queue. Speed lists the
-- speeds offered ("|" between them), Darkness the range "min~max"; the two
-- defaults are what the label windows print with. fCurrent marks the one current
-- printer (1; every other row 0). fExtend01 and fExtend02 hold the barcode and QR
-- code font names of an OS printer.
CREATE TABLE tPrinterSet (
    Manufacturer    TEXT NOT NULL,
    PrinterName     TEXT NOT NULL,
    Speed           TEXT,
    Darkness        TEXT,
    SpeedDefault    TEXT,
    DarknessDefault TEXT,
    fCurrent        SMALLINT NOT NULL DEFAULT 0,
    fExtend01       TEXT,
    fExtend02       TEXT
)
GO
CREATE UNIQUE INDEX ux_tPrinterSet_key ON tPrinterSet (Manufacturer, PrinterName)
GO
