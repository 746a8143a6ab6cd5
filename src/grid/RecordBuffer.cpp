// A record being written, with the column types of its table.
#include "grid/RecordBuffer.h"

#include "core/Globals.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace temvora {

namespace {

// Tries the layouts in turn and takes the first that gives a valid date. Only the first ten
// characters count, which drops a time of day: "2024-03-05 14:30:00" is read as "2024-03-05". A
// null date means that no layout fitted.
QDate parseDate(const QString& t)
{
    const QString s = t.trimmed();
    for (const char* f : {"yyyy-MM-dd", "yyyy-M-d", "yyyy/M/d", "yyyy.M.d", "yyyyMMdd"}) {
        const QDate d = QDate::fromString(s.left(10).trimmed(), QString::fromLatin1(f));
        if (d.isValid())
            return d;
    }
    return {};
}

QDateTime parseDateTime(const QString& t)
{
    QString s = t.trimmed();
    // Lets the ISO form "2024-03-05T14:30:00" match the layouts below, which have a blank between
    // date and time.
    s.replace(u'T', u' ');
    for (const char* f : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-M-d H:m:s"}) {
        const QDateTime dt = QDateTime::fromString(s, QString::fromLatin1(f));
        if (dt.isValid())
            return dt;
    }
    // A text with a date alone is accepted and stands for midnight of that day.
    const QDate d = parseDate(s);
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
}

// Booleans count as integers. Types not listed become Text, which accepts whatever is written to
// it.
RecordBuffer::FieldKind kindOf(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Bool:
        return RecordBuffer::FieldKind::Integer;
    case QMetaType::Double: case QMetaType::Float:
        return RecordBuffer::FieldKind::Number;
    case QMetaType::QDate:
        return RecordBuffer::FieldKind::Date;
    case QMetaType::QDateTime:
        return RecordBuffer::FieldKind::DateTime;
    case QMetaType::QByteArray:
        return RecordBuffer::FieldKind::Binary;
    default:
        return RecordBuffer::FieldKind::Text;
    }
}

} // namespace

std::optional<RecordBuffer> RecordBuffer::forTable(Connection& db, const QString& table, QString* error)
{
    const QSqlRecord rec = db.database().record(table);
    if (rec.isEmpty()) {
        if (error)
            *error = IsEnglish ? QStringLiteral("The table %1 cannot be read.").arg(table)
                               : QStringLiteral("无法读取表 %1。").arg(table);
        return std::nullopt;
    }
    RecordBuffer buffer;
    for (int i = 0; i < rec.count(); ++i)
        buffer.addField(rec.fieldName(i), kindOf(rec.field(i).metaType()));
    return buffer;
}

void RecordBuffer::addField(const QString& name, FieldKind kind)
{
    // Names are matched by this trimmed, lower-case key, and of two names with the same key the
    // first stays. index_ holds positions in fields_, so the size is read before the new field is
    // appended.
    const QString key = name.trimmed().toLower();
    if (index_.contains(key))
        return;
    index_.insert(key, int(fields_.size()));
    fields_.push_back({name.trimmed(), kind, {}, false});
}

int RecordBuffer::indexOf(const QString& name) const
{
    return index_.value(name.trimmed().toLower(), -1);
}

RecordBuffer::FieldKind RecordBuffer::kind(const QString& name) const
{
    const int i = indexOf(name);
    // An unknown name also answers Text; hasField() tells the two cases apart.
    return i < 0 ? FieldKind::Text : fields_[size_t(i)].kind;
}

