// The kinds of database failure and their texts in both languages.
#include "core/DbFault.h"

#include "core/Globals.h"

#include <QRegularExpression>

namespace temvora {

namespace {

DbFault sqliteFault(const QString& code)
{
    bool ok = false;
    const int n = code.toInt(&ok);
    if (!ok)
        return DbFault::None;
    // The extended codes keep the primary one in their low byte.
    switch (n & 0xff) {
    case 10: // SQLITE_IOERR: on a full disk the journal index cannot grow
    case 13: // SQLITE_FULL
        return DbFault::DiskFull;
    case 8: // SQLITE_READONLY
        return DbFault::ReadOnly;
    case 5: // SQLITE_BUSY
    case 6: // SQLITE_LOCKED
        return DbFault::Busy;
    case 3:  // SQLITE_PERM
    case 23: // SQLITE_AUTH
        return DbFault::Permission;
    case 19: // SQLITE_CONSTRAINT
        return DbFault::Constraint;
    default:
        return DbFault::None;
    }
}

DbFault postgresFault(const QString& state)
{
    if (state.size() != 5)
        return DbFault::None;
    // Class 08: connection exception; 57P01-57P03: the server shut down, crashed
    // or is starting up.
    if (state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01") || state == QLatin1String("57P02")
        || state == QLatin1String("57P03"))
        return DbFault::ConnectionLost;
    if (state == QLatin1String("53100") || state == QLatin1String("58030")) // disk_full, io_error
        return DbFault::DiskFull;
    if (state == QLatin1String("25006")) // read_only_sql_transaction (a standby server)
        return DbFault::ReadOnly;
    // lock_not_available, deadlock_detected, serialization_failure
    if (state == QLatin1String("55P03") || state == QLatin1String("40P01") || state == QLatin1String("40001"))
        return DbFault::Busy;
    // insufficient_privilege; class 28: the login was refused
    if (state == QLatin1String("42501") || state.startsWith(QLatin1String("28")))
        return DbFault::Permission;
    if (state.startsWith(QLatin1String("23"))) // integrity constraint violation
        return DbFault::Constraint;
    // The server itself could not do the work, whatever the rows held: an invalid
    // transaction state, a transaction it gave up (other than a deferred
    // constraint), its resources or limits, an object not ready, a cancelled
    // statement (a statement timeout), a system or internal error.
    static const char* const serverClasses[] = {"25", "40", "53", "54", "55", "57", "58", "XX"};
    for (const char* c : serverClasses)
        if (state.startsWith(QLatin1String(c)) && state != QLatin1String("40002"))
            return DbFault::Unavailable;
    // Any other class (a trigger's RAISE EXCEPTION is P0001, a value out of range
    // 22003) is still the server refusing the work.
    return DbFault::Refused;
}

// The operator's sentence of each kind, in both languages.
struct FaultText {
    DbFault fault;
    const char* zh;
    const char* en;
};
const FaultText kFaultTexts[] = {
    {DbFault::DiskFull, "数据库所在的磁盘已满或无法写入，本次操作未能进行。请腾出磁盘空间后再试。",
     "The disk of the database is full or cannot be written; the work was not done. "
     "Please free some disk space and try again."},
    {DbFault::ReadOnly, "数据库是只读的，可以查看数据，但不能保存修改。请确认本程序可以写入数据库文件及其所在的文件夹。",
     "The database is read-only: the data can be viewed, but no change can be saved. "
     "Please make sure the program may write the database file and its folder."},
    {DbFault::Busy, "数据库正被其他工作站占用，本次操作未能进行，请稍后再试。",
     "The database is kept busy by another workstation; the work was not done. Please try again."},
    {DbFault::ConnectionLost, "与数据库服务器的连接已中断，未能重新连接，本次操作未能进行。请检查网络和服务器后再试。",
     "The connection to the database server was lost and could not be restored; the work was not done. "
     "Please check the network and the server, then try again."},
    {DbFault::ConnectionRestored, "与数据库服务器的连接曾经中断，现已重新连接；本次操作未能进行，请再做一次。",
     "The connection to the database server was lost and has been restored; the work was not done. "
     "Please do it again."},
    {DbFault::Permission, "数据库拒绝了本次访问（权限不足），本次操作未能进行。请与系统管理员联系。",
     "The database refused the access (insufficient rights); the work was not done. "
     "Please contact the administrator."},
    {DbFault::Constraint, "数据不符合数据库的规则（例如编号重复、缺少关联的记录或必填的值），本次操作未能进行。",
     "The data breaks a rule of the database (for example a number used twice, a missing related record "
     "or a missing required value); the work was not done."},
    {DbFault::Refused, "数据库服务器拒绝了本次操作，本次操作未能进行。",
     "The database server refused the work; the work was not done."},
    {DbFault::Unavailable, "数据库服务器未能完成本次操作，本次操作未能进行。",
     "The database server could not complete the work; the work was not done."},
    {DbFault::OutcomeUnknown, "与数据库服务器的连接在提交时中断，无法确认本次操作是否已完成。请先查看数据，再决定是否重做。",
     "The connection to the database server broke while the work was being committed; whether it was done "
     "cannot be told. Please look at the data before doing it again."},
};

} // namespace

DbFault ClassifyDbFault(Engine engine, const QString& nativeCode, bool connectionGone)
{
    if (engine == Engine::Sqlite)
        return sqliteFault(nativeCode.trimmed());
    if (connectionGone)
        return DbFault::ConnectionLost;
    return postgresFault(nativeCode.trimmed());
}

bool IsValuesFault(DbFault fault)
{
    return fault == DbFault::Constraint || fault == DbFault::Refused;
}

QString DbFaultText(DbFault fault)
{
    for (const FaultText& t : kFaultTexts)
        if (t.fault == fault)
            return Tr2(t.zh, t.en);
    return QString();
}

QString DriverWords(const QString& driverText)
{
    QString t = driverText.trimmed();
    const qsizetype lineEnd = t.indexOf(QLatin1Char('\n'));
    // PostgreSQL's message ends with the SQLSTATE in brackets on a line of its own,
    // "()" when there is none; a one-line message has it at the end.
    static const QRegularExpression state(QStringLiteral("\\s*\\([0-9A-Z]{0,5}\\)$"));
    if (lineEnd >= 0)
        t = t.left(lineEnd);
    t.remove(state);
    static const QRegularExpression severity(QStringLiteral("^(ERROR|FATAL|PANIC):\\s+"));
    t.remove(severity);
    return t.trimmed();
}

QString DbFaultMessage(DbFault fault, const QString& driverText)
{
    if (fault == DbFault::None)
        return driverText;
    const QString words = DriverWords(driverText);
    if (words.isEmpty())
        return DbFaultText(fault);
    return DbFaultText(fault) + QLatin1Char('\n') + Tr2("详细信息：%1", "Details: %1").arg(words);
}

QString DbNotOpenText()
{
    return Tr2("数据库连接没有打开。", "The database connection is not open.");
}

} // namespace temvora
