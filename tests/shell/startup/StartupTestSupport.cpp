// Start-up test helpers.
#include "StartupTestSupport.h"

#include "core/AppPaths.h"
#include "core/ConfigFiles.h"
#include "core/Globals.h"
#include "core/SystemSettings.h"
#include "shell/startup/StartupHooks.h"

#include <QAbstractButton>
#include <QCryptographicHash>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

namespace temvora::test {

namespace {

// One home prepared per process, copied for every test.
struct Master {
    // Becomes true when the first attempt starts, so a failed preparation is not tried again:
    // later callers get ok false and the same error.
    bool built = false;
    bool ok = false;
    QString error;
    std::unique_ptr<QTemporaryDir> dir;
};

// Runs the database tool on the first call and returns the same record on later ones. The tool is
// found under TEMVORA_BUILD_DIR, and a non-zero exit or a crash leaves ok false with its standard
// error text in error.
Master& master()
{
    static Master m;
    if (m.built)
        return m;
    m.built = true;
    m.dir = std::make_unique<QTemporaryDir>();
    const QString home = m.dir->path() + QStringLiteral("/home");
    QProcess p;
    p.start(qEnvironmentVariable("TEMVORA_BUILD_DIR") + QStringLiteral("/bin/temvora-dbtool"),
            {QStringLiteral("home"), home, QStringLiteral("--source-dir"), qEnvironmentVariable("TEMVORA_SOURCE_DIR")});
    if (!p.waitForStarted(10000)) {
        m.error = QStringLiteral("cannot start temvora-dbtool: ") + p.errorString();
        return m;
    }
    p.waitForFinished(600000);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        m.error = QStringLiteral("temvora-dbtool home failed: ") + QString::fromLocal8Bit(p.readAllStandardError());
        return m;
    }
    m.ok = true;
    return m;
}

// Copies folders and files one by one and stops at the first file that cannot be copied, leaving
// what was copied so far.
bool copyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    // Hidden entries are included, so dot files reach the copy too.
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The part after from keeps its leading slash: with from "/t/home", the path
        // "/t/home/db/a.dat" gives to + "/db/a.dat".
        const QString target = to + path.mid(from.size());
        if (it.fileInfo().isDir()) {
            QDir().mkpath(target);
        } else {
            if (!QFile::copy(path, target))
                return false;
            // Adds owner write permission, so a test can change its copy even when the prepared
            // file is read-only.
            QFile(target).setPermissions(QFile(path).permissions() | QFileDevice::WriteOwner);
        }
    }
    return true;
}

} // namespace

// Never throws for a failed preparation; the caller has to check ok(). The contents of the
// prepared "/home" land directly in dir_, without a "home" level.
PreparedHome::PreparedHome()
{
    Master& m = master();
    if (!m.ok) {
        error_ = m.error;
        return;
    }
    ok_ = copyTree(m.dir->path() + QStringLiteral("/home"), dir_.path());
    if (!ok_)
        error_ = QStringLiteral("cannot copy the prepared home");
    SetProgramFolder(dir_.path());
}

// Releases the global connections first, because dir_ removes its folder after this body has run
// and the test's database files may lie in it.
PreparedHome::~PreparedHome()
{
    MainConnection.reset();
    TempConnection.reset();
    SetProgramFolder(QString());
}

// The reset has to come first, since it clears the paths that SetConfigPaths() fills. When the
// assertion fails, GoogleTest skips the test body but still calls TearDown().
void HomeTest::SetUp()
{
    ResetStartupState();
    home_ = std::make_unique<PreparedHome>();
    ASSERT_TRUE(home_->ok()) << home_->error().toStdString();
    SetConfigPaths();
}

void HomeTest::TearDown()
{
    home_.reset();
    ResetStartupState();
}

// An empty file still gives a 32-byte digest, so an empty result stands apart from it.
QByteArray FileDigest(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The program folder is not reset here; PreparedHome sets and clears it. A global left out of this
// list would carry its value into the next test.
void ResetStartupState()
{
    IsAccess = true;
    MainConnection.reset();
    TempConnection.reset();
    DbFileName.clear();
    DbName.clear();
    DbServerName.clear();
    DbUserName.clear();
    DbUserPassword.clear();
    DbProtocol.clear();
    DatabaseSettings = ConnectionSettings{};
    IniFilePath.clear();
    PrinterIniPath.clear();
    TerminalModel.clear();
    TerminalLink.clear();
    TerminalBaudRate = 0;
    TerminalPort = 0;
    AssetStyleStandard.clear();
    IsEnglish = false;
    CurrentUserId.clear();
    CurrentUserName.clear();
    SystemSettings = SystemSettingsRecord{};
    WarrantyReminderSql.clear();
    Hooks() = StartupHooks{};
}

// Looks for a modal window every 10 ms. The timer also fires inside the nested event loop of a
// dialog's exec(), which is how a window is answered while the test itself is blocked there.
ModalDriver::ModalDriver()
{
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start(10);
}

ModalDriver::~ModalDriver()
{
    timer_.stop();
}

// Has to be called before the window appears, or poll() treats that window as unexpected.
void ModalDriver::expect(const QString& objectName, std::function<void(QWidget*)> action)
{
    queue_.push_back(Step{objectName, std::move(action)});
}

void ModalDriver::poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
        return;
    // A window stays active over many ticks but is answered once. The guarded pointers turn null
    // when a window is destroyed, so a new one at the same address is not taken for it.
    for (const QPointer<QWidget>& h : handled_)
        if (h == modal)
            return;
    handled_.append(modal);
    seen << modal->objectName();
    QPointer<QWidget> target(modal);
    // Compares the front step alone. With "A" and "B" queued, a "B" that appears first is rejected
    // as unexpected and both steps stay in the queue.
    if (!queue_.empty() && queue_.front().name == modal->objectName()) {
        std::function<void(QWidget*)> action = std::move(queue_.front().action);
        queue_.pop_front();
        // From a timer of its own, so a modal window opened by the action is
        // answered by this driver too.
        QTimer::singleShot(0, [target, action] {
            if (target)
                action(target);
        });
        return;
    }
    unexpected << modal->objectName();
    // Rejecting lets a dialog's exec() return; other widgets are closed. The guarded pointer
    // covers a window that is gone before the timer fires.
    QTimer::singleShot(0, [target] {
        if (auto* d = qobject_cast<QDialog*>(target.data()))
            d->reject();
        else if (target)
            target->close();
    });
}

// The assertion returns from this function only, so the calling test continues after a missing
// button.
void Click(QWidget* window, const QString& buttonName)
{
    auto* button = window->findChild<QAbstractButton*>(buttonName);
    ASSERT_TRUE(button) << buttonName.toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace temvora::test
