// The standard boxes (texts by language, buttons, title), ShowError's text, and
// the small routines as tables of cases.
#include "MessageRecorder.h"
#include "ScreenRun.h"

#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "core/ResText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace temvora;

namespace {

// Checks the message boxes on two levels, and a set of small text and widget routines beside them.
// For texts, titles and buttons a MessageRecorder takes the requests and gives prepared answers,
// so no window opens. For size, place and drawing the handler is emptied, and a timer queued
// before ShowMessage reads the open QMessageBox and clicks a button, which lets the blocked call
// return. Language and handler are global, so tests that change them put the former value back;
// this scope does it for IsEnglish.
struct EnglishScope {
    // The old value is taken in the initialiser list, before the body overwrites the global. The
    // destructor puts it back even when a failed ASSERT leaves the test early.
    explicit EnglishScope(bool english) : saved(IsEnglish) { IsEnglish = english; }
    ~EnglishScope() { IsEnglish = saved; }
    bool saved;
};

} // namespace

TEST(MessageBoxes, ConfirmationsAskYesNoAndAnswerTrueOnYes)
{
    struct Case { std::function<bool()> box; QString english; QString chinese; };
    const Case cases[] = {
        {[] { return ConfirmExit(); }, QStringLiteral("Exit This Form?"), QStringLiteral("要退出当前操作窗体吗？")},
        {[] { return ConfirmDelete(); }, QStringLiteral("Delete It?"),
         QStringLiteral("警告，删除后不可恢复！请事先备份好数据库。要删除当前数据吗？")},
        {[] { return ConfirmDeleteDepreciation(); }, QStringLiteral("Delete It?"),
         QStringLiteral("警告，删除月折旧是为了可以删除该资产，如不准备删除资产，请勿删除此折旧。删除后不可恢复！请事先备份好数据库。要删除当前数据吗？")},
        {[] { return ConfirmCheck(); }, QStringLiteral("Check It?"), QStringLiteral("注意，审核后单据不可修改！要审核吗？")},
        {[] { return ConfirmExecute(); }, QStringLiteral("Execute It?"),
         QStringLiteral("注意，生效后此申请单将转为正式单据！要生效吗？")},
        {[] { return ConfirmCancel(); }, QStringLiteral("Cancel?"), QStringLiteral("要取消当前操作吗？")},
        {[] { return ConfirmReturn(); }, QStringLiteral("whether to return?"), QStringLiteral("是否确认归还？")},
    };
    for (const Case& c : cases) {
        for (bool english : {false, true}) {
            EnglishScope scope(english);
            test::MessageRecorder boxes;
            // The answers are used up in order: the first call gets Yes and must return true, the
            // second gets No and must return false.
            boxes.answers = {MsgResult::Yes, MsgResult::No};
            EXPECT_TRUE(c.box());
            EXPECT_FALSE(c.box());
            ASSERT_EQ(boxes.count(), 2);
            // Looking at the first request is enough for the texts, as both calls run the same
            // function in the same language.
            const MessageRequest& r = boxes.shown.front();
            EXPECT_EQ(r.text, english ? c.english : c.chinese);
            EXPECT_EQ(r.title, QStringLiteral("Ardentis"));
            EXPECT_EQ(r.buttons, MsgButtons::YesNo);
            EXPECT_EQ(r.defaultButton, 0);
            EXPECT_EQ(r.icon, MsgIcon::None);
        }
    }
}

