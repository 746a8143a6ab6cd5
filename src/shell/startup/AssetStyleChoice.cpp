// Loading the national-standard classification and storing the scheme.
#include "shell/startup/AssetStyleChoice.h"

#include "core/AppPaths.h"
#include "core/ConfigFiles.h"
#include "core/Database.h"
#include "core/Gbk.h"
#include "core/Globals.h"
#include "core/IniFile.h"
#include "core/MessageHook.h"
#include "core/SqlScript.h"
#include "shell/startup/DatabaseFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace temvora {

namespace {

// Puts the national-standard asset classes into the formal database and records which scheme was
// picked. For the file database the prepared file is copied over the formal one, after copies of
// the old file are made. For a server two SQL scripts run in one transaction on the shared
// TempConnection, which is opened and released around the work. Both loads count existing rows
// first and ask the operator when the count is not zero. The server load stores the scheme itself;
// the file load does not, so StoreAssetStyle has to follow it for the choice to be kept.
const QString CannotLoad = QStringLiteral("无法加载国家标准资产分类数据！");

void tell(QWidget* parent, const QString& text)
{
    MessageRequest r;
    r.text = text;
    r.parent = parent;
    ShowMessage(r);
}

// Any answer other than Yes comes back as false, so callers can treat a plain false as "leave the
// data alone".
bool askReplace(QWidget* parent, const QString& text)
{
    MessageRequest r;
    r.text = text;
    r.buttons = MsgButtons::YesNo;
    r.defaultButton = 1; // No: nothing is replaced by a careless Enter
    r.icon = MsgIcon::Exclamation;
    r.parent = parent;
    return ShowMessage(r) == MsgResult::Yes;
}

// -1 keeps a failed query apart from an empty table, which gives 0. The table name goes straight
// into the SQL text, so pass only fixed names.
int countRows(Connection& conn, const QString& table)
{
    const QVariant n = conn.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table));
    return n.isValid() ? n.toInt() : -1;
}

} // namespace

QString StandardDatabasePath() { return ProgramPath(QStringLiteral("database/TemvoraStandard.dat")); }
QString FormalDatabasePath() { return ProgramPath(QStringLiteral("database/Temvora.dat")); }
QString StandardStyleScriptPath() { return ProgramPath(QStringLiteral("sql/insert_TStyle_Standard.sql")); }
QString StandardExtendScriptPath() { return ProgramPath(QStringLiteral("sql/insert_TStyleExtendDscp_Standard.sql")); }

// Adds up both tables: 3 assets and 40 classes give 43, and a missing tAssetsStock with 12 classes
// gives 12. One failed query makes the whole result -1, never a partial sum.
int RegisterAndClassRows(Connection& conn)
{
    int total = 0;
    for (const QString& table : {QStringLiteral("tAssetsStock"), QStringLiteral("tStyle")}) {
        // Looking in the catalogue first lets a missing table count as empty instead of failing
        // the count. Names are compared in lower case because PostgreSQL folds unquoted names that
        // way, and the SQLite query lowers its side to match.
        const QVariant exists = conn.isSqlite()
            ? conn.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND lower(name) = ?"),
                          {table.toLower()})
            : conn.scalar(QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_schema = "
                                         "current_schema() AND table_name = ?"),
                          {table.toLower()});
        if (!exists.isValid())
            return -1;
        if (exists.toInt() == 0)
            continue;
        const int n = countRows(conn, table);
        if (n < 0)
            return -1;
        total += n;
    }
    return total;
}

SchemeLoad LoadStandardFileDatabase(QWidget* parent)
{
    const QString standard = StandardDatabasePath();
    const QString formal = FormalDatabasePath();
    // Tested before the formal file is touched, so a missing standard file changes nothing.
    if (!QFileInfo(standard).isFile()) {
        tell(parent, CannotLoad);
        return SchemeLoad::Failed;
    }
    const bool formalExists = QFileInfo(formal).isFile();
    bool holdsData = false;
    if (formalExists) {
        // A short read-only look; it is closed before the file is replaced.
        ConnectionSettings s;
        s.engine = Engine::Sqlite;
        s.sqliteFile = formal;
        QString error;
        if (ConnectionPtr look = Connection::open(s, &error)) {
            // The -1 of an unreadable table also counts as data here, so the operator is asked in
            // that case too.
            holdsData = RegisterAndClassRows(*look) != 0;
            look->close();
        }
        if (holdsData &&
            !askReplace(parent, QStringLiteral("正式帐套的数据库中已有资产或资产分类数据。加载国家标准资产分类数据将用"
                                               "国家标准数据库替换它（原数据库另存到备份目录）。是否继续加载？")))
            return SchemeLoad::Declined;
    }
    QString error;
    if (formalExists) {
        // Made whenever a formal file exists, even one without rows. If this copy fails the load
        // stops with the formal file still in place.
        if (!CopyFileReplacing(formal, SafetyCopyPath(QStringLiteral("scheme")), &error)) {
            tell(parent, CannotLoad + QLatin1Char('\n') + error);
            return SchemeLoad::Failed;
        }
        // A file that held data gets a second copy under a regular backup name. It too must
        // succeed before the formal file is replaced.
        if (holdsData) {
            QDir().mkpath(BackupFolder());
            const QString kept = BackupFolder() + QLatin1Char('/') + BackupFileName(QDateTime::currentDateTime());
            if (!CopyFileReplacing(formal, kept, &error)) {
                tell(parent, CannotLoad + QLatin1Char('\n') + error);
                return SchemeLoad::Failed;
            }
        }
    }
    // The copy is written beside its target, so the folder has to exist even when there was no
    // formal file yet.
    QDir().mkpath(QFileInfo(formal).absolutePath());
    if (!CopyFileReplacing(standard, formal, &error)) {
        tell(parent, CannotLoad + QLatin1Char('\n') + error);
        return SchemeLoad::Failed;
    }
    return SchemeLoad::Loaded;
}

