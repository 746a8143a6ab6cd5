// The start-up as the program runs it, against a prepared application home: the
// configuration checks and their order, the terminal defaults written back, the
// engine from BarCode.wq, the account-set and scheme choices, the splash that ends
// the program when the database cannot be opened, the steps after the main window
// (user panel, backup items, asset browse, warranty question) and, with every area
// plugged in, the way to the login and to the main window.
#include "MessageRecorder.h"
#include "StartupTestSupport.h"

#include "AreaRegistration.h"
#include "core/Base64.h"
#include "core/ConfigFiles.h"
#include "core/Connection.h"
#include "core/Globals.h"
#include "core/IniFile.h"
#include "core/ResText.h"
#include "core/SystemSettings.h"
#include "formkit/FormRegistry.h"
#include "shell/startup/Startup.h"
#include "shell/startup/StartupHooks.h"
#include "shell/startup/frmstart.h"
#include "security/frmLogin.h"
#include "security/frmSecurity.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QStatusBar>
#include <gtest/gtest.h>
#include <memory>

using namespace temvora;

namespace {

// Chooses an account set in frmstart and confirms it.
std::function<void(QWidget*)> choose(bool demo)
{
    // The returned function runs later, when the start-up has frmstart open, so `demo` is captured
    // by value. A missing radio button ends only this function: imgOK is then not clicked, and the
    // failure is recorded against the running test.
    return [demo](QWidget* w) {
        auto* option = w->findChild<QRadioButton*>(demo ? QStringLiteral("OptionDemo") : QStringLiteral("OptionGeneral"));
        ASSERT_TRUE(option);
        option->click();
        test::Click(w, QStringLiteral("imgOK"));
    };
}

// Cancelling suits tests that check what happens up to the chooser: the start ends there and needs
// no scheme, database file or login.
std::function<void(QWidget*)> cancelChoice()
{
    return [](QWidget* w) { test::Click(w, QStringLiteral("imgCancel")); };
}

// A main window of the shape the start-up reaches by object names, counting the
// clicks of its public operations.
struct FakeMainWindow : QMainWindow {
    // The window's menus own these actions, so the pointers hold only while the window lives; read
    // them before result_.mainWindow is deleted.
    QAction* browse;
    QAction* warranty;
    QAction* reminder;
    QAction* backup;
    QLabel* operatorPanel;
    int browseClicks = 0;
    int reminderClicks = 0;
    FakeMainWindow()
    {
        // Same object name as the real main window, which TheWholeProgramComesToItsLogin checks.
        setObjectName(QStringLiteral("mFrmMain"));
        QMenu* system = menuBar()->addMenu(QStringLiteral("系统设置"));
        QAction* r = system->addSeparator();
        r->setObjectName(QStringLiteral("r"));
        backup = system->addAction(QStringLiteral("数据备份(&B)"));
        backup->setObjectName(QStringLiteral("menuBackup"));
        system->addAction(QStringLiteral("数据恢复(&R)"))->setObjectName(QStringLiteral("menuRecover"));
        browse = system->addAction(QStringLiteral("资产浏览"));
        browse->setObjectName(QStringLiteral("mnuAssetsBrowse"));
        QMenu* sub = system->addMenu(QStringLiteral("即将过保资产查询(&W)"));
        sub->setObjectName(QStringLiteral("mnuWarranty"));
        // The enabled state of this submenu action plays the part of the user's right to the
        // warranty list. The setEnabled hooks in the tests switch it on or off.
        warranty = sub->menuAction();
        reminder = sub->addAction(QStringLiteral("即将过保资产列表(&R)"));
        reminder->setObjectName(QStringLiteral("mnuWarrantyReminder"));
        // Counting on triggered rather than on a call lets the tests see how often the start-up
        // set the action off, not merely that it did.
        connect(browse, &QAction::triggered, this, [this] { ++browseClicks; });
        connect(reminder, &QAction::triggered, this, [this] { ++reminderClicks; });
        operatorPanel = new QLabel(QStringLiteral("用户:"), this);
        operatorPanel->setObjectName(QStringLiteral("Operator"));
        statusBar()->addWidget(operatorPanel);
    }
};

// The warranty list registered as a form for as long as it lives (or taken out).
struct ReminderListRegistered {
    // Changes the process-wide registry. With false it takes the form out, so a registration left
    // from earlier cannot count as an installed list.
    explicit ReminderListRegistered(bool installed)
    {
        if (installed)
            FormRegistry::instance().add(QStringLiteral("frm_Bus_WarrantyReminder"), FormKind::MdiChild,
                                         [](QWidget* parent) { return new QWidget(parent); });
        else
            FormRegistry::instance().remove(QStringLiteral("frm_Bus_WarrantyReminder"));
    }
    // Removes the form in both cases and does not put an earlier registration back. Keep the
    // object alive until run() has returned, or the reminder finds no list to open.
    ~ReminderListRegistered() { FormRegistry::instance().remove(QStringLiteral("frm_Bus_WarrantyReminder")); }
};

// Gives each test its own application home and clean start-up state. The outcome of a run is held
// in the fixture, which deletes the main window even when an assertion leaves the test early.
class StartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reset runs before and after each test, so neither an earlier suite nor a failed test
        // can pass its state on. The language is set after it, to have the last word.
        test::ResetStartupState();
        SetRunLanguage(UiLanguage::Chinese);
        home_ = std::make_unique<test::PreparedHome>();
        // A fatal failure here makes the test framework skip the test body but still call
        // TearDown, which copes with a null window.
        ASSERT_TRUE(home_->ok()) << home_->error().toStdString();
        ini_ = home_->file(QStringLiteral("BarCode.INI"));
    }
    void TearDown() override
    {
        // The window goes first, while its home still exists, and result_ is cleared so that no
        // dangling pointer stays behind. Deleting null is harmless when the start ended before a
        // window was made.
        delete result_.mainWindow;
        result_ = {};
        home_.reset();
        test::ResetStartupState();
        SetRunLanguage(UiLanguage::Chinese);
    }
    // Each call overwrites result_ without deleting the window of the previous run. A test that
    // starts the program again after a window was made must delete it first, as the loops below
    // do.
    StartupResult& run()
    {
        StartupOptions options;
        // No splash time, so a run is not held up by it.
        options.splashMilliseconds = 0;
        result_ = Main(options);
        return result_;
    }
    void ini(const QString& section, const QString& key, const QString& value)
    {
        // A fatal assertion leaves only this helper, not the calling test; the test is marked
        // failed but goes on.
        ASSERT_TRUE(WriteIniString(section, key, ini_, value));
    }
    // Reads the file again instead of the globals, so a check through this overload proves what
    // was stored on disk.
    QString ini(const QString& section, const QString& key) const { return ReadIniString(section, key, ini_); }
    void wq(const QString& key, const QString& value)
    {
        // Writes the text as given. A value that the start expects in Base64, such as DBTYPE, has
        // to be encoded by the caller.
        ASSERT_TRUE(WriteIniString(WqServer::Section, key, home_->file(QStringLiteral("BarCode.wq")), value));
    }
    // Runs statements on a database file of the home before the start-up opens it.
    void onDatabase(const QString& file, const QStringList& statements)
    {
        // The connection is local to this helper and is let go on return, before run() opens the
        // same file.
        ConnectionSettings s;
        s.engine = Engine::Sqlite;
        s.sqliteFile = home_->file(QStringLiteral("database/") + file);
        QString error;
        ConnectionPtr c = Connection::open(s, &error);
        ASSERT_TRUE(c) << error.toStdString();
        // Statements run in the given order and the first failure ends the helper, leaving the
        // earlier ones applied.
        for (const QString& sql : statements)
            ASSERT_TRUE(c->exec(sql)) << sql.toStdString() << ": " << c->lastError().toStdString();
    }
    // A login that signs the demonstration administrator in without a window.
    static void signInWithoutWindow()
    {
        // Does what the tests need of a successful login: it fills the two user globals and
        // returns true. The name set here is the one expected in the operator panel, "用户:测试员".
        Hooks().login = [](QWidget*) {
            CurrentUserId = QStringLiteral("tester");
            CurrentUserName = QStringLiteral("测试员");
            return true;
        };
    }

    // Held by pointer so that TearDown can remove the home at a chosen moment, after the window
    // and before the final reset.
    std::unique_ptr<test::PreparedHome> home_;
    QString ini_;
    StartupResult result_;
};

} // namespace

