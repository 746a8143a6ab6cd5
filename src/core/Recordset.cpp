// In-memory result set.
#include "core/Recordset.h"

#include "core/ChunkStore.h"
#include "core/Fixed.h"
#include "core/LibPq.h"
#include "core/RawRows.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringEncoder>
#include <algorithm>
#include <charconv>
#include <QLocale>
#include <cmath>
#include <cstring>
#include <memory>

namespace temvora {

// --- the packed store ----------------------------------------------------------
//
// A row is its values one after the other; a value is a type byte followed by
// its payload:
//   Invalid, EmptyText             nothing
//   Null                           int32 type id (a Null keeps its type)
//   Ascii, Utf8, Bytes             length (7-bit groups, low first) and the bytes
//   Int32, UInt32, Time            4 bytes (Time: milliseconds of the day)
//   Int64, UInt64, Double, Date    8 bytes (Date: Julian day)
//   DateTime                       8 bytes Julian day, 4 bytes milliseconds, 1 byte
//                                  time desc (local or UTC)
//   Bool                           1 byte
//   Other                          uint32 index into others (any other type)
//   Decimal                        length and the ASCII digits of a server's
//                                  NUMERIC that no double stands for exactly
// Payloads are unaligned and read with memcpy. Rows lie whole in the chunks of a
// ChunkStore.

namespace {

enum Tag : unsigned char {
    TInvalid, TNull, TEmptyText, TAscii, TUtf8, TBytes, TInt32, TUInt32, TTime,
    TInt64, TUInt64, TDouble, TDate, TDateTime, TBool, TOther, TDecimal
};

// One row's values while they are encoded: appending never zero-fills (as a
// vector's resize would), and the row goes into its block in one copy. It holds
// a plain pointer: unoptimised builds would call through every layer of a smart
// pointer's accessors on each append.
class RowBuffer {
public:
    RowBuffer() = default;
    ~RowBuffer() { delete[] data_; }
    RowBuffer(const RowBuffer&) = delete;
    RowBuffer& operator=(const RowBuffer&) = delete;
    Q_ALWAYS_INLINE size_t size() const { return size_; }
    Q_ALWAYS_INLINE char* data() { return data_; }
    void clear() { size_ = 0; }
    Q_ALWAYS_INLINE void push_back(char c) { *grow(1) = c; }
    void append(const char* p, size_t n)
    {
        if (n > 0)
            std::memcpy(grow(n), p, n);
    }
    // n more bytes at the end, not initialised. (Forced inline, as the helpers
    // below: they run for every value, and builds at -O1 would not inline them.)
    Q_ALWAYS_INLINE char* grow(size_t n)
    {
        if (size_ + n > capacity_) [[unlikely]]
            reserve(size_ + n);
        char* at = data_ + size_;
        size_ += n;
        return at;
    }
    Q_ALWAYS_INLINE void shrinkTo(size_t n)
    {
        if (n < size_)
            size_ = n;
    }

private:
    void reserve(size_t n)
    {
        const size_t cap = std::max<size_t>(std::max<size_t>(256, 2 * capacity_), n);
        char* bigger = new char[cap];
        if (size_ > 0)
            std::memcpy(bigger, data_, size_);
        delete[] data_;
        data_ = bigger;
        capacity_ = cap;
    }

