// The builders, the search-and-pick dialog and the report centre driven through
// their widgets on the demonstration database, on both engines: choosing a field
// changes the value editor's face, rows are added and removed, the picked rows
// come back, the export writes the last load, and the data scope of the restricted
// demonstration group holds on every path.
#include "MessageRecorder.h"
#include "TestDb.h"

#include "controls/uclMultiState.h"
#include "core/Globals.h"
#include "grid/ExcelExport.h"
#include "grid/SpreadGrid.h"
#include "reportdef/frm_Bus_ReportCenter.h"
#include "reportdef/frm_Prt_PrintView.h"
#include "search/TreePickerHook.h"
#include "search/frm_Comm_AdvanceSearch.h"
#include "search/frm_Comm_PowerSearchNew.h"
#include "search/frm_Comm_QorCommSelect.h"
#include "search/uclQorCommSearch.h"
#include "security/Rights.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QToolBar>
#include <QHeaderView>
#include <QTreeWidget>

using namespace temvora;

namespace {

// Chooses a field with a real mouse click, so the builder's own signal handling runs instead of a
// direct call. The row is made current before it is measured, as a visible list may scroll to it.
// visualItemRect is in viewport coordinates, which is why the click goes to the viewport and not
// to the list.
void chooseField(ConditionBuilder& b, const QString& name)
{
    const auto items = b.List1->findItems(name, Qt::MatchExactly);
    ASSERT_FALSE(items.isEmpty()) << name.toStdString();
    b.List1->setCurrentItem(items.first());
    const QRect r = b.List1->visualItemRect(items.first());
    QTest::mouseClick(b.List1->viewport(), Qt::LeftButton, {}, r.center());
}

} // namespace

// The cases drive widgets and compare what these show with figures that count and
// excludedDepartments fetch by queries of their own. Who is signed in and what that user may see
// lives in globals, which actAsDemo fills and TearDown empties, so a case that needs another user
// has to set them itself.
class SearchFormsGuiTest : public test::DbTest {
protected:
    // The cases name departments, assets and reports that come with the demonstration data.
    dbsetup::DatabaseKind kind() const override { return dbsetup::DatabaseKind::Demo; }
    void TearDown() override
    {
        IsEnglish = false;
        DepartRestrictSql.clear();
        StyleRestrictSql.clear();
        CurrentUserId.clear();
        // A picker set by a case may hold references to that case's local variables, so it must
        // not outlive the case.
        SetTreePicker(nullptr);
        test::DbTest::TearDown();
    }
    // Signs in as the restricted demonstration operator (its scope clauses only).
    void actAsDemo()
    {
        // The clause is built from the group's stored setting, so the test follows the same road
        // as a sign-in. Just the department clause is made here; StyleRestrictSql stays as it was.
        const QString stored =
            db().scalar(QStringLiteral("SELECT ReDepart FROM usr_gp WHERE usr_gp_id = 'Operators'")).toString();
        QString error;
        DepartRestrictSql = BuildRestrictClause(db(), stored, RestrictKind::Department, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        // An empty clause would mean no limit, and the scope checks that follow would then pass
        // without testing anything.
        ASSERT_FALSE(DepartRestrictSql.isEmpty());
        CurrentUserId = QStringLiteral("demo");
    }
    // Lets a case make sure that the departments it expects to be hidden exist at all.
    QStringList excludedDepartments()
    {
        Recordset rs = db().query(QStringLiteral("SELECT fDepartId FROM tDepartment WHERE fDepartName IN "
                                                 "('财务部', '会计科', '出纳科')"));
        QStringList ids;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            ids << rs.text(0);
        return ids;
    }
    // where is put directly behind the view's name, so it must begin with a blank. The values fill
    // its question marks in order. A query that fails also counts as 0, so a 0 proves something
    // only together with lastError().
    int count(const QString& where, const QVariantList& values = {})
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM v_AssetsStock") + where, values).toInt();
    }
};

