// The register export without a window: the query, the decimal arithmetic of the
// two worked columns, and the constant-memory workbook write.
#include "import/RegisterExport.h"

#include "core/Connection.h"
#include "core/Fixed.h"
#include "core/NumberText.h"
#include "core/Recordset.h"
#include "core/Gbk.h"
#include "core/RawRows.h"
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

    // The same for text already in UTF-8 (size bytes, not empty).
    void addUtf8(const char* text, qsizetype size)
    {
        tags_.push_back(Text);
        starts_.push_back(quint32(pool_.size()));
        pool_.append(text, size);
        pool_.append('\0');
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

// The value as QtSql's driver gives it, for a cell the direct read below does
// not take itself.
QVariant driverValue(const RawCell& c)
{
    switch (c.type) {
    case RawCell::Null: return QVariant();
    case RawCell::Integer: return QVariant(qlonglong(c.integer));
    case RawCell::Real: return QVariant(c.real);
    case RawCell::Text: break;
    }
    const QString text = QString::fromUtf8(c.text, c.size);
    switch (c.kind) {
    case RawCell::DateKind: return QVariant(QDate::fromString(text, Qt::ISODate));
    case RawCell::DateTimeKind: return QVariant(QDateTime::fromString(text, Qt::ISODate));
    default: return QVariant(text);
    }
}

int digitsAt(const char* s, int count)
{
    int n = 0;
    for (int i = 0; i < count; ++i) {
        if (s[i] < '0' || s[i] > '9')
            return -1;
        n = n * 10 + (s[i] - '0');
    }
    return n;
}

// The day of a text that starts yyyy-MM-dd, as QDate::fromString reads its
// first ten characters (ISO); invalid for any other text.
QDate isoDayAt(const char* s, int size)
{
    if (size < 10 || s[4] != '-' || s[7] != '-')
        return QDate();
    const int y = digitsAt(s, 4);
    const int m = digitsAt(s + 5, 2);
    const int d = digitsAt(s + 8, 2);
    return y > 0 && m >= 0 && d >= 0 ? QDate(y, m, d) : QDate();
}

// The rows read into cells, with the widths their columns take on the way.
struct ExportReader {
    const std::vector<ExportField>& fields;
    ExportRows cells;
    std::vector<int> widths;
    DecimalCache rate{100, {}};
    DecimalCache yearly{12, {}};
    int rows = 0;

    explicit ExportReader(const std::vector<ExportField>& f)
        : fields(f)
        , widths(f.size(), 0)
    {
        for (size_t c = 0; c < f.size(); ++c)
            widths[c] = GbkLength(RegisterExportHeaders()[qsizetype(c)]);
    }

    void addNumber(int c, double d, bool worked = true)
    {
        const ExportCell kind = fields[size_t(c)].kind;
        if (worked && kind == ExportCell::Rate)
            d = rate(d);
        else if (worked && kind == ExportCell::Yearly)
            d = yearly(d);
        cells.addNumber(d);
        int& width = widths[size_t(c)];
        width = std::max(width, numberWidth(d));
    }

    // An amount a spreadsheet's double would change goes out as its text, to the
    // cent; the yearly column twelve times it.
    void addExactAmount(int c, Money amount)
    {
        const bool yearly = fields[size_t(c)].kind == ExportCell::Yearly;
        const __int128 cents = __int128(amount.cents()) * (yearly ? 12 : 1);
        if (cents > -(__int128(1) << 53) && cents < (__int128(1) << 53)
            && Money::fromCents(qint64(cents)).keptByDouble()) {
            addNumber(c, Money::fromCents(qint64(cents)).toDouble(), false);
            return;
        }
        const QString text = fixed::WideUnitsText(cents, Money::places, false);
        cells.addText(text);
        int& width = widths[size_t(c)];
        width = std::max(width, int(text.size()));
    }

    void addDay(int c, const QDate& d)
    {
        cells.addNumber(double(d.toJulianDay()), ExportRows::Day);
        int& width = widths[size_t(c)];
        width = std::max(width, 10);
    }

    // A value as QtSql gives it.
    void add(int c, const QVariant& v)
    {
        if (v.isNull()) {
            cells.add(ExportRows::Null);
            return;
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
                addDay(c, d);
                return;
            }
        } else if (kind != ExportCell::Text) {
            // A server's amount no double keeps comes as its exact text.
            if (v.typeId() == QMetaType::QString && IsNumeric(v.toString()) && !ExactNumber(v.toString())) {
                addExactAmount(c, Money::fromText(v.toString()));
                return;
            }
            bool ok = false;
            const double d = v.toDouble(&ok);
            if (ok) {
                addNumber(c, d);
                return;
            }
        }
        const QString text = v.toString();
        if (text.isEmpty()) {
            cells.add(ExportRows::Null);
            return;
        }
        cells.addText(text);
        // A character takes at most two bytes, and widths stop at 80.
        int& width = widths[size_t(c)];
        if (width < 80 && text.size() * 2 > width)
            width = std::max(width, GbkLength(text));
    }

    // A value as the engine's library gives it: texts, numbers and days taken
    // from its bytes, anything else as QtSql would give it, so the cells come
    // out the same either way.
    void add(int c, const RawCell& v)
    {
        const ExportCell kind = fields[size_t(c)].kind;
        switch (v.type) {
        case RawCell::Null:
            cells.add(ExportRows::Null);
            return;
        case RawCell::Integer:
        case RawCell::Real:
            if (kind != ExportCell::Text && kind != ExportCell::Date) {
                addNumber(c, v.type == RawCell::Integer ? double(v.integer) : v.real);
                return;
            }
            break;
        case RawCell::Text:
            if (kind == ExportCell::Text && v.kind == RawCell::TextKind && addUtf8(c, v.text, v.size))
                return;
            // A day the server gives is all of its text; one of the file, its
            // first ten characters.
            if (kind == ExportCell::Date && (v.kind == RawCell::TextKind || (v.kind == RawCell::DateKind && v.size == 10))) {
                const QDate d = isoDayAt(v.text, v.size);
                if (d.isValid()) {
                    addDay(c, d);
                    return;
                }
            }
            break;
        }
        add(c, driverValue(v));
    }

    // A text in valid UTF-8 straight from its bytes; false for any other.
    bool addUtf8(int c, const char* text, int size)
    {
        if (size == 0) {
            cells.add(ExportRows::Null);
            return true;
        }
        const auto* bytes = reinterpret_cast<const unsigned char*>(text);
        int units = 0; // UTF-16 units of the text
        bool ascii = true;
        for (int i = 0; i < size; ++i) {
            const unsigned char b = bytes[i];
            ascii = ascii && b < 0x80;
            units += (b & 0xC0) != 0x80 ? (b >= 0xF0 ? 2 : 1) : 0;
        }
        if (!ascii && !IsValidUtf8(bytes, size))
            return false;
        cells.addUtf8(text, size);
        int& width = widths[size_t(c)];
        if (width < 80 && units * 2 > width)
            width = std::max(width, ascii ? size : GbkLength(QString::fromUtf8(text, size)));
        return true;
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
    // Every row is read once and the widths worked out on the way: the
    // constant-memory write cannot go back to a column once its rows are out.
    // The rows come from the engine's own library where it takes the statement.
    ExportReader reader(fields);
    bool cancelled = false;
    auto rowDone = [&] {
        ++reader.rows;
        if (progress && reader.rows % 1000 == 0 && !progress(0, reader.rows))
            cancelled = true;
    };
    RawRowSink sink;
    sink.start = [](const QStringList&) {};
    sink.row = [&](const RawCell* row) {
        if (cancelled)
            return;
        for (int c = 0; c < columns; ++c)
            reader.add(c, row[c]);
        rowDone();
    };
    switch (conn.directReads() ? conn.selectRaw(RegisterExportSql(), {}, sink) : RawRead::NotHandled) {
    case RawRead::Done:
        break;
    case RawRead::Failed:
        result.error = conn.lastError();
        return result;
    case RawRead::NotHandled: {
        QSqlQuery query(conn.database());
        query.setForwardOnly(true);
        if (!query.exec(RegisterExportSql())) {
            result.error = query.lastError().text();
            return result;
        }
        const Recordset::ExactNumerics exact(query);
        while (!cancelled && query.next()) {
            for (int c = 0; c < columns; ++c)
                reader.add(c, exact.value(c));
            rowDone();
        }
        if (!cancelled && query.lastError().isValid()) {
            result.error = query.lastError().text();
            return result;
        }
        break;
    }
    }
    if (cancelled) {
        result.outcome = RegisterExportResult::Cancelled;
        return result;
    }
    const int rows = reader.rows;
    if (rows == 0) {
        result.outcome = RegisterExportResult::NoRows;
        return result;
    }
    const ExportRows& cells = reader.cells;
    const std::vector<int>& widths = reader.widths;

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
