// Duplicate test and row deletion on MainConnection.
#include "core/DuplicateTest.h"

#include "core/Globals.h"
#include "core/Messages.h"

#include <QRegularExpression>
#include <QVariant>

namespace temvora {

namespace {

// Builds the SELECT behind the duplicate test and the DELETE behind row removal, and runs both on
// the shared MainConnection. SQL cannot bind a table or column name, so names pass
// IsPlainIdentifier before they are pasted into the text, while values travel as parameters. A
// failure is shown through ShowError and then returned as nullopt or false, which keeps "could not
// ask" apart from "no duplicate".
const QString DuplicateContext = QStringLiteral("[DataIsExist]");

QString notOpenText()
{
    return IsEnglish ? QStringLiteral("The database connection is not open.")
                     : QStringLiteral("数据库连接没有打开。");
}

QString badNameText(const QString& name)
{
    return (IsEnglish ? QStringLiteral("Invalid table or column name: ") : QStringLiteral("无效的表名或列名："))
           + name;
}

// The bound form of a value: text, or the number the text holds.
bool bindValue(const QString& text, bool quoted, QVariant* out)
{
    if (quoted) {
        *out = text;
        return true;
    }
    // Whole numbers are tried first, because a double would round a long key: 9007199254740993
    // stays exact as qlonglong. "12.5" falls through to the double, and "abc" or an empty text
    // fails both.
    const QString t = text.trimmed();
    bool ok = false;
    const qlonglong whole = t.toLongLong(&ok);
    if (ok) {
        *out = whole;
        return true;
    }
    const double d = t.toDouble(&ok);
    if (ok) {
        *out = d;
        return true;
    }
    return false;
}

} // namespace

bool IsPlainIdentifier(const QString& name)
{
    // Static, so the pattern is built once. A dot does not match, so a name such as "main.items"
    // is refused, as is an empty one.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

std::optional<bool> IsDuplicate(const QString& table, const QString& column, const QString& value, bool quoted,
                                const QString& secondColumn, const QString& secondValue, bool secondQuoted,
                                int mode)
{
    // With a mode other than 1 the second column and value are neither checked nor used.
    const bool excludeOwn = mode == 1;
    for (const QString& name : {table, column}) {
        if (!IsPlainIdentifier(name)) {
            ShowError(badNameText(name), DuplicateContext);
            return std::nullopt;
        }
    }
    if (excludeOwn && !IsPlainIdentifier(secondColumn)) {
        ShowError(badNameText(secondColumn), DuplicateContext);
        return std::nullopt;
    }
    if (!MainConnection) {
        ShowError(notOpenText(), DuplicateContext);
        return std::nullopt;
    }
    QVariant first;
    QVariant second;
    const QString notNumber = IsEnglish ? QStringLiteral("Type mismatch: ") : QStringLiteral("类型不匹配：");
    if (!bindValue(value, quoted, &first)) {
        ShowError(notNumber + value, DuplicateContext);
        return std::nullopt;
    }
    if (excludeOwn && !bindValue(secondValue, secondQuoted, &second)) {
        ShowError(notNumber + secondValue, DuplicateContext);
        return std::nullopt;
    }
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE ").arg(column, table);
    // Both sides are folded by the database, so "ABC" finds "abc"; numbers compare directly.
    sql += quoted ? QStringLiteral("lower(%1) = lower(?)").arg(column) : QStringLiteral("%1 = ?").arg(column);
    QVariantList params{first};
    if (excludeOwn) {
        // The own record is left out by its exact key, so a record whose key
        // differs only in letter case still counts as a duplicate.
        sql += QStringLiteral(" AND %1 <> ?").arg(secondColumn);
        // Parameters bind by position, so this must follow the value of the first condition.
        params << second;
    }
    sql += MainConnection->dialect().limit(1);
    const Recordset rs = MainConnection->query(sql, params);
    // Must come before eof(): a failed query is no proof that the value is free.
    if (!rs.isOpen()) {
        ShowError(rs.error(), DuplicateContext);
        return std::nullopt;
    }
    return !rs.eof();
}

bool DeleteWhere(const QString& table, const QString& column, const QString& value)
{
    for (const QString& name : {table, column}) {
        if (!IsPlainIdentifier(name)) {
            ShowError(badNameText(name));
            return false;
        }
    }
    if (!MainConnection) {
        ShowError(notOpenText());
        return false;
    }
    // The value is compared exactly, without the lower() of IsDuplicate, so "abc" does not delete
    // "ABC".
    if (!MainConnection->exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, column), {value})) {
        ShowError(MainConnection->lastError());
        return false;
    }
    return true;
}

} // namespace temvora