TEST_P(SearchFormsGuiTest, BuilderFacesRowsAndRelations)
{
    if (IsSkipped())
        return;
    test::MessageRecorder boxes;
    uclQorCommSearchNew b;
    b.resize(900, 240);
    b.show();
    EXPECT_FALSE(b.outFFInitMe(QString()));
    EXPECT_TRUE(boxes.contains(QStringLiteral("Please Input RptSetTag Information!")));
    ASSERT_TRUE(b.outFFInitMe(QStringLiteral("RS05000010")));
    EXPECT_EQ(b.cmdOprationTag->currentText(), QStringLiteral("like"));

    chooseField(b, QStringLiteral("使用状态"));
    // The face follows the chosen field: the status gives mode 1 with its choices in the combo
    // box, the date gives 2 and the department gives 3.
    EXPECT_EQ(b.umsCondition->DisplayMode(), 1);
    EXPECT_EQ(b.umsCondition->inPPCombobox->count(), 3);
    chooseField(b, QStringLiteral("购置日期"));
    EXPECT_EQ(b.umsCondition->DisplayMode(), 2);
    chooseField(b, QStringLiteral("使用部门"));
    EXPECT_EQ(b.umsCondition->DisplayMode(), 3);
    // The picker face keeps the key of its own list in the Tag property.
    EXPECT_EQ(b.umsCondition->property("Tag").toString(), QStringLiteral("RS05000012"));

    // A department picked through the registered picker searches its subtree.
    const QString finance =
        db().scalar(QStringLiteral("SELECT fDepartId FROM tDepartment WHERE fDepartName = '财务部'")).toString();
    // The lambda holds finance by reference, so it is good only while this case runs. It stands in
    // for the picking dialog, which would otherwise wait for a user.
    SetTreePicker([&](TreeKind kind, const QString&, QWidget*) {
        EXPECT_EQ(kind, TreeKind::Department);
        return TreePickResult{finance, QStringLiteral("财务部"), TreePickEnd::Selected};
    });
    b.PickConditionValue();
    EXPECT_EQ(b.umsCondition->TextName(), QStringLiteral("财务部"));
    b.cmbRelation->setCurrentText(QStringLiteral("并且"));
    // A first row has nothing before it to be joined to, so a relation is refused and the row is
    // not added.
    EXPECT_FALSE(b.BuildConditionRow());
    EXPECT_TRUE(boxes.contains(QStringLiteral("第一个条件不可以选择关系！")));
    b.cmbRelation->setCurrentIndex(0);
    ASSERT_TRUE(b.BuildConditionRow());
    // Once a row exists the builder proposes "and" itself, since the next row needs a relation.
    EXPECT_EQ(b.cmbRelation->currentText(), QStringLiteral("并且"));
    // The path is read from an asset that sits directly in the department, so the demonstration
    // data must hold one there.
    const QString path = db().scalar(QStringLiteral("SELECT fDepartIdPath FROM v_AssetsStock WHERE fDepartId = ?"),
                                     {finance}).toString();
    // The row searches by path and not by the picked id, so assets of the departments below are
    // found too.
    EXPECT_EQ(b.outFFRtnSqlSearchString(), QStringLiteral(" where fDepartIdPath like '") + path + QStringLiteral("%'"));

    // A look-up of the path that fails is reported and adds no row that would
    // search with a path never read.
    ASSERT_TRUE(db().exec(QStringLiteral("ALTER TABLE tDepartment RENAME TO tDepartmentAway")));
    boxes.clear();
    b.cmbRelation->setCurrentText(QStringLiteral("并且"));
    b.PickConditionValue();
    // An EXPECT and not an ASSERT: the case has to go on to the next line, which gives the table
    // its name back.
    EXPECT_FALSE(b.BuildConditionRow());
    ASSERT_TRUE(db().exec(QStringLiteral("ALTER TABLE tDepartmentAway RENAME TO tDepartment")));
    EXPECT_EQ(b.rows().size(), 1u);
    EXPECT_EQ(boxes.count(), 1);
    // The message must carry the database's own words, known by the table's name. Case is ignored
    // because the engine decides how it is spelled.
    EXPECT_TRUE(boxes.texts().join(QString()).contains(QStringLiteral("tdepartment"), Qt::CaseInsensitive))
        << boxes.texts().join(QLatin1Char('|')).toStdString();

    // Enter in the text face adds the row; an "or" row follows.
    chooseField(b, QStringLiteral("资产名称"));
    b.cmdOprationTag->setCurrentText(QStringLiteral("like"));
    b.cmbRelation->setCurrentText(QStringLiteral("或者"));
    b.umsCondition->textFace()->setFocus();
    // Read as part of the SQL, this text would close the quotes and match each asset. As a bound
    // value it is plain text that no asset name contains.
    QTest::keyClicks(b.umsCondition->textFace(), QStringLiteral("' or 1=1 --"));
    QTest::keyClick(b.umsCondition->textFace(), Qt::Key_Return);
    ASSERT_EQ(b.rows().size(), 2u);
    EXPECT_EQ(b.ListView1->topLevelItemCount(), 2);
    const BoundStatement both = b.conditionStatement(db().dialect());
    // The expected figure takes the department itself and what lies below it. The dot keeps out a
    // neighbour that merely starts alike: for path 1.2 it lets 1.2.1 in but not 1.20.
    const int inFinance = count(QStringLiteral(" WHERE fDepartIdPath = ? OR fDepartIdPath LIKE ?"),
                                {path, path + QStringLiteral(".%")});
    // Without this the next check could pass as 0 equals 0.
    EXPECT_GT(inFinance, 0);
    // The second row is joined by "or" and matches nothing, so the count must stay at that of the
    // department alone.
    EXPECT_EQ(count(both.text, both.values), inFinance);

    // Removing the first row leaves a valid condition.
    b.ListView1->setCurrentItem(b.ListView1->topLevelItem(0));
    // The toolbar's first action is the one that removes the current row, so a row has to be
    // current before it is triggered.
    QAction* remove = b.Toolbar2->actions().first();
    remove->trigger();
    ASSERT_EQ(b.rows().size(), 1u);
    // The row left over was added with "or". Now that it is first, the relation has to go, or the
    // statement would begin with a joining word and fail.
    const BoundStatement rest = b.conditionStatement(db().dialect());
    EXPECT_EQ(count(rest.text, rest.values), 0);
    // A failed statement would also have counted 0, so the empty error text is what shows that the
    // condition ran.
    EXPECT_FALSE(db().lastError().size() > 0) << db().lastError().toStdString();

    // No field chosen: the typed value is not thrown away for the first field.
    b.outFFInitMe(QStringLiteral("RS05000010"));
    b.umsCondition->setTextName(QStringLiteral("x"));
    boxes.clear();
    EXPECT_FALSE(b.BuildConditionRow());
    EXPECT_EQ(boxes.count(), 1);
}

