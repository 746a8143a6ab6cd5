// The start-up steps.
#include "shell/startup/Startup.h"

#include "core/Base64.h"
#include "core/ConfigFiles.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/IniFile.h"
#include "core/Log.h"
#include "core/MessageHook.h"
#include "core/ResText.h"
#include "core/SystemSettings.h"
#include "formkit/FormRegistry.h"
#include "shell/startup/StartupHooks.h"
#include "shell/startup/frmSplash.h"
#include "shell/startup/frmstart.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTimer>
#include <cmath>
#include <optional>

namespace temvora {

namespace {

// A failure caught by the start-up's trap: the number (0 when there is none) and
// the description.
struct StartupError {
    int number = 0;
    QString description;
};

// A default written back to BarCode.INI that did not reach the file: the start
// goes on with the value, and the operator learns that the file is not writable.
void reportUnwritten(bool written)
{
    if (!written)
        ShowMessage(QStringLiteral("无法写入系统配置文件：") + IniFilePath, AppTitle);
}

// The run's language, known before the start-up fixes IsEnglish.
bool runInEnglish()
{
    return RunLanguage() == UiLanguage::English;
}

void showTrapped(const StartupError& e)
{
    qCWarning(lcStart).noquote() << QStringLiteral("start-up error %1: %2").arg(e.number).arg(e.description);
    if (e.number == 70) {
        ShowMessage(QStringLiteral("Error!!!") + e.description, AppTitle);
        return;
    }
    // The trap's own title, in the run's language.
    ShowMessage((e.number ? QString::number(e.number) : QString()) + e.description,
                runInEnglish() ? QStringLiteral("Alert") : QStringLiteral("警告"));
}

// A box of the start-up whose detail line names what it is about.
void showWithDetail(const QString& text, const QString& detail, MsgIcon icon = MsgIcon::None,
                    const QString& title = AppTitle)
{
    ShowMessage({.text = text, .title = title, .icon = icon, .detail = detail});
}

// The database of the run, for the log: the file, or the server's database and login.
QString databaseDescription()
{
    const ConnectionSettings& s = DatabaseSettings;
    if (s.engine == Engine::Sqlite)
        return QStringLiteral("file ") + s.sqliteFile;
    return QStringLiteral("server %1:%2 database %3 login %4").arg(s.host).arg(s.port).arg(s.database, s.user);
}

// What the server said of a connection it refused: that the database does not
// exist, or the usual words with the server's or the library's own as detail.
// A refused connection carries no code of the server's: its maintenance database
// is asked, with the same login, whether the database is there.
bool databaseMissing(const ConnectionSettings& settings, const QString& code)
{
    if (code == QLatin1String("3D000"))
        return true;
    if (settings.engine != Engine::Postgres || settings.database.isEmpty())
        return false;
    ConnectionSettings maintenance = settings;
    maintenance.database = QStringLiteral("postgres");
    QString error;
    const ConnectionPtr conn = Connection::open(maintenance, &error);
    if (!conn)
        return false;
    const QVariant found =
        conn->scalar(QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = ?"), {settings.database});
    conn->close();
    return found.isValid() && found.toInt() == 0;
}

QString missingDatabaseText(const QString& name)
{
    return runInEnglish() ? QStringLiteral("The database server has no database \"%1\".").arg(name)
                          : QStringLiteral("数据库服务器上没有数据库“%1”。").arg(name);
}

QString errorDescription(int number)
{
    const bool english = RunLanguage() == UiLanguage::English;
    switch (number) {
    case 6: return english ? QStringLiteral("Overflow") : QStringLiteral("溢出");
    case 13: return english ? QStringLiteral("Type mismatch") : QStringLiteral("类型不匹配");
    default: return QString();
    }
}

// Shows a registered modal form over parent and waits for it; nullopt when no form
// of that name is registered. A QDialog answers its result code; any other widget
// counts as accepted once it is closed.
std::optional<int> showRegisteredModal(const QString& name, QWidget* parent)
{
    const FormEntry* entry = FormRegistry::instance().find(name);
    if (!entry || !entry->create)
        return std::nullopt;
    QWidget* w = entry->create(parent);
    if (!w)
        return std::nullopt;
    if (w->objectName().isEmpty())
        w->setObjectName(entry->name);
    int result = QDialog::Accepted;
    if (auto* dialog = qobject_cast<QDialog*>(w)) {
        result = dialog->exec();
    } else {
        QPointer<QWidget> guard(w);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->setWindowModality(Qt::ApplicationModal);
        w->show();
        while (guard && guard->isVisible())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    delete w;
    return result;
}

QWidget* makeMainWindow()
{
    if (Hooks().createMainWindow)
        if (QWidget* w = Hooks().createMainWindow())
            return w;
    if (const FormEntry* e = FormRegistry::instance().find(QStringLiteral("mFrmMain")))
        if (e->create)
            if (QWidget* w = e->create(nullptr)) {
                if (w->objectName().isEmpty())
                    w->setObjectName(e->name);
                return w;
            }
    // No main window has been built into the program: a bare one, so the
    // start-up still comes to an end the operator can see and close.
    auto* bare = new QMainWindow;
    bare->setObjectName(QStringLiteral("mFrmMain"));
    bare->setWindowTitle(AppTitle);
    auto* operatorPanel = new QLabel(QStringLiteral("用户:"), bare);
    operatorPanel->setObjectName(QStringLiteral("Operator"));
    bare->statusBar()->addWidget(operatorPanel);
    return bare;
}

class Sequence {
public:
    explicit Sequence(const StartupOptions& options) : options_(options) {}

    StartupResult run()
    {
        StartupResult result;
        if (const std::optional<StartupError> e = beforeMainWindow(); e) {
            if (!e->description.isEmpty() || e->number)
                showTrapped(*e);
            result.exitStatus = 1;
            return result;
        }
        if (ended_) {
            result.exitStatus = failed_ ? 1 : 0;
            return result;
        }
        result.mainWindow = main_;
        result.running = true;
        if (const std::optional<StartupError> e = afterMainWindow(); e) {
            // The main window stays usable without the steps that were skipped.
            if (!e->description.isEmpty() || e->number)
                showTrapped(*e);
        }
        if (ended_) {
            main_->hide();
            result.running = false;
            result.exitStatus = failed_ ? 1 : 0;
        }
        return result;
    }

private:
    // A plain end of the program (its message has been shown).
    std::optional<StartupError> end()
    {
        ended_ = true;
        return std::nullopt;
    }
    // The start failed (its message has been shown): the program ends with a
    // status that says so.
    std::optional<StartupError> fail(const QString& why)
    {
        qCWarning(lcStart).noquote() << QStringLiteral("the start failed: ") + why;
        failed_ = true;
        return end();
    }

    std::optional<StartupError> beforeMainWindow()
    {
        // Qt's own buttons, dialogs and calendars speak the run's language from the
        // first box on.
        ApplyRunLocale();
        InstallQtTranslations();
        // 1. The paths beside the program.
        SetConfigPaths();
        const QString wq = BarCodeWqPath();
        // 2.-3. Both files must exist; the printer file is tested first.
        // The box says which file it missed, and where.
        if (!QFileInfo(PrinterIniPath).isFile()) {
            showWithDetail(QStringLiteral("缺少打印配置文件！"), PrinterIniPath);
            return fail(QStringLiteral("missing ") + PrinterIniPath);
        }
        if (!QFileInfo(IniFilePath).isFile()) {
            showWithDetail(QStringLiteral("缺少系统配置文件！"), IniFilePath);
            return fail(QStringLiteral("missing ") + IniFilePath);
        }
        // 4. Database names and the login.
        DbName = ReadIniString(IniDbServer::Section, IniDbServer::DbName, IniFilePath);
        DbServerName = ReadIniString(IniDbServer::Section, IniDbServer::ServerName, IniFilePath);
        DbUserName = ReadIniString(WqServer::Section, WqServer::UsrName, wq);
        const QString dbType = ReadIniString(WqServer::Section, WqServer::DbType, wq);
        DbProtocol = ReadIniString(WqServer::Section, WqServer::Protocol, wq);
        // 5. The terminal.
        TerminalModel = ReadIniString(IniTerminal::Section, IniTerminal::Terminal, IniFilePath);
        if (TerminalModel.isEmpty()) {
            TerminalModel = TerminalModelHt470;
            reportUnwritten(WriteIniString(IniTerminal::Section, IniTerminal::Terminal, IniFilePath, TerminalModel));
        }
        for (const auto& [key, target] : {std::pair<QLatin1String, int*>{IniHt470::BaudRate, &TerminalBaudRate},
                                          std::pair<QLatin1String, int*>{IniHt470::Port, &TerminalPort}}) {
            const QString text = ReadIniString(IniHt470::Section, key, IniFilePath);
            int number = 0;
            if (!ReadConfigNumber(text, target, &number))
                return StartupError{number, errorDescription(number) + QStringLiteral(" (BarCode.INI [%1] %2)")
                                                                           .arg(IniHt470::Section, key)};
        }
        TerminalLink = ReadIniString(IniHt470::Section, IniHt470::ComOrUsb, IniFilePath);
        if (TerminalLink.isEmpty()) {
            TerminalLink = TerminalLinkCom;
            reportUnwritten(WriteIniString(IniHt470::Section, IniHt470::ComOrUsb, IniFilePath, TerminalLink));
        }
        // 6.-7. Decoded login and engine.
        DbUserName = DecodeConfigValue(DbUserName);
        bool unreadable = false;
        DbUserPassword = ReadServerPassword(wq, &unreadable);
        AddLogSecret(DbUserPassword);
        AddLogSecret(ReadIniString(WqServer::Section, WqServer::UsrPwd, wq));
        IsAccess = ReadDbTypeIsAccess(DecodeConfigValue(dbType));
        // A password sealed under another user's or machine's key: the server
        // would refuse an empty one, and that is no network fault.
        if (unreadable && !IsAccess) {
            showWithDetail(runInEnglish() ? QStringLiteral("The database password stored here cannot be read on this "
                                                           "computer; please set the server connection up again with "
                                                           "Setvane.")
                                          : QStringLiteral("本机无法读取已保存的数据库密码，请用 Setvane 重新设置服务器连接。"),
                           QStringLiteral("%1 [SERVER] USRPWD; %2").arg(wq, PasswordKeyFilePath()), MsgIcon::Critical);
            return fail(QStringLiteral("the stored server password does not open with ") + PasswordKeyFilePath());
        }
        // 8.
        EnsureLeadingZeroLocale();
        // 9. The classification scheme of the formal set.
        if (IsAccess) {
            AssetStyleStandard = ReadIniString(IniDbServer::Section, IniDbServer::AssetStyle, IniFilePath);
        } else {
            BuildConnectionSettings();
            QString error, code;
            TempConnection = Connection::open(DatabaseSettings, &error, &code);
            if (!TempConnection && databaseMissing(DatabaseSettings, code)) {
                // The formal set's database is not there (not made yet, or
                // DBNAME names another): the demonstration set may still be.
                showWithDetail(missingDatabaseText(DatabaseSettings.database), error);
                formalMissing_ = true;
            } else if (!TempConnection) {
                showWithDetail(QStringLiteral("数据库连接超时！请检查网络配置。"), error, MsgIcon::Critical,
                               QStringLiteral("提示"));
                return fail(QStringLiteral("cannot connect: ") + error);
            } else {
                const Recordset rs = TempConnection->query(QStringLiteral("SELECT * FROM tStandardStyle"));
                ReleaseTempConnection();
                if (!rs.isOpen())
                    return StartupError{0, rs.error()};
                AssetStyleStandard = rs.eof() ? QString() : rs.text(QStringLiteral("AssetStyle"));
            }
        }
        // A formal set without its database is never offered the scheme choice:
        // chosen, it ends at the connection, saying why.
        if (formalMissing_)
            AssetStyleStandard = QStringLiteral("NORMAL");
        // 10. The account set.
        {
            frmstart chooser;
            if (chooser.exec() != QDialog::Accepted)
                return end();
        }
        // 11. The language.
        IsEnglish = DeriveIsEnglish();
        // 12. The splash and the main connection.
        BuildConnectionSettings();
        if (!splash())
            return fail(QStringLiteral("the main connection could not be opened"));
        // 13.
        LoadSystemSettings();
        // 14. The main window.
        main_ = makeMainWindow();
        access_ = MainWindowAccessOf(main_);
        main_->showMaximized();
        QApplication::processEvents();
        return std::nullopt;
    }

    bool splash()
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QElapsedTimer clock;
        clock.start();
        bool ok = false;
        QString error, code;
        {
            frmSplash splash;
            splash.show();
            splash.raise();
            QApplication::processEvents();
            QEventLoop wait;
            QTimer tick;
            const auto check = [&] {
                if (splash.attempted() && (!splash.connected() || clock.elapsed() >= options_.splashMilliseconds))
                    wait.quit();
            };
            QObject::connect(&tick, &QTimer::timeout, &wait, check);
            QObject::connect(&splash, &frmSplash::connectionAttempted, &wait, check);
            tick.start(20);
            if (!(splash.attempted() && (!splash.connected() || clock.elapsed() >= options_.splashMilliseconds)))
                wait.exec();
            ok = splash.connected();
            error = splash.connectionError();
            code = splash.connectionErrorCode();
            splash.hide();
        }
        QApplication::restoreOverrideCursor();
        if (!ok)
            showWithDetail(QStringLiteral("数据库连接错误！"),
                           databaseMissing(DatabaseSettings, code) ? missingDatabaseText(DatabaseSettings.database) + QLatin1Char('\n') + error
                                                 : error);
        return ok;
    }

    std::optional<StartupError> afterMainWindow()
    {
        // 15. A database without users: the first group and user are made first.
        const Recordset users = OpenRecordset(QStringLiteral("SELECT * FROM userid") + MainConnection->dialect().limit(1));
        if (!users.isOpen())
            return StartupError{}; // OpenRecordset has shown the error
        if (users.eof()) {
            ShowMessage(QStringLiteral("Please create the user group:Administrators"),
                        runInEnglish() ? QStringLiteral("Alert") : QStringLiteral("警告"), MsgIcon::Critical,
                        MsgButtons::Ok);
            if (!firstUserCreated())
                return end();
        }
        // 16. The login.
        if (Hooks().login) {
            if (!Hooks().login(main_))
                return end();
        } else if (const std::optional<int> answer = showRegisteredModal(QStringLiteral("frmLogin"), main_)) {
            if (*answer != QDialog::Accepted)
                return end();
        }
        qCInfo(lcSession).noquote() << QStringLiteral("signed in: user %1 (%2), account set %3, %4")
                                           .arg(CurrentUserId, CurrentUserName,
                                                DbFileName.contains(QLatin1String("QorDemo")) ? QStringLiteral("demo")
                                                                                               : QStringLiteral("formal"),
                                                databaseDescription());
        // 17.-19.
        access_->setOperatorText(QStringLiteral("用户:") + CurrentUserName);
        access_->setBackupItemsVisible(IsAccess);
        if (Hooks().setEnabled)
            Hooks().setEnabled(main_);
        // 20.
        if (SystemSettings.RunAssetsBrowse && access_->isMenuItemEnabled(QStringLiteral("mnuAssetsBrowse")))
            access_->mnuAssetsBrowse_Click();
        // 21.
        const auto& build = SystemSettings.WarrantyReminderMode == 1 ? Hooks().buildWarrantyDaysSql
                                                                      : Hooks().buildWarrantyMonthsSql;
        WarrantyReminderSql = build ? build() : QString();
        // 22.
        // The question is only asked when its answer can open the list.
        if (SystemSettings.WarrantyReminder && !WarrantyReminderSql.isEmpty()
            && FormRegistry::instance().contains(QStringLiteral("frm_Bus_WarrantyReminder"))) {
            const Recordset rs = MainConnection->query(WarrantyReminderSql);
            if (!rs.isOpen())
                return StartupError{0, rs.error()};
            const int n = rs.recordCount();
            if (n >= 1) {
                MessageRequest ask;
                ask.text = QStringLiteral("有") + QString::number(n) + QStringLiteral("个资产即将过保，是否查看？");
                ask.buttons = MsgButtons::YesNo;
                ask.parent = main_;
                if (ShowMessage(ask) == MsgResult::Yes && access_->isMenuItemEnabled(QStringLiteral("mnuWarranty")))
                    access_->mnuWarrantyReminder_Click();
            }
        }
        return std::nullopt;
    }

    // The rights form of the first start, shown until a user exists: closing it
    // earlier would leave a login nobody can pass, so the operator is told and
    // may go back to it or end the program. False when the program ends.
    bool firstUserCreated()
    {
        const bool english = IsEnglish;
        for (;;) {
            if (Hooks().showSecurityForEmptyUsers)
                Hooks().showSecurityForEmptyUsers(main_);
            else if (!showRegisteredModal(QStringLiteral("frmSecurity"), main_))
                return true; // no rights form in this program: nothing to wait for
            const QVariant n = MainConnection->scalar(QStringLiteral("SELECT COUNT(*) FROM userid"));
            if (!n.isValid()) {
                ShowMessage(MainConnection->lastError(), AppTitle);
                return false;
            }
            if (n.toInt() > 0)
                return true;
            MessageRequest ask;
            ask.text = english ? QStringLiteral("No user has been created yet, so nobody could sign in.\n"
                                                "Go back to the rights form to create a group and a user?")
                               : QStringLiteral("还没有建立任何用户，无法登录。\n要回到用户权限窗口建立用户组和用户吗？");
            ask.buttons = MsgButtons::YesNo;
            ask.parent = main_;
            if (ShowMessage(ask) == MsgResult::Yes)
                continue;
            ShowMessage(english ? QStringLiteral("No user exists: the program ends.")
                                : QStringLiteral("没有可以登录的用户，程序将退出。"),
                        AppTitle);
            return false;
        }
    }

    StartupOptions options_;
    bool ended_ = false;
    bool failed_ = false;
    bool formalMissing_ = false;
    QWidget* main_ = nullptr;
    std::unique_ptr<StartupMainWindow> access_;
};

} // namespace

void EnsureLeadingZeroLocale()
{
}

QString DecodeConfigValue(const QString& value)
{
    return Base64Decode(value);
}

bool ReadConfigNumber(const QString& text, int* value, int* errorNumber)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    const QString t = text.trimmed();
    if (!number.match(t).hasMatch()) {
        *errorNumber = 13;
        return false;
    }
    const double rounded = std::nearbyint(t.toDouble());
    if (!std::isfinite(rounded) || rounded < -2147483648.0 || rounded > 2147483647.0) {
        *errorNumber = 6;
        return false;
    }
    *value = int(rounded);
    *errorNumber = 0;
    return true;
}

StartupResult Main(const StartupOptions& options)
{
    Sequence sequence(options);
    return sequence.run();
}

} // namespace temvora
