// The depreciation run form offscreen, on both engines: the button states through
// a calculation and a posting, the refused months, Ctrl+Enter and Ctrl+End only
// while their buttons can be clicked, a close refused while a run goes on, a
// failed posting that can be retried, the printout of the grid, the English
// captions, and the form's registration.
#include "depreciation/frm_Bus_Balance.h"

#include "depreciation/DepreciationRegistration.h"
#include "register/DepreciationMonths.h"
#include "core/Globals.h"
#include "core/ResText.h"
#include "core/SystemSettings.h"
#include "formkit/FormRegistry.h"
#include "grid/SpreadGrid.h"
#include "reportdef/frm_Prt_PrintView.h"

#include "MessageRecorder.h"
#include "TestDb.h"
#include "WhenShown.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace temvora;

namespace {

// Drives the real form through its toolbar actions, combo boxes and key presses, then checks the
// message texts, the grid and the database tables behind it. SetUp puts a fresh register, an
// operator and the Chinese language in place before a form is built, and TearDown resets those
// globals. The tests go through the small helpers: choose picks a month, click runs a toolbar
// action to its end, and cell and posted read back what it left. A month has to be chosen and
// calculated before it can be saved.
class BalanceFormTest : public test::DbTest {
protected:
    void SetUp() override
    {
        test::DbTest::SetUp();
        // The base fixture can skip or fail fatally, and that only returns from its own SetUp, so
        // this has to stop before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        SystemSettings = SystemSettingsRecord{};
        SetRunLanguage(UiLanguage::Chinese);
        CurrentUserId = QStringLiteral("u7");
        CurrentUserName = QStringLiteral("王芳");
        // Two assets due in 2024-03; one due later.
        for (const char* id : {"F1", "F2"})
            addAsset(id, "2024-03");
        addAsset("F3", "2024-06");
    }
    void TearDown() override
    {
        // The language and the operator are globals that outlive the fixture, so a test that
        // switched to English would otherwise change the captions and messages of the next one.
        IsEnglish = false;
        SetRunLanguage(UiLanguage::Chinese);
        CurrentUserId.clear();
        CurrentUserName.clear();
        test::DbTest::TearDown();
    }

    // The figures agree with each other: 10000 less the 0.05 remainder is 9500, and over 60 months
    // that is 158.33. A failed ASSERT here leaves only this helper, not the calling test.
    void addAsset(const char* id, const char* next)
    {
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tAssetsStock (fAssetId, fBarCode, fModSpec, fMoney, fRemain, "
                                             "fFixYears, fMonths, fMonthDepreciation, fTotalDepreciation, fNAV, "
                                             "fRemainMonth, fAccountDate, fNextDepreciationTime, fEndDepreciationTime, "
                                             "fDepreciationEnd, fUseStatus) "
                                             "VALUES (?, ?, ?, 10000, 0.05, 5, 60, 158.33, 0, 9500, 60, ?, ?, '2029-02', '0', '1')"),
                              {QLatin1String(id), QStringLiteral("BC-") + QLatin1String(id), QStringLiteral("电脑"),
                               db().dialect().dateParam(QDate(2024, 2, 15)), QLatin1String(next)}));
    }

    // QComboBox emits activated only for a user's pick, not for setCurrentIndex, so the signal is
    // emitted by hand. The period is year-month text: "2024-03" splits into "2024" and "03".
    void choose(frm_Bus_Balance& form, const QString& period)
    {
        for (auto [box, text] : {std::pair{form.cmbYear, period.left(4)}, std::pair{form.cmbMonth, period.right(2)}}) {
            const int i = box->findText(text);
            ASSERT_GE(i, 0);
            box->setCurrentIndex(i);
            emit box->activated(i);
        }
        ASSERT_EQ(form.period(), period);
    }

    static bool enabled(frm_Bus_Balance& form, const char* key)
    {
        return form.toolbarButton(QLatin1String(key))->isEnabled();
    }
    static void click(frm_Bus_Balance& form, const char* key) { form.toolbarButton(QLatin1String(key))->trigger(); }
    // Looks the column up by its id, so the tests don't depend on the order of columns in the
    // layout. Rows count from 1.
    static QString cell(frm_Bus_Balance& form, const char* id, int row)
    {
        return form.fpSpread1->getText(form.fpSpread1->findColById(QLatin1String(id)), row);
    }
    // The history table gets one row for a posted month, however many assets were charged in it.
    int posted() { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM tBalanceHistory")).toInt(); }
};

