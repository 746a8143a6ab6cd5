// A start that cannot go on says why: the box names the missing file, the
// connection's cause (the server's or the library's words), a stored password
// this user cannot read, and the start ends with a status that says it failed;
// an operator who leaves the choice ends it plainly. A server without the formal
// set's database says so and still offers the demonstration set.
#include "MessageRecorder.h"
#include "StartupTestSupport.h"
#include "TestDb.h"

#include "core/Base64.h"
#include "core/ConfigFiles.h"
#include "core/Globals.h"
#include "core/IniFile.h"
#include "core/ResText.h"
#include "shell/startup/Startup.h"

#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace temvora;

namespace {

class StartupFailureTest : public test::HomeTest {
protected:
    void SetUp() override
    {
        SetRunLanguage(UiLanguage::Chinese);
        test::HomeTest::SetUp();
        keyBefore_ = qgetenv("TEMVORA_KEYFILE");
        qputenv("TEMVORA_KEYFILE", keys_.filePath(QStringLiteral("machine.key")).toLocal8Bit());
    }
    void TearDown() override
    {
        delete result_.mainWindow;
        result_ = {};
        test::HomeTest::TearDown();
        qputenv("TEMVORA_KEYFILE", keyBefore_);
    }
    StartupResult& run()
    {
        StartupOptions options;
        options.splashMilliseconds = 0;
        result_ = Main(options);
        return result_;
    }
    void setIni(const QString& key, const QString& value)
    {
        ASSERT_TRUE(WriteIniString(IniDbServer::Section, key, home_->file(QStringLiteral("BarCode.INI")), value));
    }
    QString wq() const { return home_->file(QStringLiteral("BarCode.wq")); }
    // The server settings of the workstation, as Setvane writes them.
    void useServer(const QString& server, const QString& database, const QString& user, const QString& password)
    {
        setIni(QStringLiteral("SERVERNAME"), server);
        setIni(QStringLiteral("DBNAME"), database);
        ASSERT_TRUE(WriteWqString(WqServer::Section, WqServer::DbType, wq(), Base64Encode(QStringLiteral("SQLServer"))));
        ASSERT_TRUE(WriteWqString(WqServer::Section, WqServer::UsrName, wq(), Base64Encode(user)));
        ASSERT_TRUE(WriteWqString(WqServer::Section, WqServer::Protocol, wq(), QStringLiteral("TCPIP")));
        ASSERT_TRUE(WriteServerPassword(wq(), password));
    }

    // A fresh home for the next case (the old one lets the program folder go first).
    void freshHome()
    {
        home_.reset();
        home_ = std::make_unique<test::PreparedHome>();
        ASSERT_TRUE(home_->ok()) << home_->error().toStdString();
    }

    QTemporaryDir keys_;
    StartupResult result_;
    QByteArray keyBefore_;
};

std::function<void(QWidget*)> choose(const char* option)
{
    return [option](QWidget* w) {
        auto* button = w->findChild<QRadioButton*>(QLatin1String(option));
        ASSERT_TRUE(button);
        button->click();
        test::Click(w, QStringLiteral("imgOK"));
    };
}

} // namespace

