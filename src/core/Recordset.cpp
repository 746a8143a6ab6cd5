// In-memory result set.
#include "core/Recordset.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QRegularExpression>
#include <cmath>

namespace temvora {

Recordset Recordset::fromQuery(QSqlQuery& query)
{
    Recordset rs;
    rs.open_ = true;
    const QSqlRecord rec = query.record();
    const int cols = rec.count();
    rs.names_.reserve(cols);
    for (int c = 0; c < cols; ++c) {
        const QString name = rec.fieldName(c);
        rs.names_.append(name);
        const QString key = name.trimmed().toLower();
        if (!rs.index_.contains(key))
            rs.index_.insert(key, c);
    }
    if (query.isSelect()) {
        const int hint = query.size();
        if (hint > 0)
            rs.cells_.reserve(size_t(hint) * size_t(cols));
        while (query.next()) {
            for (int c = 0; c < cols; ++c)
                rs.cells_.push_back(query.value(c));
            ++rs.rows_;
        }
    }
    return rs;
}

Recordset Recordset::failed(const QString& error)
{
    Recordset rs;
    rs.error_ = error;
    return rs;
}

int Recordset::indexOf(const QString& name) const
{
    return index_.value(name.trimmed().toLower(), -1);
}

QVariant Recordset::valueAt(int row, int column) const
{
    if (row < 0 || row >= rows_ || column < 0 || column >= names_.size())
        return {};
    return cells_[size_t(row) * size_t(names_.size()) + size_t(column)];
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

QString Recordset::toText(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'f', 10).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
    }
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return v.toString();
    }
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
    const QVariant v = value(name);
    if (!v.isValid() || v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    const QString s = v.toString().trimmed();
    QDate d = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
    return d;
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
