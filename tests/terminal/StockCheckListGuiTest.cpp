// The stock-check list, manual counting and the two reports driven through their
// real widgets offscreen on both engines, over the fixture of
// StockCheckListFixture.h; the forms the list opens by name are faked in the
// registry where the real ones are missing.
#include "FormKeysCheck.h"
#include "StockCheckListFixture.h"
#include "basedata/CodeTreeView.h"
#include "controls/TAVIXuclDataSelect.h"
#include "formkit/FormRegistry.h"
#include "grid/SaveFileDialog.h"
#include "grid/SpreadGrid.h"
#include "grid/SpreadPageRenderer.h"
#include "core/Globals.h"
#include "reportdef/RptSetGrid.h"
#include "reportdef/frm_Prt_PrintView.h"
#include "search/Condition.h"
#include "security/Rights.h"
#include "terminal/StockCheckList.h"
#include "terminal/TAVIXuclCheckSearch.h"
#include "terminal/TerminalRegistration.h"
#include "terminal/frm_Bus_CheckStockView.h"
#include "terminal/frm_Bus_StockCheckExecManual.h"
#include "terminal/frm_Rpt_StockCheckCollect.h"
#include "terminal/frm_Rpt_StockCheckDet.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <optional>

using namespace temvora;

namespace {

// A stand-in for the stock-check forms the list opens by registry name, recording
// how it was opened.
struct CheckFormOpening {
    QString form;
    // Stays 0 until the mode is known; the tests see 1 for a new check and 2 for an existing one.
    int oprClass = 0;
    QString loadedId;   // "" when LoadMe was not called
};

// Adds one entry to the shared log when it is built and completes that entry later, from LoadMe
// or, if LoadMe was not called, when it is shown. The log therefore lists the forms in the order
// they were created.
class FakeCheckForm : public QWidget {
    Q_OBJECT
public:
    // index_ takes the log's size before the body appends, so it is the position of this form's
    // own entry: the first form gets 0, the second 1.
    FakeCheckForm(const QString& name, std::vector<CheckFormOpening>* log, QWidget* parent)
        : QWidget(parent), log_(log), index_(log->size())
    {
        setObjectName(name);
        log_->push_back({name, 0, QString()});
    }
    // Invokable, so it can be called by name through the meta-object system without knowing this
    // class. It reads the mode from the property at this moment, so the property has to be set
    // before the call.
    Q_INVOKABLE void LoadMe(const QString& checkId)
    {
        (*log_)[index_].oprClass = property("inPPFormOprClass").toInt();
        (*log_)[index_].loadedId = checkId;
    }

protected:
    void showEvent(QShowEvent*) override
    {
        // Covers a new check, where nothing is loaded. The test for 0 keeps a mode that LoadMe has
        // already recorded.
        if ((*log_)[index_].oprClass == 0)
            (*log_)[index_].oprClass = property("inPPFormOprClass").toInt();
    }

private:
    std::vector<CheckFormOpening>* log_;
    // An index rather than a pointer to the entry, since the vector may move its entries when
    // another form is added.
    size_t index_;
};

// The order matters: positions 0 and 1 are replaced by fakes, position 2 gets the manual form, and
// saved_ holds the former registrations in the same order.
const char* const kOpened[] = {"frm_Bus_StockCheck", "frm_Bus_StockCheckExec", "frm_Bus_StockCheckExecManual"};

// Adds to the database fixture a form registry under the test's control, plus helpers to read
// grids and click tree nodes. The registry is shared by the whole process, so what SetUp replaces
// TearDown puts back.
class StockCheckListGuiTest : public test::StockCheckDbTest {
protected:
    void SetUp() override
    {
        StockCheckDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The plan editor and the execution form are faked unless they are
        // registered; the manual form is ours.
        FormRegistry& forms = FormRegistry::instance();
        // The entry is copied, not kept by pointer, because the registrations below replace it. A
        // name that was not registered is remembered as nullopt.
        for (const char* name : kOpened) {
            const FormEntry* entry = forms.find(QString::fromLatin1(name));
            saved_.push_back(entry ? std::optional<FormEntry>(*entry) : std::nullopt);
        }
        for (const char* name : {kOpened[0], kOpened[1]}) {
            const QString n = QString::fromLatin1(name);
            // The creator captures the name by value, as the loop variable is gone when a form is
            // opened, and points into opened. It must therefore not stay registered beyond this
            // fixture.
            forms.add(n, FormKind::Modeless, [this, n](QWidget* parent) { return new FakeCheckForm(n, &opened, parent); });
        }
        forms.add(QString::fromLatin1(kOpened[2]), FormKind::Modeless,
                  [](QWidget* parent) { return new frm_Bus_StockCheckExecManual(parent); });
    }
    void TearDown() override
    {
        // Forms opened as windows of their own have to go before the fixture does, as the fakes
        // point into opened. topLevelWidgets() returns a list of its own, so deleting during the
        // loop does not disturb the iteration.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(kOpened[2]) || qobject_cast<FakeCheckForm*>(w))
                delete w;
        FormRegistry& forms = FormRegistry::instance();
        // Runs over saved_, not kOpened: after a skipped SetUp it is empty and the registry is
        // left alone. A name that had no entry before is removed again.
        for (size_t i = 0; i < saved_.size(); ++i) {
            if (saved_[i])
                forms.add(saved_[i]->name, saved_[i]->kind, saved_[i]->create);
            else
                forms.remove(QString::fromLatin1(kOpened[i]));
        }
        StockCheckDbTest::TearDown();
    }

