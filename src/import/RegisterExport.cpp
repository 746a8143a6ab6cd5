// The register export without a window: the query, the decimal arithmetic of the
// two worked columns, and the constant-memory workbook write.
#include "import/RegisterExport.h"

#include "core/Connection.h"
#include "core/Gbk.h"
#include "grid/WorkbookWriter.h"
#include "platform/Workbook.h"
#include "security/Rights.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>
#include <vector>

namespace temvora {

namespace {

enum class ExportCell { Text, Number, Date, Rate, Yearly };

struct ExportField {
    const char* header;
    const char* select;
    ExportCell kind;
};

// Header, selected column, kind: the export's layout in one table.
const std::vector<ExportField>& exportFields()
{
    static const std::vector<ExportField> f = {
        {"资产编号", "a.fBarCode", ExportCell::Text},
        {"资产原编码", "a.foldAssetId", ExportCell::Text},
        {"资产名称", "a.fModSpec", ExportCell::Text},
        {"规格型号", "a.fSpecMod", ExportCell::Text},
        {"资产类别编号", "s.fBarCodeHead", ExportCell::Text},
        {"资产类别名称", "s.fStyleName", ExportCell::Text},
        {"入账日期", "a.fAccountDate", ExportCell::Date},
        {"资产原值", "a.fMoney", ExportCell::Number},
        {"累计折旧", "a.fTotalDepreciation", ExportCell::Number},
        {"资产数量", "a.fNumber", ExportCell::Number},
        {"年 限", "a.fFixYears", ExportCell::Number},
        {"净残值率(%)", "a.fRemain", ExportCell::Rate},
        {"净残值", "a.fRemainPrice", ExportCell::Number},
        {"月折旧额", "a.fMonthDepreciation", ExportCell::Number},
        {"年折旧额", "a.fMonthDepreciation", ExportCell::Yearly},
        {"使用部门", "d.fDepartName", ExportCell::Text},
        {"保管人", "k.fKeeperName", ExportCell::Text},
        {"使用人", "u.fKeeperName", ExportCell::Text},
        {"资产用途", "o.fUseOfAssetName", ExportCell::Text},
        {"净 值", "a.fNAV", ExportCell::Number},
        {"备注", "a.fRemark", ExportCell::Text},
        {"存放地点", "t.fStoreSiteName", ExportCell::Text},
        {"购置方式", "p.fPurchaseModeName", ExportCell::Text},
    };
    return f;
}

// The number a numeric cell shows (rate x 100, month x 12); false when the
// value is no number.
bool exportNumber(const QVariant& v, ExportCell kind, double* number)
{
    bool ok = false;
    double d = v.toDouble(&ok);
    if (!ok)
        return false;
    if (kind == ExportCell::Rate)
        d = DecimalTimes(d, 100);
    else if (kind == ExportCell::Yearly)
        d = DecimalTimes(d, 12);
    *number = d;
    return true;
}

// The width of what a cell shows, in GBK bytes.
int exportShownWidth(const QVariant& v, ExportCell kind)
{
    if (kind == ExportCell::Text)
        return GbkLength(v.toString());
    if (kind == ExportCell::Date)
        return 10;
    double number = 0;
    return exportNumber(v, kind, &number) ? int(NumberText(number).size()) : GbkLength(v.toString());
}

} // namespace

const QStringList& RegisterExportHeaders()
{
    static const QStringList headers = [] {
        QStringList h;
        for (const ExportField& f : exportFields())
            h << QString::fromUtf8(f.header);
        return h;
    }();
    return headers;
}

QString RegisterExportSql()
{
    QStringList columns;
    for (const ExportField& f : exportFields())
        columns << QLatin1String(f.select);
    return QStringLiteral("SELECT %1 FROM tAssetsStock a "
                          "LEFT JOIN tStyle s ON s.fStyleID = a.fStyleId "
                          "LEFT JOIN tDepartment d ON d.fDepartID = a.fDepartId "
                          "LEFT JOIN tKeeper k ON k.fKeepID = a.fKeeperId "
                          "LEFT JOIN tKeeper u ON u.fKeepID = a.fActiveUserId "
                          "LEFT JOIN tUseOfAsset o ON o.fUseOfAssetId = a.fUseOfAssetId "
                          "LEFT JOIN tStoreSite t ON t.fStoreID = a.fStoreSiteId "
                          "LEFT JOIN tPurchaseMode p ON p.fPurchaseModeID = a.fPurchaseId "
                          "WHERE 1=1%2")
        .arg(columns.join(QLatin1Char(',')), RestrictConditions(QStringLiteral("a.")));
}

double DecimalTimes(double x, int factor)
{
    if (!std::isfinite(x) || x == 0)
        return x * factor;
    // The shortest text that reads back as x holds the decimal that was typed;
    // multiplying its digits is exact.
    const QString text = QString::number(x, 'e', QLocale::FloatingPointShortest);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    QString mantissa = text.left(e);
    int exponent = text.mid(e + 1).toInt();
    const qsizetype dot = mantissa.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        exponent -= int(mantissa.size() - dot - 1);
        mantissa.remove(dot, 1);
    }
    bool ok = false;
    const qint64 digits = mantissa.toLongLong(&ok);
    if (!ok || std::llabs(digits) > (qint64(1) << 53) / std::max(1, std::abs(factor)))
        return x * factor;
    return QStringLiteral("%1e%2").arg(digits * factor).arg(exponent).toDouble();
}