    char* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

template <class T>
Q_ALWAYS_INLINE void put(RowBuffer& out, T v)
{
    std::memcpy(out.grow(sizeof(T)), &v, sizeof(T));
}

template <class T>
T take(const char*& p)
{
    T v;
    std::memcpy(&v, p, sizeof(T));
    p += sizeof(T);
    return v;
}

Q_ALWAYS_INLINE void putLength(RowBuffer& out, quint32 n)
{
    while (n >= 0x80) {
        out.push_back(char(0x80 | (n & 0x7F)));
        n >>= 7;
    }
    out.push_back(char(n));
}

Q_ALWAYS_INLINE quint32 takeLength(const char*& p)
{
    quint32 n = 0;
    int shift = 0;
    unsigned char b;
    do {
        b = static_cast<unsigned char>(*p++);
        n |= quint32(b & 0x7F) << shift;
        shift += 7;
    } while (b & 0x80);
    return n;
}

// Texts go through Qt's UTF-8 encoder, which is vectorised (the plain loops
// here are not in every build) and writes what PutUtf8 writes, an unpaired
// surrogate as U+FFFD. A text whose UTF-8 is as long as its UTF-16 is ASCII
// (every other unit takes two bytes or more); either way the length stored is
// the UTF-8 bytes'.
void putText(RowBuffer& out, const QString& s, QStringEncoder& utf8)
{
    const qsizetype n = s.size();
    if (n == 0) {
        out.push_back(char(TEmptyText));
        return;
    }
    // The tag, room for the longest length and the longest UTF-8; the bytes are
    // encoded behind the room and moved down behind the length.
    constexpr size_t kLongestLength = 5;
    const size_t tagAt = out.size();
    char* const at = out.grow(1 + kLongestLength + 3 * size_t(n));
    char* const text = at + 1 + kLongestLength;
    const size_t bytes = size_t(utf8.appendToBuffer(text, QStringView(s.constData(), n)) - text);
    at[0] = char(bytes == size_t(n) ? TAscii : TUtf8);
    char* p = at + 1;
    for (quint32 m = quint32(bytes);; m >>= 7) {
        *p++ = char(m >= 0x80 ? (0x80 | (m & 0x7F)) : m);
        if (m < 0x80)
            break;
    }
    std::memmove(p, text, bytes);
    out.shrinkTo(tagAt + size_t(p - at) + bytes);
}

// A text given as valid UTF-8, stored as putText stores the same text.
void putUtf8(RowBuffer& out, const char* v, int len)
{
    if (len == 0) {
        out.push_back(char(TEmptyText));
        return;
    }
    bool ascii = true;
    for (int i = 0; i < len && ascii; ++i)
        ascii = static_cast<unsigned char>(v[i]) < 0x80;
    out.push_back(char(ascii ? TAscii : TUtf8));
    putLength(out, quint32(len));
    out.append(v, size_t(len));
}

// Inlined into the walk along a row: a value of a wide row is reached past every
// value before it. The payload bytes of each tag; kLengthFollows for a length
// and that many bytes.
constexpr unsigned char kLengthFollows = 0xFF;
constexpr unsigned char kPayload[] = {
    0,              // TInvalid
    4,              // TNull
    0,              // TEmptyText
    kLengthFollows, // TAscii
    kLengthFollows, // TUtf8
    kLengthFollows, // TBytes
    4, 4, 4,        // TInt32, TUInt32, TTime
    8, 8, 8, 8,     // TInt64, TUInt64, TDouble, TDate
    13,             // TDateTime
    1,              // TBool
    4,              // TOther
    kLengthFollows, // TDecimal
};
static_assert(sizeof(kPayload) == TDecimal + 1);

Q_ALWAYS_INLINE void skip(const char*& p)
{
    const unsigned char payload = kPayload[static_cast<unsigned char>(*p++)];
    if (payload != kLengthFollows) {
        p += payload;
        return;
    }
    const quint32 n = takeLength(p);
    p += n;
}

} // namespace

struct Recordset::Store {
    ChunkStore bytes;
    std::vector<const char*, LargeTableAllocator<const char*>> rows; // each row's first value
    std::vector<QVariant> others;  // values of types the packing does not cover

