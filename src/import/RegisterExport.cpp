// The register export without a window: the query, the decimal arithmetic of the
// two worked columns, and the constant-memory workbook write.
#include "import/RegisterExport.h"

#include "core/Connection.h"
#include "core/Gbk.h"
#include "grid/WorkbookWriter.h"
#include "security/Rights.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QHash>
#include <QStringEncoder>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string_view>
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

// The rows as read, compactly: a tag per cell, texts as NUL-terminated UTF-8 in
// one pool, numbers and dates (Julian days) as doubles. A register of 100,000
// assets takes some 30 MB here instead of the 180 MB its QVariants would.
class ExportRows {
public:
    enum Tag : quint8 { Null, Text, Number, Day };
    void add(Tag tag) { tags_.push_back(tag); }
    void addText(const QString& text)
    {
        tags_.push_back(Text);
        const qsizetype start = pool_.size();
        starts_.push_back(quint32(start));
        // Encoded straight into the pool: no buffer of its own per cell.
        QStringEncoder utf8(QStringEncoder::Utf8);
        pool_.resize(start + utf8.requiredSpace(text.size()) + 1);
        char* end = utf8.appendToBuffer(pool_.data() + start, text);
        *end = '\0';
        pool_.resize(end + 1 - pool_.constData());
    }

    void addNumber(double d, Tag tag = Number)
    {
        tags_.push_back(tag);
        numbers_.push_back(d);
    }
    // Walks the cells in order.
    struct Cursor {
        size_t cell = 0, text = 0, number = 0;
    };
    Tag next(Cursor& at, const char** text, double* number) const
    {
        const Tag t = Tag(tags_[at.cell++]);
        if (t == Text)
            *text = pool_.constData() + starts_[at.text++];
        else if (t == Number || t == Day)
            *number = numbers_[at.number++];
        return t;
    }

private:
    std::vector<quint8> tags_;
    std::vector<quint32> starts_;
    std::vector<double> numbers_;
    QByteArray pool_;
};

// Characters of the shortest text of a number (its shown width).
int numberWidth(double d)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, d);
    return r.ec == std::errc() ? int(r.ptr - buf) : 8;
}

// Rates and monthly amounts repeat: each distinct value is worked once.
struct DecimalCache {
    int factor;
    QHash<double, double> done;
    double operator()(double x)
    {
        auto it = done.constFind(x);
        if (it != done.cend())
            return *it;
        const double y = DecimalTimes(x, factor);
        done.insert(x, y);
        return y;
    }
};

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
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
    if (r.ec != std::errc())
        return x * factor;
    const std::string_view text(buf, size_t(r.ptr - buf));
    const size_t e = text.find('e');
    qint64 digits = 0;
    int fraction = 0;
    bool afterDot = false;
    for (size_t i = 0; i < e; ++i) {
        const char c = text[i];
        if (c == '.')
            afterDot = true;
        else if (c >= '0' && c <= '9') {
            digits = digits * 10 + (c - '0');
            fraction += afterDot ? 1 : 0;
        }
    }
    if (text[0] == '-')
        digits = -digits;
    int exponent = 0;
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), exponent);
    exponent -= fraction;
    if (std::llabs(digits) > (qint64(1) << 53) / std::max(1, std::abs(factor)))
        return x * factor;
    char out[64];
    const int n = std::snprintf(out, sizeof out, "%llde%d", static_cast<long long>(digits * factor), exponent);
    double y = x * factor;
    std::from_chars(out, out + n, y);
    return y;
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
    ExportRows cells;
    std::vector<int> widths(size_t(columns), 0);
    for (int c = 0; c < columns; ++c)
        widths[size_t(c)] = GbkLength(RegisterExportHeaders()[c]);
    DecimalCache rate{100, {}};
    DecimalCache yearly{12, {}};
    int rows = 0;
    while (query.next()) {
        for (int c = 0; c < columns; ++c) {
            const QVariant v = query.value(c);
            int& width = widths[size_t(c)];
            if (v.isNull()) {
                cells.add(ExportRows::Null);
                continue;
            }
            const ExportCell kind = fields[size_t(c)].kind;
            if (kind == ExportCell::Date) {
                QDate d;
                if (v.typeId() == QMetaType::QDate)
                    d = v.toDate();
                else if (v.typeId() == QMetaType::QDateTime)
                    d = v.toDateTime().date();
                else
                    d = QDate::fromString(v.toString().left(10), Qt::ISODate);
                if (d.isValid()) {
                    cells.addNumber(double(d.toJulianDay()), ExportRows::Day);
                    width = std::max(width, 10);
                    continue;
                }
            } else if (kind != ExportCell::Text) {
                bool ok = false;
                double d = v.toDouble(&ok);
                if (ok) {
                    if (kind == ExportCell::Rate)
                        d = rate(d);
                    else if (kind == ExportCell::Yearly)
                        d = yearly(d);
                    cells.addNumber(d);
                    width = std::max(width, numberWidth(d));
                    continue;
                }
            }
            const QString text = v.toString();
            if (text.isEmpty()) {
                cells.add(ExportRows::Null);
                continue;
            }
            cells.addText(text);
            // A character takes at most two bytes, and widths stop at 80.
            if (width < 80 && text.size() * 2 > width)
                width = std::max(width, GbkLength(text));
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
    ExportRows::Cursor at;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const char* text = nullptr;
            double number = 0;
            switch (cells.next(at, &text, &number)) {
            case ExportRows::Null:
                break;
            case ExportRows::Text:
                book.writeUtf8(r + 1, c, text, body);
                break;
            case ExportRows::Number:
                book.writeNumber(r + 1, c, number, body);
                break;
            case ExportRows::Day:
                book.writeDate(r + 1, c, QDate::fromJulianDay(qint64(number)), body);
                break;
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