TEST_F(StartupTest, ThePrinterFileIsTestedBeforeTheSystemFile)
{
    // Both files are taken away, so the message that appears tells which is tested first.
    ASSERT_TRUE(QFile::remove(home_->file(QStringLiteral("PrinterSelect.ini"))));
    ASSERT_TRUE(QFile::remove(ini_));
    test::MessageRecorder boxes;
    test::ModalDriver modals;
    EXPECT_FALSE(run().running);
    // Comparing the whole list also shows that the start stopped at the first missing file: a
    // second box for BarCode.INI would make the lists differ.
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("缺少打印配置文件！")});
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Ardentis"));
    EXPECT_TRUE(modals.seen.isEmpty());
}

TEST_F(StartupTest, AMissingSystemFileEndsTheProgram)
{
    // PrinterSelect.ini stays in place, so the first check passes and the second one is reached.
    ASSERT_TRUE(QFile::remove(ini_));
    test::MessageRecorder boxes;
    test::ModalDriver modals;
    EXPECT_FALSE(run().running);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("缺少系统配置文件！")});
    EXPECT_TRUE(modals.seen.isEmpty());
}

TEST_F(StartupTest, EmptyTerminalSettingsAreWrittenBack)
{
    // Both values are emptied rather than the keys' section removed; the start has to treat an
    // empty value as one to be filled in.
    ini(QStringLiteral("TERMINAL"), QStringLiteral("Terminal"), QString());
    ini(QStringLiteral("HT470"), QStringLiteral("COMorUSB"), QString());
    test::MessageRecorder boxes;
    test::ModalDriver modals;
    modals.expect(QStringLiteral("frmstart"), cancelChoice());
    EXPECT_FALSE(run().running);
    // The start was cancelled at frmstart, yet the defaults are in the file: they are written
    // before the choice, not at the end of a successful start.
    EXPECT_EQ(ini(QStringLiteral("TERMINAL"), QStringLiteral("Terminal")), QStringLiteral("HT470"));
    EXPECT_EQ(ini(QStringLiteral("HT470"), QStringLiteral("COMorUSB")), QStringLiteral("COM"));
    EXPECT_EQ(TerminalModel, QStringLiteral("HT470"));
    EXPECT_EQ(TerminalLink, QStringLiteral("COM"));
    // This test does not empty the baud rate or the port. An empty baud rate gets no default, as
    // the next test shows.
    EXPECT_EQ(TerminalBaudRate, 115200);
    EXPECT_EQ(TerminalPort, 1);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_TRUE(modals.allAnswered());
}