TEST_F(StartupFailureTest, AMissingFileOrAFailedConnectionIsNamedAndEndsWithAFailingStatus)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* formOption; // the account set chosen, when the chooser comes
        QString text;
        std::function<bool(const QString&)> detail;
    };
    // Paths of the home each case gets.
    const auto file = [this](const char* name) { return home_->file(QLatin1String(name)); };
    const auto is = [file](const char* name) { return [file, name](const QString& d) { return d == file(name); }; };
    const auto has = [](const QString& part) { return [part](const QString& d) { return d.contains(part, Qt::CaseInsensitive); }; };
    const Case cases[] = {
        {"printer file", [&] { QFile::remove(file("PrinterSelect.ini")); }, nullptr, QStringLiteral("缺少打印配置文件！"),
         is("PrinterSelect.ini")},
        {"system file", [&] { QFile::remove(file("BarCode.INI")); }, nullptr, QStringLiteral("缺少系统配置文件！"),
         is("BarCode.INI")},
        // A port nothing listens on: the library's own words come under the sentence.
        {"refused", [&] { useServer(QStringLiteral("127.0.0.1:1"), QStringLiteral("kovran"), QStringLiteral("u"),
                                    QStringLiteral("pw")); },
         nullptr, QStringLiteral("数据库连接超时！请检查网络配置。"), has(QStringLiteral("refused"))},
        {"database file", [&] { QFile::remove(file("database/QorDemo.dat")); }, "OptionDemo",
         QStringLiteral("数据库连接错误！"), has(QStringLiteral("QorDemo.dat"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshHome();
        c.arrange();
        test::MessageRecorder boxes;
        test::ModalDriver modals;
        if (c.formOption)
            modals.expect(QStringLiteral("frmstart"), choose(c.formOption));
        EXPECT_FALSE(run().running);
        EXPECT_EQ(result_.exitStatus, 1);
        ASSERT_EQ(boxes.count(), 1) << boxes.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(boxes.shown[0].text, c.text);
        EXPECT_TRUE(c.detail(boxes.shown[0].detail)) << boxes.shown[0].detail.toStdString();
    }

    // Leaving the choice is the operator's own end, not a failure.
    freshHome();
    test::MessageRecorder boxes;
    test::ModalDriver modals;
    modals.expect(QStringLiteral("frmstart"), [](QWidget* w) { test::Click(w, QStringLiteral("imgCancel")); });
    EXPECT_FALSE(run().running);
    EXPECT_EQ(result_.exitStatus, 0);
    EXPECT_EQ(boxes.count(), 0);
}

// Sealed under another user's key the password reads as nothing; the start says
// so instead of trying the server with an empty password and blaming the network.
TEST_F(StartupFailureTest, APasswordSealedForAnotherUserIsToldAsThat)
{
    useServer(QStringLiteral("127.0.0.1:1"), QStringLiteral("kovran"), QStringLiteral("u"), QStringLiteral("pw"));
    qputenv("TEMVORA_KEYFILE", keys_.filePath(QStringLiteral("another-user.key")).toLocal8Bit());
    for (const UiLanguage language : {UiLanguage::Chinese, UiLanguage::English}) {
        SetRunLanguage(language);
        test::MessageRecorder boxes;
        test::ModalDriver modals;
        EXPECT_FALSE(run().running);
        EXPECT_EQ(result_.exitStatus, 1);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.shown[0].text, language == UiLanguage::Chinese
                                           ? QStringLiteral("本机无法读取已保存的数据库密码，请用 Setvane 重新设置服务器连接。")
                                           : QStringLiteral("The database password stored here cannot be read on this "
                                                            "computer; please set the server connection up again with "
                                                            "Setvane."));
        EXPECT_TRUE(boxes.shown[0].detail.contains(QStringLiteral("BarCode.wq"))) << boxes.shown[0].detail.toStdString();
        EXPECT_TRUE(modals.seen.isEmpty()) << "no account-set choice after the failure";
    }
    SetRunLanguage(UiLanguage::Chinese);
}

// The formal set's database is not on the server: the start says that, in place
// of a network time-out, and the account-set choice still comes, so the
// demonstration set is reached; the formal set then ends at its connection.
TEST_F(StartupFailureTest, AServerWithoutTheFormalDatabaseSaysSoAndOffersTheDemonstration)
{
    if (!test::PostgresConfigured()) {
        if (test::PostgresRequired())
            FAIL() << "PostgreSQL is required but not configured";
        GTEST_SKIP() << "no PostgreSQL server";
    }
    const ConnectionSettings server = test::PostgresServer();
    const QString missing = QStringLiteral("tv_no_such_%1").arg(QCoreApplication::applicationPid());
    useServer(QStringLiteral("%1:%2").arg(server.host).arg(server.port), missing, server.user, server.password);
    const QString said = QStringLiteral("数据库服务器上没有数据库“%1”。");
    for (const char* option : {"OptionGeneral", "OptionDemo"}) {
        SCOPED_TRACE(option);
        test::MessageRecorder boxes;
        test::ModalDriver modals;
        modals.expect(QStringLiteral("frmstart"), choose(option));
        run();
        EXPECT_EQ(modals.seen.value(0), QStringLiteral("frmstart"));
        ASSERT_GE(boxes.count(), 1) << boxes.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(boxes.shown[0].text, said.arg(missing));
        EXPECT_TRUE(boxes.shown[0].detail.contains(QStringLiteral("does not exist"))) << boxes.shown[0].detail.toStdString();
        if (QLatin1String(option) == QLatin1String("OptionDemo")) {
            // The demonstration set's own database is the one the start goes on to.
            EXPECT_EQ(DatabaseSettings.database, QStringLiteral("qordemo"));
            continue;
        }
        // The formal set is never offered the scheme choice without its database
        // and ends at the connection, saying which database the server lacks.
        EXPECT_FALSE(result_.running);
        EXPECT_EQ(result_.exitStatus, 1);
        ASSERT_EQ(boxes.count(), 2) << boxes.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(boxes.shown[1].text, QStringLiteral("数据库连接错误！"));
        EXPECT_TRUE(boxes.shown[1].detail.startsWith(said.arg(missing))) << boxes.shown[1].detail.toStdString();
    }
}

// The boxes the start-up titles itself carry the title in the run's language.
TEST_F(StartupFailureTest, TheStartUpsOwnTitlesSpeakTheRunsLanguage)
{
    for (const UiLanguage language : {UiLanguage::Chinese, UiLanguage::English}) {
        SetRunLanguage(language);
        freshHome();
        ASSERT_TRUE(WriteIniString(QStringLiteral("HT470"), QStringLiteral("BaudRate"),
                                   home_->file(QStringLiteral("BarCode.INI")), QString()));
        test::MessageRecorder boxes;
        test::ModalDriver modals;
        EXPECT_FALSE(run().running);
        EXPECT_EQ(result_.exitStatus, 1);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.shown[0].title, language == UiLanguage::Chinese ? QStringLiteral("警告") : QStringLiteral("Alert"));
    }
    SetRunLanguage(UiLanguage::Chinese);
}
