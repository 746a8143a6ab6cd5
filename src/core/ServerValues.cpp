// Values of a statement for the PostgreSQL server, and the statement's
// placeholders found in its text.
#include "core/ServerValues.h"

#include "core/RawRows.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>
#include <cmath>
#include <optional>
#include <vector>

namespace temvora {

namespace {

// Where the "?" placeholders of the statement stand (outside quoted texts and
// names and line comments); nothing when the text cannot be taken apart with
// certainty.
std::optional<std::vector<qsizetype>> placeholderPositions(QStringView sql)
{
    std::vector<qsizetype> at;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype end = sql.indexOf(c, i + 1);
            if (end < 0)
                return std::nullopt;
            i = end;
        } else if (c == u'-' && i + 1 < sql.size() && sql[i + 1] == u'-') {
            const qsizetype end = sql.indexOf(u'\n', i);
            i = end < 0 ? sql.size() : end;
        } else if (c == u'$' || (c == u'/' && i + 1 < sql.size() && sql[i + 1] == u'*')) {
            return std::nullopt;
        } else if (c == u';' && !sql.mid(i + 1).trimmed().isEmpty()) {
            // Several statements: the server prepares one at a time.
            return std::nullopt;
        } else if (c == u'?') {
            at.push_back(i);
        }
    }
    return at;
}

bool isIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'.';
}

// The identifier that ends where text ends (trailing blanks left out), without a
// table's prefix; "" when text does not end with one.
QString trailingIdentifier(QStringView text)
{
    text = text.trimmed();
    qsizetype start = text.size();
    while (start > 0 && isIdentifierChar(text[start - 1]))
        --start;
    const QStringView word = text.mid(start);
    if (word.isEmpty() || word[0].isDigit())
        return QString();
    const qsizetype dot = word.lastIndexOf(u'.');
    return (dot < 0 ? word : word.mid(dot + 1)).toString();
}

// The column of a value in an INSERT's VALUES rows: its place among the
// values of its row.
QString insertedColumn(QStringView sql, qsizetype at, const QStringList& columns, qsizetype valuesStart)
{
    int depth = 0;
    int element = 0;
    for (qsizetype i = valuesStart; i < at; ++i) {
        const QChar c = sql[i];
        if (c == u'\'') {
            const qsizetype end = sql.indexOf(c, i + 1);
            if (end < 0 || end > at)
                return QString();
            i = end;
        } else if (c == u'(') {
            if (depth++ == 0)
                element = 0;
        } else if (c == u')') {
            --depth;
        } else if (c == u',' && depth == 1) {
            ++element;
        }
    }
    return depth >= 1 && element < columns.size() ? columns[element].trimmed() : QString();
}

