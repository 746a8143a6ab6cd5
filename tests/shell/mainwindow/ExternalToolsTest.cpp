// The outside programs of the main window: the calculator, the help file and the
// voucher-export tool, started from their settings, with a clear message when one
// is missing; and the Tools1Name setting that arms the voucher tool.
#include "shell/mainwindow/ExternalTools.h"
#include "shell/mainwindow/mFrmMain.h"

#include "MessageRecorder.h"
#include "TestDb.h"
#include "core/AppPaths.h"
#include "core/ConfigFiles.h"
#include "core/Globals.h"
#include "core/IniFile.h"
#include "core/ResText.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace temvora;
using temvora::test::MessageRecorder;

namespace {

// Records what would have been started.
struct Launches {
    std::vector<ToolCommand> started;
    QStringList opened;
    // Set to false, these make the fake launcher report failure; the attempt is still recorded
    // first.
    bool startWorks = true;
    bool openWorks = true;
    ToolLauncher previous;

    Launches()
    {
        // The callbacks capture this, so the object must stay where it was built for as long as
        // they are installed. The opener's callback argument is ignored, so a failure reported
        // later is not covered here.
        previous = SetToolLauncher({[this](const ToolCommand& c) { started.push_back(c); return startWorks; },
                                    [this](const QString& p, const std::function<void()>&) { opened << p; return openWorks; }});
    }
    // Runs on early returns from a failed ASSERT too, so the fake never outlives its test.
    ~Launches() { SetToolLauncher(previous); }
};

void makeProgram(const QString& path)
{
    // The parent folder has to exist first, since opening a QFile for writing does not create it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n");
    f.close();
    // The execute permission makes the file pass as a program. Its content is not run in these
    // tests, because the fake launcher only records the command.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

class ExternalToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The program folder and the INI path both point into a temporary folder that belongs to
        // one test, so settings and files made by one test are not seen by the next.
        SetProgramFolder(home_.path());
        IniFilePath = home_.filePath(QStringLiteral("BarCode.INI"));
        // Some tests below switch this to true, so each one starts from Chinese again.
        IsEnglish = false;
    }
    void TearDown() override
    {
        IniFilePath.clear();
        SetProgramFolder(QString());
    }
    void setting(const QString& key, const QString& value)
    {
        // The value goes into the INI file itself, and a setting changed in mid-test is seen by
        // the next call that reads it.
        ASSERT_TRUE(WriteIniString(IniTools::Section, key, IniFilePath, value));
    }

    QTemporaryDir home_;
};

} // namespace

TEST_F(ExternalToolsTest, CommandLinesFromTheSettings)
{
    EXPECT_TRUE(ParseToolCommand(QString()).isEmpty());
    // Quotes keep a path with a blank together as one program and are dropped from the result; the
    // remaining words become separate arguments.
    const ToolCommand c = ParseToolCommand(QStringLiteral("\"/opt/my calc/calc\" --mode basic"));
    EXPECT_EQ(c.program, QStringLiteral("/opt/my calc/calc"));
    EXPECT_EQ(c.arguments, (QStringList{QStringLiteral("--mode"), QStringLiteral("basic")}));

    setting(IniTools::Calculator, QStringLiteral("tools/calc -x"));
    // The command keeps the relative path as written; it is StartCalculator that resolves it
    // against the program folder, as the next test shows. HelpFilePath resolves its own.
    EXPECT_EQ(CalculatorCommand().program, QStringLiteral("tools/calc"));
    EXPECT_EQ(HelpFilePath(), home_.filePath(QStringLiteral("Help.chm")));
    setting(IniTools::HelpFile, QStringLiteral("doc/manual.pdf"));
    EXPECT_EQ(HelpFilePath(), home_.filePath(QStringLiteral("doc/manual.pdf")));
}

TEST_F(ExternalToolsTest, ConfiguredCalculatorStartsWithoutAShell)
{
    Launches launches;
    MessageRecorder boxes;
    makeProgram(home_.filePath(QStringLiteral("tools/calc")));
    setting(IniTools::Calculator, QStringLiteral("tools/calc -x"));
    StartCalculator(nullptr);
    ASSERT_EQ(launches.started.size(), 1u);
    // Program and arguments arrive as separate values, with no command line left for a shell to
    // split.
    EXPECT_EQ(launches.started[0].program, home_.filePath(QStringLiteral("tools/calc")));
    EXPECT_EQ(launches.started[0].arguments, QStringList{QStringLiteral("-x")});
    EXPECT_EQ(boxes.count(), 0);

    // The program is still found, but now the start itself fails, which has its own message.
    launches.startWorks = false;
    StartCalculator(nullptr);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.contains(QStringLiteral("无法启动程序：")));
}

