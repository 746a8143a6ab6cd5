// A bill editor opened from its list inside the main window's area keeps the front
// and the focus through its own picker and message boxes: the real boxes and the
// real picker are answered, and the main window is activated again after each as
// a window manager does, on both engines.
#include "BillsSupport.h"
#include "WhenShown.h"

#include "core/Gbk.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "core/ResText.h"
#include "formkit/FormRegistry.h"
#include "grid/SpreadGrid.h"
#include "search/frm_Comm_PowerSearchNew.h"
#include "transactions/TransactionsRegistration.h"
#include "transactions/lending/LendingRegistration.h"
#include "transactions/scrap/frm_Bus_AssetQuit.h"
#include "transactions/scrap/frm_Bus_AssetQuitView.h"
#include "transactions/transfer/frm_Bas_Remove.h"
#include "transactions/transfer/frm_Bas_RemoveView.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <tuple>

using namespace temvora;

namespace {

class BillFrontTest : public test::BillsDbTest {
protected:
    void SetUp() override
    {
        BillsDbTest::SetUp();
        if (IsSkipped())
            return;
        for (int i = 1; i <= 3; ++i)
            addAsset(QStringLiteral("A%1").arg(i), QStringLiteral("BC%1").arg(i));
        RegisterTransactions();
        SetFolderChooser([this](QWidget*, const QString&, const QString&) { return folder_.path(); });
        // The real boxes, answered as they show.
        recorder_ = SetMessageHandler(nullptr);
    }
    void TearDown() override
    {
        SetMessageHandler(recorder_);
        SetFolderChooser(nullptr);
        BillsDbTest::TearDown();
    }
    void write(const QString& name, const QByteArray& bytes)
    {
        QFile f(QDir(folder_.path()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    // Accepts every message box shown while step runs; returns how many there were.
    static int answeringBoxes(const std::function<void()>& step)
    {
        int boxes = 0;
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&boxes] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    ++boxes;
                    box->accept();
                    return;
                }
        });
        watch.start();
        step();
        watch.stop();
        QApplication::processEvents();
        return boxes;
    }

    QTemporaryDir folder_;
    MessageHandler recorder_;
};

// The main window's area with the list in it, and the editor its "add" opened.
struct Desk {
    QMainWindow main;
    QMdiArea* area = new QMdiArea(&main);
    QMdiSubWindow* editorSub = nullptr;

    template <typename List>
    BillEditorFrame* open()
    {
        main.setCentralWidget(area);
        main.resize(1200, 900);
        main.show();
        main.activateWindow();
        if (!QTest::qWaitForWindowActive(&main))
            return nullptr;
        auto* list = new List;
        area->addSubWindow(list)->showMaximized();
        list->toolbarAction(QStringLiteral("add"))->trigger();
        QApplication::processEvents();
        editorSub = area->activeSubWindow();
        if (!editorSub || editorSub->widget() == list)
            return nullptr;
        auto* editor = qobject_cast<BillEditorFrame*>(editorSub->widget());
        if (editor) {
            editor->cmbTerminal->setCurrentText(QStringLiteral("WinCE"));
            editor->cmbTerminal_Click();
        }
        return editor;
    }
    // After a dialog the window manager activates the main window again.
    QString frontAfterwards()
    {
        main.activateWindow();
        (void)QTest::qWaitForWindowActive(&main);
        QApplication::processEvents();
        QMdiSubWindow* active = area->activeSubWindow();
        if (active != editorSub)
            return active ? active->widget()->objectName() : QStringLiteral("none");
        QWidget* focus = QApplication::focusWidget();
        if (!focus || !editorSub->isAncestorOf(focus))
            return QStringLiteral("focus outside the editor: ") + (focus ? focus->objectName() : QStringLiteral("none"));
        return QStringLiteral("editor");
    }
};

} // namespace

