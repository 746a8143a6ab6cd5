// Running a test again on chosen screens (ScreenRun.h).
#include "ScreenRun.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace temvora::test {

namespace {

// Runs a test's body on screens of chosen size and scale. OnScreens returns true when the primary
// screen already matches an entry; otherwise runOn starts this same executable once per entry,
// limited to the current test, and OnScreens returns false. In the child the same call finds its
// screen and returns true. An environment variable marks the child, so a mismatch there fails
// instead of starting further processes.
void runOn(const QSize& logical, double scale)
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QTemporaryDir dir;
    QFile config(dir.filePath(QStringLiteral("screen.json")));
    if (!config.open(QIODevice::WriteOnly)) {
        ADD_FAILURE() << "cannot write " << config.fileName().toStdString();
        return;
    }
    // The offscreen screen is given in device pixels; the scale factor divides them.
    config.write(QStringLiteral(R"({"screens": [{"name": "test", "x": 0, "y": 0, "width": %1, "height": %2,
                                   "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                     .arg(std::lround(logical.width() * scale))
                     .arg(std::lround(logical.height() * scale))
                     .toUtf8());
    // Flushes the text to disk before the child reads it; the folder lasts until runOn returns.
    config.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config.fileName());
    // A logical 1280x720 at 1.5 is written as 1920x1080, which this factor brings back to
    // 1280x720.
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
    env.insert(QStringLiteral("TEMVORA_TEST_SCREEN_RUN"), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(env);
    // Tests change into folders of their own, which may be gone by now.
    child.setWorkingDirectory(QCoreApplication::applicationDirPath());
    child.setProcessChannelMode(QProcess::MergedChannels);
    const QString name = QStringLiteral("%1.%2").arg(QLatin1String(test->test_suite_name()), QLatin1String(test->name()));
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + name});
    if (!child.waitForFinished(15 * 60 * 1000)) {
        child.kill();
        // Lets the killed process end before child is destroyed.
        child.waitForFinished();
        ADD_FAILURE() << name.toStdString() << " on the screen asked for did not end";
        return;
    }
    const QString output = QString::fromUtf8(child.readAll());
    // A filter that matches no test also exits with 0, so the output must report one passed test
    // too.
    const bool passed = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0
                     && output.contains(QStringLiteral("[  PASSED  ] 1 test"));
    EXPECT_TRUE(passed) << "on a screen of " << logical.width() << "x" << logical.height() << " at " << scale
                        << ":\n" << output.toStdString();
}

} // namespace

bool OnScreens(const std::vector<TestScreen>& screens)
{
    const QScreen* shown = QGuiApplication::primaryScreen();
    // Qt gives this geometry in logical pixels, so it compares with s.logical directly; the ratio,
    // a floating-point value, gets a tolerance.
    for (const TestScreen& s : screens)
        if (shown && shown->availableGeometry().size() == s.logical && std::abs(shown->devicePixelRatio() - s.scale) < 0.01)
            return true;
    if (qEnvironmentVariableIsSet("TEMVORA_TEST_SCREEN_RUN")) {
        ADD_FAILURE() << "the screen asked for could not be made";
        return false;
    }
    for (const TestScreen& s : screens)
        runOn(s.logical, s.scale);
    return false;
}

} // namespace temvora::test