TEST_F(StartupTest, AnEmptyBaudRateStopsTheStartWithTypeMismatch)
{
    // Unlike the terminal model and link, an empty baud rate is not filled in. It fails as a
    // number, with the same 13 that ReadConfigNumber reports for empty text in StartupNumbers.
    ini(QStringLiteral("HT470"), QStringLiteral("BaudRate"), QString());
    test::MessageRecorder boxes;
    test::ModalDriver modals;
    EXPECT_FALSE(run().running);
    ASSERT_EQ(boxes.count(), 1);
    // The trap's title speaks the run's language.
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("警告"));
    // Only the beginning is compared: the error number directly followed by its description. What
    // follows in the box is left open.
    EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("13类型不匹配"))) << boxes.shown[0].text.toStdString();
    EXPECT_TRUE(modals.seen.isEmpty()) << "no window is shown";
}

TEST_F(StartupTest, TheDatabaseTypeSelectsTheEngine)
{
    // `fileDatabase` is the expected IsAccess. The three spellings of ACCESS show that case does
    // not matter; SQLServer and an empty type both lead to the server.
    struct Case { QString decoded; bool fileDatabase; };
    const Case cases[] = {
        {QStringLiteral("ACCESS"), true}, {QStringLiteral("access"), true}, {QStringLiteral("Access"), true},
        {QStringLiteral("SQLServer"), false}, {QString(), false},
    };
    // A server that refuses at once, so the server cases end quickly.
    ini(QStringLiteral("DBSERVER"), QStringLiteral("SERVERNAME"), QStringLiteral("127.0.0.1:1"));
    for (const Case& c : cases) {
        // All cases share one home, so the type is rewritten before each run.
        wq(QStringLiteral("DBTYPE"), Base64Encode(c.decoded));
        test::MessageRecorder boxes;
        test::ModalDriver modals;
        // Only the file database gets as far as the chooser. The server cases script no window, as
        // the failed connection ends them earlier.
        if (c.fileDatabase)
            modals.expect(QStringLiteral("frmstart"), cancelChoice());
        EXPECT_FALSE(run().running);
        EXPECT_EQ(IsAccess, c.fileDatabase) << c.decoded.toStdString();
        if (c.fileDatabase) {
            EXPECT_EQ(modals.seen, QStringList{QStringLiteral("frmstart")});
            EXPECT_EQ(boxes.count(), 0);
        } else {
            // The server's scheme is read over the temporary connection, which fails.
            EXPECT_TRUE(modals.seen.isEmpty());
            // Looks for the message among the boxes instead of comparing the full list, so further
            // boxes do not fail the case.
            EXPECT_TRUE(boxes.contains(QStringLiteral("数据库连接超时！请检查网络配置。"))) << boxes.texts().join('|').toStdString();
        }
    }
}

