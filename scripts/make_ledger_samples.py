#!/usr/bin/python3
# Writes the sample lists of the accounting-package and ledger imports shipped in
# dist/home/templates, one per layout, named after the demonstration database's
# base data (its categories, departments, storage sites and keepers), with the
# headers the import windows read. Run again after a change of those headers:
#   /usr/bin/python3 scripts/make_ledger_samples.py
import os
import openpyxl
from openpyxl.styles import Font, PatternFill

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'dist', 'home', 'templates')

def write(name, sheet, headers, rows):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = sheet
    for c, text in enumerate(headers, start=1):
        cell = ws.cell(row=1, column=c, value=text)
        cell.font = Font(bold=True)
        cell.fill = PatternFill('solid', fgColor='DCE4F0')
        ws.column_dimensions[cell.column_letter].width = max(10, len(text) * 2 + 2)
    for r, row in enumerate(rows, start=2):
        for c, text in enumerate(headers, start=1):
            value = row.get(text, '')
            if value != '':
                ws.cell(row=r, column=c, value=value)
    ws.freeze_panes = 'A2'
    wb.save(os.path.join(OUT, name))

# Kingdee, old layout (sheet Sheet1): periods are months of life.
write('KingdeeOldSample.xlsx', 'Sheet1',
      ['流水号', '入账日期或|变动日期', '编码', '名称', '型号', '类别', '变动方式', '使用状态', '部门', '单位', '数量',
       '原值原币|原值原币', '预计净残值', '预计使用期间数|或预计工作总量', '存放地点', '供应商'],
      [{'流水号': '1', '入账日期或|变动日期': '2024-01-31', '编码': 'KD-0001', '名称': '办公台式电脑', '型号': 'HK-D5200',
        '类别': '台式电脑', '变动方式': '购入', '使用状态': '办公', '部门': '财务部', '单位': '台', '数量': 1,
        '原值原币|原值原币': 10000, '预计净残值': 500, '预计使用期间数|或预计工作总量': 60, '存放地点': '201室',
        '供应商': '华信电脑'},
       {'流水号': '2', '入账日期或|变动日期': '2024-03-15', '编码': 'KD-0002', '名称': '激光打印机', '型号': 'LP-2200',
        '类别': '打印机', '变动方式': '购入', '使用状态': '办公', '部门': '行政部', '单位': '台', '数量': 3,
        '原值原币|原值原币': 5400, '预计净残值': 270, '预计使用期间数|或预计工作总量': 48, '存放地点': '202室',
        '供应商': '文达办公'}])

# Kingdee, new layout (sheet 固定资产清单): years of life and the month's amount.
write('KingdeeNewSample.xlsx', '固定资产清单',
      ['资产编码', '资产名称', '类别', '型号', '单位', '变动方式', '供应商', '入账日期', '使用情况', '使用部门',
       '存放地点', '数量', '原值', '预计净残值', '本月折旧额', '使用年限', '保管人'],
      [{'资产编码': 'KN-0001', '资产名称': '数控车床', '类别': '机床', '型号': 'CK6140', '单位': '台',
        '变动方式': '购入', '入账日期': '2023-06-30', '使用情况': '生产', '使用部门': '一车间', '存放地点': '一号车间',
        '数量': 1, '原值': 180000, '预计净残值': 9000, '本月折旧额': 1425, '使用年限': 10, '保管人': '王伟'},
       {'资产编码': 'KN-0002', '资产名称': '办公桌', '类别': '办公桌', '型号': '1400x700', '单位': '张',
        '变动方式': '购入', '入账日期': '2024-02-29', '使用情况': '办公', '使用部门': '财务部', '存放地点': '201室',
        '数量': 3, '原值': 1000, '预计净残值': 30, '本月折旧额': 10.1, '使用年限': 8, '保管人': '李娜'}])

# UFIDA card list (sheet Sheet1): cards whose life is over need no months test.
write('UfidaCardSample.xlsx', 'Sheet1',
      ['卡片编号', '开始使用日期', '使用年限', '原值', '累计折旧', '已计提月份', '固定资产名称', '净残值', '部门名称',
       '存放地点', '类别'],
      [{'卡片编号': 'UF-0001', '开始使用日期': '2012.03.01', '使用年限': '5年', '原值': 4800, '累计折旧': 4560,
        '已计提月份': 60, '固定资产名称': '办公台式电脑', '净残值': 240, '部门名称': '财务部', '存放地点': '201室',
        '类别': '台式电脑'},
       {'卡片编号': 'UF-0002', '开始使用日期': '2013.07.15', '使用年限': '4年', '原值': 3600, '累计折旧': 3420,
        '已计提月份': 48, '固定资产名称': '彩色打印机', '净残值': 180, '部门名称': '行政部', '存放地点': '202室',
        '类别': '打印机'}])

# Asset ledger, layout 1 (sheet 资产帐): the key's first four characters are the category's number.
write('LedgerSample1.xlsx', '资产帐',
      ['编号', '名称', '摘要', '规格型号', '单价', '现有数量', '管理部门'],
      [{'编号': '0101-0001', '名称': '办公台式电脑', '摘要': '年初结转', '规格型号': 'HK-D7300', '单价': 5200,
        '现有数量': 2, '管理部门': '信息技术部'},
       {'编号': '0201-0001', '名称': '会议桌', '摘要': '年初结转', '规格型号': '2400x1200', '单价': 3200,
        '现有数量': 1, '管理部门': '行政部'}])

# Asset ledger, layout 2 (sheet 资产帐): its 保管人 column tells the layout.
write('LedgerSample2.xlsx', '资产帐',
      ['凭证号', '资产编号', '资产编码', '资产名称', '规格型号', '摘要', '登记日期', '管理部门', '财务部门', '使用部门',
       '保管人', '获取方式', '使用状况', '物品编码', '原始单价', '原始数量', '原始金额', '现有数量', '现有价值',
       '入账标志', '作废标志', '通知单号'],
      [{'凭证号': 'PZ-001', '资产编号': '0104-0001', '资产名称': '多功能一体机', '规格型号': 'MF-4800',
        '登记日期': '2022.05.01', '管理部门': '行政部', '保管人': '张敏', '获取方式': '购入', '使用状况': '在用',
        '原始单价': 2400, '原始数量': 3, '原始金额': 7200, '现有数量': 3, '现有价值': 7200},
       {'凭证号': 'PZ-002', '资产编号': '0401-0001', '资产名称': '台式钻床', '规格型号': 'Z4116',
        '登记日期': '2021.09.10', '管理部门': '生产部', '保管人': '刘洋', '获取方式': '调拨', '使用状况': '在用',
        '原始单价': 56000, '原始数量': 1, '原始金额': 56000, '现有数量': 1, '现有价值': 56000}])