// The column a value is compared with or assigned to: "col = ?", "col LIKE ?",
// "lower(col) = lower(?)", "col = COALESCE(?, col)", "col IN (?, ?)".
QString comparedColumn(QStringView before)
{
    QString text = before.toString();
    auto chopBlanks = [&text] {
        while (!text.isEmpty() && text.back().isSpace())
            text.chop(1);
    };
    // Calls around the value ("lower(", "COALESCE(", "CAST(") come off first,
    // and the values before it in a list of them.
    for (;;) {
        chopBlanks();
        if (text.endsWith(u',')) {
            int depth = 0;
            qsizetype i = text.size() - 1;
            for (; i >= 0; --i) {
                if (text[i] == u')')
                    ++depth;
                else if (text[i] == u'(' && depth-- == 0)
                    break;
            }
            if (i < 0)
                return QString();
            text.truncate(i + 1);
            continue;
        }
        if (!text.endsWith(u'('))
            break;
        qsizetype start = text.size() - 1;
        while (start > 0 && text[start - 1].isSpace())
            --start;
        const qsizetype nameEnd = start;
        while (start > 0 && (text[start - 1].isLetterOrNumber() || text[start - 1] == u'_'))
            --start;
        if (QStringView(text).mid(start, nameEnd - start).compare(QLatin1StringView("IN"), Qt::CaseInsensitive) == 0)
            break;
        text.truncate(start);
    }
    static const QRegularExpression op(QStringLiteral("(=|<>|!=|<=|>=|<|>|\\bI?LIKE|\\bIN\\s*\\()$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = op.match(text);
    if (!m.hasMatch())
        return QString();
    text.chop(m.capturedLength());
    chopBlanks();
    // "lower(col)": the column inside the call.
    if (text.endsWith(u')')) {
        text.chop(1);
        const qsizetype open = text.lastIndexOf(u'(');
        if (open < 0)
            return QString();
        text = text.mid(open + 1);
    }
    return trailingIdentifier(text);
}

} // namespace

std::string NumberedPlaceholders(const QString& sql, int* count)
{
    const std::optional<std::vector<qsizetype>> at = placeholderPositions(sql);
    if (!at) {
        *count = -1;
        return {};
    }
    QString numbered;
    numbered.reserve(sql.size() + qsizetype(at->size()) * 2);
    qsizetype from = 0;
    int n = 0;
    for (const qsizetype p : *at) {
        numbered += QStringView(sql).mid(from, p - from);
        numbered += u'$';
        numbered += QString::number(++n);
        from = p + 1;
    }
    numbered += QStringView(sql).mid(from);
    *count = n;
    return numbered.toStdString();
}

bool BoundAsNull(const QVariant& v)
{
    if (v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString: return static_cast<const QString*>(v.constData())->isNull();
    case QMetaType::QByteArray: return static_cast<const QByteArray*>(v.constData())->isNull();
    case QMetaType::QDate: return static_cast<const QDate*>(v.constData())->isNull();
    case QMetaType::QDateTime: return static_cast<const QDateTime*>(v.constData())->isNull();
    default: return false;
    }
}

namespace {

bool isWholeType(quint32 type)
{
    return type == Int2Oid || type == Int4Oid || type == Int8Oid || type == OidOid;
}

bool isNumberType(quint32 type)
{
    return isWholeType(type) || type == NumericOid || type == Float4Oid || type == Float8Oid;
}

void assign(ServerValue* out, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    out->bytes.assign(utf8.constData(), size_t(utf8.size()));
}

// A local time stamp as the server reads it, to the millisecond it holds.
QString timeStampText(const QDateTime& local)
{
    return local.toString(local.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                              : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

bool ServerValueOf(const QVariant& v, quint32 type, ServerValue* out)
{
    out->bytes.clear();
    out->binary = false;
    out->null = BoundAsNull(v);
    if (out->null)
        return true;
    switch (v.typeId()) {
    case QMetaType::QString: {
        const QString& text = *static_cast<const QString*>(v.constData());
        if (text.contains(QChar(0)))
            return false;
        assign(out, text);
        return true;
    }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        assign(out, v.toString());
        return true;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (!std::isfinite(d)) {
            if (type == 0)
                return false; // the driver's words for these depend on the type
            assign(out, std::isnan(d) ? QStringLiteral("NaN") : d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity"));
            return true;
        }
        // A whole-number parameter takes the nearest whole number, halves away
        // from zero, as the server turns a decimal into one.
        if (isWholeType(type) && std::fabs(d) < 9.2e18) {
            assign(out, QString::number(qint64(std::round(d))));
            return true;
        }
        // The shortest text that reads back as the same number: an amount stays
        // the amount it was given as.
        assign(out, v.typeId() == QMetaType::Float ? v.toString() : QString::number(d, 'g', QLocale::FloatingPointShortest));
        return true;
    }
    case QMetaType::Bool:
        if (type == 0)
            return false;
        assign(out, isNumberType(type) ? QString(v.toBool() ? u'1' : u'0')
                                       : QString::fromLatin1(v.toBool() ? "true" : "false"));
        return true;
    case QMetaType::QDate:
        assign(out, v.toDate().toString(Qt::ISODate));
        return true;
    case QMetaType::QTime:
        if (!v.toTime().isValid())
            out->null = true;
        else
            assign(out, v.toTime().toString(QStringLiteral("HH:mm:ss.zzz")));
        return true;
    case QMetaType::QDateTime: {
        if (type == 0)
            return false;
        const QDateTime t = v.toDateTime();
        if (!t.isValid()) {
            out->null = true;
            return true;
        }
        // The program's times are the workstation's: a time stamp column keeps
        // the local time; one with a zone is told the offset.
        assign(out, type == TimestampTzOid ? t.toOffsetFromUtc(t.offsetFromUtc()).toString(Qt::ISODateWithMs)
                                           : timeStampText(t.toLocalTime()));
        return true;
    }
    case QMetaType::QByteArray: {
        const QByteArray& bytes = *static_cast<const QByteArray*>(v.constData());
        if (type == ByteaOid) {
            out->binary = true;
        } else if (type == 0 || bytes.contains('\0')) {
            return false;
        }
        out->bytes.assign(bytes.constData(), size_t(bytes.size()));
        return true;
    }
    default:
        if (!v.canConvert<QString>())
            return false;
        assign(out, v.toString());
        return !v.toString().contains(QChar(0));
    }
}

bool ServerParams::set(const QVariantList& params, const std::vector<quint32>* types)
{
    const size_t n = size_t(params.size());
    if (types && types->size() != n)
        return false;
    held_.resize(n);
    values_.assign(n, nullptr);
    lengths_.assign(n, 0);
    formats_.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        ServerValue& v = held_[i];
        if (!ServerValueOf(params[qsizetype(i)], types ? (*types)[i] : 0, &v))
            return false;
        if (v.null)
            continue;
        values_[i] = v.bytes.c_str();
        lengths_[i] = int(v.bytes.size());
        formats_[i] = v.binary ? 1 : 0;
    }
    return true;
}

int FirstTextWithNul(const QVariantList& params)
{
    for (int i = 0; i < params.size(); ++i)
        if (params[i].typeId() == QMetaType::QString && static_cast<const QString*>(params[i].constData())->contains(QChar(0)))
            return i;
    return -1;
}

QString PlaceholderColumn(const QString& sql, int index)
{
    const std::optional<std::vector<qsizetype>> at = placeholderPositions(sql);
    if (!at || index < 0 || size_t(index) >= at->size())
        return QString();
    const qsizetype pos = (*at)[size_t(index)];
    static const QRegularExpression insert(
        QStringLiteral("^\\s*INSERT\\s+INTO\\s+([A-Za-z_][\\w.]*)\\s*\\(([^()]*)\\)\\s*VALUES\\s*"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression update(QStringLiteral("^\\s*UPDATE\\s+([A-Za-z_][\\w.]*)"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString table;
    QString column;
    if (const QRegularExpressionMatch m = insert.match(sql); m.hasMatch() && pos >= m.capturedEnd()) {
        table = m.captured(1);
        column = insertedColumn(sql, pos, m.captured(2).split(u','), m.capturedEnd());
    } else {
        if (const QRegularExpressionMatch u = update.match(sql); u.hasMatch())
            table = u.captured(1);
        column = comparedColumn(QStringView(sql).left(pos));
    }
    if (column.isEmpty())
        return QString();
    return table.isEmpty() ? column : table + u'.' + column;
}

} // namespace temvora
