// The help guide the program folder ships: "帮助文档" opens it in the run's
// language through the desktop's handler, and both editions hold the same
// sections, links that lead somewhere and pictures that exist at the size the
// page gives them.
#include "shell/mainwindow/ExternalTools.h"

#include "MessageRecorder.h"
#include "ScreenRun.h"
#include "core/AppPaths.h"
#include "core/ConfigFiles.h"
#include "core/Globals.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace temvora;

namespace {

QString shippedHome()
{
    return QDir::cleanPath(qEnvironmentVariable("TEMVORA_SOURCE_DIR") + QStringLiteral("/dist/home"));
}

QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QStringList captures(const QString& text, const QString& pattern)
{
    QStringList out;
    QRegularExpressionMatchIterator it = QRegularExpression(pattern).globalMatch(text);
    while (it.hasNext())
        out << it.next().captured(1);
    return out;
}

// The guide's edition for the run's language, as the menu item opens it.
QString openedGuide(bool english)
{
    QStringList opened;
    const ToolLauncher previous = SetToolLauncher(
        {[](const ToolCommand&) { return false; }, [&opened](const QString& path, const std::function<void()>&) {
             opened << path;
             return true;
         }});
    IsEnglish = english;
    OpenHelpFile(nullptr);
    IsEnglish = false;
    SetToolLauncher(previous);
    return opened.size() == 1 ? opened.first() : QString();
}

// The browser of the program's own help window, when one is shown.
QTextBrowser* shownGuide()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("HelpWindow") && w->isVisible())
            return w->findChild<QTextBrowser*>();
    return nullptr;
}

// A desktop opener in a folder of its own: it waits until the test lets it go,
// then ends with the exit code given.
struct FakeOpener {
    QTemporaryDir dir;
    QString program() const { return dir.filePath(QStringLiteral("xdg-open")); }
    bool write(int exitCode) const
    {
        QFile f(program());
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write(QStringLiteral("#!/bin/sh\nwhile [ ! -e '%1' ]; do sleep 0.02; done\nexit %2\n")
                    .arg(dir.filePath(QStringLiteral("go")))
                    .arg(exitCode)
                    .toUtf8());
        f.close();
        return f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    void letGo() const
    {
        QFile go(dir.filePath(QStringLiteral("go")));
        go.open(QIODevice::WriteOnly);
    }
};

class HelpGuideTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFileInfo(shippedHome()).isDir()) << shippedHome().toStdString();
        SetProgramFolder(shippedHome());
        IniFilePath = QDir(shippedHome()).filePath(BarCodeIniName);
    }
    void TearDown() override
    {
        IniFilePath.clear();
        SetProgramFolder(QString());
    }
};

} // namespace

TEST_F(HelpGuideTest, OpensInTheRunsLanguage)
{
    test::MessageRecorder boxes;
    const QString chinese = openedGuide(false);
    const QString english = openedGuide(true);
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(QFileInfo(chinese).isFile()) << chinese.toStdString();
    ASSERT_TRUE(QFileInfo(english).isFile()) << english.toStdString();
    EXPECT_TRUE(QFileInfo(chinese).absoluteFilePath().startsWith(shippedHome() + QLatin1Char('/')));
    EXPECT_TRUE(readText(chinese).contains(QStringLiteral("<html lang=\"zh-CN\">")));
    EXPECT_TRUE(readText(english).contains(QStringLiteral("<html lang=\"en\">")));
}

TEST_F(HelpGuideTest, EditionsHoldTheSameSectionsAndEveryLinkAndPictureResolves)
{
    const QString chinese = openedGuide(false);
    const QString english = openedGuide(true);
    ASSERT_FALSE(chinese.isEmpty());
    ASSERT_FALSE(english.isEmpty());
    const auto sections = [](const QString& path) {
        return captures(readText(path), QStringLiteral("<section id=\"([^\"]+)\""));
    };
    EXPECT_GE(sections(chinese).size(), 10);
    EXPECT_EQ(sections(chinese), sections(english));

    for (const QString& page : {chinese, english}) {
        const QString text = readText(page);
        const QDir folder = QFileInfo(page).dir();
        bool linksOtherEdition = false;
        for (const QString& link : captures(text, QStringLiteral("(?:href|src)=\"([^\"]+)\""))) {
            if (link.startsWith(QLatin1String("http")))
                continue;
            const qsizetype hash = link.indexOf(QLatin1Char('#'));
            const QString file = hash < 0 ? link : link.left(hash);
            const QString target = file.isEmpty() ? page : folder.filePath(file);
            ASSERT_TRUE(QFileInfo(target).isFile()) << page.toStdString() << ": " << link.toStdString();
            if (hash >= 0) {
                EXPECT_TRUE(readText(target).contains(QStringLiteral("id=\"%1\"").arg(link.mid(hash + 1))))
                    << page.toStdString() << ": " << link.toStdString();
            }
            linksOtherEdition = linksOtherEdition || QFileInfo(target) == QFileInfo(page == chinese ? english : chinese);
        }
        EXPECT_TRUE(linksOtherEdition) << page.toStdString();

        static const QRegularExpression image(
            QStringLiteral("<img src=\"([^\"]+)\" alt=\"[^\"]+\" width=\"(\\d+)\" height=\"(\\d+)\">"));
        const int images = int(text.count(QStringLiteral("<img ")));
        int checked = 0;
        for (QRegularExpressionMatchIterator it = image.globalMatch(text); it.hasNext(); ++checked) {
            const QRegularExpressionMatch m = it.next();
            const QSize size = QImageReader(folder.filePath(m.captured(1))).size();
            EXPECT_EQ(size, QSize(m.captured(2).toInt(), m.captured(3).toInt())) << m.captured(1).toStdString();
        }
        EXPECT_EQ(checked, images) << page.toStdString() << ": every picture has its text and size";
    }
}

