// Main and temporary connections and the thin data routines.
#include "core/Database.h"

#include "core/AppPaths.h"
#include "core/Gbk.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/ServerAddress.h"
#include "core/SqlScript.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QListWidget>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlError>

namespace temvora {

void BuildConnectionSettings()
{
    ConnectionSettings s;
    if (IsAccess) {
        s.engine = Engine::Sqlite;
        s.sqliteFile = ProgramPath(DbFileName);
    } else {
        s.engine = Engine::Postgres;
        const ServerAddress address = MapServerAddress(DbServerName, DbProtocol);
        s.host = address.host;
        s.port = address.port;
        // Database names are created without quotes, so the server keeps them in
        // lower case; a name written "KOVRAN" in the settings means "kovran".
        s.database = DbName.trimmed().toLower();
        s.user = DbUserName;
        s.password = DbUserPassword;
    }
    DatabaseSettings = s;
}

bool OpenMainConnection(QString* error, QString* errorCode)
{
    MainConnection.reset();
    MainConnection = Connection::open(DatabaseSettings, error, errorCode);
    return MainConnection != nullptr;
}

void CloseMainConnection()
{
    if (MainConnection)
        MainConnection->close();
}

bool OpenTempConnection()
{
    TempConnection.reset();
    QString error;
    TempConnection = Connection::open(DatabaseSettings, &error);
    if (!TempConnection) {
        // What the server or the library said goes under the sentence.
        ShowMessage({.text = QStringLiteral("数据库连接超时！请检查网络配置。"), .title = QStringLiteral("提示"),
                     .icon = MsgIcon::Critical, .detail = error});
        return false;
    }
    return true;
}

void ReleaseTempConnection()
{
    TempConnection.reset();
}

void ReleaseConnections()
{
    MainConnection.reset();
    TempConnection.reset();
    Connection::closeAll();
}

Recordset OpenRecordset(const QString& sql, const QVariantList& params)
{
    if (!MainConnection) {
        const QString err = DbNotOpenText();
        ShowMessage(err, AppTitle);
        return Recordset::failed(err);
    }
    Recordset rs = MainConnection->query(sql, params);
    ReleaseTempConnection();
    if (!rs.isOpen())
        ShowMessage(rs.error(), AppTitle);
    return rs;
}

bool ExecuteSql(const QString& sql, const QVariantList& params)
{
    if (!OpenTempConnection())
        return false;
    const bool ok = TempConnection->exec(sql, params);
    if (ok)
        ReleaseTempConnection();
    return ok;
}

bool RunSqlScript(const QString& path)
{
    if (!OpenTempConnection())
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ShowMessage(f.errorString(), AppTitle);
        return false;
    }
    const QStringList batches = SplitSqlBatches(GbkDecode(f.readAll()));
    f.close();
    QCoreApplication::processEvents();
    for (const QString& batch : batches) {
        if (!TempConnection->execRaw(batch)) {
            ShowMessage(TempConnection->lastError(), AppTitle);
            ReleaseTempConnection();
            return false;
        }
    }
    QCoreApplication::processEvents();
    ReleaseTempConnection();
    return true;
}

ListTarget ListTargetOf(QComboBox* box)
{
    return {[box] { box->clear(); }, [box](const QString& s) { box->addItem(s); },
            [box] { return box->count(); }, [box](int i) { box->setCurrentIndex(i); }};
}

ListTarget ListTargetOf(QListWidget* list)
{
    return {[list] { list->clear(); }, [list](const QString& s) { list->addItem(s); },
            [list] { return list->count(); }, [list](int i) { list->setCurrentRow(i); }};
}

void FillListDistinct(const ListTarget& list, const QString& table, const QString& column)
{
    // Each step that fails offers Retry (go on with the next step) or Cancel (leave
    // the list as it is), as the operator expects from this routine. The title
    // carries the driver's own error code, 0 when it has none.
    auto failed = [](const QString& error, const QString& code) {
        MessageRequest r;
        r.text = error;
        r.title = QStringLiteral("ERR_NO ") + (code.isEmpty() ? QStringLiteral("0") : code);
        r.buttons = MsgButtons::RetryCancel;
        return ShowMessage(r) == MsgResult::Cancel;
    };
    // The temporary connection is opened here rather than by OpenTempConnection,
    // whose own box would make one failure two.
    Recordset rs;
    TempConnection.reset();
    QString error, code;
    TempConnection = Connection::open(DatabaseSettings, &error, &code);
    if (!TempConnection) {
        if (failed(error, code))
            return;
    } else {
        rs = TempConnection->query(QStringLiteral("SELECT DISTINCT %1 FROM %2").arg(column, table));
        if (!rs.isOpen() && failed(rs.error(), rs.errorCode())) {
            ReleaseTempConnection();
            return;
        }
    }
    list.clear();
    for (rs.moveFirst(); rs.isOpen() && !rs.eof(); rs.moveNext()) {
        if (rs.isNull(0))
            continue;
        const QString v = rs.text(0);
        if (v.isEmpty())
            continue;
        list.addItem(v.trimmed());
    }
    ReleaseTempConnection();
    if (list.count() > 0)
        list.setCurrentIndex(-1);
}