TEST_P(BalanceFormTest, ButtonsFollowTheCalculationAndThePosting)
{
    test::MessageRecorder boxes;
    frm_Bus_Balance form;
    form.show();
    // Loading: the current month, the grid's columns without rows, the operator.
    EXPECT_EQ(form.period(), MonthText(QDate::currentDate()));
    EXPECT_EQ(form.cmbYear->count(), 171);
    EXPECT_EQ(form.fpSpread1->maxRows(), 0);
    // The id is in lower case here and in mixed case further down; both spellings have to find the
    // column.
    EXPECT_GT(form.fpSpread1->findColById(QStringLiteral("dftotaldepreciation")), 0);
    EXPECT_EQ(form.txtfUserName->text(), QStringLiteral("王芳"));
    EXPECT_FALSE(form.txtfUserID->isVisible());
    EXPECT_TRUE(form.txtLastBalanceDate->text().isEmpty());
    EXPECT_TRUE(enabled(form, "balance"));
    EXPECT_FALSE(enabled(form, "save"));
    EXPECT_TRUE(enabled(form, "print"));

    // Ctrl+Enter does nothing while "save" cannot be clicked.
    QTest::keyClick(form.fpSpread1, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(boxes.count(), 0);

    choose(form, QStringLiteral("2024-03"));
    // A close asked for while the calculation runs is refused silently.
    bool closed = true;
    // The zero timer can fire only if the calculation lets events through while it runs. Since
    // closed starts as true, the check after the click also fails if the close was never tried in
    // that time.
    QTimer::singleShot(0, &form, [&] { closed = form.close(); });
    click(form, "balance");
    EXPECT_FALSE(closed);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("提计完成！")});
    // F1 and F2 are due in 2024-03, F3 only from 2024-06. The check is fatal because the cells of
    // both rows are read next.
    ASSERT_EQ(form.fpSpread1->maxRows(), 2);
    EXPECT_EQ(cell(form, "dfMonth", 1), QStringLiteral("2024-03"));
    EXPECT_EQ(cell(form, "dfMonthDepreciation", 2), QStringLiteral("158.33"));
    EXPECT_EQ(cell(form, "dfTotalDepreciation", 2), QStringLiteral("158.33"));
    // What the run reads beyond the laid-out columns (the asset id) is not shown headless.
    for (int c = 1; c <= form.fpSpread1->maxCols(); ++c)
        if (!form.fpSpread1->colHidden(c))
            EXPECT_FALSE(form.fpSpread1->headerText(c).trimmed().isEmpty()) << "column " << c;
    EXPECT_FALSE(enabled(form, "balance"));
    EXPECT_TRUE(enabled(form, "save"));
    EXPECT_FALSE(form.isRunning());

    // Picking a month again disables "save": the rows are not of that month.
    choose(form, QStringLiteral("2024-03"));
    EXPECT_TRUE(enabled(form, "balance"));
    EXPECT_FALSE(enabled(form, "save"));
    // The new pick made the earlier rows unusable for saving, so the month is calculated again to
    // enable "save" for the shortcut below.
    click(form, "balance");

    // Ctrl+Enter posts; the close asked for meanwhile is refused.
    boxes.clear();
    // Back to true, or the false left by the first refusal would pass for a second one.
    closed = true;
    QTimer::singleShot(0, &form, [&] { closed = form.close(); });
    // The key goes to the month box here and to the grid elsewhere, so the shortcut has to work
    // whichever of them has the focus.
    QTest::keyClick(form.cmbMonth, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(closed);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(posted(), 1);
    EXPECT_EQ(form.txtLastBalanceDate->text(), QStringLiteral("2024-03"));
    EXPECT_FALSE(enabled(form, "balance"));
    EXPECT_FALSE(enabled(form, "save"));
    // With "save" disabled after the posting, a second Ctrl+Enter must add neither a history row
    // nor a message.
    QTest::keyClick(form.fpSpread1, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(posted(), 1);
    EXPECT_EQ(boxes.count(), 1);

    // The months around the posted one.
    struct Case { const char* period; const char* message; };
    // The order matters: March is already posted, May would skip April, and April, run last,
    // leaves its rows in the grid for the count after the loop.
    for (const Case& c : {Case{"2024-03", "本月已进行过批量折旧，不可以再次进行该操作！"},
                          Case{"2024-05", "折旧年月错误！本次折旧日期应为2024-04"}, Case{"2024-04", "提计完成！"}}) {
        boxes.clear();
        choose(form, QLatin1String(c.period));
        click(form, "balance");
        EXPECT_EQ(boxes.texts(), QStringList{QString::fromUtf8(c.message)}) << c.period;
    }
    EXPECT_EQ(form.fpSpread1->maxRows(), 2);

    // Saving a month with nothing due leaves it open.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fNextDepreciationTime = '2024-06'")));
    // The assets have just been moved on to 2024-06, so April now finds none. Picking the month
    // again enables "balance", which the last calculation had disabled.
    choose(form, QStringLiteral("2024-04"));
    click(form, "balance");
    EXPECT_EQ(form.fpSpread1->maxRows(), 0);
    boxes.clear();
    // A calculation without rows still leaves "save" clickable; the refusal comes from the save
    // itself.
    click(form, "save");
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("无数据可供保存！")});
    EXPECT_EQ(posted(), 1);
    EXPECT_FALSE(enabled(form, "save"));
    EXPECT_FALSE(enabled(form, "balance"));
}