// When no desktop handler serves (none, or one that ends in an error, as xdg-open's
// "no method available"), the guide shows in the program's own window in the run's
// language, with its pictures, and its link to the other edition opens there.
TEST_F(HelpGuideTest, WithoutADesktopHandlerTheGuideShowsInTheProgramsOwnWindow)
{
    QTemporaryDir bin;
    QFile opener(bin.filePath(QStringLiteral("xdg-open")));
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
    opener.write("#!/bin/sh\necho 'xdg-open: no method available for opening' >&2\nexit 3\n");
    opener.close();
    opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toLocal8Bit() + ":" + path);
    const ToolLauncher previous = SetToolLauncher({}); // the real starts

    const struct {
        bool english;
        const char* heading;
        const char* other;
    } cases[] = {{false, "帮助文档", "index.en.html"}, {true, "Help", "index.html"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heading);
        test::MessageRecorder boxes;
        IsEnglish = c.english;
        OpenHelpFile(nullptr);
        const QString expected = HelpFilePath();
        IsEnglish = false;
        EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(QLatin1Char('|')).toStdString();
        QTextBrowser* browser = nullptr;
        QTest::qWaitFor([&] { return (browser = shownGuide()) != nullptr; }, 10000);
        ASSERT_NE(browser, nullptr) << "no window shows the guide";
        EXPECT_EQ(QFileInfo(browser->source().toLocalFile()), QFileInfo(expected));
        EXPECT_TRUE(browser->toPlainText().contains(QString::fromUtf8(c.heading)));
        const QStringList pictures = captures(readText(expected), QStringLiteral("<img src=\"([^\"]+)\""));
        ASSERT_FALSE(pictures.isEmpty());
        for (const QString& picture : pictures) {
            const QVariant loaded = browser->loadResource(QTextDocument::ImageResource, QUrl(picture));
            EXPECT_FALSE(loaded.isNull()) << picture.toStdString();
        }
        // The link to the other edition, followed as a click follows it.
        const QUrl other(QString::fromLatin1(c.other));
        EXPECT_TRUE(browser->toHtml().contains(QStringLiteral("href=\"%1\"").arg(other.toString())));
        browser->setSource(browser->source().resolved(other));
        EXPECT_EQ(QFileInfo(browser->source().toLocalFile()).fileName(), QString::fromLatin1(c.other));
        browser->window()->close();
        QApplication::processEvents();
    }
    SetToolLauncher(previous);
    qputenv("PATH", path);
}

// The opener is started and left to answer: the call returns while it still runs
// (the window keeps working), and its answer comes through the event loop: an
// error exit or a program that cannot start says that nothing opens the file, a
// clean exit says nothing.
TEST_F(HelpGuideTest, TheDesktopOpenerIsNotWaitedFor)
{
    const struct {
        const char* name;
        int exitCode; // -1: no such program
        int verdicts;
    } cases[] = {{"no method available", 3, 1}, {"opened", 0, 0}, {"missing", -1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeOpener opener;
        if (c.exitCode >= 0)
            ASSERT_TRUE(opener.write(c.exitCode));
        int verdicts = 0;
        StartDesktopOpener(opener.program(), QStringLiteral("/tmp/guide.html"), [&verdicts] { ++verdicts; });
        if (c.exitCode >= 0)
            EXPECT_EQ(verdicts, 0) << "the opener was waited for";
        opener.letGo();
        const auto openersLeft = [] { return !qApp->findChildren<QProcess*>().isEmpty(); };
        QTest::qWaitFor([&] { return !openersLeft(); }, 10000);
        EXPECT_FALSE(openersLeft());
        EXPECT_EQ(verdicts, c.verdicts);
    }
}

// A handler whose failure is told after the menu item has returned still brings
// the guide up in the program's own window.
TEST_F(HelpGuideTest, AHandlerThatFailsLaterShowsTheGuide)
{
    std::function<void()> verdict;
    const ToolLauncher previous =
        SetToolLauncher({[](const ToolCommand&) { return false; },
                         [&verdict](const QString&, const std::function<void()>& noneServes) {
                             verdict = noneServes;
                             return true;
                         }});
    test::MessageRecorder boxes;
    OpenHelpFile(nullptr);
    EXPECT_EQ(shownGuide(), nullptr);
    ASSERT_TRUE(verdict);
    verdict();
    QTextBrowser* browser = shownGuide();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(QFileInfo(browser->source().toLocalFile()), QFileInfo(HelpFilePath()));
    EXPECT_EQ(boxes.count(), 0);
    browser->window()->close();
    QApplication::processEvents();
    SetToolLauncher(previous);
}

// The program's own window opens whole and centred on a screen smaller than the
// guide's pictures ask for, and Esc closes it.
TEST_F(HelpGuideTest, TheOwnWindowOpensCentredAndClosesOnEscape)
{
    if (!test::OnScreens({{{1280, 680}, 1.0}, {{1280, 680}, 1.5}}))
        return;
    QWidget main;
    main.setGeometry(0, 0, 600, 400);
    main.show();
    QTextBrowser* browser = ShowHelpWindow(&main, QDir(shippedHome()).filePath(QStringLiteral("help/index.html")));
    ASSERT_NE(browser, nullptr);
    QWidget* window = browser->window();
    QApplication::processEvents();
    const QRect screen = window->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(window->frameGeometry()));
    EXPECT_LE((window->frameGeometry().center() - screen.center()).manhattanLength(), 2);

    const QPointer<QWidget> guard(window);
    browser->setFocus();
    QTest::keyClick(browser, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(!guard || !guard->isVisible()) << "Esc left the guide open";
}