TEST(MessageBoxes, InformationBoxesShowTheirFixedTexts)
{
    // The calls are wrapped in lambdas so that one table can hold calls with different arguments,
    // such as ShowDataInUse with and without a name.
    struct Case { std::function<void()> box; QString english; QString chinese; };
    // The last two rows differ only in the name passed: it is put in front of the Chinese text,
    // while the English text stays the same.
    const Case cases[] = {
        {[] { ShowClearResult(true); }, QStringLiteral("Cleared!"), QStringLiteral("清除成功！")},
        {[] { ShowClearResult(false); }, QStringLiteral("Can not clear it!"), QStringLiteral("清除不成功")},
        {[] { ShowRecordNotFound(); }, QStringLiteral("Can't Find This Record!"),
         QStringLiteral("找到不到要修改的这条记录！请查看该条记录是否被删除！")},
        {[] { ShowSaved(); }, QStringLiteral("The Data is Saved!"), QStringLiteral("保存成功！")},
        {[] { ShowSaveFailed(); }, QStringLiteral("Abort"), QStringLiteral("保存出现异常！")},
        {[] { ShowNoDataToUpdate(); }, QStringLiteral("No Data Updated"), QStringLiteral("无数据可供修改！")},
        {[] { ShowNoDataToDisplay(); }, QStringLiteral("No Data can be display!"), QStringLiteral("无数据可供查看！")},
        {[] { ShowNoDataToDelete(); }, QStringLiteral("Delete Nothing!"), QStringLiteral("无数据可供删除！")},
        {[] { ShowNoDataToSave(); }, QStringLiteral("No Data Can be Saved!"), QStringLiteral("无数据可供保存！")},
        {[] { ShowDataInUse(); }, QStringLiteral("This data already used by system,can't DELETE it!"),
         QStringLiteral("该数据已经被系统使用，不能进行删除操作！")},
        {[] { ShowDataInUse(QStringLiteral("办公楼")); }, QStringLiteral("This data already used by system,can't DELETE it!"),
         QStringLiteral("办公楼该数据已经被系统使用，不能进行删除操作！")},
    };
    for (const Case& c : cases) {
        for (bool english : {false, true}) {
            EnglishScope scope(english);
            test::MessageRecorder boxes;
            c.box();
            // This has to be an ASSERT, because the next lines read shown[0], which does not exist
            // if no box was recorded.
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_EQ(boxes.shown[0].text, english ? c.english : c.chinese);
            EXPECT_EQ(boxes.shown[0].buttons, MsgButtons::Ok);
            EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Ardentis"));
        }
    }
}

TEST(MessageBoxes, ShowErrorPutsTheContextInBrackets)
{
    struct Case { QString description; QString context; QString shown; };
    // An empty context adds no brackets at all, and a context that already has brackets is wrapped
    // once more rather than recognised.
    const Case cases[] = {
        {QStringLiteral("Division by zero"), QStringLiteral("Save"), QStringLiteral("Division by zero[Save]")},
        {QStringLiteral("Division by zero"), QString(), QStringLiteral("Division by zero")},
        {QStringLiteral("no such table"), QStringLiteral("[DataIsExist]"), QStringLiteral("no such table[[DataIsExist]]")},
    };
    // The expected text is the same in both passes: description and context are shown as given,
    // whatever the language.
    for (bool english : {false, true}) {
        EnglishScope scope(english);
        for (const Case& c : cases) {
            test::MessageRecorder boxes;
            ShowError(c.description, c.context);
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_EQ(boxes.shown[0].text, c.shown);
            EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Ardentis"));
            EXPECT_EQ(boxes.shown[0].buttons, MsgButtons::Ok);
        }
    }
}

TEST(ResourceIdOf, Cases)
{
    struct Case { QString text; int id; bool overflow; };
    // The number is read from the first "[" that has a "]" after it, so "[1][2]" gives 1 and
    // "]5000[" gives 0. Leading blanks are skipped and reading stops at the first character that
    // is no digit: "[12abc]" gives 12. The range is that of a signed 16-bit number, so 32767
    // passes, while 40000 and -32769 give 0 and set the overflow flag. That flag is what tells
    // them from "[abc]", which is 0 without overflow.
    const Case cases[] = {
        {QStringLiteral("系统设置(&S)[5000]"), 5000, false},
        {QStringLiteral("#height#width[20229]"), 20229, false},
        {QStringLiteral("]5000["), 0, false},
        {QStringLiteral("abc[5000"), 0, false},
        {QStringLiteral("5000]"), 0, false},
        {QStringLiteral("[]"), 0, false},
        {QStringLiteral("[ 12]"), 12, false},
        {QStringLiteral("[12abc]"), 12, false},
        {QStringLiteral("[abc]"), 0, false},
        {QStringLiteral("[-7]"), -7, false},
        {QStringLiteral("[32767]"), 32767, false},
        {QStringLiteral("[40000]"), 0, true},
        {QStringLiteral("[-32769]"), 0, true},
        {QStringLiteral("[1][2]"), 1, false},
        {QString(), 0, false},
    };
    for (const Case& c : cases) {
        // Set afresh for each case, so that the true left by "[40000]" cannot reach the cases
        // after it.
        bool overflow = false;
        EXPECT_EQ(ResourceIdOf(c.text, &overflow), c.id) << c.text.toStdString();
        EXPECT_EQ(overflow, c.overflow) << c.text.toStdString();
    }
}