TEST_F(StartupTest, TheDemonstrationSetIsNeverOfferedTheSchemeChoice)
{
    // The test depends on this being a first start. With a scheme already stored, the missing
    // scheme question would prove nothing about the demonstration set.
    ASSERT_TRUE(ini(QStringLiteral("DBSERVER"), QStringLiteral("ASSETSTYLE")).isEmpty());
    QString labelAtLoad;
    bool labelHiddenForDemo = false;
    test::MessageRecorder boxes;
    test::ModalDriver modals;
    // The caption is read before the click and the hidden state after it: on loading, the label
    // speaks of the formal set, and choosing the demonstration set takes it away.
    modals.expect(QStringLiteral("frmstart"), [&](QWidget* w) {
        auto* label = w->findChild<QLabel*>(QStringLiteral("lblAssetStyle"));
        labelAtLoad = label->text();
        w->findChild<QRadioButton*>(QStringLiteral("OptionDemo"))->click();
        // isHidden reports an explicit hide of the label itself, whether or not its parents are on
        // the screen.
        labelHiddenForDemo = label->isHidden();
        test::Click(w, QStringLiteral("imgOK"));
    });
    bool loginAsked = false;
    // Returning false stands for giving up the login. That it is asked at all shows the start got
    // past the chooser, the splash and the database.
    Hooks().login = [&](QWidget*) {
        loginAsked = true;
        return false;
    };
    EXPECT_FALSE(run().running);
    EXPECT_EQ(labelAtLoad, QStringLiteral("该帐套为：首次启动"));
    EXPECT_TRUE(labelHiddenForDemo);
    EXPECT_EQ(modals.seen, QStringList{QStringLiteral("frmstart")});
    EXPECT_TRUE(loginAsked);
    // The scheme stays empty in the global here and in the file below, so a later formal start
    // still counts as the first one.
    EXPECT_TRUE(AssetStyleStandard.isEmpty());
    EXPECT_EQ(DbFileName, QStringLiteral("/database/QorDemo.dat"));
    EXPECT_EQ(DbName, QStringLiteral("QorDemo"));
    ASSERT_TRUE(MainConnection);
    EXPECT_TRUE(MainConnection->settings().sqliteFile.endsWith(QStringLiteral("database/QorDemo.dat")));
    EXPECT_TRUE(ini(QStringLiteral("DBSERVER"), QStringLiteral("ASSETSTYLE")).isEmpty());
    // The main window is made before the login is answered. A refused login therefore leaves a
    // hidden window in the result although `running` is false, and the holder of the result has to
    // delete it.
    ASSERT_TRUE(result_.mainWindow);
    EXPECT_FALSE(result_.mainWindow->isVisible()) << "giving up the login ends the program";
}

TEST_F(StartupTest, TheFirstFormalStartAsksForTheSchemeOnce)
{
    test::MessageRecorder boxes;
    Hooks().login = [](QWidget*) { return false; };
    {
        // This block ends the first driver before `again` is made, so the two scripts do not
        // overlap.
        test::ModalDriver modals;
        modals.expect(QStringLiteral("frmstart"), choose(false));
        modals.expect(QStringLiteral("frmSelectAssetStyle"), [](QWidget* w) {
            auto* box = w->findChild<QCheckBox*>(QStringLiteral("chkAssetStyle"));
            EXPECT_TRUE(box->isEnabled());
            // The unticked box is what becomes NORMAL, in the file and in the global, as checked
            // below.
            box->setChecked(false);
            test::Click(w, QStringLiteral("imgOK"));
        });
        run();
        EXPECT_EQ(modals.seen, (QStringList{QStringLiteral("frmstart"), QStringLiteral("frmSelectAssetStyle")}));
        EXPECT_TRUE(modals.unexpected.isEmpty());
    }
    EXPECT_EQ(ini(QStringLiteral("DBSERVER"), QStringLiteral("ASSETSTYLE")), QStringLiteral("NORMAL"));
    EXPECT_EQ(AssetStyleStandard, QStringLiteral("NORMAL"));
    EXPECT_EQ(DbFileName, QStringLiteral("/database/Temvora.dat"));
    // run() is about to overwrite result_, so the first window is deleted here.
    delete result_.mainWindow;
    result_ = {};

    // The next start does not ask again, and the label is hidden for "NORMAL".
    test::ResetStartupState();
    Hooks().login = [](QWidget*) { return false; };
    test::ModalDriver again;
    // Starts as true so that the final check fails if the function below is not run.
    bool labelVisible = true;
    again.expect(QStringLiteral("frmstart"), [&](QWidget* w) {
        // isVisibleTo asks whether the label would show once the form does, so the answer does not
        // depend on the form being on the screen.
        labelVisible = w->findChild<QLabel*>(QStringLiteral("lblAssetStyle"))->isVisibleTo(w);
        test::Click(w, QStringLiteral("imgOK"));
    });
    run();
    // One window only: the stored NORMAL keeps frmSelectAssetStyle from coming up again.
    EXPECT_EQ(again.seen, QStringList{QStringLiteral("frmstart")});
    EXPECT_FALSE(labelVisible);
}