QString LookupField(const QString& table, const QString& keyColumn, const QString& resultColumn,
                    const QString& keyValue, const ConnectionPtr& connection)
{
    if (keyValue.isEmpty())
        return QString();
    ConnectionPtr conn = connection;
    const bool temp = !conn;
    if (temp) {
        if (!OpenTempConnection())
            return QString();
        conn = TempConnection;
    }
    const Recordset rs = conn->query(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(resultColumn, table, keyColumn), {keyValue});
    if (temp)
        ReleaseTempConnection();
    if (!rs.isOpen()) {
        ShowMessage(rs.error(), QStringLiteral("警告"), MsgIcon::Exclamation);
        return QString();
    }
    if (rs.recordCount() == 0 || rs.isNull(0))
        return QString();
    return rs.text(0).trimmed();
}

QString GetFieldValue(const QString& keyValue, const QString& keyColumn, const QString& resultColumn,
                      const QString& table, const ConnectionPtr& connection, bool numeric)
{
    if (!connection)
        return QString();
    QVariant key = keyValue;
    if (numeric) {
        bool ok = false;
        const double d = keyValue.trimmed().toDouble(&ok);
        if (!ok)
            return QString();
        key = d;
        if (d == qint64(d))
            key = qint64(d);
    }
    const Recordset rs = connection->query(
        QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(table, keyColumn), {key});
    if (!rs.isOpen() || rs.recordCount() == 0)
        return QString();
    return rs.text(resultColumn);
}

std::optional<bool> RecordExists(const QString& table, const QString& column, const QVariant& value)
{
    if (!MainConnection)
        return std::nullopt;
    const Recordset rs = MainConnection->query(
        QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ?").arg(column, table) + MainConnection->dialect().limit(1),
        {value});
    if (!rs.isOpen())
        return std::nullopt;
    return rs.recordCount() > 0;
}

std::optional<QDateTime> GetServerNow()
{
    if (MainConnection)
        return GetServerNow(*MainConnection);
    // A server database without its connection: the workstation's clock is not
    // the server's, so there is no answer.
    if (!IsAccess)
        return std::nullopt;
    const QDateTime now = QDateTime::currentDateTime();
    return QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
}

std::optional<QDateTime> GetServerNow(Connection& conn)
{
    QDateTime now;
    if (conn.isSqlite()) {
        now = QDateTime::currentDateTime();
    } else {
        const QVariant v = conn.scalar(QStringLiteral("SELECT LOCALTIMESTAMP(0) AS sysTime"));
        if (!v.isValid() || v.isNull())
            return std::nullopt;
        now = v.toDateTime();
        if (!now.isValid())
            now = QDateTime::fromString(v.toString().left(19).replace(QLatin1Char('T'), QLatin1Char(' ')),
                                        QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!now.isValid())
            return std::nullopt;
    }
    // Whole seconds: the stored and compared forms carry no fraction.
    return QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
}

QString LoadFileIntoField(QByteArray& field, const QString& path, bool showMessage)
{
    QFile f(path);
    // A file that cannot be opened (one that does not exist among them) is a read
    // error; only an opened file without bytes is "empty".
    if (!f.open(QIODevice::ReadOnly)) {
        if (showMessage) {
            ShowMessage(f.errorString(), QStringLiteral("读图像文件出错!"), MsgIcon::Critical);
            return QString();
        }
        return QStringLiteral("读图像文件出错: ") + f.errorString();
    }
    if (f.size() == 0) {
        f.close();
        const QString empty = path + QStringLiteral("无内容或不存在！");
        if (showMessage) {
            ShowMessage(empty, QStringLiteral("提示"), MsgIcon::Critical);
            return QString();
        }
        return empty;
    }
    // Read in pieces so a large picture never needs a second whole-file buffer.
    QByteArray data;
    data.reserve(f.size());
    while (!f.atEnd()) {
        const QByteArray piece = f.read(4096);
        if (piece.isEmpty() && f.error() != QFileDevice::NoError) {
            const QString err = f.errorString();
            if (showMessage) {
                ShowMessage(err, QStringLiteral("读图像文件出错!"), MsgIcon::Critical);
                return QString();
            }
            return QStringLiteral("读图像文件出错: ") + err;
        }
        data.append(piece);
    }
    field = data;
    return QString();
}

bool SaveFieldToFile(const QByteArray& field, const QString& path)
{
    if (field.size() < 8)
        return false;
    // Written beside the target and moved over it only when every byte reached the
    // disk, so a full disk leaves the old file (or none), never a short one.
    QSaveFile f(path);
    auto failed = [&f] {
        ShowMessage(f.errorString(), QStringLiteral("读图像数据出错!"), MsgIcon::Critical);
        f.cancelWriting();
        return false;
    };
    if (!f.open(QIODevice::WriteOnly))
        return failed();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    for (qsizetype at = 0; at < field.size(); at += 2048) {
        const qsizetype piece = qMin<qsizetype>(2048, field.size() - at);
        if (f.write(field.constData() + at, piece) != piece)
            return failed();
    }
    if (!f.flush() || !f.commit()) {
        ShowMessage(f.errorString(), QStringLiteral("读图像数据出错!"), MsgIcon::Critical);
        return false;
    }
    return true;
}

} // namespace temvora