    // Grid rows and columns count from 1, so the loop includes maxRows(). An empty grid gives an
    // empty list.
    static QStringList column(const SpreadGrid& grid, int col)
    {
        QStringList out;
        for (int r = 1; r <= grid.maxRows(); ++r)
            out << grid.getText(col, r);
        return out;
    }
    // Sorted, so that expectations do not depend on the order in which an engine returns the rows.
    static QStringList sortedIds(const SpreadGrid& grid)
    {
        QStringList ids = column(grid, 1);
        ids.sort();
        return ids;
    }
    // Returns 0 when the text is not found, which cannot be mistaken for a data row because rows
    // start at 1. If the text occurs twice, the first row wins.
    static int rowOf(const SpreadGrid& grid, int col, const QString& text)
    {
        for (int r = 1; r <= grid.maxRows(); ++r)
            if (grid.getText(col, r) == text)
                return r;
        return 0;
    }
    static void clickNode(CodeTreeView* tree, const QString& key)
    {
        QTreeWidgetItem* node = tree->findNode(key);
        ASSERT_NE(node, nullptr) << key.toStdString();
        // visualItemRect gives viewport coordinates, so the node is scrolled into view first;
        // otherwise the click could land outside the viewport.
        tree->scrollToItem(node);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
    }
    // The picker of the reports: the statement's rows positioned on the check.
    std::function<Recordset(const QString&, QWidget*)> pickerOf(const QString& checkId)
    {
        // Takes the place of the picking dialog. It runs the statement it is handed and stops the
        // cursor on the wanted check, as if the user had chosen that row; with no match the cursor
        // is left at the end.
        return [this, checkId](const QString& statement, QWidget*) {
            Recordset rs = db().query(statement);
            for (rs.moveFirst(); !rs.eof(); rs.moveNext())
                if (rs.text(QStringLiteral("系统自动编号")) == checkId)
                    break;
            return rs;
        };
    }
    // Looks the column up by its id, so the expectations hold if the columns are rearranged.
    static QString manualCell(frm_Bus_StockCheckExecManual& form, int row, const char* id)
    {
        return form.fpsCheckDetail->getText(form.fpsCheckDetail->findColById(QString::fromLatin1(id)), row);
    }

    std::vector<CheckFormOpening> opened;

private:
    // Parallel to kOpened; nullopt means the name was unregistered before the test.
    std::vector<std::optional<FormEntry>> saved_;
};

// The list's keys from its condition boxes, its date box and the grid: each does
// what its button does, and no control takes the key as well.
TEST_P(StockCheckListGuiTest, TheListTakesItsKeysFromEveryControl)
{
    if (IsSkipped())
        return;
    test::CheckFormKeys({{"stock checks", [] { return new frm_Bus_CheckStockView; },
                          {test::As(test::CtrlInsert, "add"), test::As(test::F2, "update"),
                           test::As(test::CtrlDelete, "delete"), test::As(test::CtrlEnd, "exit")}}});
}

// Triggers the toolbar actions on one row and reads from the log which form came up, in which mode
// and with which check. The manual form is a real one and is found among the top-level windows
// instead.
TEST_P(StockCheckListGuiTest, OpensTheActiveCheckInEachMode)
{
    frm_Bus_CheckStockView list;
    list.show();
    // Pressed before the first search, while the grid is empty: this must give a message and open
    // nothing.
    list.toolbarAction("update")->trigger();
    EXPECT_TRUE(boxes->contains(QStringLiteral("无数据可供修改")));
    list.imgSearch->click();
    ASSERT_EQ(sortedIds(*list.fpSpread1), QStringList({"C1", "C2"}));
    const int row = rowOf(*list.fpSpread1, 1, "C2");
    // The active cell is in column 2 while the id stands in column 1, so the check has to be
    // identified by its row and not by the cell's text.
    list.fpSpread1->setActiveCell(2, row);

    list.toolbarAction("update")->trigger();
    list.toolbarAction("check")->trigger();
    list.toolbarAction("add")->trigger();
    // The manual form does not write to this log, so the three entries are update, check and add,
    // in the order triggered.
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0].form, "frm_Bus_StockCheck");
    EXPECT_EQ(opened[0].oprClass, 2);
    EXPECT_EQ(opened[0].loadedId, "C2");
    EXPECT_EQ(opened[1].form, "frm_Bus_StockCheckExec");
    EXPECT_EQ(opened[1].oprClass, 2);
    EXPECT_EQ(opened[1].loadedId, "C2");
    EXPECT_EQ(opened[2].form, "frm_Bus_StockCheck");
    EXPECT_EQ(opened[2].oprClass, 1);
    EXPECT_EQ(opened[2].loadedId, "");

    list.toolbarAction("manual")->trigger();
    frm_Bus_StockCheckExecManual* manual = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<frm_Bus_StockCheckExecManual*>(w))
            manual = m;
    ASSERT_NE(manual, nullptr);
    EXPECT_EQ(manual->inPPFormOprClass, 2);
    EXPECT_EQ(manual->txtfCheckID->text(), "C2");
    // C2 has the single detail row R7.
    EXPECT_EQ(manual->fpsCheckDetail->maxRows(), 1);
    EXPECT_FALSE(manual->toolbarAction("save")->isEnabled()); // C2 is closed

    // A double click is "update"; a form that is not registered cannot be opened.
    emit list.fpSpread1->dblClick(1, row);
    // Three openings from the toolbar plus this one; the manual form in between added none.
    EXPECT_EQ(opened.size(), 4u);
    FormRegistry::instance().remove("frm_Bus_StockCheckExec");
    // A new list is built after the removal, so its check button shows the state found at
    // construction; update stays enabled because its form is still registered.
    frm_Bus_CheckStockView second;
    EXPECT_FALSE(second.toolbarAction("check")->isEnabled());
    EXPECT_TRUE(second.toolbarAction("update")->isEnabled());
}