TEST_F(StartupTest, TheSplashEndsTheProgramWhenTheDatabaseCannotBeOpened)
{
    // With a scheme stored the start does not ask for one, so the missing database file is the
    // next thing it meets.
    ini(QStringLiteral("DBSERVER"), QStringLiteral("ASSETSTYLE"), QStringLiteral("STANDARD"));
    ASSERT_TRUE(QFile::remove(home_->file(QStringLiteral("database/Temvora.dat"))));
    test::MessageRecorder boxes;
    test::ModalDriver modals;
    QString label;
    modals.expect(QStringLiteral("frmstart"), [&](QWidget* w) {
        label = w->findChild<QLabel*>(QStringLiteral("lblAssetStyle"))->text();
        // No option is clicked, so the form's own preselection holds. The failure over the removed
        // Temvora.dat shows that this is the formal set.
        test::Click(w, QStringLiteral("imgOK"));
    });
    EXPECT_FALSE(run().running);
    EXPECT_EQ(label, QStringLiteral("该账套已加载国标资产分类代码"));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("数据库连接错误！")});
    // The database is opened before the main window is made, so this failure leaves no window,
    // unlike a refused login.
    EXPECT_EQ(result_.mainWindow, nullptr);
    // SQLite by default creates a missing file on opening. An empty database made that way would
    // hide the loss of the real one at the next start.
    EXPECT_FALSE(QFile::exists(home_->file(QStringLiteral("database/Temvora.dat")))) << "no empty database is made";
}

