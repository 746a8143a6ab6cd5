// The asset view files of the terminal.
#include "assets/forms/AssetViewExchange.h"

#include "core/Gbk.h"
#include "terminal/TerminalLists.h"

namespace temvora {

const std::vector<ViewColumn>& ViewColumns()
{
    // This function-local static is built on the first call and lives until the program ends, so
    // callers may keep the reference. The order of entries is at once the grid's column order and
    // the field order of ViewInfo.txt. The first ten must stay in front because the HT470 file is
    // cut from the head of this list.
    static const std::vector<ViewColumn> columns = {
        {"资产条码", "fBarCode", 10, 20},          {"资产名称", "fModSpec", 16, 50},
        {"规格型号", "fSpecMod", 16, 50},          {"金额", "fMoney", 10, 12},
        {"购置日期", "fOrderDate", 10, 10},        {"序列号", "fSerial", 10, 20},
        {"分类名称", "fStyleName", 16, 20},        {"使用部门", "fDepartName", 16, 20},
        {"存放地", "fStoreSiteName", 16, 20},      {"保管人", "fKeeperName", 10, 20},
        {"入帐日期", "fAccountDate", 10, 10},      {"使用人", "fActiveUserName", 10, 20},
        {"购入方式", "fPurchaseModeName", 10, 20}, {"使用年限", "fFixYears", 10, 2},
        {"月折旧", "fMonthDepreciation", 10, 12},  {"采购编号", "fPurchaseNo", 10, 20},
        {"发票编号", "fInvoice", 10, 20},          {"资产原编码", "foldAssetId", 10, 20},
        {"资产用途", "fUseOfAssetName", 10, 20},   {"产权单位", "fPropertyRightName", 10, 50},
        {"当前状态", "fAssetStatusName", 10, 20},  {"供应商", "fSupplierName", 10, 50},
        {"生产商", "fManufName", 10, 50},          {"保修天数", "fService", 10, 5},
        {"维修周期", "fCycDays", 10, 5},           {"贸易方式", "fTradeType", 10, 8},
        {"运行环境", "fRuntimeEnvironment", 10, 10}, {"温度", "fTemperature", 10, 10},
        {"相对湿度", "fRelativeTemperature", 10, 10},
    };
    return columns;
}

QByteArray ViewInfoBytes(const std::vector<QStringList>& rows, bool ht470)
{
    const auto& columns = ViewColumns();
    const int count = ht470 ? kHt470ViewFields : int(columns.size());
    std::vector<TerminalListField> fields;
    // The list index counts from 0 while the field's column number counts from 1, hence i + 1.
    for (int i = 0; i < count; ++i)
        fields.push_back({i + 1, columns[size_t(i)].bytes, false});
    return TerminalListBytes(rows, fields);
}

std::vector<ScanLine> ParseViewScan(const QByteArray& gbkText)
{
    std::vector<ScanLine> lines;
    const QString text = GbkDecode(gbkText);
    const QStringList rawLines = text.split(QLatin1Char('\n'));
    int number = 0;
    // Each line starts with fresh state, so an unclosed quote swallows the commas of its own line
    // but does not run into the next one. For example, A1,"B,2",, gives the two values A1 and B,2.
    for (QString raw : rawLines) {
        ++number;
        if (raw.endsWith(QLatin1Char('\r')))
            raw.chop(1);
        ScanLine line;
        line.number = number;
        QString value;
        bool quoted = false;
        auto finish = [&] {
            QString v = value.trimmed();
            // The length test keeps a lone quote mark from counting as both the opening and the
            // closing one.
            if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
                v = v.mid(1, v.size() - 2).trimmed();
            if (!v.isEmpty())
                line.values << v;
            value.clear();
        };
        for (const QChar c : raw) {
            if (c == QLatin1Char('"'))
                quoted = !quoted;
            if (c == QLatin1Char(',') && !quoted)
                finish();
            else
                value += c;
        }
        // The last value of a line has no comma after it, so it is closed here.
        finish();
        // Blank lines are dropped but have already been counted, so later numbers still match the
        // file. A line holding only commas is kept without values, and the import can then report
        // it.
        if (!line.values.isEmpty() || !raw.trimmed().isEmpty())
            lines.push_back(line);
    }
    return lines;
}

} // namespace temvora