bool RecordBuffer::accepts(const QString& name, const QString& text, QString* error) const
{
    const int i = indexOf(name);
    auto fail = [&](const QString& en, const QString& zh) {
        if (error)
            *error = IsEnglish ? en : zh;
        return false;
    };
    if (i < 0)
        return fail(QStringLiteral("Item cannot be found in the collection corresponding to the requested name."),
                    QStringLiteral("在对应所需名称的集合中，找不到项目。"));
    const QString t = text.trimmed();
    // A blank text passes for every kind, as setText() turns it into NULL for numbers and dates.
    if (t.isEmpty())
        return true;
    bool ok = true;
    switch (fields_[size_t(i)].kind) {
    case FieldKind::Integer: {
        // The text is read as a double and must be whole: "12.0" and "1e3" pass, while "12.5"
        // fails because its integer part, 12, differs from it.
        const double v = t.toDouble(&ok);
        ok = ok && v == double(qint64(v));
        break;
    }
    case FieldKind::Number: t.toDouble(&ok); break;
    case FieldKind::Date: ok = parseDate(t).isValid(); break;
    case FieldKind::DateTime: ok = parseDateTime(t).isValid(); break;
    default: break;
    }
    if (!ok)
        return fail(QStringLiteral("Type mismatch"), QStringLiteral("类型不匹配"));
    return true;
}

bool RecordBuffer::setText(const QString& name, const QString& text, QString* error)
{
    // Checking first means that a refused text changes neither the field nor the order, and that
    // indexOf() below cannot give -1.
    if (!accepts(name, text, error))
        return false;
    Field& f = fields_[size_t(indexOf(name))];
    const QString t = text.trimmed();
    // Stays invalid for a blank text in a number or date field, which binds as NULL. Binary and
    // Text take the untrimmed text, so their outer blanks are kept.
    QVariant v;
    switch (f.kind) {
    // Goes through double like the check in accepts(), so "1e3" is stored as 1000.
    case FieldKind::Integer: if (!t.isEmpty()) v = qint64(t.toDouble()); break;
    case FieldKind::Number: if (!t.isEmpty()) v = t.toDouble(); break;
    case FieldKind::Date: if (!t.isEmpty()) v = parseDate(t); break;
    case FieldKind::DateTime: if (!t.isEmpty()) v = parseDateTime(t); break;
    case FieldKind::Binary: v = text.toUtf8(); break;
    case FieldKind::Text: v = text; break;
    }
    // Only the first assignment adds to the order. Setting a field again replaces its value in
    // place, so no column appears twice in the INSERT.
    if (!f.assigned)
        order_.push_back(indexOf(name));
    f.value = v;
    f.assigned = true;
    return true;
}

QVariant RecordBuffer::value(const QString& name) const
{
    const int i = indexOf(name);
    return i < 0 ? QVariant() : fields_[size_t(i)].value;
}

bool RecordBuffer::isAssigned(const QString& name) const
{
    const int i = indexOf(name);
    return i >= 0 && fields_[size_t(i)].assigned;
}

// The fields and their index stay, so the same buffer can take the next record of the table.
void RecordBuffer::clear()
{
    for (Field& f : fields_) {
        f.value = QVariant();
        f.assigned = false;
    }
    order_.clear();
}

QStringList RecordBuffer::assignedFields() const
{
    QStringList out;
    for (int i : order_)
        out << fields_[size_t(i)].name;
    return out;
}

// Walks order_ just as assignedFields() does, so each value lines up with its column and its
// question mark in insertStatement(). Changing the order in one of them would put values into the
// wrong columns.
QVariantList RecordBuffer::boundValues(const Dialect& dialect) const
{
    QVariantList out;
    for (int i : order_) {
        const Field& f = fields_[size_t(i)];
        // The validity test keeps NULL dates away from the dialect's conversion; they are bound as
        // they are.
        if (f.value.isValid() && f.kind == FieldKind::Date)
            out << dialect.dateParam(f.value.toDate());
        else if (f.value.isValid() && f.kind == FieldKind::DateTime)
            out << dialect.dateTimeParam(f.value.toDateTime());
        else
            out << f.value;
    }
    return out;
}

QString RecordBuffer::insertStatement(const QString& table) const
{
    QStringList marks;
    for (size_t i = 0; i < order_.size(); ++i)
        marks << QStringLiteral("?");
    // The three texts go in through one arg() call, so a percent sign within a name is not taken
    // for a place marker.
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table, assignedFields().join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

} // namespace temvora