TEST_P(BillFrontTest, TheTransferEditorKeepsTheFrontAfterItsPickerAndEveryBoxOfItsScan)
{
    if (IsSkipped())
        return;
    Desk desk;
    BillEditorFrame* editor = desk.open<frm_Bas_RemoveView>();
    ASSERT_NE(editor, nullptr);

    // 添加: the picker lists the assets, one is ticked and chosen.
    bool chosen = false;
    test::whenShown<frm_Comm_PowerSearchNew>([&](frm_Comm_PowerSearchNew* picker) {
        (void)QTest::qWaitFor([picker] { return picker->fpSpread1->maxRows() > 0; }, 5000);
        picker->fpSpread1->setText(2, 1, QStringLiteral("1"));
        chosen = true;
        picker->imgSelect->click();
    });
    editor->cmdAddSub->click();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(editor->grid().maxRows(), 1);
    EXPECT_EQ(desk.frontAfterwards(), "editor") << "after the picker";

    // The scan's summary with its list of refused barcodes.
    write(QStringLiteral("MoveDepart.txt"), GbkEncode(QStringLiteral("后勤部\r\n")));
    write(QStringLiteral("MoveList.txt"), "BC2\r\nZZ9\r\n");
    EXPECT_EQ(answeringBoxes([&] { editor->terminalAction(QStringLiteral("loadin"))->trigger(); }), 1);
    EXPECT_EQ(editor->grid().maxRows(), 2);
    EXPECT_EQ(desk.frontAfterwards(), "editor") << "after the summary";

    // The scan refused: the terminal's department is not the bill's.
    write(QStringLiteral("MoveDepart.txt"), GbkEncode(QStringLiteral("财务部\r\n")));
    EXPECT_EQ(answeringBoxes([&] { editor->terminalAction(QStringLiteral("loadin"))->trigger(); }), 1);
    EXPECT_EQ(desk.frontAfterwards(), "editor") << "after the refusal";
}

TEST_P(BillFrontTest, TheScrapEditorKeepsTheFrontAfterItsScanSummary)
{
    if (IsSkipped())
        return;
    Desk desk;
    auto* editor = qobject_cast<frm_Bus_AssetQuit*>(desk.open<frm_Bus_AssetQuitView>());
    ASSERT_NE(editor, nullptr);
    write(QStringLiteral("Scrap.txt"), "BC1\r\nZZ9\r\n");
    EXPECT_GE(answeringBoxes([&] { editor->LoadQuitScanFile(QStringLiteral("Scrap.txt"), folder_.path()); }), 1);
    EXPECT_EQ(editor->grid().maxRows(), 1);
    EXPECT_EQ(desk.frontAfterwards(), "editor");
}

// The editor in front after its scan, and dates typed into the scrapping bill and
// the lending bill, in both languages into TEMVORA_RENDER_DIR, for a person to
// look at; without that variable there is nothing to do.
TEST_P(BillFrontTest, RendersInBothLanguages)
{
    const QString dir = qEnvironmentVariable("TEMVORA_RENDER_DIR");
    if (IsSkipped() || dir.isEmpty() || !isSqlite())
        GTEST_SKIP() << "TEMVORA_RENDER_DIR not set";
    RegisterLending();
    for (const bool english : {false, true}) {
        IsEnglish = english;
        SetRunLanguage(english ? UiLanguage::English : UiLanguage::Chinese);
        const QString lang = english ? QStringLiteral("en") : QStringLiteral("zh");
        {
            Desk desk;
            BillEditorFrame* editor = desk.open<frm_Bas_RemoveView>();
            ASSERT_NE(editor, nullptr);
            write(QStringLiteral("MoveDepart.txt"), GbkEncode(QStringLiteral("后勤部\r\n")));
            write(QStringLiteral("MoveList.txt"), "BC2\r\nZZ9\r\n");
            answeringBoxes([&] { editor->terminalAction(QStringLiteral("loadin"))->trigger(); });
            EXPECT_EQ(desk.frontAfterwards(), "editor");
            EXPECT_TRUE(desk.main.grab().save(QDir(dir).filePath(QStringLiteral("bill-front-after-scan-%1.png").arg(lang))));
        }
        for (const auto& [form, box, typed] : {std::tuple{"frm_Bus_AssetQuit", "dstfDate", "20261101"},
                                               std::tuple{"frm_Bas_Lendreportlist", "DTPReturnPlanDate", "2026-11-01"}}) {
            std::unique_ptr<QWidget> w(FormRegistry::instance().create(QLatin1String(form), nullptr));
            ASSERT_NE(w, nullptr);
            w->show();
            w->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
            QWidget* date = w->findChild<QWidget*>(QLatin1String(box));
            ASSERT_NE(date, nullptr);
            QWidget* typing = date->findChild<QLineEdit*>(QStringLiteral("txtDate"));
            if (!typing)
                typing = date;
            typing->setFocus();
            if (auto* line = qobject_cast<QLineEdit*>(typing))
                line->selectAll();
            QTest::keyClicks(typing, QLatin1String(typed));
            QTest::keyClick(typing, Qt::Key_Tab);
            QApplication::processEvents();
            EXPECT_TRUE(w->grab().save(QDir(dir).filePath(QStringLiteral("%1-typed-date-%2.png").arg(QLatin1String(form), lang))));
        }
    }
    IsEnglish = false;
    SetRunLanguage(UiLanguage::Chinese);
}

TEMVORA_INSTANTIATE_DB_TEST(BillFrontTest);