TEST(AnsiLength, Cases)
{
    struct Case { QString text; int length; bool doubleByte; };
    // A Chinese or full-width character counts as two and any other here as one: "办公用品12" is 4 * 2
    // + 2 = 10, and "ＡＢ" is 4. Control characters count too, so the line break in "a\r\nb" adds
    // two.
    const Case cases[] = {
        {QString(), 0, false},
        {QStringLiteral("abc"), 3, false},
        {QStringLiteral("a\r\nb"), 4, false},
        {QStringLiteral("\t"), 1, false},
        {QStringLiteral("办公用品12"), 10, true},
        {QStringLiteral("资产表12"), 8, true},
        {QStringLiteral("ＡＢ"), 4, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetAnsiLength(c.text), c.length) << c.text.toStdString();
        EXPECT_EQ(HasDoubleByteChars(c.text), c.doubleByte) << c.text.toStdString();
    }
}

TEST(EscapeQuotes, Cases)
{
    EXPECT_EQ(EscapeQuotes(QStringLiteral("plain")), QStringLiteral("plain"));
    EXPECT_EQ(EscapeQuotes(QStringLiteral("O'Brien")), QStringLiteral("O''Brien"));
    // Quotes that are already doubled are doubled again, two becoming four. The routine must
    // therefore be applied just once to a value.
    EXPECT_EQ(EscapeQuotes(QStringLiteral("a''b")), QStringLiteral("a''''b"));
}