TEST_F(ExternalToolsTest, MissingProgramsAndFilesAreReported)
{
    Launches launches;
    MessageRecorder boxes;
    setting(IniTools::Calculator, QStringLiteral("no-such-calculator-here"));
    StartCalculator(nullptr);
    OpenHelpFile(nullptr);
    StartVoucherTool(nullptr);
    // A missing target is noticed before the launcher is called, so nothing is recorded as started
    // or opened.
    EXPECT_TRUE(launches.started.empty());
    EXPECT_TRUE(launches.opened.empty());
    // ASSERT, because the lines below index into the recorded boxes, which follow the order of the
    // three calls.
    ASSERT_EQ(boxes.count(), 3);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("找不到计算器程序：no-such-calculator-here"));
    EXPECT_EQ(boxes.shown[1].text, QStringLiteral("找不到帮助文件：") + home_.filePath(QStringLiteral("Help.chm")));
    EXPECT_TRUE(boxes.shown[2].text.startsWith(QStringLiteral("找不到凭证导出工具：")));

    // The language is looked up when the message is made, so switching the flag is enough.
    IsEnglish = true;
    boxes.clear();
    OpenHelpFile(nullptr);
    EXPECT_TRUE(boxes.contains(QStringLiteral("The help file was not found: ")));
}

TEST_F(ExternalToolsTest, NoCalculatorAnywhere)
{
    Launches launches;
    MessageRecorder boxes;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", home_.path().toLocal8Bit()); // a search path without calculators
    StartCalculator(nullptr);
    // Restored before the checks, so a failing ASSERT cannot leave the changed search path to
    // later tests.
    qputenv("PATH", path);
    EXPECT_TRUE(launches.started.empty());
    ASSERT_EQ(boxes.count(), 1);
    // With no setting there is no program name to quote, so the sentence ends where the earlier
    // message goes on with a colon and the name.
    EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("找不到计算器程序。")));
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("Calculator")));
}

TEST_F(ExternalToolsTest, TheDesktopsCalculatorEntryComesAfterTheKnownNames)
{
    // A calculator known only through its desktop entry, on a search path
    // without any of the known names.
    const QString bin = home_.path() + QStringLiteral("/bin");
    const QString apps = home_.path() + QStringLiteral("/applications");
    ASSERT_TRUE(QDir().mkpath(bin) && QDir().mkpath(apps));
    QFile program(bin + QStringLiteral("/deskcalc"));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write("#!/bin/sh\n");
    program.close();
    program.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The three entries run the same program with different arguments, so the arguments show which
    // one was picked. The first lacks the Calculator category and the second is marked NoDisplay.
    const auto entry = [&](const char* file, const char* text) {
        QFile f(apps + QLatin1Char('/') + QLatin1String(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    entry("a-editor.desktop", "[Desktop Entry]\nExec=deskcalc --edit %F\nCategories=Utility;TextEditor;\n");
    entry("b-hidden.desktop", "[Desktop Entry]\nExec=deskcalc --hidden\nCategories=Calculator;\nNoDisplay=true\n");
    // The %U placeholder must not reach the program as an argument, and the Exec line in the later
    // action group must not replace the main one.
    entry("c-calc.desktop", "[Desktop Entry]\nName=Calc\nExec=deskcalc --basic %U\nCategories=Utility;Calculator;\n"
                            "[Desktop Action x]\nExec=other\n");
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.toLocal8Bit());
    const ToolCommand c = DesktopCalculatorCommand({apps});
    qputenv("PATH", path);
    EXPECT_EQ(c.program, QStringLiteral("deskcalc"));
    EXPECT_EQ(c.arguments, QStringList{QStringLiteral("--basic")});
    // A folder that does not exist gives an empty command.
    EXPECT_TRUE(DesktopCalculatorCommand({home_.path() + QStringLiteral("/none")}).isEmpty());
}

TEST_F(ExternalToolsTest, HelpFileOpensWithTheDesktopOrTheConfiguredViewer)
{
    Launches launches;
    MessageRecorder boxes;
    QFile help(home_.filePath(QStringLiteral("Help.chm")));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    // An empty file is enough, since only its presence matters here.
    help.close();
    OpenHelpFile(nullptr);
    EXPECT_EQ(launches.opened, QStringList{help.fileName()});
    EXPECT_EQ(boxes.count(), 0);

    launches.openWorks = false; // nothing on the desktop opens .chm
    OpenHelpFile(nullptr);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("HelpViewer")));

    makeProgram(home_.filePath(QStringLiteral("tools/chmview")));
    setting(IniTools::HelpViewer, QStringLiteral("tools/chmview"));
    // With a viewer configured, the help file goes to it as its argument, although openWorks is
    // still false.
    OpenHelpFile(nullptr);
    ASSERT_EQ(launches.started.size(), 1u);
    EXPECT_EQ(launches.started[0].arguments, QStringList{help.fileName()});
}