TEST_P(SearchFormsGuiTest, AdvancedSearchHandsBackTextAndStatement)
{
    if (IsSkipped())
        return;
    test::MessageRecorder boxes;
    frm_Comm_AdvanceSearch dialog(false);
    dialog.inPPrptSetID = QStringLiteral("RS05000010");
    dialog.load();
    dialog.CancelClicked();
    // Cancel hands back a condition that no row meets, so a caller that overlooks outPPIsCancel
    // lists nothing instead of everything.
    EXPECT_EQ(dialog.outPPSearchString, QStringLiteral(" where 1=2"));
    EXPECT_TRUE(dialog.outPPIsCancel);
    dialog.EnterClicked();
    // No rows means no condition at all, and the flag set by the Cancel before must be cleared
    // again.
    EXPECT_EQ(dialog.outPPSearchString, QString());
    EXPECT_FALSE(dialog.outPPIsCancel);

    chooseField(*dialog.builder, QStringLiteral("资产名称"));
    // The value is the very word that is swapped for "having" below, so a plain replace over the
    // whole text would change it as well.
    dialog.builder->umsCondition->setTextName(QStringLiteral("where"));
    ASSERT_TRUE(dialog.builder->BuildConditionRow());
    // Set after the row was built: the keyword is chosen when Enter is pressed, not when a row is
    // added.
    dialog.inPPIsHaving = true;
    dialog.EnterClicked();
    // Only the keyword changes; the value stays as typed.
    EXPECT_EQ(dialog.outPPSearchString, QStringLiteral(" having fModSpec  like  '%where%' "));
    EXPECT_TRUE(dialog.outPPCondition.text.startsWith(QStringLiteral(" having ")));
    // The statement keeps the value apart from its text, with the % signs of "like" already around
    // it.
    EXPECT_EQ(dialog.outPPCondition.values, QVariantList{QStringLiteral("%where%")});
}