TEST(SelectComboItem, ExactMatchOrNoSelection)
{
    QComboBox box;
    SelectComboItem(&box, QStringLiteral("x")); // an empty list is left alone
    EXPECT_EQ(box.currentIndex(), -1);
    // Qt selects the first item when items are added to an empty combo box, so the index is 0 here
    // and no longer -1.
    box.addItems({QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Beta")});
    SelectComboItem(&box, QStringLiteral("Beta"));
    // With two equal items the first one is taken, index 1 and not 2.
    EXPECT_EQ(box.currentIndex(), 1);
    SelectComboItem(&box, QStringLiteral("alpha")); // differs in case only
    // No match clears the selection made before; "Beta" does not stay selected.
    EXPECT_EQ(box.currentIndex(), -1);
}

TEST(BrowseForFolder, ReturnsTheChosenFolderOrEmpty)
{
    QString promptSeen;
    // The replacement chooser writes to a local variable of this test, so it must not stay
    // installed after the test ends.
    FolderChooser old = SetFolderChooser([&](QWidget*, const QString& title, const QString&) {
        promptSeen = title;
        return QStringLiteral("/tmp/some/folder/");
    });
    // The chooser's path ends in a slash and the result does not, so callers can append "/name"
    // themselves.
    EXPECT_EQ(BrowseForFolder(nullptr, QStringLiteral("请选择文件夹路径")), QStringLiteral("/tmp/some/folder"));
    EXPECT_EQ(promptSeen, QStringLiteral("请选择文件夹路径"));
    SetFolderChooser([](QWidget*, const QString&, const QString&) { return QString(); });
    // A chooser that returns nothing gives an empty path, which is how a caller sees that no
    // folder was picked.
    EXPECT_EQ(BrowseForFolder(nullptr, QStringLiteral("t")), QString());
    SetFolderChooser(old);
}

TEST(FocusRoutines, SendTabMovesFocusAndSelectAllSelects)
{
    QWidget form;
    // The tab order follows the order in which the fields are created, so the first field leads to
    // the second.
    auto* first = new QLineEdit(QStringLiteral("hello"), &form);
    auto* second = new QLineEdit(&form);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.activateWindow();
    first->setFocus();
    QApplication::processEvents();
    // SelectAllText and SendTab take no widget and work on the one that has the focus. Without the
    // focus on the first field the checks below would mean nothing, hence the ASSERT.
    ASSERT_EQ(QApplication::focusWidget(), first);
    SelectAllText();
    EXPECT_EQ(first->selectedText(), QStringLiteral("hello"));
    SendTab();
    // Lets queued events run before the focus is looked at, in case the key press has not been
    // delivered when SendTab returns.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), second);
}

TEST(BringLoadedFormToFront, FindsTopLevelAndChildFormsWithoutRegardToCase)
{
    QMainWindow main;
    main.setObjectName(QStringLiteral("mFrmMain"));
    auto* area = new QMdiArea(&main);
    main.setCentralWidget(area);
    auto* child = new QWidget;
    // The name is set on the inner widget and not on the QMdiSubWindow around it, so the search
    // has to look inside the sub-windows.
    child->setObjectName(QStringLiteral("frm_Bas_Depart"));
    QMdiSubWindow* sub = area->addSubWindow(child);
    auto* other = new QWidget;
    other->setObjectName(QStringLiteral("frm_Other"));
    area->addSubWindow(other);
    main.show();
    sub->show();
    other->show();
    // Brings the other form to the front first; otherwise the check that sub is active could hold
    // without the routine doing anything.
    area->setActiveSubWindow(area->subWindowList().last());

    EXPECT_TRUE(BringLoadedFormToFront(QStringLiteral("FRM_BAS_DEPART")));
    EXPECT_EQ(area->activeSubWindow(), sub);
    EXPECT_TRUE(BringLoadedFormToFront(QStringLiteral("mfrmmain")));
    EXPECT_FALSE(BringLoadedFormToFront(QStringLiteral("frmNotOpen")));
    sub->close();
    // No event loop has run since close(), so the form's object may still exist. A closed form
    // must count as not loaded all the same.
    EXPECT_FALSE(BringLoadedFormToFront(QStringLiteral("frm_Bas_Depart")));
}

// The real box, as an operator sees it: Qt's own buttons in the run's language,
// the product title, no icon, and wide enough that the title is not shortened.
TEST(MessageBoxes, RealBoxSpeaksTheRunsLanguage)
{
    // The starting values are chosen to fail: if the timer finds no box, icon stays true and the
    // button list stays empty, and the checks at the end report it.
    struct Seen {
        QStringList buttons;
        QString title;
        bool icon = true;
        int width = 0;
        int titleWidth = 0;
    };
    const auto showOne = [](UiLanguage language) {
        // Language and translators have to be in place before the box is built, because Qt looks
        // up the texts of its standard buttons at that time.
        SetRunLanguage(language);
        InstallQtTranslations();
        // With an empty handler ShowMessage opens a real QMessageBox instead of passing the
        // request on.
        const MessageHandler previous = SetMessageHandler({});
        Seen seen;
        // ShowMessage does not return while the box is open. The timer is therefore queued first
        // and fires inside the box's own event loop.
        QTimer::singleShot(0, [&seen] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // Button texts may carry a "&" for the shortcut key, which would make the comparison
            // with "OK" fail.
            for (QAbstractButton* b : box->buttons())
                seen.buttons << b->text().remove(QLatin1Char('&'));
            seen.title = box->windowTitle();
            seen.icon = box->icon() != QMessageBox::NoIcon;
            seen.width = box->width();
            seen.titleWidth = box->fontMetrics().horizontalAdvance(box->windowTitle());
            // This click ends the modal loop; without it ShowMessage would wait for an operator.
            // It also gives the Cancel result checked below.
            box->button(QMessageBox::Cancel)->click();
        });
        MessageRequest r;
        r.text = QStringLiteral("?");
        r.buttons = MsgButtons::OkCancel;
        EXPECT_EQ(ShowMessage(r), MsgResult::Cancel);
        SetMessageHandler(previous);
        return seen;
    };
    const UiLanguage saved = RunLanguage();
    const Seen zh = showOne(UiLanguage::Chinese);
    const Seen en = showOne(UiLanguage::English);
    // Both steps are needed to go back, the language and then the translators, just as showOne
    // made the change.
    SetRunLanguage(saved);
    InstallQtTranslations();

    EXPECT_TRUE(zh.buttons.contains(QStringLiteral("确定"))) << zh.buttons.join(',').toStdString();
    EXPECT_TRUE(zh.buttons.contains(QStringLiteral("取消"))) << zh.buttons.join(',').toStdString();
    EXPECT_TRUE(en.buttons.contains(QStringLiteral("OK"))) << en.buttons.join(',').toStdString();
    EXPECT_TRUE(en.buttons.contains(QStringLiteral("Cancel"))) << en.buttons.join(',').toStdString();
    for (const Seen& s : {zh, en}) {
        EXPECT_EQ(s.title, QStringLiteral("Ardentis"));
        EXPECT_FALSE(s.icon);
        // A title 60 pixels wide, for example, asks for a box of at least 210.
        EXPECT_GE(s.width, s.titleWidth + 150); // the title bar's buttons fit beside the title
    }
}

// A box without a title of its own carries the product title, and a box whose
// parent is not on the screen (none, or a window not shown yet) opens centred
// over the main window, not at the screen's corner.
TEST(MessageBoxes, ABoxOpensTitledAndCentredOverTheMainWindow)
{
    QMainWindow main;
    // The window lies away from the screen's corner, with its middle near (750, 500), so a box
    // opened at the corner would miss it by far.
    main.setGeometry(300, 200, 900, 600);
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    auto* shown = new QLineEdit(&main);
    // It has no parent and is never shown, so it offers no place on the screen for a box to be
    // centred on.
    QWidget notYetShown;
    const MessageHandler previous = SetMessageHandler({});
    struct Case {
        const char* name;
        QWidget* parent;
        QString title;
        QString seenTitle;
    };
    const Case cases[] = {
        {"no parent", nullptr, QString(), AppTitle},
        {"a window not shown yet", &notYetShown, QString(), AppTitle},
        {"a child of the main window", shown, QStringLiteral("提示"), QStringLiteral("提示")},
    };
    for (const Case& c : cases) {
        QString title;
        QPoint centre;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            title = box->windowTitle();
            // Frame geometry is used here and for the main window below, so that title bar and
            // borders count on both sides of the comparison.
            centre = box->frameGeometry().center();
            box->button(QMessageBox::Ok)->click();
        });
        MessageRequest r;
        r.text = QStringLiteral("Error!");
        r.title = c.title;
        r.parent = c.parent;
        ShowMessage(r);
        EXPECT_EQ(title, c.seenTitle) << c.name;
        // The distance is the sum of both offsets, which leaves room for rounding: 2 across and 2
        // down pass, 3 and 2 do not. If no box was found, centre is still (0, 0) and fails too.
        EXPECT_LE((centre - main.frameGeometry().center()).manhattanLength(), 4) << c.name;
    }
    SetMessageHandler(previous);
}