    size_t size() const
    {
        return bytes.bytes() + rows.capacity() * sizeof(const char*) + others.capacity() * sizeof(QVariant);
    }
};

void Recordset::setFields(const QStringList& names)
{
    open_ = true;
    const int cols = int(names.size());
    names_ = names;
    const bool hashed = cols > kListedFields;
    if (!hashed)
        keys_.reserve(cols);
    for (int c = 0; c < cols; ++c) {
        QString key = names[c].trimmed().toLower();
        if (!hashed)
            keys_.append(std::move(key));
        else if (!index_.contains(key))
            index_.insert(key, c);
    }
}

namespace {
void putNumeric(RowBuffer& out, const char* v, int len);
} // namespace

Recordset::ExactNumerics::ExactNumerics(QSqlQuery& query)
    : query_(query)
    , policy_(int(query.numericalPrecisionPolicy()))
{
    // The server's driver reads a value's text as it is asked for the value, so
    // the setting holds for a query already run.
    if (!query.driver() || query.driver()->dbmsType() != QSqlDriver::PostgreSQL)
        return;
    query.setNumericalPrecisionPolicy(QSql::HighPrecision);
    const QSqlRecord rec = query.record();
    numeric_.assign(size_t(rec.count()), 0);
    for (int c = 0; c < rec.count(); ++c)
        numeric_[size_t(c)] = rec.field(c).metaType().id() == QMetaType::Double;
}

Recordset::ExactNumerics::~ExactNumerics()
{
    query_.setNumericalPrecisionPolicy(QSql::NumericalPrecisionPolicy(policy_));
}

QVariant Recordset::ExactNumerics::value(int column) const
{
    const QVariant v = query_.value(column);
    if (!isNumeric(column) || v.typeId() != QMetaType::QString || v.isNull())
        return v;
    const QByteArray digits = v.toString().toLatin1();
    return numericValue(QLatin1StringView(digits));
}

QVariant Recordset::numericValue(QLatin1StringView text)
{
    RowBuffer out;
    putNumeric(out, text.data(), int(text.size()));
    const char* p = out.data();
    const Tag tag = Tag(static_cast<unsigned char>(*p++));
    if (tag == TDouble)
        return take<double>(p);
    const quint32 n = takeLength(p);
    return QString::fromLatin1(p, qsizetype(n));
}

Recordset Recordset::fromQuery(QSqlQuery& query)
{
    Recordset rs;
    const QSqlRecord rec = query.record();
    const int cols = rec.count();
    {
        QStringList names;
        names.reserve(cols);
        for (int c = 0; c < cols; ++c)
            names.append(rec.fieldName(c));
        rs.setFields(names);
    }
    if (!query.isSelect())
        return rs;
    const ExactNumerics exact(query);

    const int hint = query.size(); // -1 when the driver cannot tell
    auto store = std::make_shared<Store>();
    if (hint > 0)
        store->rows.reserve(size_t(hint));
    std::vector<QVariant>& others = store->others;
    RowBuffer out;
    QStringEncoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    while (query.next()) {
        out.clear();
        for (int c = 0; c < cols; ++c) {
            const QVariant v = query.value(c);
            const int type = v.typeId(); // UnknownType for an invalid value
            if (type == QMetaType::UnknownType) {
                out.push_back(char(TInvalid));
                continue;
            }
            if (v.isNull()) {
                out.push_back(char(TNull));
                put<qint32>(out, qint32(type));
                continue;
            }
            if (type == QMetaType::QString && exact.isNumeric(c)) {
                const QByteArray digits = static_cast<const QString*>(v.constData())->toLatin1();
                putNumeric(out, digits.constData(), int(digits.size()));
                continue;
            }
            switch (type) {
            case QMetaType::QString:
                putText(out, *static_cast<const QString*>(v.constData()), utf8);
                break;
            case QMetaType::LongLong:
                out.push_back(char(TInt64));
                put<qint64>(out, *static_cast<const qlonglong*>(v.constData()));
                break;
            case QMetaType::Int:
                out.push_back(char(TInt32));
                put<qint32>(out, *static_cast<const int*>(v.constData()));
                break;
            case QMetaType::Double:
                out.push_back(char(TDouble));
                put<double>(out, *static_cast<const double*>(v.constData()));
                break;
            case QMetaType::UInt:
                out.push_back(char(TUInt32));
                put<quint32>(out, *static_cast<const uint*>(v.constData()));
                break;
            case QMetaType::ULongLong:
                out.push_back(char(TUInt64));
                put<quint64>(out, *static_cast<const qulonglong*>(v.constData()));
                break;
            case QMetaType::Bool:
                out.push_back(char(TBool));
                out.push_back(char(v.toBool() ? 1 : 0));
                break;
            case QMetaType::QDate: {
                const QDate d = v.toDate();
                if (!d.isValid())
                    goto other;
                out.push_back(char(TDate));
                put<qint64>(out, d.toJulianDay());
                break;
            }
            case QMetaType::QTime: {
                const QTime t = v.toTime();
                if (!t.isValid())
                    goto other;
                out.push_back(char(TTime));
                put<qint32>(out, t.msecsSinceStartOfDay());
                break;
            }
            case QMetaType::QDateTime: {
                const QDateTime dt = v.toDateTime();
                if (!dt.isValid() || (dt.timeSpec() != Qt::LocalTime && dt.timeSpec() != Qt::UTC))
                    goto other;
                out.push_back(char(TDateTime));
                put<qint64>(out, dt.date().toJulianDay());
                put<qint32>(out, dt.time().msecsSinceStartOfDay());
                out.push_back(char(dt.timeSpec() == Qt::UTC ? 1 : 0));
                break;
            }
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                out.push_back(char(TBytes));
                putLength(out, quint32(b.size()));
                out.append(b.constData(), size_t(b.size()));
                break;
            }
            default:
            other:
                out.push_back(char(TOther));
                put<quint32>(out, quint32(others.size()));
                others.push_back(v);
                break;
            }
        }
        store->rows.push_back(store->bytes.append(out.data(), out.size()));
    }
    rs.rows_ = int(store->rows.size());
    rs.store_ = std::move(store);
    // A read that stops on an error (a lost server, a value the driver cannot
    // convert) is a failure, not a shorter result.
    if (query.lastError().type() != QSqlError::NoError)
        return failed(query.lastError().databaseText().trimmed().isEmpty() ? query.lastError().text()
                                                                           : query.lastError().databaseText().trimmed(),
                      query.lastError().nativeErrorCode());
    return rs;
}

// --- filling from the server's text ---------------------------------------------
//
// QtSql's PostgreSQL driver turns the server's text of a value into a QVariant by
// the column's type; the fill below writes the packed value that QVariant would
// have become, straight from the text. Where the text has a shape the quick
// reading does not cover (infinite dates, years before the common era or past
// 9999), it is read by the same Qt parsing the driver uses.

namespace {

enum class ServerKind : unsigned char { Int32, Int64, Bool, Double, Numeric, Text, Date, DateTime, Bytes };

bool serverKind(quint32 type, ServerKind* kind, QMetaType::Type* nullType)
{
    switch (type) {
    case Int2Oid:
    case Int4Oid: *kind = ServerKind::Int32; *nullType = QMetaType::Int; return true;
    case Int8Oid: *kind = ServerKind::Int64; *nullType = QMetaType::LongLong; return true;
    case BoolOid: *kind = ServerKind::Bool; *nullType = QMetaType::Bool; return true;
    case Float4Oid:
    case Float8Oid: *kind = ServerKind::Double; *nullType = QMetaType::Double; return true;
    case NumericOid: *kind = ServerKind::Numeric; *nullType = QMetaType::Double; return true;
    case TextOid:
    case VarcharOid:
    case BpcharOid:
    case UnknownOid: *kind = ServerKind::Text; *nullType = QMetaType::QString; return true;
    case DateOid: *kind = ServerKind::Date; *nullType = QMetaType::QDate; return true;
    case TimestampOid: *kind = ServerKind::DateTime; *nullType = QMetaType::QDateTime; return true;
    case ByteaOid: *kind = ServerKind::Bytes; *nullType = QMetaType::QByteArray; return true;
    default: return false;
    }
}

Q_ALWAYS_INLINE bool digitsAt(const char* s, int from, int count, int* value)
{
    int v = 0;
    for (int i = from; i < from + count; ++i) {
        const unsigned d = unsigned(s[i]) - '0';
        if (d > 9)
            return false;
        v = v * 10 + int(d);
    }
    *value = v;
    return true;
}

// A whole number of the server's text.
template <class T>
Q_ALWAYS_INLINE void putWhole(RowBuffer& out, Tag tag, const char* v, int len)
{
    T n = 0;
    std::from_chars(v, v + len, n);
    out.push_back(char(tag));
    put<T>(out, n);
}

// A plain decimal of at most 15 digits ("-1234.50"), as from_chars reads it: the
// digits and the power of ten are exact doubles, so their quotient is the
// correctly rounded value of the text. Amounts and quantities come as such, and
// from_chars costs several times this. False for any other text.
Q_ALWAYS_INLINE bool plainDecimal(const char* v, int len, double* out)
{
    static constexpr double kTens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const bool negative = len > 0 && v[0] == '-';
    int i = negative ? 1 : 0;
    qint64 digits = 0;
    int count = 0;
    int decimals = -1;
    for (; i < len; ++i) {
        const unsigned d = unsigned(v[i]) - '0';
        if (d <= 9) {
            digits = digits * 10 + qint64(d);
            ++count;
            if (decimals >= 0)
                ++decimals;
        } else if (v[i] == '.' && decimals < 0) {
            decimals = 0;
        } else {
            return false;
        }
        if (count > 15)
            return false;
    }
    if (count == 0)
        return false;
    const double value = decimals > 0 ? double(digits) / kTens[decimals] : double(digits);
    *out = negative ? -value : value;
    return true;
}

// The server's word for a value that is no finite number, as the driver reads it.
double notANumber(const char* v, int len)
{
    const QLatin1StringView word(v, len);
    return word == QLatin1StringView("NaN")        ? qQNaN()
           : word == QLatin1StringView("Infinity")  ? qInf()
           : word == QLatin1StringView("-Infinity") ? -qInf()
                                                     : 0.0;
}

// A NUMERIC of the server's text: a double where one stands for it exactly (every
// amount of fifteen digits, most of sixteen), else its exact digits, so an amount
// of eighteen reaches the program as it is stored.
void putNumeric(RowBuffer& out, const char* v, int len)
{
    double d = 0;
    if (!plainDecimal(v, len, &d)) {
        if (const std::optional<double> kept = fixed::KeptDouble(QLatin1StringView(v, len))) {
            d = *kept;
        } else if (std::from_chars(v, v + len, d).ec == std::errc() && std::isfinite(d)) {
            out.push_back(char(TDecimal));
            putLength(out, quint32(len));
            out.append(v, size_t(len));
            return;
        } else {
            d = notANumber(v, len);
        }
    }
    out.push_back(char(TDouble));
    put<double>(out, d);
}

// "yyyy-MM-dd" at the start of s.
bool isoDayAt(const char* s, int len, QDate* day)
{
    int y, m, d;
    if (len < 10 || s[4] != '-' || s[7] != '-' || !digitsAt(s, 0, 4, &y) || !digitsAt(s, 5, 2, &m)
        || !digitsAt(s, 8, 2, &d))
        return false;
    *day = QDate(y, m, d);
    return day->isValid();
}

// "yyyy-MM-dd HH:mm:ss" with any fraction of a second, to the millisecond as Qt
// reads it (rounded, a rounding up to the next second carried into the day).
bool isoTimeStamp(const char* s, int len, qint64* julianDay, qint32* msecs)
{
    QDate day;
    int h, mi, sec;
    if (len < 19 || s[10] != ' ' || s[13] != ':' || s[16] != ':' || !isoDayAt(s, 10, &day) || !digitsAt(s, 11, 2, &h)
        || !digitsAt(s, 14, 2, &mi) || !digitsAt(s, 17, 2, &sec) || h > 23 || mi > 59 || sec > 59)
        return false;
    int ms = 0;
    if (len > 19) {
        if (s[19] != '.' || len == 20 || len > 26)
            return false;
        int micro = 0;
        for (int i = 20; i < 26; ++i) {
            const unsigned d = i < len ? unsigned(s[i]) - '0' : 0;
            if (d > 9)
                return false;
            micro = micro * 10 + int(d);
        }
        ms = (micro + 500) / 1000;
    }
    qint64 jd = day.toJulianDay();
    qint64 total = ((h * 60 + mi) * 60 + sec) * qint64(1000) + ms;
    if (total >= 86400000) {
        total -= 86400000;
        ++jd;
    }
    *julianDay = jd;
    *msecs = qint32(total);
    return true;
}

} // namespace

struct Recordset::ServerFill::State {
    Recordset rs;
    std::shared_ptr<Store> store = std::make_shared<Store>();
    std::vector<ServerKind> kinds;
    std::vector<qint32> nullTypes;
    RowBuffer out;
};

Recordset::ServerFill::ServerFill() : s_(std::make_unique<State>()) {}
Recordset::ServerFill::~ServerFill() = default;

bool Recordset::ServerFill::start(const QStringList& names, const std::vector<quint32>& types)
{
    for (quint32 type : types) {
        ServerKind kind;
        QMetaType::Type nullType;
        if (!serverKind(type, &kind, &nullType))
            return false;
        s_->kinds.push_back(kind);
        s_->nullTypes.push_back(qint32(nullType));
    }
    s_->rs.setFields(names);
    return true;
}

void Recordset::ServerFill::row(const char* const* values, const int* lengths)
{
    RowBuffer& out = s_->out;
    out.clear();
    const size_t cols = s_->kinds.size();
    for (size_t c = 0; c < cols; ++c) {
        const char* v = values[c];
        if (!v) {
            out.push_back(char(TNull));
            put<qint32>(out, s_->nullTypes[c]);
            continue;
        }
        const int len = lengths[c];
        switch (s_->kinds[c]) {
        case ServerKind::Int32:
            putWhole<qint32>(out, TInt32, v, len);
            break;
        case ServerKind::Int64:
            // The driver gives a negative number as a signed one, any other as unsigned.
            if (v[0] == '-')
                putWhole<qint64>(out, TInt64, v, len);
            else
                putWhole<quint64>(out, TUInt64, v, len);
            break;
        case ServerKind::Bool:
            out.push_back(char(TBool));
            out.push_back(char(v[0] == 't' ? 1 : 0));
            break;
        case ServerKind::Numeric:
            putNumeric(out, v, len);
            break;
        case ServerKind::Double: {
            double d = 0;
            if (!plainDecimal(v, len, &d) && std::from_chars(v, v + len, d).ec != std::errc())
                d = notANumber(v, len);
            out.push_back(char(TDouble));
            put<double>(out, d);
            break;
        }
        case ServerKind::Text:
            putUtf8(out, v, len);
            break;
        case ServerKind::Date: {
            QDate day;
            if (len == 10 && isoDayAt(v, len, &day)) {
                out.push_back(char(TDate));
                put<qint64>(out, day.toJulianDay());
                break;
            }
            day = QDate::fromString(QString::fromLatin1(v, len), Qt::ISODate);
            if (day.isValid()) {
                out.push_back(char(TDate));
                put<qint64>(out, day.toJulianDay());
            } else {
                out.push_back(char(TOther));
                put<quint32>(out, quint32(s_->store->others.size()));
                s_->store->others.emplace_back(day);
            }
            break;
        }
        case ServerKind::DateTime: {
            qint64 jd = 0;
            qint32 ms = 0;
            QDateTime stamp;
            if (!isoTimeStamp(v, len, &jd, &ms)) {
                stamp = QDateTime::fromString(QString::fromLatin1(v, len), Qt::ISODate);
                if (!stamp.isValid() || stamp.timeSpec() != Qt::LocalTime) {
                    out.push_back(char(TOther));
                    put<quint32>(out, quint32(s_->store->others.size()));
                    s_->store->others.emplace_back(stamp);
                    break;
                }
                jd = stamp.date().toJulianDay();
                ms = stamp.time().msecsSinceStartOfDay();
            }
            out.push_back(char(TDateTime));
            put<qint64>(out, jd);
            put<qint32>(out, ms);
            out.push_back(char(0)); // local time
            break;
        }
        case ServerKind::Bytes: {
            size_t n = 0;
            unsigned char* bytes = pq::PQunescapeBytea(reinterpret_cast<const unsigned char*>(v), &n);
            out.push_back(char(TBytes));
            putLength(out, quint32(n));
            out.append(reinterpret_cast<const char*>(bytes), n);
            pq::PQfreemem(bytes);
            break;
        }
        }
    }
    s_->store->rows.push_back(s_->store->bytes.append(out.data(), out.size()));
}

Recordset Recordset::ServerFill::finish()
{
    return filled(std::move(s_->rs), std::move(s_->store));
}

Recordset Recordset::filled(Recordset fields, std::shared_ptr<Store> store)
{
    fields.rows_ = int(store->rows.size());
    fields.store_ = std::move(store);
    return fields;
}

// --- filling from SQLite's values ------------------------------------------------

struct Recordset::FileFill::State {
    Recordset rs;
    std::shared_ptr<Store> store = std::make_shared<Store>();
    size_t cols = 0;
    RowBuffer out;
    QStringEncoder utf8{QStringConverter::Utf8, QStringConverter::Flag::Stateless};
};

Recordset::FileFill::FileFill() : s_(std::make_unique<State>()) {}
Recordset::FileFill::~FileFill() = default;

void Recordset::FileFill::start(const QStringList& names)
{
    s_->rs.setFields(names);
    s_->cols = size_t(names.size());
}

void Recordset::FileFill::row(const FileCell* cells)
{
    RowBuffer& out = s_->out;
    out.clear();
    for (size_t c = 0; c < s_->cols; ++c) {
        const FileCell& cell = cells[c];
        switch (cell.type) {
        case FileCell::Null:
            // The driver gives every null as a null text.
            out.push_back(char(TNull));
            put<qint32>(out, qint32(QMetaType::QString));
            break;
        case FileCell::Integer:
            out.push_back(char(TInt64));
            put<qint64>(out, cell.integer);
            break;
        case FileCell::Real:
            out.push_back(char(TDouble));
            put<double>(out, cell.real);
            break;
        case FileCell::Utf8:
            putUtf8(out, static_cast<const char*>(cell.data), cell.size);
            break;
        case FileCell::Utf16:
            putText(out, QString(static_cast<const QChar*>(cell.data), cell.size), s_->utf8);
            break;
        case FileCell::Blob:
            out.push_back(char(TBytes));
            putLength(out, quint32(cell.size));
            out.append(static_cast<const char*>(cell.data), size_t(cell.size));
            break;
        }
    }
    s_->store->rows.push_back(s_->store->bytes.append(out.data(), out.size()));
}

Recordset Recordset::FileFill::finish()
{
    return filled(std::move(s_->rs), std::move(s_->store));
}

Recordset Recordset::failed(const QString& error, const QString& errorCode)
{
    Recordset rs;
    rs.error_ = error;
    rs.errorCode_ = errorCode;
    return rs;
}

int Recordset::indexOfKey(const QString& key) const
{
    if (keys_.isEmpty())
        return index_.value(key, -1);
    for (qsizetype c = 0; c < keys_.size(); ++c)
        if (keys_[c] == key)
            return int(c); // the first of equal names, as with the hash
    return -1;
}

int Recordset::indexOf(const QString& name) const
{
    // Names are ASCII as a rule: lowered on the stack and looked up without
    // building a text (the builders look fields up by name on every row).
    const QStringView key = QStringView(name).trimmed();
    const qsizetype n = key.size();
    constexpr qsizetype kShort = 64;
    if (n <= kShort) {
        const char16_t* u = key.utf16();
        char16_t lower[kShort];
        bool ascii = true;
        for (qsizetype i = 0; i < n && ascii; ++i) {
            const char16_t c = u[i];
            ascii = c < 0x80;
            lower[i] = c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
        }
        if (ascii)
            return indexOfKey(QString::fromRawData(reinterpret_cast<const QChar*>(lower), n));
    }
    return indexOfKey(name.trimmed().toLower());
}

const char* Recordset::cellAt(int row, int column) const
{
    if (row < 0 || row >= rows_ || column < 0 || column >= names_.size())
        return nullptr;
    const char* p = store_->rows[size_t(row)];
    for (int c = 0; c < column; ++c)
        skip(p);
    return p;
}

QVariant Recordset::decode(const char*& p) const
{
    switch (Tag(static_cast<unsigned char>(*p++))) {
    case TInvalid: return {};
    case TNull: return QVariant(QMetaType(take<qint32>(p)));
    case TEmptyText: return QString(QLatin1String(""));
    case TAscii: { const quint32 n = takeLength(p); p += n; return QString::fromLatin1(p - n, qsizetype(n)); }
    case TUtf8: { const quint32 n = takeLength(p); p += n; return QString::fromUtf8(p - n, qsizetype(n)); }
    case TBytes: { const quint32 n = takeLength(p); p += n; return QByteArray(p - n, qsizetype(n)); }
    case TInt32: return int(take<qint32>(p));
    case TUInt32: return uint(take<quint32>(p));
    case TTime: return QTime::fromMSecsSinceStartOfDay(take<qint32>(p));
    case TInt64: return qlonglong(take<qint64>(p));
    case TUInt64: return qulonglong(take<quint64>(p));
    case TDouble: return take<double>(p);
    case TDate: return QDate::fromJulianDay(take<qint64>(p));
    case TDateTime: {
        const QDate d = QDate::fromJulianDay(take<qint64>(p));
        const QTime t = QTime::fromMSecsSinceStartOfDay(take<qint32>(p));
        const bool utc = *p++ != 0;
        return QDateTime(d, t, utc ? Qt::UTC : Qt::LocalTime);
    }
    case TBool: return bool(*p++ != 0);
    case TOther: return store_->others[take<quint32>(p)];
    case TDecimal: { const quint32 n = takeLength(p); p += n; return QString::fromLatin1(p - n, qsizetype(n)); }
    }
    return {};
}

QVariant Recordset::valueAt(int row, int column) const
{
    const char* p = cellAt(row, column);
    return p ? decode(p) : QVariant();
}

void Recordset::rowValues(int row, std::vector<QVariant>& out) const
{
    out.clear();
    const char* p = cellAt(row, 0);
    if (!p)
        return;
    out.reserve(names_.size());
    for (int c = 0; c < names_.size(); ++c)
        out.push_back(decode(p));
}

void Recordset::rowValues(int row, const std::vector<int>& columns, std::vector<QVariant>& out) const
{
    out.assign(columns.size(), QVariant());
    const char* const start = cellAt(row, 0);
    if (!start)
        return;
    const int count = int(names_.size());
    const int* const wanted = columns.data();
    QVariant* const values = out.data();
    // One walk along the row when the columns come in ascending order; a column
    // before the last one read walks from the start again.
    const char* p = start;
    int at = 0;
    for (size_t i = 0; i < columns.size(); ++i) {
        const int c = wanted[i];
        if (c < 0 || c >= count)
            continue;
        if (c < at) {
            p = start;
            at = 0;
        }
        for (; at < c; ++at)
            skip(p);
        const char* q = p;
        values[i] = decode(q);
    }
}

void Recordset::rowCells(int row, StoredCell* out) const
{
    const char* p = cellAt(row, 0);
    if (!p)
        return;
    for (int c = 0; c < names_.size(); ++c) {
        StoredCell& cell = out[c];
        const Tag tag = Tag(static_cast<unsigned char>(*p));
        switch (tag) {
        case TAscii:
        case TUtf8: {
            ++p;
            const quint32 n = takeLength(p);
            cell.text = p;
            cell.size = qint32(n);
            p += n;
            // QString::fromUtf8 drops a leading byte-order mark: such a text is
            // left to valueAt, so that both ways read the same.
            const bool mark = tag == TUtf8 && n >= 3 && static_cast<unsigned char>(cell.text[0]) == 0xEF
                && static_cast<unsigned char>(cell.text[1]) == 0xBB && static_cast<unsigned char>(cell.text[2]) == 0xBF;
            cell.type = mark ? StoredCell::Other : StoredCell::Text;
            break;
        }
        case TEmptyText:
            ++p;
            cell.type = StoredCell::Text;
            cell.text = "";
            cell.size = 0;
            break;
        case TInt32:
            ++p;
            cell.type = StoredCell::Integer;
            cell.integer = take<qint32>(p);
            break;
        case TUInt32:
            ++p;
            cell.type = StoredCell::Integer;
            cell.integer = take<quint32>(p);
            break;
        case TInt64:
            ++p;
            cell.type = StoredCell::Integer;
            cell.integer = take<qint64>(p);
            break;
        case TDouble:
            ++p;
            cell.type = StoredCell::Real;
            cell.real = take<double>(p);
            break;
        case TDecimal: {
            ++p;
            const quint32 n = takeLength(p);
            cell.type = StoredCell::Decimal;
            cell.text = p;
            cell.size = qint32(n);
            p += n;
            break;
        }
        case TInvalid:
        case TNull:
            cell.type = StoredCell::Null;
            skip(p);
            break;
        default:
            cell.type = StoredCell::Other;
            skip(p);
            break;
        }
    }
}

size_t Recordset::storeBytes() const
{
    return store_ ? store_->size() : 0;
}

QString Recordset::textAt(int row, int column) const
{
    return toText(valueAt(row, column));
}

QVariant Recordset::value(int column) const
{
    return valueAt(pos_, column);
}

bool Recordset::isNull(int column) const
{
    const QVariant v = value(column);
    return !v.isValid() || v.isNull();
}

namespace {

// A day as "yyyy-MM-dd". The days of four-digit years are written straight off,
// as Qt's format writes them: its format parser costs more than the rest of a
// bill line's values together. Any other day goes through the format.
QString isoDayText(QDate day)
{
    int y = 0, m = 0, d = 0;
    day.getDate(&y, &m, &d);
    if (!day.isValid() || y < 1000 || y > 9999)
        return day.toString(QStringLiteral("yyyy-MM-dd"));
    const char16_t text[10] = {char16_t(u'0' + y / 1000),      char16_t(u'0' + y / 100 % 10),
                               char16_t(u'0' + y / 10 % 10),   char16_t(u'0' + y % 10),
                               u'-',                           char16_t(u'0' + m / 10),
                               char16_t(u'0' + m % 10),        u'-',
                               char16_t(u'0' + d / 10),        char16_t(u'0' + d % 10)};
    return QString(reinterpret_cast<const QChar*>(text), 10);
}

} // namespace

QString Recordset::toText(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::QDate:
        return isoDayText(v.toDate());
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Double:
    case QMetaType::Float: {
        return numberText(v.toDouble());
    }
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return v.toString();
    }
}

