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