SchemeLoad LoadStandardServerData(QWidget* parent, const std::function<void(const QString&)>& progress)
{
    // Both scripts must be there before anything runs.
    const QString scripts[] = {StandardStyleScriptPath(), StandardExtendScriptPath()};
    for (const QString& path : scripts) {
        if (!QFileInfo(path).isFile()) {
            tell(parent, QStringLiteral("无法找到SQL脚本文件") + QDir::toNativeSeparators(path));
            return SchemeLoad::Failed;
        }
    }
    if (!OpenTempConnection())
        return SchemeLoad::Failed;
    ConnectionPtr conn = TempConnection;
    // Zero goes on without a question; both a positive count and -1 lead to it.
    const int rows = RegisterAndClassRows(*conn);
    if (rows != 0 &&
        !askReplace(parent, QStringLiteral("数据库中已有资产或资产分类数据。加载国家标准资产分类数据将把国家标准分类"
                                           "加入现有分类。是否继续加载？"))) {
        ReleaseTempConnection();
        return SchemeLoad::Declined;
    }
    const QString steps[] = {QStringLiteral("正在加载资产分类数据，可能耗时较长，请稍候..."),
                             QStringLiteral("正在加载扩展属性数据，可能需要几分钟的时间，请稍候...")};
    QString error;
    {
        // The inner block ends the transaction object's life before ReleaseTempConnection is
        // called, as it works on that connection.
        Transaction tx(*conn);
        bool ok = tx.isActive();
        if (!ok)
            error = conn->lastError();
        // The first failure clears ok, which stops the remaining batches and the second script and
        // skips the save and the commit below.
        for (int i = 0; ok && i < 2; ++i) {
            if (progress)
                progress(steps[i]);
            // Lets the progress text be painted before the batches block the event loop.
            QCoreApplication::processEvents();
            QFile f(scripts[i]);
            if (!f.open(QIODevice::ReadOnly)) {
                error = f.errorString() + QStringLiteral(": ") + scripts[i];
                ok = false;
                break;
            }
            // The whole file is decoded from GBK in one go, so no two-byte character can be cut in
            // half, and only then split into batches.
            for (const QString& batch : SplitSqlBatches(GbkDecode(f.readAll()))) {
                if (!conn->execRaw(batch)) {
                    error = conn->lastError();
                    ok = false;
                    break;
                }
            }
        }
        // Runs before the commit, so the classes and the stored scheme appear together or not at
        // all.
        if (ok && !SaveAssetStyleToTable(*conn, AssetStyleStandardValue)) {
            error = conn->lastError();
            ok = false;
        }
        if (ok && !tx.commit()) {
            error = conn->lastError();
            ok = false;
        }
        if (!ok)
            tx.rollback();
    }
    ReleaseTempConnection();
    if (!error.isEmpty()) {
        tell(parent, error);
        tell(parent, CannotLoad);
        return SchemeLoad::Failed;
    }
    // Set only after the commit, so a failed load leaves the value in memory as it was.
    AssetStyleStandard = AssetStyleStandardValue;
    return SchemeLoad::Loaded;
}

// Opens no transaction of its own, so it joins the one of the server load and also works alone for
// StoreAssetStyle. On false the reason is still in conn.lastError().
bool SaveAssetStyleToTable(Connection& conn, const QString& style)
{
    const QVariant rows = conn.scalar(QStringLiteral("SELECT count(*) FROM tStandardStyle"));
    if (!rows.isValid())
        return false;
    if (rows.toInt() == 0)
        return conn.exec(QStringLiteral("INSERT INTO tStandardStyle (AssetStyle) VALUES (?)"), {style});
    // Only the first row counts; every row gets the value, so whichever row a
    // reader meets first holds it.
    return conn.exec(QStringLiteral("UPDATE tStandardStyle SET AssetStyle = ?"), {style});
}

bool StoreAssetStyle(bool loaded)
{
    // Set before anything is written, so the rest of this run uses the choice even when storing it
    // fails.
    AssetStyleStandard = loaded ? AssetStyleStandardValue : AssetStyleNormalValue;
    const QString cannotStore = QStringLiteral("无法保存资产分类方案的选择，下次启动时将再次询问。");
    if (IsAccess) {
        const QString ini = IniFilePath.isEmpty() ? BarCodeIniPath() : IniFilePath;
        if (!WriteIniString(IniDbServer::Section, IniDbServer::AssetStyle, ini, AssetStyleStandard)) {
            ShowMessage(cannotStore);
            return false;
        }
        return true;
    }
    if (!OpenTempConnection())
        return false;
    const bool ok = SaveAssetStyleToTable(*TempConnection, AssetStyleStandard);
    // Read while the connection is still held; after the release TempConnection can no longer be
    // asked.
    const QString error = TempConnection->lastError();
    ReleaseTempConnection();
    if (!ok)
        ShowMessage(error + QLatin1Char('\n') + cannotStore);
    return ok;
}

} // namespace temvora