// A list scrolls inside a box that fits the screen only when it is longer than
// the box shows; a short list shows whole.
TEST(MessageBoxes, ALongListScrollsInsideABoxThatFitsTheScreen)
{
    const MessageHandler previous = SetMessageHandler({});
    // The case of 12 lines keeps the scroll bar from appearing too early, and 10000 lines would be
    // far taller than a screen if the box grew with its list.
    for (const auto& [count, scrolls] : {std::pair{10000, true}, std::pair{3, false}, std::pair{12, false}}) {
        QStringList lines;
        for (int i = 1; i <= count; ++i)
            lines << QStringLiteral("第%1行：条码 X%1 不在资产库中").arg(i);
        struct Seen {
            int height = 0, screenHeight = 0, listLines = 0;
            bool buttonInside = false, scrolls = false;
        } seen;
        QTimer::singleShot(0, [&seen] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            seen.height = box->frameGeometry().height();
            seen.screenHeight = box->screen()->availableGeometry().height();
            QApplication::processEvents(); // the scroll bars settle on the shown size
            if (auto* list = box->findChild<QPlainTextEdit*>(QStringLiteral("lstLines"))) {
                // The document has one block for each line, so the count shows that no line was
                // dropped or cut off.
                seen.listLines = list->document()->blockCount();
                // A maximum above 0 means that part of the list lies outside the visible area.
                seen.scrolls = list->verticalScrollBar()->maximum() > 0;
            }
            // Saves a picture for looking at when the variable names a folder, for example
            // message-list-12.png for 12 lines. It has to happen before the click closes the box,
            // and the test does not depend on it.
            if (const QString dir = qEnvironmentVariable("TEMVORA_RENDER_DIR"); !dir.isEmpty())
                box->grab().save(dir + QStringLiteral("/message-list-%1.png").arg(seen.listLines));
            // value(0) gives a null pointer for an empty list where an index would be invalid,
            // hence the checks of ok below.
            QAbstractButton* ok = box->buttons().value(0);
            // The button may sit inside nested widgets, so its corner is first mapped to the box's
            // coordinates. A button pushed below the lower edge then fails the test.
            seen.buttonInside = ok && box->rect().contains(QRect(ok->mapTo(box, QPoint(0, 0)), ok->size()));
            if (ok)
                ok->click();
        });
        MessageRequest r;
        r.text = QStringLiteral("以下 %1 条扫描记录未导入：").arg(count);
        r.lines = lines;
        EXPECT_EQ(ShowMessage(r), MsgResult::Ok);
        EXPECT_EQ(seen.listLines, count);
        EXPECT_EQ(seen.scrolls, scrolls) << count;
        EXPECT_TRUE(seen.buttonInside) << count;
        // A height that was never read is 0 and would pass the comparison with the screen, so it
        // is ruled out first.
        EXPECT_GT(seen.height, 0);
        EXPECT_LT(seen.height, seen.screenHeight);
    }
    SetMessageHandler(previous);
}