TEST_P(BalanceFormTest, AFailedPostingIsReportedAndCanBeRetried)
{
    test::MessageRecorder boxes;
    frm_Bus_Balance form;
    form.show();
    choose(form, QStringLiteral("2024-03"));
    click(form, "balance");
    ASSERT_TRUE(enabled(form, "save"));
    // The month's rows cannot be written: tBalance is taken away for the moment.
    ASSERT_TRUE(db().execRaw(QStringLiteral("ALTER TABLE tBalance RENAME TO tBalanceAway")));
    boxes.clear();
    click(form, "save");
    // Fatal, because last() on an empty list is undefined. Only the closing message is compared;
    // the text of the one before it is left open.
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("保存出现异常！"));
    // "save" stays enabled, so the retry below posts the rows already calculated without running
    // the month again. No history row may remain from the failed attempt, or March would count as
    // posted.
    EXPECT_TRUE(enabled(form, "save"));
    EXPECT_EQ(posted(), 0);
    ASSERT_TRUE(db().execRaw(QStringLiteral("ALTER TABLE tBalanceAway RENAME TO tBalance")));
    boxes.clear();
    click(form, "save");
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(posted(), 1);
}

TEST_P(BalanceFormTest, PrintShowsTheGridAndExitAsksFirst)
{
    test::MessageRecorder boxes;
    frm_Bus_Balance form;
    form.show();
    choose(form, QStringLiteral("2024-03"));
    click(form, "balance");
    // Stays -1 if the print view never opens, which tells that case from a view with an empty
    // grid.
    int printedRows = -1;
    QString title;
    // Set up before the click, because the view opens during it. The values are copied out while
    // the view exists, and reject() closes it so that the click can return.
    test::whenShown<frm_Prt_PrintView>([&](frm_Prt_PrintView* view) {
        printedRows = view->inPPSpreadGrid->maxRows();
        title = view->inPPRptTitle;
        view->reject();
    });
    click(form, "print");
    EXPECT_EQ(printedRows, 2);
    EXPECT_EQ(title, QStringLiteral("资产折旧报表"));

    // Ctrl+End asks before it closes; No keeps the form.
    boxes.clear();
    // The answer has to be queued before the key press, since the question is asked and answered
    // while the key is handled.
    boxes.answers.push_back(MsgResult::No);
    QTest::keyClick(form.txtfUserName, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("要退出当前操作窗体吗？")});
    EXPECT_TRUE(form.isVisible());
    boxes.answers.push_back(MsgResult::Yes);
    QTest::keyClick(form.fpSpread1, Qt::Key_End, Qt::ControlModifier);
    EXPECT_FALSE(form.isVisible());
}

TEST_P(BalanceFormTest, CaptionsInBothLanguagesAndTheMenuEntry)
{
    // The four button captions stand in the same order as the toolbar keys in the loop below,
    // which pairs them by position.
    struct Case { bool english; const char* title; const char* label1; const char* operatorLabel; const char* buttons[4]; };
    for (const Case& c : {Case{false, "资产折旧", "折旧年月", "录入人", {"计提", "保存", "打印", "退出"}},
                          Case{true, "Balance", "Balance Year", "Bill Man", {"Calculate", "Save", "Print", "Exit"}}}) {
        // Both language settings are switched together and before the form is built, since its
        // captions are read without showing it.
        IsEnglish = c.english;
        SetRunLanguage(c.english ? UiLanguage::English : UiLanguage::Chinese);
        frm_Bus_Balance form;
        EXPECT_EQ(form.windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(form.Label1->text(), QString::fromUtf8(c.label1));
        EXPECT_EQ(form.lblCaption->text(), QString::fromUtf8(c.operatorLabel));
        int i = 0;
        for (const char* key : {"balance", "save", "print", "exit"})
            EXPECT_EQ(form.toolbarButton(QLatin1String(key))->text(), QString::fromUtf8(c.buttons[i++])) << key;
        // Pictures are saved only when the environment variable names a directory. The calculation
        // fills the grid for them but posts nothing, so March is still open for the next language.
        if (const QByteArray dir = qgetenv("TEMVORA_SHOT_DIR"); !dir.isEmpty()) {
            test::MessageRecorder boxes;
            form.show();
            choose(form, QStringLiteral("2024-03"));
            click(form, "balance");
            form.grab().save(QString::fromLocal8Bit(dir) + (c.english ? "/balance_en.png" : "/balance_zh.png"));
        }
    }
    // The refusal of a later month, in English without the month.
    test::MessageRecorder boxes;
    // The loop ended with English, which this form takes over. Nothing is posted yet and the
    // earliest due month is 2024-03, so May is refused.
    frm_Bus_Balance form;
    form.show();
    choose(form, QStringLiteral("2024-05"));
    click(form, "balance");
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Can not do it!The Balance Date is wrong!")});

    RegisterDepreciation();
    // Creates the form by its name alone, as a raw pointer that the test deletes itself.
    QWidget* opened = FormRegistry::instance().create(QStringLiteral("frm_Bus_Balance"));
    ASSERT_NE(opened, nullptr);
    EXPECT_NE(qobject_cast<frm_Bus_Balance*>(opened), nullptr);
    delete opened;
}

// Parameterized tests run only once their suite is instantiated, so without this line none of the
// tests above would run.
TEMVORA_INSTANTIATE_DB_TEST(BalanceFormTest);

} // namespace