RegisterExportResult ExportAssetsToExcel(Connection& conn, const QString& path, const ExportRowProgress& progress)
{
    RegisterExportResult result;
    const std::vector<ExportField>& fields = exportFields();
    const int columns = int(fields.size());
    QSqlQuery query(conn.database());
    query.setForwardOnly(true);
    if (!query.exec(RegisterExportSql())) {
        result.error = query.lastError().text();
        return result;
    }
    // Every row is read once and the widths worked out on the way: the
    // constant-memory write cannot go back to a column once its rows are out.
    std::vector<QVariant> cells;
    std::vector<int> widths(size_t(columns), 0);
    for (int c = 0; c < columns; ++c)
        widths[size_t(c)] = GbkLength(RegisterExportHeaders()[c]);
    int rows = 0;
    while (query.next()) {
        for (int c = 0; c < columns; ++c) {
            QVariant v = query.value(c);
            if (!v.isNull())
                widths[size_t(c)] = std::max(widths[size_t(c)], exportShownWidth(v, fields[size_t(c)].kind));
            cells.push_back(std::move(v));
        }
        ++rows;
        if (progress && rows % 1000 == 0 && !progress(0, rows)) {
            result.outcome = RegisterExportResult::Cancelled;
            return result;
        }
    }
    if (query.lastError().isValid()) {
        result.error = query.lastError().text();
        return result;
    }
    query.finish();
    if (rows == 0) {
        result.outcome = RegisterExportResult::NoRows;
        return result;
    }

    WorkbookWriter book(path, WorkbookWriter::Mode::RowOrder);
    book.addSheet(QStringLiteral("Sheet1"));
    const WorkbookStyle header{QStringLiteral("宋体"), 9, true};
    const WorkbookStyle body{QStringLiteral("宋体"), 9, false};
    for (int c = 0; c < columns; ++c)
        book.setColumnWidth(c, std::clamp(widths[size_t(c)] + 2, 6, 80));
    for (int c = 0; c < columns; ++c)
        book.writeText(0, c, RegisterExportHeaders()[c], header);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const QVariant& v = cells[size_t(r) * size_t(columns) + size_t(c)];
            if (v.isNull())
                continue;
            const ExportCell kind = fields[size_t(c)].kind;
            double number = 0;
            if (kind == ExportCell::Text) {
                book.writeText(r + 1, c, v.toString(), body);
            } else if (kind == ExportCell::Date) {
                if (v.typeId() == QMetaType::QDate)
                    book.writeDate(r + 1, c, v.toDate(), body);
                else if (v.typeId() == QMetaType::QDateTime)
                    book.writeDate(r + 1, c, v.toDateTime().date(), body);
                else if (!book.writeIsoDateText(r + 1, c, v.toString().left(10), body))
                    book.writeText(r + 1, c, v.toString(), body);
            } else if (exportNumber(v, kind, &number)) {
                book.writeNumber(r + 1, c, number, body);
            } else {
                book.writeText(r + 1, c, v.toString(), body);
            }
        }
        if (progress && ((r + 1) % 500 == 0 || r + 1 == rows) && !progress(r + 1, rows)) {
            book.discard();
            result.outcome = RegisterExportResult::Cancelled;
            return result;
        }
    }
    result.rows = rows;
    if (!book.close(&result.error))
        return result;
    result.outcome = RegisterExportResult::Written;
    return result;
}

} // namespace temvora
