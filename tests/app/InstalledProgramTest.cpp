// The programs as an installed desktop application runs them: the command line
// every program answers (help, version, a refused option, no display), and the
// user's own home that the first start of a program without a home of its own
// makes from the installed data, with the log of that start.
#include "FileMode.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace installedprogram {

QString programPath(const QString& name)
{
    return qEnvironmentVariable("TEMVORA_BUILD_DIR") + QStringLiteral("/bin/") + name;
}

struct Finished {
    int code = -1;
    bool crashed = true;
    QString out, err;
};

Finished runProgram(const QString& program, const QStringList& args, const QProcessEnvironment& env, int waitMs = 300000)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    Finished r;
    if (!p.waitForStarted(10000)) {
        r.err = p.errorString();
        return r;
    }
    p.closeWriteChannel();
    if (!p.waitForFinished(waitMs))
        p.kill();
    p.waitForFinished(5000);
    r.crashed = p.exitStatus() != QProcess::NormalExit;
    r.code = r.crashed ? -1 : p.exitCode();
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// The package's version, as the build declares it.
QString packageVersion()
{
    QFile f(qEnvironmentVariable("TEMVORA_SOURCE_DIR") + QStringLiteral("/CMakeLists.txt"));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("project\\(Temvora VERSION ([0-9.]+)")).match(QString::fromUtf8(f.readAll()));
    return m.captured(1);
}

// An environment without a window system, a home or a language of its own.
QProcessEnvironment plainEnvironment(const QString& home)
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("TEMVORA_LANG"), QStringLiteral("en"));
    return env;
}

QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

const char* const kPrograms[] = {"Temvora", "Setvane", "temvora-dbtool", "temvora-terminal-sim"};

} // namespace installedprogram

using namespace installedprogram;

TEST(InstalledProgram, EveryProgramAnswersHelpVersionAndARefusedOption)
{
    QTemporaryDir home;
    const QProcessEnvironment env = plainEnvironment(home.path());
    const QString version = packageVersion();
    ASSERT_FALSE(version.isEmpty());
    for (const char* name : kPrograms) {
        SCOPED_TRACE(name);
        const QString program = QString::fromLatin1(name);
        // No display is needed for any of these answers.
        const Finished help = runProgram(programPath(program), {QStringLiteral("--help")}, env);
        EXPECT_EQ(help.code, 0) << help.err.toStdString();
        EXPECT_TRUE(help.out.contains(program)) << help.out.toStdString();
        EXPECT_TRUE(help.err.isEmpty()) << help.err.toStdString();

        const Finished shown = runProgram(programPath(program), {QStringLiteral("--version")}, env);
        EXPECT_EQ(shown.code, 0) << shown.err.toStdString();
        EXPECT_EQ(shown.out.trimmed(), program + QLatin1Char(' ') + version);

        const Finished refused = runProgram(programPath(program), {QStringLiteral("--no-such-option")}, env);
        EXPECT_EQ(refused.code, 2) << refused.err.toStdString();
        EXPECT_TRUE(refused.out.isEmpty()) << refused.out.toStdString();
        EXPECT_TRUE(refused.err.contains(QStringLiteral("--no-such-option"))) << refused.err.toStdString();
        EXPECT_LE(refused.err.trimmed().count(QLatin1Char('\n')), 1) << refused.err.toStdString();
    }
}

TEST(InstalledProgram, AWindowProgramWithoutADisplaySaysSoInOneLine)
{
    QTemporaryDir home;
    const struct {
        const char* platform;
        const char* display;
    } cases[] = {{nullptr, nullptr}, {"xcb", ":947"}};
    for (const char* name : {"Temvora", "Setvane"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(name) + " " + (c.display ? c.display : "no DISPLAY"));
            QProcessEnvironment env = plainEnvironment(home.path());
            env.insert(QStringLiteral("TEMVORA_HOME"), home.path());
            if (c.platform)
                env.insert(QStringLiteral("QT_QPA_PLATFORM"), QString::fromLatin1(c.platform));
            if (c.display)
                env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(c.display));
            const Finished r = runProgram(programPath(QString::fromLatin1(name)), {}, env);
            EXPECT_EQ(r.code, 1) << r.err.toStdString();
            EXPECT_EQ(r.err.trimmed().count(QLatin1Char('\n')), 0) << r.err.toStdString();
            EXPECT_TRUE(r.err.contains(QStringLiteral("no display"))) << r.err.toStdString();
        }
    }
}