TEST_P(StockCheckListGuiTest, OpensTheRegisteredFormsOfTheProgram)
{
    // Replaces the fakes with the program's own forms, which the search for txtfCheckID below
    // relies on, since the fakes have no such box. TearDown restores the earlier entries from
    // saved_.
    RegisterTerminal();
    frm_Bus_CheckStockView list;
    list.imgSearch->click();
    list.fpSpread1->setActiveCell(1, rowOf(*list.fpSpread1, 1, "C1"));
    for (const char* key : {"update", "check", "manual"})
        list.toolbarAction(key)->trigger();
    QStringList names;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        for (const char* name : kOpened) {
            if (w->objectName() == QLatin1String(name) && w->isVisible()) {
                names << w->objectName();
                EXPECT_EQ(w->property("inPPFormOprClass").toInt(), 2) << name;
                const auto* id = w->findChild<QLineEdit*>(QStringLiteral("txtfCheckID"));
                ASSERT_NE(id, nullptr) << name;
                EXPECT_EQ(id->text(), "C1") << name;
            }
        }
    }
    // The order of the top-level windows is not defined, so the names are sorted before they are
    // compared. A form opened twice would show up as a duplicate.
    names.sort();
    EXPECT_EQ(names, QStringList({"frm_Bus_StockCheck", "frm_Bus_StockCheckExec", "frm_Bus_StockCheckExecManual"}));
    for (QWidget* w : QApplication::topLevelWidgets())
        for (const char* name : kOpened)
            if (w->objectName() == QLatin1String(name))
                w->deleteLater();
    QApplication::processEvents();
}

TEST_P(StockCheckListGuiTest, InsideTheMainWindowsAreaTheChecksOpenAsMaximizedChildWindows)
{
    RegisterTerminal();
    QMdiArea area;
    area.resize(900, 600);
    // Created on the heap because the sub-window made by addSubWindow becomes its parent and
    // deletes it.
    auto* list = new frm_Bus_CheckStockView;
    area.addSubWindow(list)->show();
    area.show();
    list->imgSearch->click();
    list->fpSpread1->setActiveCell(1, rowOf(*list->fpSpread1, 1, "C1"));
    // Each opens on top, maximized, as the main window opens its child windows.
    for (const char* key : {"update", "check"}) {
        list->toolbarAction(key)->trigger();
        // Asked for after each action, so the check applies to the form just opened and not to one
        // opened earlier.
        QMdiSubWindow* active = area.activeSubWindow();
        ASSERT_NE(active, nullptr);
        EXPECT_NE(active->widget(), list) << key;
        EXPECT_TRUE(active->isMaximized()) << key;
    }
    list->toolbarAction("manual")->trigger();

    QStringList children;
    for (QMdiSubWindow* sub : area.subWindowList()) {
        QWidget* form = sub->widget();
        if (form == list)
            continue;
        children << form->objectName();
        EXPECT_EQ(form->property("inPPFormOprClass").toInt(), 2);
        const auto* id = form->findChild<QLineEdit*>(QStringLiteral("txtfCheckID"));
        ASSERT_NE(id, nullptr);
        EXPECT_EQ(id->text(), "C1");
    }
    children.sort();
    EXPECT_EQ(children, QStringList({"frm_Bus_StockCheck", "frm_Bus_StockCheckExec"}));
    // The execution form was the last child opened. It is still the active one although the manual
    // form came later, because that form is not part of the area.
    EXPECT_EQ(area.activeSubWindow()->widget()->objectName(), "frm_Bus_StockCheckExec");
    // The manual counting form is a window of its own.
    bool manualOnItsOwn = false;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(kOpened[2]) && w->isVisible())
            manualOnItsOwn = true;
    EXPECT_TRUE(manualOnItsOwn);

    // A form closed by its own exit takes its child window along.
    QWidget* plan = nullptr;
    for (QMdiSubWindow* sub : area.subWindowList())
        if (sub->widget()->objectName() == QLatin1String(kOpened[0]))
            plan = sub->widget();
    ASSERT_NE(plan, nullptr);
    EXPECT_TRUE(plan->close());
    // Deferred deletions wait for an event loop, and none is running here, so they are delivered
    // by hand before the child windows are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The area held the list, the plan and the execution form; without the plan two remain.
    EXPECT_EQ(area.subWindowList().size(), 2);
}