QString Recordset::numberText(double d)
{
    return fixed::DoubleText(d);
}

QString Recordset::text(int column) const
{
    return toText(value(column));
}

double Recordset::number(const QString& name, double ifNull) const
{
    const QVariant v = value(name);
    if (!v.isValid() || v.isNull())
        return ifNull;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (ok)
        return d;
    const double t = v.toString().trimmed().toDouble(&ok);
    return ok ? t : ifNull;
}

qint64 Recordset::integer(const QString& name, qint64 ifNull) const
{
    const QVariant v = value(name);
    if (!v.isValid() || v.isNull())
        return ifNull;
    bool ok = false;
    const qint64 i = v.toLongLong(&ok);
    if (ok)
        return i;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? qint64(std::llround(d)) : ifNull;
}

QDate Recordset::date(const QString& name) const
{
    return toDate(value(name));
}

namespace {

// QDate::fromString(text, "yyyy-MM-dd"), with the stored shape of a day
// ("2024-03-05") read straight off: the format parser costs more than the rest of
// a row's values together.
QDate isoDay(const QString& text)
{
    if (text.size() == 10 && text[4] == u'-' && text[7] == u'-') {
        int digits[8];
        int n = 0;
        for (int i : {0, 1, 2, 3, 5, 6, 8, 9}) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9')
                break;
            digits[n++] = c - u'0';
        }
        if (n == 8)
            return QDate(digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3], digits[4] * 10 + digits[5],
                         digits[6] * 10 + digits[7]);
    }
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
}

} // namespace

QDate Recordset::toDate(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return isoDay(v.toString().trimmed().left(10));
}

QDateTime Recordset::dateTime(const QString& name) const
{
    const QVariant v = value(name);
    if (!v.isValid() || v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    QString s = v.toString().trimmed();
    s.replace(QLatin1Char('T'), QLatin1Char(' '));
    if (s.length() == 10)
        return QDateTime(QDate::fromString(s, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    return QDateTime::fromString(s.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QByteArray Recordset::bytes(const QString& name) const
{
    const QVariant v = value(name);
    if (!v.isValid() || v.isNull())
        return {};
    return v.toByteArray();
}

} // namespace temvora