TEST_P(SearchFormsGuiTest, AWholeConditionShowsInTheListAtTheDialogsSize)
{
    if (IsSkipped())
        return;
    test::MessageRecorder boxes;
    // Runs through four dialogs, older and newer builder in both languages. The language is set
    // before the dialog is made and loaded, because the field list and the headings depend on it.
    for (const bool english : {false, true})
        for (const bool newer : {false, true}) {
            IsEnglish = english;
            frm_Comm_AdvanceSearch dialog(newer);
            dialog.inPPrptSetID = QStringLiteral("RS05000010");
            dialog.load();
            dialog.show();
            // The list shows the field in the current language, so the name to click is read from
            // the definition by its fixed Chinese name.
            const QString name = db().scalar(QStringLiteral("SELECT %1 FROM T_RptSetDet WHERE Rsd_FNo = 'RS05000010' "
                                                            "AND Rsd_ChineseName = '资产名称'")
                                                 .arg(english ? QStringLiteral("Rsd_EnglishName")
                                                              : QStringLiteral("Rsd_ChineseName")))
                                     .toString();
            chooseField(*dialog.builder, name);
            dialog.builder->umsCondition->setTextName(QStringLiteral("笔记本电脑"));
            // Gives the newer builder a closing parenthesis, so that this column has a text to be
            // measured as well.
            if (newer)
                dialog.builder->cmbParentheses2->setCurrentIndex(1);
            ASSERT_TRUE(dialog.builder->BuildConditionRow()) << boxes.texts().join(QLatin1Char('|')).toStdString();
            QTreeWidget* list = dialog.builder->ListView1;
            QTreeWidgetItem* row = list->topLevelItem(0);
            // The header shares out its stretching sections after the events.
            QTest::qWait(20);
            // Pictures are saved only when the variable names a folder; the checks do not depend
            // on them.
            if (const QString dir = qEnvironmentVariable("TEMVORA_RENDER_DIR"); !dir.isEmpty())
                dialog.grab().save(QStringLiteral("%1/advance-%2-%3.png")
                                       .arg(dir, newer ? QStringLiteral("newer") : QStringLiteral("older"),
                                            english ? QStringLiteral("en") : QStringLiteral("zh")));
            const QRect inside = list->viewport()->rect();
            for (int c = 0; c < list->columnCount(); ++c) {
                // The row's rectangle spans its columns, so cutting it with the strip of one
                // column gives that cell. A column that runs past the right edge gives a cell
                // outside the viewport, and the check fails.
                const QRect cell = list->visualItemRect(row).intersected(
                    QRect(list->header()->sectionViewportPosition(c), 0, list->columnWidth(c), inside.height()));
                EXPECT_TRUE(inside.contains(cell)) << "column " << c << (newer ? " newer" : " older")
                                                    << (english ? " English" : " Chinese");
                // Being inside the view is not enough: a column squeezed too narrow would still
                // cut its text.
                EXPECT_GE(list->columnWidth(c), list->fontMetrics().horizontalAdvance(row->text(c)))
                    << "column " << c << (newer ? " newer" : " older");
            }
        }
    IsEnglish = false;
}

