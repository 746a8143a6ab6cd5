// A bill editor opened from its list inside the main window's area keeps the front
// and the focus through its own picker and message boxes: the real boxes and the
// real picker are answered, and the main window is activated again after each as
// a window manager does, on both engines.
#include "BillsSupport.h"
#include "WhenShown.h"

#include "core/Gbk.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "grid/SpreadGrid.h"
#include "search/frm_Comm_PowerSearchNew.h"
#include "transactions/TransactionsRegistration.h"
#include "transactions/scrap/frm_Bus_AssetQuit.h"
#include "transactions/scrap/frm_Bus_AssetQuitView.h"
#include "transactions/transfer/frm_Bas_Remove.h"
#include "transactions/transfer/frm_Bas_RemoveView.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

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
        bool running = true;
        std::function<void()> answer = [&] {
            test::whenShown<QMessageBox>([&](QMessageBox* box) {
                ++boxes;
                box->accept();
                if (running)
                    answer();
            });
        };
        answer();
        step();
        running = false;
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

TEMVORA_INSTANTIATE_DB_TEST(BillFrontTest);