TEST_F(StartupTest, AfterTheLoginTheMainWindowIsPreparedAndTheRemindersRun)
{
    // Mode 1 takes the query by days, mode 2 in the next test the one by months. The change is
    // made before the run, because the start reads these settings from the database it opens.
    onDatabase(QStringLiteral("QorDemo.dat"),
               {QStringLiteral("UPDATE T_SystemSet SET S_Value = 'True' WHERE S_EName IN ('RunAssetsBrowse', 'WarrantyReminder')"),
                QStringLiteral("UPDATE T_SystemSet SET S_Value = '1' WHERE S_EName = 'WarrantyReminderMode'")});
    // Filled by the hook during run(), hence captured by reference. The setEnabled hook relies on
    // the window having been created before it is called.
    FakeMainWindow* main = nullptr;
    Hooks().createMainWindow = [&] {
        main = new FakeMainWindow;
        return main;
    };
    signInWithoutWindow();
    bool rightsApplied = false;
    // Comparing with `main` shows that the rights are applied to the window itself. Enabling the
    // warranty action here grants the right to open the list.
    Hooks().setEnabled = [&](QWidget* w) {
        rightsApplied = w == main;
        main->warranty->setEnabled(true);
    };
    int daysBuilt = 0;
    // One row, so the question below says 1; the two-row queries of the next test make it say 2.
    Hooks().buildWarrantyDaysSql = [&] {
        ++daysBuilt;
        return QStringLiteral("SELECT 1 AS n");
    };
    // Returns no rows, so taking the wrong query would leave the question out and fail the test.
    Hooks().buildWarrantyMonthsSql = [] { return QStringLiteral("SELECT 1 AS n WHERE 1 = 0"); };
    // Has to outlive run(): without a registered list the question is not asked.
    const ReminderListRegistered list(true);
    test::MessageRecorder boxes;
    boxes.answers = {MsgResult::Yes};
    test::ModalDriver modals;
    modals.expect(QStringLiteral("frmstart"), choose(true));
    ASSERT_TRUE(run().running);
    ASSERT_EQ(result_.mainWindow, main);
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(main->operatorPanel->text(), QStringLiteral("用户:测试员"));
    EXPECT_TRUE(main->backup->isVisible());
    EXPECT_TRUE(rightsApplied);
    EXPECT_EQ(main->browseClicks, 1);
    EXPECT_EQ(daysBuilt, 1);
    // The query stays in this global after the question, not just its count.
    EXPECT_EQ(WarrantyReminderSql, QStringLiteral("SELECT 1 AS n"));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("有1个资产即将过保，是否查看？")});
    EXPECT_EQ(boxes.shown[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(main->reminderClicks, 1);
    EXPECT_FALSE(IsEnglish);
}

TEST_F(StartupTest, TheReminderAsksOnlyForAssetsAndOpensOnlyWithTheRight)
{
    // The reminder is on, by months, and the asset browse is off, so browseClicks has to stay 0 in
    // every case.
    onDatabase(QStringLiteral("QorDemo.dat"),
               {QStringLiteral("UPDATE T_SystemSet SET S_Value = 'True' WHERE S_EName = 'WarrantyReminder'"),
                QStringLiteral("UPDATE T_SystemSet SET S_Value = 'False' WHERE S_EName = 'RunAssetsBrowse'"),
                QStringLiteral("UPDATE T_SystemSet SET S_Value = '2' WHERE S_EName = 'WarrantyReminderMode'")});
    // `questions` and `opened` are the expected counts. In the second case two rows give one
    // question, Yes is answered, and the list still stays closed because the right is missing: 1
    // and 0.
    struct Case { QString sql; bool right; bool listInstalled; int questions; int opened; };
    const Case cases[] = {
        {QStringLiteral("SELECT 1 AS n WHERE 1 = 0"), true, true, 0, 0},     // nothing near its warranty end
        {QStringLiteral("SELECT 1 AS n UNION ALL SELECT 2"), false, true, 1, 0}, // Yes without the right
        {QStringLiteral("SELECT 1 AS n UNION ALL SELECT 2"), true, true, 1, 1},
        {QStringLiteral("SELECT 1 AS n UNION ALL SELECT 2"), true, false, 0, 0}, // no list to open: no question
    };
    for (const Case& c : cases) {
        test::ResetStartupState();
        const ReminderListRegistered list(c.listInstalled);
        FakeMainWindow* main = nullptr;
        // These hooks hold references to `main` and `c` of this turn, so they are set anew in each
        // turn before run().
        Hooks().createMainWindow = [&] {
            main = new FakeMainWindow;
            return main;
        };
        signInWithoutWindow();
        Hooks().setEnabled = [&](QWidget*) { main->warranty->setEnabled(c.right); };
        Hooks().buildWarrantyMonthsSql = [&] { return c.sql; };
        test::MessageRecorder boxes;
        boxes.answers = {MsgResult::Yes};
        test::ModalDriver modals;
        modals.expect(QStringLiteral("frmstart"), choose(true));
        ASSERT_TRUE(run().running);
        EXPECT_EQ(boxes.count(), c.questions) << c.sql.toStdString();
        if (c.questions) {
            EXPECT_EQ(boxes.shown[0].text, QStringLiteral("有2个资产即将过保，是否查看？"));
        }
        EXPECT_EQ(main->reminderClicks, c.opened);
        EXPECT_EQ(main->browseClicks, 0);
        // Each turn makes a window of its own; it is deleted here because the next run()
        // overwrites result_.
        delete result_.mainWindow;
        result_ = {};
    }
}

TEST_F(StartupTest, AnEmptyUserTableAsksForTheFirstGroupBeforeTheLogin)
{
    // Only the users are deleted; the test counts on the start finding no one who could log in.
    onDatabase(QStringLiteral("QorDemo.dat"), {QStringLiteral("DELETE FROM userid")});
    QStringList order;
    // The first time the rights form is closed before a user exists; the second
    // time a user is made.
    int shown = 0;
    Hooks().showSecurityForEmptyUsers = [&](QWidget*) {
        order << QStringLiteral("security");
        // The first visit adds no one and the second inserts a user straight into the table, so
        // the form is asked for exactly twice.
        if (++shown == 2)
            ASSERT_TRUE(MainConnection->exec(QStringLiteral("INSERT INTO userid (userid, usr_gp_id, name, pwd) "
                                                            "VALUES ('first', 'Administrators', 'first', 'x')")));
    };
    Hooks().login = [&](QWidget*) {
        order << QStringLiteral("login");
        return false;
    };
    test::MessageRecorder boxes;
    // Ok closes the warning, Yes answers the question after the first visit. The second visit ends
    // with a user in the table, so no third box comes.
    boxes.answers = {MsgResult::Ok, MsgResult::Yes}; // back to the rights form
    test::ModalDriver modals;
    modals.expect(QStringLiteral("frmstart"), choose(true));
    run();
    ASSERT_EQ(boxes.count(), 2);
    // The warning's text is English even in a Chinese run, while its title follows the language.
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Please create the user group:Administrators"));
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("警告"));
    EXPECT_EQ(boxes.shown[0].icon, MsgIcon::Critical);
    EXPECT_TRUE(boxes.shown[1].text.startsWith(QStringLiteral("还没有建立任何用户，无法登录。")));
    EXPECT_EQ(boxes.shown[1].buttons, MsgButtons::YesNo);
    // The form comes back before the login is tried, not after a failed one.
    EXPECT_EQ(order, (QStringList{QStringLiteral("security"), QStringLiteral("security"), QStringLiteral("login")}));
}