TEST_P(SearchFormsGuiTest, SearchAndPickWithinTheDataScope)
{
    if (IsSkipped())
        return;
    test::MessageRecorder boxes;
    actAsDemo();
    const QStringList excluded = excludedDepartments();
    ASSERT_FALSE(excluded.isEmpty());

    frm_Comm_PowerSearchNew dialog;
    dialog.inPPrptSetID = QStringLiteral("RS05000010");
    // The fixed condition keeps its value apart, and inPPOtherValues must hold one value for each
    // question mark in the same order. It has to be set before load and FirstLoad.
    dialog.inPPOtherCondition = QStringLiteral("fUseStatus <> ?");
    dialog.inPPOtherValues = {QStringLiteral("3")};
    dialog.inPPIsMultiSelect = true;
    dialog.inPPIsClassRtn = true;
    dialog.load();
    dialog.FirstLoad();
    SpreadGrid& grid = *dialog.fpSpread1;
    // RestrictConditions gives clauses that continue an existing WHERE, so the expected figure is
    // the fixed condition narrowed by the operator's scope.
    const int visible = count(QStringLiteral(" WHERE fUseStatus <> '3'") + RestrictConditions(QString()));
    // Three rows are ticked further down, and more than three are needed for Select All to give a
    // different result.
    ASSERT_GT(visible, 3);
    EXPECT_EQ(grid.maxRows(), visible);
    // In multiple choice the tick column stands second, behind the id in column 1. Rows and
    // columns count from 1.
    EXPECT_EQ(grid.colId(2), QStringLiteral("sn"));
    const int depart = grid.findColById(QStringLiteral("dfdepartname"));
    for (int r = 1; r <= grid.maxRows(); ++r)
        EXPECT_FALSE(QStringList({QStringLiteral("财务部"), QStringLiteral("会计科"), QStringLiteral("出纳科")})
                         .contains(grid.getText(depart, r)));

    // The builder's condition is added to the fixed one, and the scope stays.
    chooseField(*dialog.uclQorCommSearch1, QStringLiteral("资产名称"));
    dialog.uclQorCommSearch1->cmdOprationTag->setCurrentText(QStringLiteral("not like"));
    dialog.uclQorCommSearch1->umsCondition->setTextName(QStringLiteral("zzz-none"));
    // "not like zzz-none" holds for each asset with a name. Joined loosely by "or", it would let
    // in assets with status 3 or of hidden departments, and the count would rise above visible.
    dialog.uclQorCommSearch1->cmbRelation->setCurrentText(QStringLiteral("或者"));
    ASSERT_TRUE(dialog.uclQorCommSearch1->BuildConditionRow());
    QStringList headings;
    // Taken before the refresh, to compare with the headings after it.
    for (int c = 1; c <= grid.maxCols(); ++c)
        headings << grid.headerText(c);
    dialog.Refresh();
    EXPECT_EQ(grid.maxRows(), visible);
    EXPECT_EQ(dialog.Frame2->title(), QStringLiteral("结果(%1)").arg(visible));
    // Listed again in multiple choice: the one tick column, every other column
    // with its heading and its values.
    QStringList relisted;
    for (int c = 1; c <= grid.maxCols(); ++c) {
        relisted << grid.headerText(c);
        // Compares two truths: the cell is a tick box exactly when the column is the second, so a
        // second tick column fails as surely as a missing one.
        EXPECT_EQ(grid.cellType(c, 1) == CellType::CheckBox, c == 2) << c;
    }
    EXPECT_EQ(relisted, headings);
    // The headings could be right while the values beneath have moved by a column, so one value is
    // read by its column id.
    EXPECT_FALSE(grid.getText(grid.findColById(QStringLiteral("dfbarcode")), 1).isEmpty());

    // Nothing ticked: refused; three ticked: their ids; Select All: every id.
    EXPECT_FALSE(dialog.SelectClicked());
    EXPECT_TRUE(boxes.contains(QStringLiteral("你没有选中任何数据！")));
    // A tick is the text 1 in column 2. The ids expected below come from column 1 of the same
    // rows, in grid order.
    for (int r : {1, 2, 3})
        grid.setText(2, r, QStringLiteral("1"));
    ASSERT_TRUE(dialog.SelectClicked());
    ASSERT_TRUE(dialog.OutPPIDClass.has_value());
    EXPECT_EQ(dialog.OutPPIDClass->ids(), (std::vector<QString>{grid.getText(1, 1), grid.getText(1, 2), grid.getText(1, 3)}));
    dialog.chkSelectAll->setChecked(true);
    // Checking the box in code is not a click, so the handler is called as well.
    dialog.SelectAll(true);
    ASSERT_TRUE(dialog.SelectClicked());
    EXPECT_EQ(dialog.OutPPIDClass->Count(), visible);

    // Multiple choice switched off: the active row, in the collection too.
    dialog.chkMultiSelectMode->setChecked(false);
    dialog.ApplyMultiSelect();
    // Without multiple choice the tick column is gone and column 2 is an ordinary field.
    EXPECT_NE(grid.colId(2), QStringLiteral("sn"));
    // Column 1, row 2: the column comes first, as in getText.
    grid.setActiveCell(1, 2);
    ASSERT_TRUE(dialog.SelectClicked());
    EXPECT_EQ(dialog.inOutPPRtnID, grid.getText(1, 2));
    // The collection must hold this one id and nothing left over from the Select All before.
    EXPECT_EQ(dialog.OutPPIDClass->ids(), std::vector<QString>{grid.getText(1, 2)});

    // The export writes exactly the rows of the last load, scope included.
    const QString path = home() + QStringLiteral("/pick.xlsx");
    QString error;
    // The export gets the statement of the last load with its values, not the grid, so the scope
    // has to be part of that statement.
    ASSERT_EQ(WriteExportWorkbook(db(), dialog.lastLoad(), QStringLiteral("RS05000010"), path, &error),
              ExportOutcome::Written)
        << error.toStdString();
    Recordset again = db().query(dialog.lastLoad().text, dialog.lastLoad().values);
    EXPECT_EQ(again.recordCount(), visible);

    // Cancel returns nothing, distinguishable from a Select.
    frm_Comm_PowerSearchNew cancelled;
    cancelled.inPPrptSetID = QStringLiteral("RS05000010");
    cancelled.load();
    cancelled.FirstLoad();
    // A first load without conditions stops at 100 rows, so the smaller of 100 and the visible
    // number is expected. The operator's scope is still in force.
    EXPECT_EQ(cancelled.fpSpread1->maxRows(), std::min(100, count(QStringLiteral(" WHERE 1=1") + RestrictConditions(QString()))));
    EXPECT_EQ(cancelled.Frame2->title(), QStringLiteral("结果(Top 100)"));
    cancelled.CancelClicked();
    // An absent collection, rather than an empty one, is what tells Cancel from a Select.
    EXPECT_FALSE(cancelled.OutPPIDClass.has_value());
    EXPECT_TRUE(cancelled.inOutPPRtnID.isEmpty());
}

