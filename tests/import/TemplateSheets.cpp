// Template sheets for the import tests.
#include "TemplateSheets.h"

#include "BiffWriter.h"
#include "import/AssetTemplate.h"

namespace temvora::test {

// Builds the rows and sheets the import tests feed in, and reads the server's row figures for
// them. A header list from TemplateHeaders fixes the column order; MakeSheet and WriteTemplateXls
// look each row's values up by header text, so a row may carry keys the version lacks. Both put
// headers in row 1 and data from row 2.
QStringList TemplateHeaders(const QString& version, bool computer, bool photo)
{
    QStringList h{"资产编号", "资产原编码", "资产名称", "规格型号", "资产类别编号", "资产类别名称", "入账日期",
                  "资产原值", "资产数量", "年 限",   "净残值率(%)", "净残值", "月折旧额", "年折旧额", "使用部门",
                  "保管人",   "备注",       "存放地点", "购置方式", "资产用途", "使用人"};
    if (version != QLatin1String("1.0"))
        h << "供应商" << "累计折旧" << "净 值" << "采购编号" << "资产状态" << "使用部门编号" << "存放地点编号";
    // The lists grow by version: 21 headers for 1.0, 28 for others, 33 for 1.2 before the optional
    // computer and photo columns.
    if (version == QLatin1String("1.2")) {
        h << "购置日期" << "生产商" << "运行环境" << "温度" << "相对湿度";
        if (computer)
            h << "硬盘" << "CPU" << "内存" << "显示器";
        if (photo)
            h << "照片";
    }
    return h;
}

TemplateRow GoodRow(int n)
{
    // The figures agree with each other: 5% of 1000 is 50, (1000 - 50) / 60 months is 15.83, and
    // 1000 - 100 is 900.
    return {{"资产编号", QStringLiteral("S%1").arg(n)},
            {"资产原编码", QStringLiteral("OLD%1").arg(n)},
            {"资产名称", QStringLiteral("电脑%1").arg(n)},
            {"资产类别编号", "05"},
            {"资产类别名称", "计算机"},
            {"入账日期", "2008.1.15"},
            {"资产原值", "1000"},
            {"资产数量", "1"},
            {"年 限", "5"},
            {"净残值率(%)", "5"},
            {"净残值", "50"},
            {"月折旧额", "15.83"},
            {"使用部门", "财务部"},
            {"存放地点", "一号楼"},
            {"购置方式", "购入"},
            {"累计折旧", "100"},
            {"净 值", "900"}};
}

SheetData MakeSheet(const QStringList& headers, const std::vector<TemplateRow>& rows)
{
    SheetData sheet;
    for (int c = 0; c < headers.size(); ++c)
        sheet.setCell(1, c + 1, headers[c]);
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < headers.size(); ++c)
            sheet.setCell(int(r) + 2, c + 1, rows[r].value(headers[c]));
    return sheet;
}

bool WriteTemplateXls(const QString& path, const QStringList& headers, const std::vector<TemplateRow>& rows)
{
    BiffWriter w;
    w.addSheet(QStringLiteral("Sheet1"));
    for (int c = 0; c < headers.size(); ++c)
        w.text(1, c + 1, headers[c]);
    // Empty values get no cell here, whereas MakeSheet sets an empty one.
    for (size_t r = 0; r < rows.size(); ++r)
        for (int c = 0; c < headers.size(); ++c)
            if (!rows[r].value(headers[c]).isEmpty())
                w.text(int(r) + 2, c + 1, rows[r].value(headers[c]));
    return w.save(path);
}

bool KeepServerAnalysisOff(Connection& conn, const QString& table)
{
    return conn.isSqlite() || conn.execRaw(QStringLiteral("ALTER TABLE %1 SET (autovacuum_enabled = false)").arg(table));
}

double CountedRows(Connection& conn, const QString& table)
{
    // PostgreSQL folds unquoted names to lower case, hence toLower before the lookup.
    return conn.scalar(QStringLiteral("SELECT reltuples FROM pg_class WHERE oid = to_regclass(?)"), {table.toLower()})
        .toDouble();
}

} // namespace temvora::test