// A program whose folder holds no BarCode.INI and that no TEMVORA_HOME points
// anywhere: its first start makes the user's home from the installed data and
// signs in; the log of the start lies in the user's state folder.
TEST(InstalledProgram, TheFirstStartMakesTheUsersHomeAndLogsTheSignIn)
{
    ASSERT_FALSE(QFile::exists(programPath(QStringLiteral("BarCode.INI")))) << "the build's own folder is no home";
    QTemporaryDir user;
    QProcessEnvironment env = plainEnvironment(user.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TEMVORA_DATA_DIR"), qEnvironmentVariable("TEMVORA_SOURCE_DIR") + QStringLiteral("/dist/home"));
    env.insert(QStringLiteral("TEMVORA_TEST_DRIVE"), QStringLiteral("demo,admin,admin"));
    const Finished first = runProgram(programPath(QStringLiteral("Temvora")), {}, env);
    EXPECT_EQ(first.code, 0) << first.err.toStdString();
    EXPECT_TRUE(first.err.contains(QStringLiteral("test drive: signed in"))) << first.err.toStdString();

    const QString home = user.filePath(QStringLiteral(".local/share/temvora"));
    EXPECT_EQ(test::FileMode(home), 0700u);
    for (const char* file : {"BarCode.INI", "BarCode.wq", "database/QorDemo.dat", "database/Temvora.dat",
                             "sql/insert_TStyle_Standard.sql"}) {
        EXPECT_EQ(test::FileMode(home + QLatin1Char('/') + QLatin1String(file)), 0600u) << file;
    }
    // Nothing of the preparation is left beside the home.
    EXPECT_EQ(QDir(user.filePath(QStringLiteral(".local/share"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("temvora")}));

    const QString log = user.filePath(QStringLiteral(".local/state/temvora/temvora.log"));
    EXPECT_EQ(test::FileMode(log), 0600u);
    const QString logged = readText(log);
    EXPECT_TRUE(logged.contains(QStringLiteral("made the home"))) << logged.toStdString();
    EXPECT_TRUE(logged.contains(QStringLiteral("signed in: user admin"))) << logged.toStdString();
    EXPECT_TRUE(logged.contains(QStringLiteral("signed out: user admin"))) << logged.toStdString();

    // The second start finds the home as the first one left it.
    const Finished second = runProgram(programPath(QStringLiteral("Temvora")), {}, env);
    EXPECT_EQ(second.code, 0) << second.err.toStdString();
    EXPECT_EQ(readText(log).count(QStringLiteral("made the home")), 1);
}

// Without the installed data the home cannot be made: the start says which file
// it misses and where, ends with a status that says it failed, and logs it.
TEST(InstalledProgram, AStartWithoutItsFilesNamesTheMissingFileAndFails)
{
    QTemporaryDir user;
    QProcessEnvironment env = plainEnvironment(user.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TEMVORA_DATA_DIR"), user.filePath(QStringLiteral("not-installed")));
    env.insert(QStringLiteral("TEMVORA_TEST_DRIVE"), QStringLiteral("demo,admin,admin"));
    const Finished r = runProgram(programPath(QStringLiteral("Temvora")), {}, env);
    EXPECT_EQ(r.code, 1) << r.err.toStdString();
    const QString expected = user.filePath(QStringLiteral(".local/share/temvora/PrinterSelect.ini"));
    const QString logged = readText(user.filePath(QStringLiteral(".local/state/temvora/temvora.log")));
    EXPECT_TRUE(logged.contains(QStringLiteral("缺少打印配置文件！\n    ") + expected)) << logged.toStdString();
    EXPECT_TRUE(logged.contains(QStringLiteral("the start failed"))) << logged.toStdString();
}
