-- The shipped label template, current from the start: a 60 x 40 mm label with
-- the asset's name, department and storage site (fields 2, 7 and 9, each after
-- its caption) and a Code 128 barcode of the asset's barcode (field 0) with its
-- human-readable line.

INSERT INTO tLabelDefine (fName, fDefineXml, fCurrent) VALUES ('资产标签 60x40', '<TavixLabelDefine><Label><Name/><Width>60</Width><Height>40</Height><Gap>2</Gap><StartPrintFrom>Bottom</StartPrintFrom></Label><TextList><Text><Visible>True</Visible><Content>名称：</Content><Size>4</Size><Top>3</Top><Left>3</Left><DataField>-1</DataField></Text><Text><Visible>True</Visible><Content>资产名称</Content><Size>4</Size><Top>3</Top><Left>14</Left><DataField>2</DataField></Text><Text><Visible>True</Visible><Content>部门：</Content><Size>4</Size><Top>9</Top><Left>3</Left><DataField>-1</DataField></Text><Text><Visible>True</Visible><Content>使用部门</Content><Size>4</Size><Top>9</Top><Left>14</Left><DataField>7</DataField></Text><Text><Visible>True</Visible><Content>地点：</Content><Size>4</Size><Top>15</Top><Left>3</Left><DataField>-1</DataField></Text><Text><Visible>True</Visible><Content>存放地点</Content><Size>4</Size><Top>15</Top><Left>14</Left><DataField>9</DataField></Text></TextList><BarcodeList><Barcode><Visible>True</Visible><Content>A0000000001</Content><Type>Code128</Type><Top>22</Top><Left>4</Left><Width>3</Width><Height>10</Height><WideBarWidth>3</WideBarWidth><Dimension>0.25</Dimension><HumanReadable>True</HumanReadable><DataField>0</DataField></Barcode></BarcodeList><QRCodeList/><PictureList/></TavixLabelDefine>', 1)
GO

-- The label printer models the printer languages drive, with the speeds each
-- language maps and its darkness range (exactly the generators' table). None is
-- current until the operator chooses one in the label printer settings (the
-- demonstration sets choose one themselves).
INSERT INTO tPrinterSet (Manufacturer, PrinterName, Speed, Darkness, SpeedDefault, DarknessDefault, fCurrent) VALUES ('Zebra', 'Zebra 888-TT', '25.4|38.1|50.8|63.8|88.9', '0~15', '50.8', '8', 0)
GO
INSERT INTO tPrinterSet (Manufacturer, PrinterName, Speed, Darkness, SpeedDefault, DarknessDefault, fCurrent) VALUES ('Zebra', 'Zebra TLP2844', '25.4|38.1|50.8|63.8|88.9', '0~15', '50.8', '8', 0)
GO
INSERT INTO tPrinterSet (Manufacturer, PrinterName, Speed, Darkness, SpeedDefault, DarknessDefault, fCurrent) VALUES ('Zebra', 'Zebra Z4M', '50.8|76.2|101.6|127|152.4|177.8|203.2|228.6|254', '0~30', '101.6', '15', 0)
GO
INSERT INTO tPrinterSet (Manufacturer, PrinterName, Speed, Darkness, SpeedDefault, DarknessDefault, fCurrent) VALUES ('Intermec', 'EasyCoder C4', '30|40|50', '0~15', '50', '8', 0)
GO
INSERT INTO tPrinterSet (Manufacturer, PrinterName, Speed, Darkness, SpeedDefault, DarknessDefault, fCurrent) VALUES ('Intermec', 'EasyCoder PC4', '30|40|50', '0~15', '50', '8', 0)
GO
INSERT INTO tPrinterSet (Manufacturer, PrinterName, Speed, Darkness, SpeedDefault, DarknessDefault, fCurrent) VALUES ('TSC', 'TSC TTP-243E', '2|3|4', '0~15', '3', '8', 0)
GO
INSERT INTO tPrinterSet (Manufacturer, PrinterName, Speed, Darkness, SpeedDefault, DarknessDefault, fCurrent) VALUES ('TSC', 'TSC TTP-342', '2|3', '0~15', '2', '8', 0)
GO
INSERT INTO tPrinterSet (Manufacturer, PrinterName, Speed, Darkness, SpeedDefault, DarknessDefault, fCurrent) VALUES ('TEC', 'TEC B-452', '50|100', '-10~10', '50', '+00', 0)
GO