// Runs the search panel through a table of inputs. The five controls are set anew for each case,
// since one panel serves the whole table and a leftover term would narrow the next search.
TEST_P(StockCheckListGuiTest, PanelTermsAreBoundAndNarrowTheList)
{
    frm_Bus_CheckStockView list;
    TAVIXuclCheckSearch& panel = *list.TAVIXuclCheckSearch1;
    struct Case {
        const char* title;
        int status;      // index of cmbfIsOver, -1 none
        const char* op;
        const char* date;
        const char* user; // a name of the user list, "" none, "[空]" the empty item
        const char* ids;
    };
    // The checks are dated 2024-02-15 (C1) and 2024-05-10 (C2), so "<" 2024-03-01 leaves C1 and
    // ">" leaves C2. Status index 2 finds the open C1, index 1 does not, and 0 or -1 sets no
    // limit. Text that is no date drops the date term, and the apostrophe in O'Brien must arrive
    // as plain data: no row, and no error.
    const Case cases[] = {
        {"", -1, "=", "", "", "C1,C2"},
        {"", 0, "=", "", "", "C1,C2"},
        {"年度盘点", 2, "=", "", "", "C1"},
        {"年度盘点", 1, "=", "", "", ""},
        {"", -1, "<", "2024-03-01", "", "C1"},
        {"", -1, ">", "2024-03-01", "", "C2"},
        {"", -1, "=", "2024-05-10", "", "C2"},
        {"", -1, "=", "no date", "", "C1,C2"},
        {"", -1, "=", "", "李四", "C2"},
        {"", -1, "=", "", "[空]", "C1,C2"},
        {"O'Brien", -1, "=", "", "", ""},
    };
    for (const Case& c : cases) {
        // setEditText enters free text, which need not be among the box's items; an empty title
        // removes the term of the case before.
        panel.cmbfMainTitle->setEditText(QString::fromUtf8(c.title));
        panel.cmbfIsOver->setCurrentIndex(c.status);
        panel.Combo1->setCurrentText(QString::fromLatin1(c.op));
        panel.dstfDate->setText(QString::fromUtf8(c.date));
        const QString user = QString::fromUtf8(c.user);
        // findText returns -1 for an unknown name, which would clear the box just as the "none"
        // case does.
        panel.cmbfUserName->setCurrentIndex(user.isEmpty() ? -1 : panel.cmbfUserName->findText(user));
        // The id box has to follow the name box: 李四 belongs to u2. The empty item has no user, so
        // it is left out of this check.
        if (!user.isEmpty() && user != QStringLiteral("[空]"))
            EXPECT_EQ(panel.cmbfUserID->currentText(), "u2");
        list.imgSearch->click();
        EXPECT_EQ(sortedIds(*list.fpSpread1).join(u','), QString::fromLatin1(c.ids)) << c.title << ' ' << c.date;
    }
    // Neither the unreadable date nor the apostrophe may raise a message.
    EXPECT_EQ(boxes->count(), 0) << boxes->texts().join(" | ").toStdString();
}

TEST_P(StockCheckListGuiTest, AdvancedSearchAndPrintShowTheRowsOnScreen)
{
    frm_Bus_CheckStockView list;
    // Replaces the search dialog with a ready answer: a complete where clause with its value bound
    // separately.
    list.advancedSearch = [](QWidget*) { return BoundStatement(" where tStockCheck.fCheckID = ?", {"C2"}); };
    // Starts at -1, so a preview that was not shown cannot be taken for one with no rows.
    int printedRows = -1;
    QString printed;
    list.showPreview = [&](frm_Prt_PrintView& view) {
        view.show();
        // The sheet is read once the first layout is done; before that its rows might not be
        // complete.
        QTRY_VERIFY_WITH_TIMEOUT(view.firstLayoutDone(), 10000);
        printedRows = view.fpSpread1->maxRows();
        printed = view.fpSpread1->getText(1, 1);
        const SpreadPageRenderer pages(view.fpSpread1->sheet(),
                                       SpreadPageRenderer::a4Page(view.fpSpread1->printOrientation()));
        EXPECT_TRUE(pages.headerLines(1).join('\n').contains("Check"));
    };
    list.imgSearch->click();
    EXPECT_EQ(list.fpSpread1->maxRows(), 2);
    list.imgAdvance->click();
    ASSERT_EQ(sortedIds(*list.fpSpread1), QStringList({"C2"}));
    list.toolbarAction("print")->trigger();
    // The earlier plain search had two rows, so a single printed row shows that the print follows
    // the current content of the grid.
    EXPECT_EQ(printedRows, 1);
    EXPECT_EQ(printed, "C2");
    // A cancelled dialog empties the list.
    list.advancedSearch = [](QWidget*) { return BoundStatement(" where 1=2"); };
    list.imgAdvance->click();
    EXPECT_EQ(list.fpSpread1->maxRows(), 0);
}

TEST_P(StockCheckListGuiTest, AdvancedConditionsOfTheDefinitionListChecks)
{
    // Conditions the search framework builds on the list's definition columns.
    const RptSetPtr definition = LoadReportSet("RS05000011");
    ASSERT_TRUE(definition);
    struct Case {
        const char* column;
        ConditionOperator op;
        const char* value;
        const char* ids;
    };
    // Like with 李 alone finds 李四, so the operator matches part of a value. Greater compares the
    // ids as text, where C2 comes after C1.
    const Case cases[] = {
        {"dfmaintitle", ConditionOperator::Equal, "年度盘点", "C1"},
        {"dfusername", ConditionOperator::Like, "李", "C2"},
        {"dfcheckid", ConditionOperator::Greater, "C1", "C2"},
    };
    frm_Bus_CheckStockView list;
    for (const Case& c : cases) {
        const RptSetDetPtr column = definition->columns().Item(QString::fromLatin1(c.column));
        ASSERT_TRUE(column) << c.column;
        ConditionRow row;
        row.field = ConditionField::fromColumn(*column, false);
        row.op = c.op;
        row.value = QString::fromUtf8(c.value);
        const std::optional<BoundStatement> fragment = ConditionRenderer::fragmentSql(row, db().dialect());
        ASSERT_TRUE(fragment) << c.column;
        // The fragment is captured by reference, which works because the click below calls the
        // function in the same pass of the loop, while the fragment still exists.
        list.advancedSearch = [&](QWidget*) { return BoundStatement(" where ").append(*fragment); };
        list.imgAdvance->click();
        EXPECT_EQ(sortedIds(*list.fpSpread1).join(u','), QString::fromLatin1(c.ids)) << c.column;
    }
}

