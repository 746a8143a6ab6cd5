// In-memory result set.
#include "core/Recordset.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <QLocale>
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
        const int hint = query.size(); // -1 when the driver cannot tell
        while (query.next()) {
            if ((rs.rows_ & (kBlockRows - 1)) == 0) {
                rs.blocks_.emplace_back();
                // A known size is reserved exactly; otherwise the first block grows
                // as needed (most results are small) and later ones are reserved whole.
                const int rowsInBlock = hint > 0 ? std::min(kBlockRows, hint - rs.rows_)
                                                 : (rs.rows_ == 0 ? 0 : kBlockRows);
                if (rowsInBlock > 0)
                    rs.blocks_.back().reserve(size_t(rowsInBlock) * size_t(cols));
            }
            std::vector<QVariant>& block = rs.blocks_.back();
            for (int c = 0; c < cols; ++c)
                block.push_back(query.value(c));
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
    return blocks_[size_t(row >> kBlockShift)]
                  [size_t(row & (kBlockRows - 1)) * size_t(names_.size()) + size_t(column)];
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
        // The shortest text that reads back as the same number, never an exponent.
        return QString::number(d, 'f', QLocale::FloatingPointShortest);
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