TEST_F(StartupTest, ClosingTheFirstRightsFormWithoutAUserEndsWithAMessage)
{
    onDatabase(QStringLiteral("QorDemo.dat"), {QStringLiteral("DELETE FROM userid")});
    int shown = 0;
    Hooks().showSecurityForEmptyUsers = [&](QWidget*) { ++shown; };
    bool loginShown = false;
    // Sets the flag and returns true in one go, so a login wrongly asked for would also succeed
    // and let the program run.
    Hooks().login = [&](QWidget*) { return loginShown = true; };
    test::MessageRecorder boxes;
    // No declines the return to the rights form, which leads to the third box instead of a second
    // visit.
    boxes.answers = {MsgResult::Ok, MsgResult::No};
    test::ModalDriver modals;
    modals.expect(QStringLiteral("frmstart"), choose(true));
    EXPECT_FALSE(run().running);
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(loginShown); // no login that nobody could pass
    ASSERT_EQ(boxes.count(), 3);
    EXPECT_EQ(boxes.shown[2].text, QStringLiteral("没有可以登录的用户，程序将退出。"));
}

TEST_F(StartupTest, TheWholeProgramComesToItsLogin)
{
    // With the areas registered and no hooks set by this test, the program's own login and main
    // window are used.
    RegisterAreas();
    test::MessageRecorder boxes;
    test::ModalDriver modals;
    modals.expect(QStringLiteral("frmstart"), choose(true));
    // Rejecting the dialog is the operator giving up: the window exists by then, but the program
    // does not run on.
    modals.expect(QStringLiteral("frmLogin"), [](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    run();
    EXPECT_EQ(modals.seen, (QStringList{QStringLiteral("frmstart"), QStringLiteral("frmLogin")}));
    EXPECT_TRUE(modals.unexpected.isEmpty()) << modals.unexpected.join(',').toStdString();
    ASSERT_TRUE(result_.mainWindow);
    EXPECT_EQ(result_.mainWindow->objectName(), QStringLiteral("mFrmMain"));
    EXPECT_FALSE(result_.running);
    EXPECT_FALSE(QApplication::activeModalWidget());
}

TEST_F(StartupTest, TheWholeProgramComesToItsMainWindowInTheLanguageOfTheRun)
{
    for (UiLanguage language : {UiLanguage::Chinese, UiLanguage::English}) {
        // Both languages use the same home, so the reset, the language and the registration are
        // repeated before each start. The language has to be set before run(), which builds the
        // menus in it.
        test::ResetStartupState();
        SetRunLanguage(language);
        RegisterAreas();
        signInWithoutWindow();
        test::MessageRecorder boxes;
        test::ModalDriver modals;
        modals.expect(QStringLiteral("frmstart"), choose(true));
        ASSERT_TRUE(run().running);
        EXPECT_TRUE(modals.unexpected.isEmpty()) << modals.unexpected.join(',').toStdString();
        // Set by the start from the language of the run; the test itself sets only the run
        // language.
        EXPECT_EQ(IsEnglish, language == UiLanguage::English);
        QWidget* main = result_.mainWindow;
        ASSERT_TRUE(main);
        EXPECT_TRUE(main->isVisible());
        auto* systemMenu = main->findChild<QMenu*>(QStringLiteral("mnuSystemSetUp"));
        ASSERT_TRUE(systemMenu);
        // English top-level menus open with Alt and a letter too.
        EXPECT_EQ(systemMenu->title(), language == UiLanguage::English ? QStringLiteral("&System Setting")
                                                                       : QStringLiteral("系统设置(&S)"));
        auto* panel = main->findChild<QLabel*>(QStringLiteral("Operator"));
        ASSERT_TRUE(panel);
        // Expected in both languages: the panel's prefix is not translated.
        EXPECT_EQ(panel->text(), QStringLiteral("用户:测试员"));
        auto* backup = main->findChild<QAction*>(QStringLiteral("menuBackup"));
        ASSERT_TRUE(backup);
        EXPECT_TRUE(backup->isVisible());
        EXPECT_FALSE(QApplication::activeModalWidget());
        // The English turn needs a window built afresh, and run() does not delete the old one.
        delete result_.mainWindow;
        result_ = {};
    }
}

TEST(StartupNumbers, ConfigNumbersAsTheStartReadsThem)
{
    struct Case { QString text; bool ok; int value; int error; };
    // Spaces around the number are accepted, and 1.5 becomes 2 rather than being cut to 1. Empty
    // text and COM1 fail with 13; 99999999999 is a number but does not fit an int (at most
    // 2147483647) and fails with 6.
    const Case cases[] = {
        {QStringLiteral("115200"), true, 115200, 0}, {QStringLiteral(" 9600 "), true, 9600, 0},
        {QStringLiteral("1.5"), true, 2, 0},         {QStringLiteral(""), false, 0, 13},
        {QStringLiteral("COM1"), false, 0, 13},      {QStringLiteral("99999999999"), false, 0, 6},
    };
    for (const Case& c : cases) {
        int value = 0;
        // Starts at -1 so that a successful read must write 0 itself.
        int error = -1;
        EXPECT_EQ(ReadConfigNumber(c.text, &value, &error), c.ok) << c.text.toStdString();
        EXPECT_EQ(error, c.error) << c.text.toStdString();
        // After a failure the value is not checked, so callers should not count on it.
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
    }
}

TEST(StartupChooser, SchemeLabelByScheme)
{
    struct Case { QString style; QString text; bool hidden; };
    // An empty scheme means a first start, and an unknown one gets a general caption instead of
    // being hidden. NORMAL alone hides the label.
    const Case cases[] = {
        {QString(), QStringLiteral("该帐套为：首次启动"), false},
        {QStringLiteral("STANDARD"), QStringLiteral("该账套已加载国标资产分类代码"), false},
        {QStringLiteral("NORMAL"), QString(), true},
        {QStringLiteral("other"), QStringLiteral("国家标准资产分类数据"), false},
    };
    for (const Case& c : cases) {
        bool hidden = false;
        EXPECT_EQ(frmstart::AssetStyleCaption(c.style, &hidden), c.text);
        EXPECT_EQ(hidden, c.hidden);
    }
}

TEST_F(StartupTest, TheFirstStartLeadsFromAnEmptySetToASignedInMainWindow)
{
    // Users, groups and group rights are all removed, so the operator has to begin with a group,
    // unlike the earlier tests that delete just the users.
    onDatabase(QStringLiteral("QorDemo.dat"), {QStringLiteral("DELETE FROM userid"), QStringLiteral("DELETE FROM usr_gp"),
                                               QStringLiteral("DELETE FROM UsrGp_Auth")});
    RegisterAreas();
    test::MessageRecorder boxes; // every question answered with its first button (OK, Yes)
    test::ModalDriver modals;
    modals.expect(QStringLiteral("frmstart"), choose(true));
    // The operator makes the group, then closes the form before making a user.
    modals.expect(QStringLiteral("frmSecurity"), [](QWidget* w) {
        auto* form = qobject_cast<frmSecurity*>(w);
        ASSERT_TRUE(form);
        // With no group in the set the form has to open on the group tab, since the user made
        // later needs one.
        EXPECT_EQ(form->SSTab1->currentWidget(), form->Frame2) << "a group comes first";
        // The same button is clicked before the fields are filled and again after them. The user
        // entry below follows this order too.
        form->imgGpAdd_Click();
        form->txtGp->setText(QStringLiteral("Administrators"));
        form->txtGpName->setText(QStringLiteral("管理员"));
        form->imgGpAdd_Click();
        // Closing without a user brings the question whether to return. Its Yes leads to the
        // second frmSecurity visit, scripted next.
        form->imgClose_Click();
    });
    // Back in the form after the warning, the user is made.
    modals.expect(QStringLiteral("frmSecurity"), [](QWidget* w) {
        auto* form = qobject_cast<frmSecurity*>(w);
        ASSERT_TRUE(form);
        // The hint about the first group has to be gone now that a group exists. Asking relative
        // to Frame1 gives an answer even while another tab is in front.
        EXPECT_FALSE(form->lblFirstGroup->isVisibleTo(form->Frame1));
        form->SSTab1->setCurrentWidget(form->Frame1);
        form->imgAdd_Click();
        form->txtUserid->setText(QStringLiteral("first"));
        form->txtName->setText(QStringLiteral("第一"));
        form->txtPwd->setText(QStringLiteral("pw-1"));
        form->txtPwd2->setText(QStringLiteral("pw-1"));
        form->imgAdd_Click();
        form->imgClose_Click();
    });
    modals.expect(QStringLiteral("frmLogin"), [](QWidget* w) {
        auto* login = qobject_cast<frmLogin*>(w);
        ASSERT_TRUE(login);
        // Signs in with the user just typed into the form, so this passes only if the form stored
        // a name and password that the login accepts.
        login->txtEmployeeNo->setText(QStringLiteral("first"));
        login->txtPassword->setText(QStringLiteral("pw-1"));
        login->imgLogin_Click();
    });
    ASSERT_TRUE(run().running) << boxes.texts().join(QLatin1Char('|')).toStdString();
    // Both visits to the rights form and the login have to have happened; a start that skipped one
    // would leave its answer unused.
    EXPECT_TRUE(modals.allAnswered());
    EXPECT_TRUE(modals.unexpected.isEmpty()) << modals.unexpected.join(',').toStdString();
    EXPECT_TRUE(boxes.contains(QStringLiteral("还没有建立任何用户，无法登录。")));
    EXPECT_EQ(CurrentUserId, QStringLiteral("first"));
    auto* panel = result_.mainWindow->findChild<QLabel*>(QStringLiteral("Operator"));
    ASSERT_TRUE(panel);
    // The panel shows the user's name, 第一, and not the id `first`.
    EXPECT_EQ(panel->text(), QStringLiteral("用户:第一"));
}