// Goes through refusal on an empty list, the answers No and Yes, and a failing statement. Master
// and detail rows are counted in the tables each time, since the grid alone would not show
// orphaned rows.
TEST_P(StockCheckListGuiTest, DeleteRemovesTheCheckWithItsRowsOrNothing)
{
    frm_Bus_CheckStockView list;
    list.toolbarAction("delete")->trigger();
    EXPECT_TRUE(boxes->contains(QStringLiteral("无数据可供删除！")));
    list.imgSearch->click();
    list.fpSpread1->setActiveCell(1, rowOf(*list.fpSpread1, 1, "C1"));
    // Answers are queued before the action, because the question is asked and answered while the
    // trigger is still running.
    boxes->answers.push_back(MsgResult::No);
    list.toolbarAction("delete")->trigger();
    EXPECT_EQ(count("SELECT COUNT(*) FROM tStockCheck"), 2);
    boxes->answers.push_back(MsgResult::Yes);
    // The second attempt uses the key instead of the button, so both ways reach the deletion.
    QTest::keyClick(&list, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tStockCheck WHERE fCheckID = 'C1'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tStockCheckDet WHERE fCheckID = 'C1'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tStockCheckDet WHERE fCheckID = 'C2'"), 1);
    // The grid has to drop the row without a new search.
    EXPECT_EQ(column(*list.fpSpread1, 1), QStringList({"C2"}));

    // A failing statement leaves every row in place.
    ASSERT_TRUE(db().exec("ALTER TABLE tStockCheck RENAME TO tStockCheckGone"));
    QString error;
    // With tStockCheck renamed, its delete statement must fail. R7 has to be there afterwards, so
    // the detail rows may not be lost when the master row cannot be removed.
    EXPECT_FALSE(DeleteStockCheck(db(), "C2", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM tStockCheckDet WHERE fCheckID = 'C2'"), 1);
}

// Marks rows by hand in the order click, site, result, OK, and checks the cells first and the
// stored rows after saving. Later steps build on the rows marked by earlier ones.
TEST_P(StockCheckListGuiTest, ManualCountingMarksRowsAndSavesThem)
{
    // Marks R3 as already processed. It is done before LoadMe so that the form reads the mark with
    // the row.
    ASSERT_TRUE(db().exec("UPDATE tStockCheckDet SET fCheckResult = '1' WHERE fSubCheckID = 'R3'"));
    frm_Bus_StockCheckExecManual form;
    form.pickSite = [](const QString&, QWidget*) {
        return TreePickResult{QStringLiteral("T01"), QStringLiteral("一号楼"), TreePickEnd::Selected};
    };
    form.show();
    form.LoadMe("C1");
    SpreadGrid& grid = *form.fpsCheckDetail;
    ASSERT_EQ(grid.maxRows(), 6);
    const auto rowOfSub = [&](const char* sub) { return rowOf(grid, grid.findColById("dfSubCheckID"), sub); };

    struct Case {
        const char* sub;
        int result;        // 0 正常, 1 缺失
        bool pick;         // choose T01 in the picker first
        const char* status, *dispose, *disposeWord, *actual;
    };
    // The disposal follows from comparing the sites. R4 is booked at T03 and found at T01, which
    // gives 1 (转移); R1 is at T01 in both, which gives 0 and no word; R2 is missing, which gives 3
    // (报废) and an empty found site.
    const Case cases[] = {
        {"R4", 0, true, "0", "1", "转移", "T01"},   // found elsewhere
        {"R1", 0, false, "0", "0", "", "T01"},     // found at the book site, which the click shows
        {"R2", 1, false, "1", "3", "报废", ""},     // missing
    };
    for (const Case& c : cases) {
        const int row = rowOfSub(c.sub);
        grid.setActiveCell(1, row);
        // Setting the active cell by code is not a click, so the click handler is called directly.
        form.GridRowClicked();
        if (c.pick) {
            form.imgSearchStoreSite->click();
            // The picker returned the id T01 and the site's name; the box shows the number NT01,
            // which therefore has to be looked up.
            EXPECT_EQ(form.txtfStoreSiteNo->text(), "NT01");
        }
        form.cmbResults->setCurrentIndex(c.result);
        form.imgOK->click();
        EXPECT_EQ(manualCell(form, row, "dfStatus"), c.status) << c.sub;
        EXPECT_EQ(manualCell(form, row, "dfCheckDispose"), c.dispose) << c.sub;
        EXPECT_EQ(manualCell(form, row, "dfCheckDispose_"), QString::fromUtf8(c.disposeWord)) << c.sub;
        EXPECT_EQ(manualCell(form, row, "dfStoreId_Actual"), c.actual) << c.sub;
    }

    // A processed row stays as it is; a cancelled picker leaves no site.
    grid.setActiveCell(1, rowOfSub("R3"));
    form.GridRowClicked();
    form.cmbResults->setCurrentIndex(1);
    form.imgOK->click();
    EXPECT_TRUE(boxes->contains(QStringLiteral("该条记录已被处理，不可再手工修改盘点状态")));
    // R3 came with status "0", and choosing 缺失 must not turn it into "1".
    EXPECT_EQ(manualCell(form, rowOfSub("R3"), "dfStatus"), "0");
    form.pickSite = [](const QString&, QWidget*) { return TreePickResult{QString(), QString(), TreePickEnd::Cancelled}; };
    grid.setActiveCell(1, rowOfSub("R6"));
    // The cancelled picker has to clear the site box, even though the click on a row may have
    // filled it.
    form.imgSearchStoreSite->click();
    EXPECT_TRUE(form.txtfStoreSiteNo->text().isEmpty());
    form.cmbResults->setCurrentIndex(1);
    form.imgOK->click();
    // With no site in the box, OK asks for one although the result chosen is 1 (缺失).
    EXPECT_TRUE(boxes->contains(QStringLiteral("请选择现存放地！")));

    form.toolbarAction("save")->trigger();
    EXPECT_TRUE(boxes->contains(QStringLiteral("保存")) || boxes->count() > 2) << boxes->texts().join(" | ").toStdString();
    struct Stored {
        const char* sub, *status, *actual, *dispose;
    };
    // Reads back the three marked rows. R4 had NULL as its status before and now holds "0", and
    // for R2 the found site is still empty.
    for (const Stored& s : {Stored{"R4", "0", "T01", "1"}, Stored{"R1", "0", "T01", "0"}, Stored{"R2", "1", "", "3"}}) {
        const Recordset rs = db().query("SELECT fStatus, fStoreId_Actual, fCheckDispose FROM tStockCheckDet "
                                        "WHERE fSubCheckID = ?", {QString::fromLatin1(s.sub)});
        ASSERT_EQ(rs.recordCount(), 1);
        EXPECT_EQ(rs.textAt(0, 0), s.status) << s.sub;
        EXPECT_EQ(rs.textAt(0, 1), s.actual) << s.sub;
        EXPECT_EQ(rs.textAt(0, 2), s.dispose) << s.sub;
    }
    // Saving must update the six rows in place, neither adding nor dropping any.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tStockCheckDet WHERE fCheckID = 'C1'"), 6);

    // The export runs the statement the grid was filled with.
    QTemporaryDir dir;
    const QString path = dir.filePath("manual.xlsx");
    // The handler is process-wide and refers to the local path, so the former one is put back
    // right after the export.
    const auto previous = SaveFileDialog::setHandler([&](const SaveFileRequest&) { return std::optional<QString>(path); });
    form.toolbarAction("export")->trigger();
    SaveFileDialog::setHandler(previous);
    EXPECT_GT(QFileInfo(path).size(), 0);
    // The check id is a bound value of the statement, not part of its text.
    EXPECT_EQ(form.gridStatement().values, QVariantList({"C1"}));
}

// Checks the summary's figures by category and by department, then prints the department view. A
// node click needs a chosen check first, so the test starts with the refusal.
TEST_P(StockCheckListGuiTest, SummaryByNodeAndItsPrintToPdf)
{
    frm_Rpt_StockCheckCollect form;
    form.show();
    EXPECT_EQ(form.TreeDimension(), 1);
    EXPECT_TRUE(form.treeFilter->option(1)->isChecked());
    // The root is clicked before a check is chosen: a message, and no rows.
    clickNode(form.treeFilter->tree(), "A");
    EXPECT_TRUE(boxes->contains(QStringLiteral("请选择盘点！")));
    EXPECT_EQ(form.fpSpread1->maxRows(), 0);

    form.pickCheck = pickerOf("C1");
    form.cmdStockCheck->click();
    EXPECT_EQ(form.txtCheckID->text(), "C1");
    EXPECT_EQ(form.txtMainTitle->text(), QStringLiteral("年度盘点"));
    EXPECT_EQ(form.txtStockCheckName->text(), QStringLiteral("第一次"));
    EXPECT_EQ(form.txtDate->text(), "2024-02-15");

    clickNode(form.treeFilter->tree(), "A");
    SpreadGrid& grid = *form.fpSpread1;
    EXPECT_EQ(grid.headerText(1), QStringLiteral("资产类别"));
    // Without the ticked box the root lists its direct children, and the figures of 笔记本 go into
    // its parent 电脑.
    EXPECT_EQ(column(grid, 1), QStringList({"电脑", "家具", "合计"}));
    EXPECT_EQ(grid.cellTag(1, 1), "S01");
    // Pairs of number and money from the total row. Book: X1, X2, X3 and X4 give 1+2+1+1 = 5 and
    // 1000. Status "0": X1 and X3 give 2 and 400. Surplus "2": X5 gives 3 and 500. Missing "1": X2
    // gives 2 and 200. X5 is not in the book figures, X4 is in spite of its NULL status, and X6
    // has no category.
    const QStringList totals{"5", "1000.00", "2", "400.00", "3", "500.00", "2", "200.00"};
    for (int c = 2; c <= 9; ++c)
        EXPECT_EQ(grid.getText(c, 3), totals[c - 2]) << c;
    // The one surplus asset, X5, belongs to 家具. A zero is shown as an empty cell, not as "0".
    EXPECT_EQ(grid.getText(6, 1), ""); // no surplus under 电脑

    // Another dimension takes effect at the next click; the ticked box lists the nodes below.
    form.treeFilter->option(2)->click();
    EXPECT_EQ(form.TreeDimension(), 2);
    // Choosing the dimension must leave the old result in place, heading included, until a node is
    // clicked.
    EXPECT_EQ(grid.headerText(1), QStringLiteral("资产类别"));
    EXPECT_EQ(grid.maxRows(), 3);
    form.chkTotal->setChecked(true);
    clickNode(form.treeFilter->tree(), "D01");
    EXPECT_EQ(grid.headerText(1), QStringLiteral("使用部门"));
    EXPECT_EQ(column(grid, 1), QStringList({"行政部", "分部", "合计"}));
    // D01 with D03 below it holds X1, X2 and X6 in the book: 1+2+1 = 4 and 100+200+50 = 350. The
    // surplus X5 is left out again, and X6 counts here because it has a department.
    EXPECT_EQ(grid.getText(2, 3), "4");
    EXPECT_EQ(grid.getText(3, 3), "350.00");

    QTemporaryDir dir;
    const QString pdf = dir.filePath("summary.pdf");
    QString header;
    form.showPreview = [&](frm_Prt_PrintView& view) {
        view.show();
        QTRY_VERIFY_WITH_TIMEOUT(view.firstLayoutDone(), 10000);
        const SpreadPageRenderer pages(view.fpSpread1->sheet(),
                                       SpreadPageRenderer::a4Page(view.fpSpread1->printOrientation()));
        header = pages.headerLines(1).join('\n');
        EXPECT_EQ(view.fpSpread1->headerText(1), QStringLiteral("使用部门"));
        EXPECT_EQ(view.fpSpread1->maxRows(), 3);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        QString error;
        // Printed inside the callback, while the preview exists. The error text is attached so
        // that a failure explains itself.
        EXPECT_TRUE(view.fpSpread1->printSheet(printer, &error)) << error.toStdString();
    };
    form.toolbarAction("print")->trigger();
    EXPECT_TRUE(header.contains(QStringLiteral("盘点汇总报表"))) << header.toStdString();
    EXPECT_TRUE(header.contains(QStringLiteral("盘点主题：年度盘点     盘点日期：2024-02-15"))) << header.toStdString();
    // A size of more than 1000 bytes rules out a file that was created but hardly written to.
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
}

// The tabs stand for status "0", surplus "2" and missing "1", in that order. The test checks how
// the rows are spread over them and that printing follows the tab in front.
TEST_P(StockCheckListGuiTest, DetailFillsThreeTabsAndPrintsTheShownOne)
{
    frm_Rpt_StockCheckDet form;
    form.show();
    form.pickCheck = pickerOf("C1");
    form.cmdStockCheck->click();
    form.treeFilter->option(3)->click();
    clickNode(form.treeFilter->tree(), "T01");
    // The node T01 includes T02 below it and goes by the book site: X3 is booked at T02 and listed
    // here although it was found at T03. X4 and X6 are booked at T03 and stay out.
    EXPECT_EQ(sortedIds(*form.fpSpread[0]), QStringList({"BC-X1", "BC-X3"}));
    EXPECT_EQ(sortedIds(*form.fpSpread[1]), QStringList({"BC-X5"}));
    EXPECT_EQ(sortedIds(*form.fpSpread[2]), QStringList({"BC-X2"}));
    const int x3 = rowOf(*form.fpSpread[0], 1, "BC-X3");
    // Column 5 is the book site, column 6 the found site and column 8 the number; X3 is the row
    // where the two sites differ.
    EXPECT_EQ(form.fpSpread[0]->getText(5, x3), QStringLiteral("二层"));
    EXPECT_EQ(form.fpSpread[0]->getText(6, x3), QStringLiteral("仓库"));
    EXPECT_EQ(form.fpSpread[0]->getText(8, x3), "1");

    QString title;
    int rows = -1;
    form.showPreview = [&](frm_Prt_PrintView& view) {
        title = view.inPPRptTitle;
        view.show();
        QTRY_VERIFY_WITH_TIMEOUT(view.firstLayoutDone(), 10000);
        rows = view.fpSpread1->maxRows();
    };
    // Tab 1 holds the surplus row alone, so both the title suffix 盘盈 and the one row show which
    // grid was printed.
    form.SSTab1->setCurrentIndex(1);
    form.toolbarAction("print")->trigger();
    EXPECT_EQ(title, QStringLiteral("盘点明细报表（盘盈）"));
    EXPECT_EQ(rows, 1);
    // The category root lists every row with a category.
    form.treeFilter->option(1)->click();
    clickNode(form.treeFilter->tree(), "A");
    EXPECT_EQ(sortedIds(*form.fpSpread[0]), QStringList({"BC-X1", "BC-X3"}));
}

TEST_P(StockCheckListGuiTest, ReportsExportTheirGrids)
{
    QTemporaryDir dir;
    QStringList asked;
    // The file name uses the number of requests so far, so the two exports go to export0.xlsx and
    // export1.xlsx and cannot overwrite each other.
    const auto previous = SaveFileDialog::setHandler([&](const SaveFileRequest&) {
        asked << dir.filePath(QStringLiteral("export%1.xlsx").arg(asked.size()));
        return std::optional<QString>(asked.back());
    });
    frm_Rpt_StockCheckCollect summary;
    summary.pickCheck = pickerOf("C1");
    summary.cmdStockCheck->click();
    summary.show();
    clickNode(summary.treeFilter->tree(), "A");
    summary.toolbarAction("export")->trigger();
    frm_Rpt_StockCheckDet detail;
    detail.pickCheck = pickerOf("C1");
    detail.cmdStockCheck->click();
    detail.show();
    clickNode(detail.treeFilter->tree(), "A");
    // The export is started from the third tab, so it has to work when the first one is not in
    // front.
    detail.SSTab1->setCurrentIndex(2);
    detail.toolbarAction("export")->trigger();
    SaveFileDialog::setHandler(previous);
    // Each export has to ask for a file name exactly once.
    ASSERT_EQ(asked.size(), 2);
    for (const QString& path : asked) {
        const QFileInfo file(path);
        EXPECT_GT(file.size(), 0) << path.toStdString();
    }
}

TEST_P(StockCheckListGuiTest, DetailReportShowsWholeBarcodesAndTitlesItsPickerInTheRunsLanguage)
{
    // A barcode of the national standard's full length.
    const QString longest = QStringLiteral("BJ000000000001");
    // Changed before the reports are built, so that they read the long code from the table.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fBarCode = ? WHERE fAssetId = 'X1'"), {longest}));
    for (const bool english : {false, true}) {
        IsEnglish = english;
        frm_Rpt_StockCheckDet detail;
        detail.show();
        // The real picker: its title, then the check C1.
        QString title;
        // The click on cmdStockCheck does not return while the modal picker is open, so the work
        // inside the picker is scheduled beforehand and runs in the picker's own event loop.
        QTimer::singleShot(0, [&title] {
            auto* picker = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // Without a dialog the title stays empty and the comparison below fails, rather than a
            // null pointer being used.
            if (!picker)
                return;
            title = picker->windowTitle();
            auto* grid = picker->findChild<QTableWidget*>(QStringLiteral("MSHFlexGrid1"));
            for (int r = 0; grid && r < grid->rowCount(); ++r)
                if (grid->item(r, 0)->text() == QLatin1String("C1"))
                    grid->selectRow(r);
            // Confirms the selected row and ends the dialog, which lets the waiting click return.
            picker->findChild<QPushButton*>(QStringLiteral("imgSelect"))->click();
        });
        detail.cmdStockCheck->click();
        // Reset before the assertions, since a fatal one leaves the test here and would otherwise
        // keep the language switched.
        IsEnglish = false;
        EXPECT_EQ(title, english ? QStringLiteral("Comm Search") : QStringLiteral("请选择盘点"));
        ASSERT_EQ(detail.txtCheckID->text(), "C1");
        clickNode(detail.treeFilter->tree(), "A");
        SpreadGrid& grid = *detail.fpSpread[0];
        int row = 0;
        for (int r = 1; r <= grid.maxRows(); ++r)
            if (grid.getText(1, r) == longest)
                row = r;
        ASSERT_GT(row, 0);
        // The whole barcode fits its column.
        const int shown = grid.visualRect(grid.model()->index(row - 1, 1)).width();
        // Four pixels beyond the text width are required as a margin, measured with the grid's own
        // font.
        EXPECT_GE(shown, grid.fontMetrics().horizontalAdvance(longest) + 4) << shown;
    }
}

// The key and the double click must obey the same permission as the button they stand for. An
// allowed key is pressed at the end to show that keys still arrive.
TEST_P(StockCheckListGuiTest, KeysActOnlyWhileTheirButtonIsAllowed)
{
    frm_Bus_CheckStockView list;
    list.show();
    list.imgSearch->click();
    // Everything but delete (position 4) and update (position 3).
    ApplyOperateAuthString(&list, QStringLiteral("11001111"));
    // A Yes is kept ready, so a deletion that did get through would be carried out and show up in
    // the count.
    boxes->answers.push_back(MsgResult::Yes);
    QTest::keyClick(&list, Qt::Key_Delete, Qt::ControlModifier);
    QTest::keyClick(&list, Qt::Key_F2);
    emit list.fpSpread1->dblClick(1, 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tStockCheck"), 2);
    EXPECT_TRUE(opened.empty());
    QTest::keyClick(&list, Qt::Key_Insert, Qt::ControlModifier);
    ASSERT_EQ(opened.size(), 1u);
    // Add is still allowed; its entry is the first in the log because F2 and the double click
    // opened nothing.
    EXPECT_EQ(opened[0].oprClass, 1);
}

// The four forms with data in both languages into TEMVORA_RENDER_DIR, for a person
// to look at; without that variable there is nothing to do.
TEST_P(StockCheckListGuiTest, RendersInBothLanguages)
{
    const QString dir = qEnvironmentVariable("TEMVORA_RENDER_DIR");
    // Limited to one engine, as the pictures would come out under the same file names for the
    // other.
    if (dir.isEmpty() || !isSqlite())
        GTEST_SKIP() << "TEMVORA_RENDER_DIR not set";
    const auto save = [&](QWidget& w, const QString& name) {
        w.show();
        // Lets pending layout and paint events run before the widget is grabbed. The folder has to
        // exist already, because saving a pixmap does not create it.
        QApplication::processEvents();
        EXPECT_TRUE(w.grab().save(QDir(dir).filePath(name)));
    };
    for (const bool english : {false, true}) {
        // Both language settings are switched before the forms are built, as a form may take its
        // texts during construction.
        IsEnglish = english;
        SetRunLanguage(english ? UiLanguage::English : UiLanguage::Chinese);
        const QString lang = english ? QStringLiteral("en") : QStringLiteral("zh");
        frm_Bus_CheckStockView list;
        list.imgSearch->click();
        save(list, QStringLiteral("stockcheck-list-%1.png").arg(lang));
        frm_Bus_StockCheckExecManual manual;
        manual.LoadMe("C1");
        save(manual, QStringLiteral("stockcheck-manual-%1.png").arg(lang));
        frm_Rpt_StockCheckCollect summary;
        summary.pickCheck = pickerOf("C1");
        summary.cmdStockCheck->click();
        summary.show();
        // Ticked before the node click, because the click is what fills the grid.
        summary.chkTotal->setChecked(true);
        clickNode(summary.treeFilter->tree(), "A");
        save(summary, QStringLiteral("stockcheck-summary-%1.png").arg(lang));
        frm_Rpt_StockCheckDet detail;
        detail.pickCheck = pickerOf("C1");
        detail.cmdStockCheck->click();
        detail.show();
        clickNode(detail.treeFilter->tree(), "A");
        save(detail, QStringLiteral("stockcheck-detail-%1.png").arg(lang));
    }
    // Puts the language back to the values SetUp uses.
    IsEnglish = false;
    SetRunLanguage(UiLanguage::Chinese);
}

} // namespace

TEMVORA_INSTANTIATE_DB_TEST(StockCheckListGuiTest);

#include "StockCheckListGuiTest.moc"