TEST_F(ExternalToolsTest, TheHelpFileOpensInTheRunsLanguage)
{
    Launches launches;
    MessageRecorder boxes;
    const auto make = [this](const char* name) {
        QDir().mkpath(home_.filePath(QStringLiteral("help")));
        QFile f(home_.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    struct Case {
        const char* setting;
        const char* english; // the English edition made, or nullptr
        bool inEnglish;
        const char* opened;
    };
    // The setting names the plain edition, and the English one is found by putting "en" before the
    // suffix, or at the end when there is none. Files stay in place from case to case, so a case
    // without an English edition needs a name of its own.
    const Case cases[] = {
        {"help/index.html", "help/index.en.html", false, "help/index.html"},
        {"help/index.html", "help/index.en.html", true, "help/index.en.html"},
        {"help/guide.html", nullptr, true, "help/guide.html"}, // no English edition: the named file
        {"help/manual", "help/manual.en", true, "help/manual.en"},
    };
    for (const Case& c : cases) {
        make(c.setting);
        if (c.english)
            make(c.english);
        setting(IniTools::HelpFile, QLatin1String(c.setting));
        IsEnglish = c.inEnglish;
        // Cleared so that the comparison sees this case's file alone.
        launches.opened.clear();
        OpenHelpFile(nullptr);
        EXPECT_EQ(launches.opened, QStringList{home_.filePath(QLatin1String(c.opened))}) << c.setting;
    }
    EXPECT_EQ(boxes.count(), 0);
}

// --- the voucher tool behind mnuTools1, armed by the Tools1Name setting -------------------------

class VoucherToolTest : public temvora::test::DbTest {};

TEST_P(VoucherToolTest, StartsOnlyUnderItsExactCaption)
{
    Launches launches;
    MessageRecorder boxes;
    SetRunLanguage(UiLanguage::Chinese);
    IsEnglish = false;
    DbName = QStringLiteral("KOVRAN");
    const QString tool = QDir(home()).filePath(QStringLiteral("tools/Brelsok/Brelsok"));
    makeProgram(tool);
    // An UPDATE changes nothing if the row is absent, so the Tools1Name row has to exist
    // beforehand; the caption read back confirms it.
    const QString update = QStringLiteral("UPDATE T_SystemSet SET S_Value=? WHERE S_EName=?");

    ASSERT_TRUE(db().exec(update, {QStringLiteral("导出折旧凭证"), QStringLiteral("Tools1Name")}));
    {
        // Each block builds a new window after the setting has changed, so the caption comes from
        // the new value.
        mFrmMain w;
        EXPECT_EQ(w.tools1Caption(), QStringLiteral("导出折旧凭证"));
        w.menuItem(QStringLiteral("mnuTools1"))->trigger();
        ASSERT_EQ(launches.started.size(), 1u);
        EXPECT_EQ(launches.started[0].program, tool);
        // Database name and folder travel as one argument joined by a comma, not as two.
        EXPECT_EQ(launches.started[0].arguments,
                  QStringList{QStringLiteral("DBName=KOVRAN,AppPath=") + ProgramFolder()});
    }
    ASSERT_TRUE(db().exec(update, {QStringLiteral("导出折旧凭证 "), QStringLiteral("Tools1Name")}));
    {
        mFrmMain w;
        // The caption is kept untrimmed, and the comparison that arms the tool is just as strict.
        // The count of 1 below is the start from the first block.
        EXPECT_EQ(w.tools1Caption(), QStringLiteral("导出折旧凭证 "));
        w.menuItem(QStringLiteral("mnuTools1"))->trigger();
        EXPECT_EQ(launches.started.size(), 1u); // a trailing blank: nothing
    }
    ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM T_SystemSet WHERE S_EName=?"), {QStringLiteral("Tools1Name")}));
    {
        mFrmMain w;
        EXPECT_TRUE(w.tools1Caption().isEmpty());
    }
    // A caption that does not match is ignored without a message.
    EXPECT_EQ(boxes.count(), 0);
}

TEMVORA_INSTANTIATE_DB_TEST(VoucherToolTest);
