#!/usr/bin/python3
# Writes the filled supplier template and the national-standard asset sample
# shipped in dist/home/templates (sheet "Sheet1", header row, then rows). The
# sample's categories are last-level classes of the national-standard
# classification that database/TemvoraStandard.dat holds. Run again after a change
# of the header texts:
#   /usr/bin/python3 scripts/make_exportimport_samples.py
import datetime, os
import openpyxl
from openpyxl.styles import Font, PatternFill

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'dist', 'home', 'templates')

def book(headers, rows, name):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = 'Sheet1'
    for c, text in enumerate(headers, start=1):
        cell = ws.cell(row=1, column=c, value=text)
        cell.font = Font(bold=True)
        cell.fill = PatternFill('solid', fgColor='DCE4F0')
        ws.column_dimensions[cell.column_letter].width = max(10, len(text) * 2 + 2)
    for r, row in enumerate(rows, start=2):
        for c, value in enumerate(row, start=1):
            if value != '':
                cell = ws.cell(row=r, column=c, value=value)
                if isinstance(value, datetime.date):
                    cell.number_format = 'yyyy-mm-dd'
    ws.freeze_panes = 'A2'
    path = os.path.join(OUT, name)
    wb.save(path)
    os.chmod(path, 0o644)

SUPPLIER = ['序号', '供应商类型', '供应商编号', '供应商名称', '地址', '联系电话', '联系人', '电子邮箱', '生产许可证',
            '生产许可证有效期', '经营许可证', '经营许可证有效期', '医疗器械生产企业许可证', '医疗器械注册证',
            '营业执照证号', '营业执照有效期', '卫生许可证', '卫生许可证有效期', '产品标准号', '企业名称']
book(SUPPLIER, [
    (1, '生产商', 'GYS001', '联想（北京）有限公司', '北京市海淀区上地西路6号', '010-58868888', '刘洋', 'liuyang@example.com',
     'SC-2021-0188', datetime.date(2026, 12, 31), '', '', '', '', '91110108MA00123456', datetime.date(2031, 6, 30), '', '',
     'GB/T 9813.1', '联想（北京）有限公司'),
    (2, '代理商', 'GYS002', '华信电脑', '上海市徐汇区漕溪北路88号', '021-64870000', '陈静', 'chenjing@example.com', '', '',
     'JY-3101-5521', datetime.date(2027, 3, 31), '', '', '91310104MA1FR0001X', datetime.date(2030, 1, 15), '', '', '',
     '上海华信电脑有限公司'),
    (3, '生产商', 'GYS003', '迈瑞医疗', '深圳市南山区高新技术产业园', '0755-81888998', '黄涛', 'huangtao@example.com',
     'SC-4403-0099', datetime.date(2028, 5, 20), '', '', '粤食药监械生产许20001111号', '国械注准20173210001',
     '91440300708000000A', datetime.date(2035, 12, 31), '', '', 'YY 0505', '深圳迈瑞生物医疗电子股份有限公司'),
    (4, '代理商', 'GYS004', '文达办公', '广州市天河区体育东路12号', '020-38880000', '林敏', '', '', '', 'JY-4401-0307',
     datetime.date(2026, 9, 30), '', '', '', '', 'WS-4401-0011', datetime.date(2026, 8, 31), '', '广州文达办公用品有限公司'),
], 'SupplierSample.xlsx')

STANDARD = ['资产类别编号', '资产类别名称', '资产原编码', '资产名称', '规格型号', '资产原值', '资产数量', '年 限',
            '净残值率(%)', '净残值', '月折旧额', '入账日期', '部门名称', '单位名称', '产权单位', '责任人', '使用人',
            '资产用途', '资产来源', '折旧方法', '保修天数']
book(STANDARD, [
    ('2', '通用设备', '2000000001', '空调机', 'KFR-35GW', 3600, 2, 8, 5, 180, 35.63, datetime.date(2024, 5, 10), '行政部',
     '行政楼', '本单位', '孙敏', '孙敏', '办公', '采购', '平均年限法', 365),
    ('3', '专用设备', '3000000001', '监护仪', 'iMEC8', 28000, 1, 6, 5, 1400, 369.44, datetime.date(2024, 6, 1), '设备科',
     '门诊楼', '本单位', '黄涛', '', '医疗', '采购', '平均年限法', 730),
    ('6', '电子产品及通信设备', '6000000001', '台式电脑', 'i5/16G/512G', 5200, 3, 5, 5, 260, 82.33,
     datetime.date(2024, 3, 15), '财务部', '行政楼', '本单位', '王丽', '王丽', '办公', '采购', '平均年限法', 365),
    ('10', '家具用具及其他类', '10000000001', '会议桌', '3.6米', 4200, 1, 10, 3, 126, 33.95, datetime.date(2023, 11, 5),
     '行政部', '行政楼', '本单位', '孙敏', '', '会议', '采购', '平均年限法', ''),
], 'StandardSample.xlsx')