TEST_P(SearchFormsGuiTest, ReportCentreRefreshPrintExportAndDelete)
{
    if (IsSkipped())
        return;
    test::MessageRecorder boxes;
    // Two depreciation records of one asset in the shipped depreciation table.
    const QString asset = db().scalar(QStringLiteral("SELECT fAssetId FROM tAssetsStock ORDER BY fAssetId")).toString();
    // The demonstration register ships with the rows of its posted months.
    const int shipped = db().scalar(QStringLiteral("SELECT COUNT(*) FROM tBalance")).toInt();
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tBalance (fAssetId, fMonth, fMonthDepreciation, "
                                         "fTotalDepreciation, fMonths, fUserName) VALUES (?, '2024-01', 1, 1, 1, 'a'),"
                                         " (?, '2024-02', 1, 2, 2, 'a')"),
                          {asset, asset}));
    CurrentUserId = QStringLiteral("admin");
    // The form does not know which builder it gets: the function makes one with the widget it is
    // given as parent.
    frm_Bus_ReportCenter form(QStringLiteral("frm_Bus_ReportCenterNew"),
                              [](QWidget* p) -> ReportConditionBuilder* { return new uclQorCommSearchNew(p); });
    form.show();
    ASSERT_EQ(form.TreeView1->topLevelItemCount(), 2);
    EXPECT_GT(form.TreeView1->topLevelItem(0)->childCount(), 0);
    // Delete stays hidden until the depreciation report is chosen, further down.
    EXPECT_FALSE(form.toolbarAction(QStringLiteral("delete"))->isVisible());
    // The rights act on the form's own buttons, never on the builder's.
    ApplyOperateAuthString(&form, QStringLiteral("00000000"));
    EXPECT_FALSE(form.toolbarAction(QStringLiteral("print"))->isVisible());
    EXPECT_TRUE(dynamic_cast<ConditionBuilder*>(form.builder)->Toolbar1->actions().first()->isVisible());
    // Full rights again, as the rest of the case prints and looks at the delete button.
    ApplyOperateAuthString(&form, QStringLiteral("11111111"));

    // Reports are the children of the roots and carry their key in the user data. Making a node
    // current in code is not a click, so NodeClick is called too. An unknown key gives false and
    // stops the case at the caller's ASSERT.
    auto select = [&form](const QString& key) {
        for (int t = 0; t < form.TreeView1->topLevelItemCount(); ++t)
            for (int c = 0; c < form.TreeView1->topLevelItem(t)->childCount(); ++c)
                if (QTreeWidgetItem* n = form.TreeView1->topLevelItem(t)->child(c);
                    n->data(0, Qt::UserRole).toString() == key) {
                    form.TreeView1->setCurrentItem(n);
                    form.NodeClick(n);
                    return true;
                }
        return false;
    };
    // A root: the builder stays, Refresh asks for a report.
    form.TreeView1->setCurrentItem(form.TreeView1->topLevelItem(0));
    form.NodeClick(form.TreeView1->topLevelItem(0));
    form.RefreshReport();
    EXPECT_TRUE(boxes.contains(QStringLiteral("请选择报表！")));

    // The asset listing for the restricted operator: scope on every path.
    actAsDemo();
    ASSERT_TRUE(select(QStringLiteral("RS05000010")));
    // The form's builder is reached through another base type, so its input widgets need a
    // dynamic_cast, which gives null for a builder that has none.
    auto* builder = dynamic_cast<ConditionBuilder*>(form.builder);
    ASSERT_NE(builder, nullptr);
    chooseField(*builder, QStringLiteral("资产名称"));
    builder->cmdOprationTag->setCurrentText(QStringLiteral("not like"));
    builder->umsCondition->setTextName(QStringLiteral("zzz"));
    ASSERT_TRUE(builder->BuildConditionRow());
    form.RefreshReport();
    const int visible = count(QStringLiteral(" WHERE 1=1") + RestrictConditions(QString()));
    EXPECT_EQ(form.fpSpread1->maxRows(), visible + 1); // the totals row
    EXPECT_EQ(form.LastQueryKey, QStringLiteral("RS05000010"));
    // The totals row belongs to the grid alone; the statement gives just the assets.
    EXPECT_EQ(db().query(form.LastQuery.text, form.LastQuery.values).recordCount(), visible);
    // Stays at -1 if the preview is never opened, which no row count could equal.
    int printed = -1;
    // Takes the place of showing the window. The timer's work is done by a direct call, so the
    // pages are filled before the rows are counted.
    form.showPreview = [&printed](frm_Prt_PrintView& view) {
        view.Timer1_Timer();
        printed = view.fpSpread1->maxRows();
    };
    form.PrintReport();
    EXPECT_EQ(printed, visible + 1);

    // Depreciation records: delete only what a refresh of that report filled.
    CurrentUserId = QStringLiteral("admin");
    // The two added records belong to the first asset, which the operator's scope might hide.
    DepartRestrictSql.clear();
    ASSERT_TRUE(select(QStringLiteral("RS07000004")));
    EXPECT_TRUE(form.toolbarAction(QStringLiteral("delete"))->isVisible());
    boxes.clear();
    // Choosing a report does not fill the grid. The key of the last fill decides, so no asset's id
    // is taken for that of a depreciation record. No answer is queued, as no question is expected.
    form.DeleteBalanceRow(); // the grid still holds the asset listing
    EXPECT_TRUE(boxes.contains(QStringLiteral("无数据可供删除！")));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM tBalance")).toInt(), shipped + 2);
    form.RefreshReport();
    // The key of the fill changes with the refresh, and from here on a delete is allowed.
    ASSERT_EQ(form.filledKey(), QStringLiteral("RS07000004")) << boxes.texts().join(QLatin1Char('|')).toStdString();
    const int rows = form.fpSpread1->maxRows();
    form.fpSpread1->setActiveCell(1, 1);
    // Read before the delete, because the row then leaves the grid and its id with it.
    const QString id = form.fpSpread1->getText(form.fpSpread1->findColById(QStringLiteral("dfID")), 1);
    boxes.answers.push_back(MsgResult::Yes);
    form.DeleteBalanceRow();
    EXPECT_TRUE(boxes.contains(QStringLiteral("删除成功！")));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM tBalance WHERE fID = ?"), {id}).toInt(), 0);
    EXPECT_EQ(form.fpSpread1->maxRows(), rows - 1);

    // A row already gone (deleted at another workstation): failure, the grid keeps it.
    const QString other = form.fpSpread1->getText(form.fpSpread1->findColById(QStringLiteral("dfID")), 1);
    ASSERT_FALSE(other.isEmpty());
    // Deletes behind the form's back, so the form's own delete meets no row and must report that
    // instead of success.
    ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM tBalance WHERE fID = ?"), {other}));
    boxes.clear();
    boxes.answers.push_back(MsgResult::Yes);
    form.fpSpread1->setActiveCell(1, 1);
    form.DeleteBalanceRow();
    EXPECT_TRUE(boxes.contains(QStringLiteral("删除失败！"))) << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(boxes.contains(QStringLiteral("删除成功！")));
    // Still the number from after the first delete: the grid drops a row only when the database
    // has.
    EXPECT_EQ(form.fpSpread1->maxRows(), rows - 1);
}