// A box's picture is drawn in the pixels of the screen it shows on: at 200 % a
// picture of the logical size would be enlarged and blurred.
TEST(MessageBoxes, PicturesAreDrawnAtTheScreensPixelRatio)
{
    // The pixel checks need a screen with a ratio of 2.0; where OnScreens returns false, the rest
    // of this body does not run.
    if (!test::OnScreens({{{960, 540}, 2.0}}))
        return;
    const MessageHandler previous = SetMessageHandler({});
    for (MsgIcon icon : {MsgIcon::Information, MsgIcon::Exclamation, MsgIcon::Critical, MsgIcon::Question}) {
        QPixmap shown;
        qreal ratio = 0;
        int side = 0;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            ratio = box->devicePixelRatioF();
            // The style gives the size in logical pixels. A side of 32 has to become a picture 64
            // pixels wide at ratio 2.
            side = box->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, box);
            // The label is found by the name Qt gives it inside the box. If it is not found, shown
            // stays a null pixmap with ratio 1 and width 0, and the checks below fail.
            if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label")))
                shown = label->pixmap();
            box->buttons().value(0)->click();
        });
        ShowMessage(QStringLiteral("看图"), AppTitle, icon);
        // Ratio is still 0 if the timer found no box, and the comparisons after this would then
        // have no meaning.
        ASSERT_EQ(ratio, 2.0);
        EXPECT_EQ(shown.devicePixelRatio(), ratio) << int(icon);
        EXPECT_EQ(shown.width(), qRound(side * ratio)) << int(icon);
        // Drawn, not enlarged: its edge has shades between picture and background
        // a pixel wide, where an enlarged one repeats each shade over two pixels.
        const QImage image = shown.toImage();
        // Samples the picture in blocks of two by two pixels. Doubling a small picture turns one
        // pixel into exactly such a block, which is why both loops start at 0 and step by 2.
        int repeatedPairs = 0, pairs = 0;
        for (int y = 0; y + 1 < image.height(); y += 2)
            for (int x = 0; x + 1 < image.width(); x += 2) {
                const QRgb a = image.pixel(x, y);
                // Fully clear and fully opaque pixels are left out, since neighbours of that kind
                // are often equal in a sharp picture too. Only the half-transparent edge tells the
                // two apart.
                if (qAlpha(a) == 0 || qAlpha(a) == 255)
                    continue;
                ++pairs;
                // The comparison adds 1 only when both the right and the lower neighbour have the
                // same colour as the sampled pixel.
                repeatedPairs += image.pixel(x + 1, y) == a && image.pixel(x, y + 1) == a;
            }
        // At least one edge pixel must have been sampled, or the share below would say nothing.
        EXPECT_GT(pairs, 0) << int(icon);
        // Fewer than half of the samples may repeat: of 100, 49 pass and 50 fail. In a picture
        // enlarged by doubling, all of them would.
        EXPECT_LT(repeatedPairs * 2, pairs) << int(icon);
    }
    SetMessageHandler(previous);
}
