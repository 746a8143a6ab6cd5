#!/usr/bin/python3
# Writes the asset import templates shipped in dist/home/templates: blank
# workbooks of versions 1.0, 1.1 and 1.2 (sheet "Sheet1", header row only) and a
# filled 1.2 sample. The sample's photo links to ZC2024001.jpg, shipped beside it,
# so the sample checks wherever the two are copied together. Run again after a
# change of the header texts:
#   /usr/bin/python3 scripts/make_import_templates.py
import datetime, os
import openpyxl
from openpyxl.styles import Font, PatternFill

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'dist', 'home', 'templates')

BASE = ['资产编号', '资产原编码', '资产名称', '规格型号', '资产类别编号', '资产类别名称', '入账日期', '资产原值',
        '资产数量', '年 限', '净残值率(%)', '净残值', '月折旧额', '年折旧额', '使用部门', '保管人', '备注',
        '存放地点', '购置方式', '资产用途', '使用人']
V11 = ['供应商', '累计折旧', '净 值', '采购编号', '资产状态', '使用部门编号', '存放地点编号']
V12 = ['购置日期', '生产商', '运行环境', '温度', '相对湿度', '照片']
HEADERS = {'1.0': BASE, '1.1': BASE + V11, '1.2': BASE + V11 + V12}

def sheet(version):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = 'Sheet1'
    for c, text in enumerate(HEADERS[version], start=1):
        cell = ws.cell(row=1, column=c, value=text)
        cell.font = Font(bold=True)
        cell.fill = PatternFill('solid', fgColor='DCE4F0')
        ws.column_dimensions[cell.column_letter].width = max(10, len(text) * 2 + 2)
    ws.freeze_panes = 'A2'
    return wb, ws

for version in ('1.0', '1.1', '1.2'):
    wb, _ = sheet(version)
    wb.save(os.path.join(OUT, 'AssetTemplate%s.xlsx' % version))

rows = [
    # 资产编号, 资产原编码, 资产名称, 规格型号, 类别编号, 类别名称, 入账日期, 原值, 数量, 年限, 残值率, 残值, 月折旧, 部门, 保管人, 备注, 地点, 购置方式, 用途, 使用人, 供应商, 累计折旧, 净值 (written below), 采购编号, 状态, 部门编号, 地点编号, 购置日期, 生产商, 环境, 温度, 湿度, 照片
    ('ZC2024001', 'OLD-0001', '台式电脑', 'i5/16G/512G', '01', '计算机设备', datetime.date(2024, 3, 15), 5200, 1, 5, 5, 260, 82.33, '财务部', '王丽', '', '行政楼301', '采购', '办公', '王丽', '华信电脑', 0, 5200, 'CG-2403-01', '在用', '1001', '2001', datetime.date(2024, 3, 10), '联想', '室内', '18-28℃', '40%', 'ZC2024001.jpg'),
    ('ZC2024002', 'OLD-0002', '笔记本电脑', '14寸', '01', '计算机设备', datetime.date(2024, 4, 2), 6800, 3, 4, 5, 340, 134.58, '销售部', '赵强', '三台拆分', '行政楼205', '采购', '办公', '', '华信电脑', 0, 6800, 'CG-2404-02', '在用', '1002', '2002', datetime.date(2024, 3, 28), '戴尔', '室内', '', '', ''),
    ('ZC2024003', 'OLD-0003', '激光打印机', 'A4黑白', '02', '办公设备', datetime.date(2024, 4, 20), 1850, 2, 5, 5, 92.5, 29.29, '财务部', '王丽', '', '行政楼301', '采购', '办公', '', '文达办公', 0, 1850, 'CG-2404-07', '在用', '1001', '2001', '', '惠普', '室内', '', '', ''),
    ('ZC2024004', 'OLD-0004', '会议桌', '3.6米', '03', '家具', datetime.date(2023, 11, 5), 4200, 1, 10, 3, 126, 33.95, '行政部', '孙敏', '二楼会议室', '行政楼208', '采购', '会议', '', '美居家具', 200, 4000, 'CG-2311-03', '在用', '1003', '2003', datetime.date(2023, 11, 1), '美居家具', '室内', '', '', ''),
    ('ZC2024005', 'OLD-0005', '投影仪', '4000流明', '02', '办公设备', datetime.date(2024, 5, 8), 3600, 1, 5, 5, 180, 57, '行政部', '孙敏', '', '行政楼208', '捐赠', '会议', '孙敏', '', 0, 3600, '', '在用', '1003', '2003', datetime.date(2024, 5, 8), '爱普生', '室内', '', '', ''),
    ('ZC2024006', 'OLD-0006', '空调', '3匹柜机', '04', '电器设备', datetime.date(2022, 6, 18), 7600, 2, 8, 5, 380, 75.21, '生产部', '刘伟', '', '车间一', '采购', '生产', '', '冷风机电', 1800, 5800, 'CG-2206-11', '维修中', '1004', '2004', datetime.date(2022, 6, 10), '格力', '车间', '', '', ''),
]
wb, ws = sheet('1.2')
for r, values in enumerate(rows, start=2):
    cols = HEADERS['1.2']
    order = ['资产编号', '资产原编码', '资产名称', '规格型号', '资产类别编号', '资产类别名称', '入账日期', '资产原值',
             '资产数量', '年 限', '净残值率(%)', '净残值', '月折旧额', '使用部门', '保管人', '备注', '存放地点',
             '购置方式', '资产用途', '使用人', '供应商', '累计折旧', '净 值', '采购编号', '资产状态', '使用部门编号',
             '存放地点编号', '购置日期', '生产商', '运行环境', '温度', '相对湿度', '照片']
    for header, value in zip(order, values):
        if value == '':
            continue
        c = cols.index(header) + 1
        cell = ws.cell(row=r, column=c, value=value)
        if isinstance(value, datetime.date):
            cell.number_format = 'yyyy-mm-dd'
        if header == '照片':
            cell.value = '照片'
            cell.hyperlink = value
    ws.cell(row=r, column=cols.index('年折旧额') + 1, value=round(values[12] * 12, 2))
    # 净值 is what is left to charge: (1 - rate) x value less what is accumulated.
    value, rate, accumulated = values[7], values[10], values[21]
    ws.cell(row=r, column=cols.index('净 值') + 1, value=round(value * (100 - rate) / 100 - accumulated, 2))
wb.save(os.path.join(OUT, 'AssetSample1.2.xlsx'))