TEST_P(SearchFormsGuiTest, AttributeSelectionHandsBackOneUpdate)
{
    if (IsSkipped())
        return;
    test::MessageRecorder boxes;
    frm_Comm_QorCommSelect dialog;
    dialog.inPPrptSetID = QStringLiteral("RS05000010");
    ASSERT_TRUE(dialog.outFFInitMe(dialog.inPPrptSetID));
    // OK without a choice takes the first attribute with an empty value.
    ASSERT_TRUE(dialog.OkClicked());
    EXPECT_EQ(dialog.outclsUpdatePro->dU_UpdateFieldName, QStringLiteral("fBarCode"));
    EXPECT_EQ(dialog.outclsUpdatePro->dU_UpdateValue, QString());

    // Does what a click on an attribute does, making it current and then running the handler,
    // which sets the editor up for it.
    auto choose = [&dialog](const char* name) {
        const auto items = dialog.List1->findItems(QString::fromUtf8(name), Qt::MatchExactly);
        ASSERT_FALSE(items.isEmpty());
        dialog.List1->setCurrentItem(items.first());
        dialog.AttributeClicked();
    };
    choose("资产原值");
    // Unlike the bar code above, the original value must not be empty, so this rule depends on the
    // attribute.
    EXPECT_FALSE(dialog.OkClicked());
    EXPECT_TRUE(boxes.contains(QStringLiteral("该属性的值不可以为空！")));
    dialog.umsCondition->setTextName(QStringLiteral("12abc"));
    ASSERT_TRUE(dialog.OkClicked());
    // For this attribute the number at the start is kept and the rest dropped: 12abc gives 12.
    EXPECT_EQ(dialog.outclsUpdatePro->dU_UpdateValue, QStringLiteral("12"));

    // The id need not exist in the database, since the dialog hands the pick back without writing
    // it.
    SetTreePicker([](TreeKind, const QString&, QWidget*) {
        return TreePickResult{QStringLiteral("D9"), QStringLiteral("某部门"), TreePickEnd::Selected};
    });
    choose("使用部门");
    // A picker column without a pick names no column: refused.
    EXPECT_FALSE(dialog.OkClicked());
    // Stands for a press on the picker's button; the pick fills both the id and the name shown.
    emit dialog.umsCondition->ButtonClick();
    ASSERT_TRUE(dialog.OkClicked());
    // The update goes to the id column with the picked id, while the name travels beside it for
    // display.
    EXPECT_EQ(dialog.outclsUpdatePro->dU_UpdateFieldName, QStringLiteral("fDepartId"));
    EXPECT_EQ(dialog.outclsUpdatePro->dU_UpdateValue, QStringLiteral("D9"));
    EXPECT_EQ(dialog.outclsUpdatePro->dU_DispValue, QStringLiteral("某部门"));

    dialog.CancelClicked();
    // Cancel must also take back the update that the OK before had left.
    EXPECT_FALSE(dialog.outclsUpdatePro.has_value());
}

TEMVORA_INSTANTIATE_DB_TEST(SearchFormsGuiTest);

// The list of conditions heads every column whole in both languages, however
// narrow the host makes it ("Parentheses", "OprationTag", "Condition" in the
// report centre and the asset picker): it scrolls rather than cut a heading.
TEST(ConditionBuilderLook, EveryHeadingOfTheConditionListShowsWhole)
{
    for (bool english : {false, true}) {
        IsEnglish = english;
        // Made anew in each language, as the headings are set when a builder is built. The
        // builders have no parent, so the array owns them and frees them at the end of the pass.
        std::unique_ptr<ConditionBuilder> builders[] = {std::make_unique<uclQorCommSearch>(),
                                                        std::make_unique<uclQorCommSearchNew>()};
        for (const auto& b : builders) {
            b->resize(560, 200);
            b->show();
            // The header gets its sizes when the pending events are handled; measured earlier, the
            // sections would still have their first widths.
            QApplication::processEvents();
            const QHeaderView* header = b->ListView1->header();
            for (int c = 0; c < header->count(); ++c)
                EXPECT_GE(header->sectionSize(c), header->sectionSizeHint(c))
                    << b->objectName().toStdString() << (english ? " en: " : " zh: ")
                    << b->ListView1->headerItem()->text(c).toStdString();
        }
    }
    // This test has no fixture to set the language back for the tests after it.
    IsEnglish = false;
}
