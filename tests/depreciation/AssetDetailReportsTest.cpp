// The asset detail report and the will-quit list and browse on a small register
// (both engines): the detail period and its subtrees, the will-quit months, the
// browse's main assets and exact subtrees, typed input taken as values, labels
// only after a search and exactly the grid's rows, the printout read back from
// PDF, the group's scope; and the demonstration register in both languages.
#include "MessageRecorder.h"
#include "OutsideReaders.h"
#include "TestDb.h"

#include "core/Globals.h"
#include "depreciation/AssetDetailForms.h"
#include "depreciation/AssetDetailQueries.h"
#include "depreciation/DepreciationRegistration.h"
#include "formkit/FormRegistry.h"
#include "formkit/ToolbarMode.h"
#include "grid/SaveFileDialog.h"
#include "grid/SpreadGrid.h"
#include "labels/LabelPrintWindow.h"
#include "reportdef/frm_Prt_PrintView.h"
#include "search/TAVIXuclAssetSearch.h"
#include "search/frm_Comm_AdvanceSearch.h"
#include "security/Rights.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QJsonArray>
#include <QLineEdit>
#include <QPrinter>
#include <QRegularExpression>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <map>
#include <set>

using namespace temvora;

namespace {

using Ids = std::vector<QString>;

// One seeded register row. `depart` nullptr is stored as a database null. An invalid `quit` gives
// a null quit date and use status "1", a valid one gives that date and status "3". `endMonth` is
// text such as "2024-03", so months in that form compare correctly as strings.
struct DetailAsset {
    const char* id;
    const char* style;
    const char* depart; // nullptr: none
    const char* type;
    const char* name;
    double money;
    QDate account;
    QDate quit;         // set: scrapped on that day
    const char* endMonth;
};

// Seeds nine assets, b1 to b9, each there to fall on one side of some rule, and offers helpers
// that run the report statements directly against the database. The expected values in the tests
// below are worked out by hand from these rows, so changing a date, a sum or a category here means
// recalculating them.
class AssetDetailReportsTest : public test::DbTest {
protected:
    void SetUp() override
    {
        test::DbTest::SetUp();
        // A skip raised in the base `SetUp` returns only from that function, so without this check
        // the inserts below would go on in a skipped test.
        if (IsSkipped())
            return;
        // The ASSERT leaves only this lambda: a failed insert is recorded as fatal and the
        // remaining inserts are still tried, but googletest then does not run the test body.
        const auto exec = [&](const char* sql, const QVariantList& v) {
            ASSERT_TRUE(db().exec(QString::fromUtf8(sql), v)) << db().lastError().toStdString();
        };
        // Sibling categories "1" and "12": ids of different widths.
        for (const auto& [id, parent, path, name] :
             {std::tuple{"1", "A", "A.1", "机器"}, {"11", "1", "A.1.11", "车床"}, {"12", "A", "A.12", "电脑"}})
            exec("INSERT INTO tStyle (fStyleID, fStyleNo, fStyleName, fParentID, fParentIDPath) VALUES (?,?,?,?,?)",
                 {id, id, QString::fromUtf8(name), parent, path});
        // Department paths are stored differently from the category paths above. A category's path
        // ends in its own id ("A.1.11" for 11), while a department's path is that of its parent
        // with a closing dot ("A.D1." for D3). The tests still name a department node by its full
        // path, "A.D1", so the subtree conditions have to cope with both forms.
        for (const auto& [id, parent, path, name] :
             {std::tuple{"D1", "A", "A.", "财务部"}, {"D2", "A", "A.", "生产部"}, {"D3", "D1", "A.D1.", "会计科"}})
            exec("INSERT INTO tDepartment (fDepartID, fDepartNo, fDepartName, fParentID, fParentIDPath) VALUES (?,?,?,?,?)",
                 {id, id, QString::fromUtf8(name), parent, path});
        exec("INSERT INTO tStoreSite (fStoreID, fStoreSiteNo, fStoreSiteName, fParentID, fParentIDPath) VALUES (?,?,?,?,?)",
             {"S1", "S1", QStringLiteral("仓库"), "A", "A."});
        const DetailAsset assets[] = {
            {"b1", "1", "D1", "1", "车", 100, {2024, 1, 10}, {}, "2024-03"},
            {"b2", "11", "D3", "1", "车", 200, {2024, 2, 29}, {}, "2024-04"},  // last day of February
            {"b3", "12", "D2", "1", "电脑", 300, {2023, 5, 1}, {2024, 2, 15}, "2024-03"}, // scrapped
            {"b4", "1", "D1", "2", "附件", 50, {2024, 1, 5}, {}, "2024-03"},    // attached asset
            {"b5", "12", nullptr, "1", "电脑", 70, {2024, 1, 20}, {}, "2024-03"}, // no department
            {"b6", "1", "D2", "1", "车", 400, {2024, 3, 1}, {}, "2024-02"},     // entered on the end day
            {"b7", "12", "D2", "3", "芯片", 5, {2024, 1, 3}, {}, "2024-03"},    // component
            {"b8", "1", "D1", "1", "车", 10, {2024, 2, 1}, {}, "2024-03"},
            {"b9", "12", "D2", "1", "显示器", 20, {2022, 1, 1}, {}, "2024-03"},
        };
        const Dialect& d = db().dialect();
        // A null that still has the string type, bound for a missing department and for a missing
        // quit date.
        const QVariant none(QMetaType(QMetaType::QString));
        // Bar code and asset id get the same value, which lets ids read from a grid's bar code
        // column be compared with ids read from a query. Dates go through the dialect because the
        // same rows are written on both engines.
        for (const DetailAsset& a : assets)
            exec("INSERT INTO tAssetsStock (fAssetId, fBarCode, fStyleId, fDepartId, fStoreSiteId, fAssetType, fModSpec, "
                 "fNumber, fMoney, fAccountDate, fQuitDate, fUseStatus, fEndDepreciationTime) "
                 "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)",
                 {a.id, a.id, a.style, a.depart ? QVariant(a.depart) : none, "S1", a.type, QString::fromUtf8(a.name), 1,
                  a.money, d.dateParam(a.account), a.quit.isValid() ? d.dateParam(a.quit) : none,
                  a.quit.isValid() ? "3" : "1", a.endMonth});
        CurrentUserId = QStringLiteral("admin");
    }
    void TearDown() override
    {
        // The scope, the language and the user are globals that outlive the fixture; a scope left
        // set would silently narrow the lists of the next test in the process.
        DepartRestrictSql.clear();
        StyleRestrictSql.clear();
        IsEnglish = false;
        CurrentUserId.clear();
        test::DbTest::TearDown();
    }
    // "style|name" -> "added count/value, taken count/value"
    std::map<QString, QString> detail(ReportDimension dim, const QString& node, QDate start, QDate end,
                                      ReportFilters f = {})
    {
        // Runs the real statement with its bound values and folds the rows into a map, so the
        // order of the rows does not matter to the caller. The numbers pass through double, which
        // prints a sum the same way whichever numeric type the engine returned: b1 and b8 become
        // "2/110".
        const BoundStatement s =
            AssetDetailStatement(BuildAssetDetailWhere(db().dialect(), {dim, node, start, end, f}));
        std::map<QString, QString> out;
        Recordset rs = db().query(s.text, s.values);
        EXPECT_TRUE(rs.isOpen()) << rs.error().toStdString();
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            out[rs.text(0) + u'|' + rs.text(1)] = QStringLiteral("%1/%2 %3/%4")
                                                      .arg(rs.value(2).toDouble())
                                                      .arg(rs.value(3).toDouble())
                                                      .arg(rs.value(4).toDouble())
                                                      .arg(rs.value(5).toDouble());
        return out;
    }
    Ids ids(const BoundStatement& where)
    {
        // Wraps a condition in the label statement and returns the asset ids in the order the
        // database delivers them. Callers that compare with a plain list therefore test the
        // sorting too.
        const BoundStatement s = WillQuitLabelStatement(where);
        Ids out;
        Recordset rs = db().query(s.text, s.values);
        EXPECT_TRUE(rs.isOpen()) << rs.error().toStdString();
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            out.push_back(rs.value(QStringLiteral("fAssetId")).toString());
        return out;
    }
    Ids browse(ReportDimension dim, const QString& node, QDate first, QDate last, ReportFilters f = {})
    {
        return ids(WillQuitBrowseWhere({dim, node, first, last, f}));
    }
    // Reads the bar codes shown in a grid, top to bottom. The column is found by its id and not by
    // position, so a changed column order does no harm, and the total row is left out. Columns and
    // rows count from 1.
    static Ids gridIds(const SpreadGrid& grid)
    {
        Ids out;
        for (int c = 1; c <= grid.maxCols(); ++c)
            if (grid.colId(c).compare(QStringLiteral("dfbarcode"), Qt::CaseInsensitive) == 0)
                for (int r = 1; r <= grid.maxRows(); ++r)
                    if (grid.getText(c, r) != QStringLiteral("合计"))
                        out.push_back(grid.getText(c, r));
        return out;
    }
};

// Months are passed as their first day. The detail report takes the second one as an end that is
// not included, the will-quit browse as a last month that is.
const QDate Jan(2024, 1, 1), Feb(2024, 2, 1), Mar(2024, 3, 1), Apr(2024, 4, 1);
using Rows = std::map<QString, QString>;

TEST_P(AssetDetailReportsTest, DetailPeriodSubtreesAndFilters)
{
    if (IsSkipped())
        return;
    using D = ReportDimension;
    // Worked from the seed: b1 (100) and b8 (10) give 2/110, b2 gives 1/200 and b4 gives 1/50. b3
    // was entered in 2023 and scrapped on 15 February 2024, so it counts only as a decrease,
    // 1/300. b9 was entered in 2022 and does not show.
    const Rows janFeb = {{"机器|车", "2/110 0/0"}, {"车床|车", "1/200 0/0"}, {"机器|附件", "1/50 0/0"},
                         {"电脑|电脑", "0/0 1/300"}};
    // `what` is printed when a case fails. In the filters the first text is a category path and
    // the second a department path; an empty one does not narrow the result.
    struct Case { const char* what; D dim; const char* node; QDate start, end; ReportFilters f; Rows rows; };
    // The end day is excluded: b6, entered on 1 March, is missing up to `Mar` but gives 1/400 in
    // the last case, which runs up to `Apr`. Equal dates therefore give an empty period. Category
    // "A.1" must bring in its child 11 and leave out 12, which a bare text prefix would also
    // match. D1 brings in b2 through its child department D3.
    const Case cases[] = {
        // 2024-01 to 2024-03: January and February; the 1st of March (b6) is out; a
        // null department (b5) and a component (b7) never appear.
        {"root", D::Category, "A", Jan, Mar, {}, janFeb},
        {"end = start", D::Category, "A", Jan, Jan, {}, {}},
        {"end before start", D::Category, "A", Mar, Jan, {}, {}},
        {"category 1 and below, not 12", D::Category, "A.1", Jan, Mar, {},
         {{"机器|车", "2/110 0/0"}, {"车床|车", "1/200 0/0"}, {"机器|附件", "1/50 0/0"}}},
        {"sibling 12", D::Category, "A.12", Jan, Mar, {}, {{"电脑|电脑", "0/0 1/300"}}},
        {"department D1 with D3", D::Department, "A.D1", Jan, Mar, {},
         {{"机器|车", "2/110 0/0"}, {"车床|车", "1/200 0/0"}, {"机器|附件", "1/50 0/0"}}},
        {"department tree, category filter 11", D::Department, "A", Jan, Mar, {"A.1.11", "", ""},
         {{"车床|车", "1/200 0/0"}}},
        {"site tree, department filter D2", D::StoreSite, "A.S1", Jan, Apr, {"", "A.D2", ""},
         {{"机器|车", "1/400 0/0"}, {"电脑|电脑", "0/0 1/300"}}},
    };
    // The whole maps are compared, so a row too many fails as surely as a missing one.
    for (const Case& c : cases)
        EXPECT_EQ(detail(c.dim, QString::fromLatin1(c.node), c.start, c.end, c.f), c.rows) << c.what;
}

TEST_P(AssetDetailReportsTest, BrowseMonthsMainAssetsAndExactSubtrees)
{
    if (IsSkipped())
        return;
    using D = ReportDimension;
    // Unlike the detail cases the expectation is an ordered list, so the sort by month is checked
    // together with the selection.
    struct Case { const char* what; D dim; const char* node; QDate first, last; ReportFilters f; Ids ids; };
    // Both months are included, so March to March lists the assets ending in 2024-03, where equal
    // dates gave the detail report nothing. From February to April the months order b6 (02) before
    // b1, b8 and b9 (03) and b2 (04) last. Category 12 holds b3, b5, b7 and b9, of which only b9
    // is a main asset in use with a department. The attached b4 is left out here although the
    // detail report counts it.
    const Case cases[] = {
        // Scrapped b3, attached b4, component b7 and b5 without a department never.
        {"equal months", D::Department, "A", Mar, Mar, {}, {"b1", "b8", "b9"}},
        {"both ends included, ordered by month", D::Department, "A", Feb, Apr, {}, {"b6", "b1", "b8", "b9", "b2"}},
        {"first after last", D::Department, "A", Apr, Mar, {}, {}},
        {"category 1 and its subtree", D::Category, "A.1", Feb, Apr, {}, {"b6", "b1", "b8", "b2"}},
        {"sibling 12 apart", D::Category, "A.12", Feb, Apr, {}, {"b9"}},
        {"category root", D::Category, "A", Mar, Mar, {}, {"b1", "b8", "b9"}},
        {"department D1 with D3, category filter 11", D::Department, "A.D1", Feb, Apr, {"A.1.11", "", ""}, {"b2"}},
        {"site tree, department filter D2", D::StoreSite, "A.S1", Feb, Apr, {"", "A.D2", ""}, {"b6", "b9"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(browse(c.dim, QString::fromLatin1(c.node), c.first, c.last, c.f), c.ids) << c.what;
}

TEST_P(AssetDetailReportsTest, TheGroupsScopeHoldsInAllThree)
{
    if (IsSkipped())
        return;
    // The scope is a raw SQL condition that names the table `tAssetsStock`. For a null department
    // the comparison with 'D2' is neither true nor false, so b5 drops out as well as D2's own
    // assets.
    DepartRestrictSql = QStringLiteral(" tAssetsStock.fDepartId<>'D2' ");
    // Up to April b6 would raise the first group to 3/510 and b3 would add a decrease; both belong
    // to D2 and must vanish.
    EXPECT_EQ(detail(ReportDimension::Category, "A", Jan, Apr), (Rows{{"机器|车", "2/110 0/0"}, {"车床|车", "1/200 0/0"},
                                                                       {"机器|附件", "1/50 0/0"}}));
    EXPECT_EQ(browse(ReportDimension::Department, "A", Feb, Apr), (Ids{"b1", "b8", "b2"}));
    // The list: the panel's terms, then the scope (b5 has no department at all).
    BoundStatement panel(QStringLiteral("fEndDepreciationTime >= ? and fEndDepreciationTime <= ?"),
                         {"2024-02", "2024-04"});
    // The panel's condition has no term for the asset type, so the attached b4 stays in, in
    // contrast to the browse above. b2 comes last because its month is the latest.
    EXPECT_EQ(ids(WillQuitPanelWhere(panel)), (Ids{"b1", "b4", "b8", "b2"}));
    // The condition joins its two terms with "or", and the scope has to bind the pair as a whole.
    // Appended without brackets, it would restrict only the second term, and D2's b3 (300) and b6
    // (400) would pass on the first.
    EXPECT_EQ(ids(WillQuitAdvancedWhere(BoundStatement(QStringLiteral(" where fMoney > ? or fMoney < ?"), {150, 0}))),
              (Ids{"b2"}));
    const Ids scoped = ids(WillQuitScopeWhere()); // in the database's order; b5 (no department) passes no term
    EXPECT_EQ(std::set<QString>(scoped.begin(), scoped.end()), (std::set<QString>{"b1", "b2", "b4", "b8"}));
    // The department scope is still set, so this shows both scopes applied together: b2, the one
    // asset of category 11, now goes too.
    StyleRestrictSql = QStringLiteral(" tAssetsStock.fStyleId<>'11' ");
    EXPECT_EQ(ids(WillQuitPanelWhere(panel)), (Ids{"b1", "b4", "b8"}));
}

TEST_P(AssetDetailReportsTest, DetailFormCaptionsAndAFailedQuery)
{
    if (IsSkipped())
        return;
    // Collects the message boxes the forms raise, so their number and texts can be checked.
    test::MessageRecorder boxes;
    // The registry lookups below depend on this call having entered the forms under their names.
    RegisterDepreciation();
    for (const char* name : {"frm_Rpt_AssetDetail", "frm_Rpt_WillQuit", "frm_Rpt_WillQuitBrowse"})
        EXPECT_TRUE(FormRegistry::instance().contains(QString::fromLatin1(name))) << name;
    for (bool english : {false, true}) {
        // Set before the form is built, and a new form is built on each pass, so the captions are
        // tested from construction on in either language.
        IsEnglish = english;
        frm_Rpt_AssetDetail form;
        form.show();
        EXPECT_EQ(form.chkTotal, nullptr);
        // If the 20th were taken literally, b4 (entered on 5 January) would be lost and its group
        // with it, leaving three rows and not four.
        form.DTPicker1->setDate(QDate(2024, 1, 20)); // a day inside the month: the month counts whole
        form.DTPicker2->setDate(Mar);
        form.TreeView1_NodeClick(QStringLiteral("A"));
        // The four groups of January and February, with no total row added. As an ASSERT it also
        // stops the test before cells that do not exist are read.
        ASSERT_EQ(form.fpSpread1->maxRows(), 4);
        ASSERT_EQ(form.fpSpread1->maxCols(), 6);
        EXPECT_EQ(form.fpSpread1->headerText(1), english ? QStringLiteral("Category") : QStringLiteral("资产类别"));
        EXPECT_EQ(form.fpSpread1->headerText(6), english ? QStringLiteral("Value Decrease") : QStringLiteral("减少金额"));
        // Column 4, row 1: the arguments are column first, then row, as in `getText`.
        EXPECT_EQ(form.fpSpread1->cellType(4, 1), CellType::Currency);
    }
    IsEnglish = false;
    // The view gone: the failure is shown and the grid left empty.
    frm_Rpt_AssetDetail form;
    // Dropped only after the form has been built, so the failure arises in the search itself. The
    // recorder is then cleared so that the count of one belongs to this click alone.
    ASSERT_TRUE(db().exec(QStringLiteral("DROP VIEW rpt_AssetDetail")));
    boxes.clear();
    form.TreeView1_NodeClick(QStringLiteral("A"));
    EXPECT_EQ(form.fpSpread1->maxRows(), 0);
    EXPECT_EQ(boxes.count(), 1);
}

TEST_P(AssetDetailReportsTest, ListTakesTypedTextAsValuesAndLabelsTheGridsRows)
{
    if (IsSkipped())
        return;
    test::MessageRecorder boxes;
    frm_Rpt_WillQuit form;
    form.show();
    // The due month's column keeps one heading in every state of the grid.
    const auto dueHeading = [&form] { return form.fpSpread1->headerText(form.fpSpread1->maxCols() - 1); };
    EXPECT_EQ(dueHeading(), QStringLiteral("待报废日期")) << "before the first search";
    int labelWindows = 0;
    Ids labelled;
    // Receives the label window in place of the user and copies column 1 of its sheet. The list is
    // emptied on each call, so `labelled` holds the latest window's rows only.
    form.showLabels = [&](labels::frmPrint& w) {
        ++labelWindows;
        labelled.clear();
        for (int r = 1; r <= w.fpsBarcode->maxRows(); ++r)
            labelled.push_back(w.fpsBarcode->getText(1, r));
    };
    QAction* label = ToolbarButton(form.Toolbar2, QStringLiteral("PrintLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->isEnabled());
    // Called directly, past the disabled button: the method itself must also refuse to open labels
    // before a search.
    form.PrintWillQuitLabels();
    EXPECT_EQ(labelWindows, 0);

    form.TAVIXuclWillQuitSearch1->DTPicker1->setDate(Mar);
    form.TAVIXuclWillQuitSearch1->DTPicker2->setDate(Mar);
    // A lone quote would break a statement put together from text, and the second string would
    // make its condition true for every row. Bound as values they are merely names that no asset
    // has, so the grid stays empty.
    for (const char* typed : {"'", "x' or '1'='1"}) {
        form.TAVIXuclWillQuitSearch1->txtfModSpec->setText(QString::fromUtf8(typed));
        form.imgSearch_Click();
        EXPECT_EQ(gridIds(*form.fpSpread1), Ids{}) << typed;
    }
    // An empty grid could also come from a failed query; the absence of any message shows that
    // both searches really ran.
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(u'|').toStdString();
    form.TAVIXuclWillQuitSearch1->txtfModSpec->clear();
    form.imgSearch_Click();
    // Every kind and even no department: the list sets no condition of its own.
    // (Where an asset without a department sorts differs between the engines.)
    const Ids shown = gridIds(*form.fpSpread1);
    // b3 also ends in 2024-03 but has been scrapped, and it is not in the list.
    EXPECT_EQ(std::set<QString>(shown.begin(), shown.end()), (std::set<QString>{"b1", "b4", "b5", "b7", "b8", "b9"}));
    EXPECT_EQ(dueHeading(), QStringLiteral("待报废日期"));
    EXPECT_TRUE(label->isEnabled());
    form.Toolbar2_ButtonClick(QStringLiteral("PrintLabel"));
    EXPECT_EQ(labelWindows, 1);
    // Compared as ordered lists: the labels must follow the grid row by row, not just hold the
    // same assets.
    EXPECT_EQ(labelled, shown);

    // A cancelled advanced search keeps the last search; an accepted one runs its
    // terms in the scope, under the same heading.
    const BoundStatement before = form.state().WhereText;
    // Stands in for the dialog; returning false means the user cancelled.
    form.runAdvanced = [](frm_Comm_AdvanceSearch&) { return false; };
    form.imgAdvance_Click();
    EXPECT_EQ(form.state().WhereText, before);
    // Set while the form is already open, so the next search must pick up the scope as it stands
    // at that moment.
    DepartRestrictSql = QStringLiteral(" tAssetsStock.fDepartId<>'D2' ");
    // An accepted dialog both returns true and clears its cancel flag, then hands over its
    // condition with the values kept apart from the text.
    form.runAdvanced = [](frm_Comm_AdvanceSearch& d) {
        d.outPPIsCancel = false;
        d.outPPCondition = BoundStatement(QStringLiteral(" where fMoney > ? or fMoney < ?"), {150, 0});
        return true;
    };
    form.imgAdvance_Click();
    // Sums over 150 belong to b2, b3 and b6; the scope removes the last two.
    EXPECT_EQ(gridIds(*form.fpSpread1), Ids{"b2"});
    EXPECT_EQ(dueHeading(), QStringLiteral("待报废日期")) << "after an advanced search";
    form.Toolbar2_ButtonClick(QStringLiteral("PrintLabel"));
    // The labels now come from the advanced search's rows and not from the earlier list.
    EXPECT_EQ(labelled, Ids{"b2"});
    // Ctrl+End in any control closes the form at once.
    QTest::keyClick(form.TAVIXuclWillQuitSearch1->txtfModSpec, Qt::Key_End, Qt::ControlModifier);
    EXPECT_FALSE(form.isVisible());
}

// The printout read back from PDF: the list's title, the months of the rows (the
// browse: the months searched, not the pickers as they stand now), the user's sort.
TEST_P(AssetDetailReportsTest, PrintoutsCarryTitleMonthsAndTheUsersSort)
{
    if (IsSkipped())
        return;
    test::MessageRecorder boxes;
    QTemporaryDir dir;
    frm_Rpt_WillQuitBrowse form;
    form.resize(1200, 700);
    form.show();
    form.DTPicker1->setDate(Feb);
    form.DTPicker2->setDate(Apr);
    form.TreeView1_NodeClick(QStringLiteral("A"));
    ASSERT_EQ(gridIds(*form.fpSpread1), (Ids{"b6", "b1", "b8", "b9", "b2"}));
    // An option click lists the new tree's root at once, its picker disabled.
    form.txtfStyleID->setText(QStringLiteral("12"));
    // The filter works on the path, so the test sets it together with the visible id.
    form.StyleFilterPath = QStringLiteral("A.12");
    // The click alone starts the search; the pickers still hold February to April, and category 12
    // leaves only b9.
    form.option(1)->click();
    EXPECT_EQ(gridIds(*form.fpSpread1), Ids{"b9"});
    // Here the category's picker is disabled and the "A.12" filter no longer narrows the list: all
    // five assets are back.
    form.option(3)->click();
    EXPECT_FALSE(form.cmdSearchClass->isEnabled());
    EXPECT_EQ(gridIds(*form.fpSpread1), (Ids{"b6", "b1", "b8", "b9", "b2"}));
    // The user sorts by money, descending.
    int moneyCol = 0;
    for (int c = 1; c <= form.fpSpread1->maxCols(); ++c)
        if (form.fpSpread1->colId(c).compare(QStringLiteral("dfmoney"), Qt::CaseInsensitive) == 0)
            moneyCol = c;
    // Columns count from 1, so 0 means the column was not found.
    ASSERT_GT(moneyCol, 0);
    // Repeats by hand what a click on the heading would bring about: rows sorted, arrow set, then
    // the signal that tells the form of the user's sort.
    form.fpSpread1->sortRows(moneyCol, SortIndicator::Descending);
    form.fpSpread1->setSortIndicator(moneyCol, SortIndicator::Descending);
    emit form.fpSpread1->afterUserSort(moneyCol);
    // The pickers are moved without a new search. A printout that read them now would carry 2030,
    // which is ruled out below.
    form.DTPicker1->setDate(QDate(2030, 1, 1));
    form.DTPicker2->setDate(QDate(2030, 2, 1));
    const QString pdf = dir.filePath(QStringLiteral("browse.pdf"));
    // Stands in for the preview window: shows it, waits until its first layout is finished and
    // prints the sheet to a PDF file. The checks inside leave only this lambda when they fail.
    form.showPreview = [&](frm_Prt_PrintView& view) {
        view.show();
        QTRY_VERIFY_WITH_TIMEOUT(view.firstLayoutDone(), 10000);
        EXPECT_EQ(view.fpSpread1->printOrientation(), PrintOrientation::Landscape);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        QString error;
        EXPECT_TRUE(view.fpSpread1->printSheet(printer, &error)) << error.toStdString();
    };
    form.Toolbar1_ButtonClick(QStringLiteral("print"));
    QString error;
    const QString text = test::PdfPageTexts(pdf, &error).join(QString());
    ASSERT_FALSE(text.isEmpty()) << error.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("待报废固定资产明细表")));
    // The dot in the pattern accepts any one character between the two months.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("2024-02.2024-04")))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("2030")));
    // Descending money: b6 (400), b2 (200), b1 (100), b9 (20), b8 (10).
    std::vector<qsizetype> at;
    // Collects where each id first stands in the text; the word boundaries keep an id from
    // matching inside a longer word. Rising positions then mean the rows were printed in the
    // sorted order.
    for (const char* id : {"b6", "b2", "b1", "b9", "b8"})
        at.push_back(text.indexOf(QRegularExpression(QStringLiteral("\\b%1\\b").arg(QLatin1String(id)))));
    for (size_t i = 0; i + 1 < at.size(); ++i)
        EXPECT_LT(at[i], at[i + 1]) << i;

    // Export writes what filled the grid.
    const QString xlsx = dir.filePath(QStringLiteral("browse.xlsx"));
    // Answers the save dialog with a fixed path. `setHandler` returns the handler it replaces,
    // which is put back right after the export so that other tests are not affected.
    const auto previous = SaveFileDialog::setHandler([&](const SaveFileRequest&) { return std::optional(xlsx); });
    form.Toolbar1_ButtonClick(QStringLiteral("export"));
    SaveFileDialog::setHandler(previous);
    const QJsonArray rows = test::ReadWorkbook(xlsx, &error).value(QStringLiteral("rows")).toArray();
    // One row more than the five assets. No asset ends in 2030, so an export that searched again
    // with the moved pickers would come out shorter.
    EXPECT_EQ(rows.size(), 1 + 5) << error.toStdString();
}

TEMVORA_INSTANTIATE_DB_TEST(AssetDetailReportsTest);

// The demonstration register: each form's opening search lists rows (this month's
// additions, assets whose depreciation ends this month), printed and exported in
// both languages; pictures go to $TEMVORA_SNAPSHOT_DIR when it is set.
class DemoAssetDetailReportsTest : public test::DbTest {
protected:
    // Picks the demonstration database; this class inserts no rows of its own, so its test can
    // check only that rows exist, not which ones.
    dbsetup::DatabaseKind kind() const override { return dbsetup::DatabaseKind::Demo; }
    // A failed ASSERT leaves the test before its own last line, so the language has to be put back
    // here as well.
    void TearDown() override
    {
        IsEnglish = false;
        CurrentUserId.clear();
        test::DbTest::TearDown();
    }
};

TEST_P(DemoAssetDetailReportsTest, OpeningSearchesListPrintAndExportInBothLanguages)
{
    if (IsSkipped())
        return;
    test::MessageRecorder boxes;
    CurrentUserId = QStringLiteral("admin");
    QTemporaryDir dir;
    const QString snapshots = qEnvironmentVariable("TEMVORA_SNAPSHOT_DIR");
    // The PDF files go to the snapshot directory when one is set; the workbooks always go to the
    // temporary directory, which is deleted with `dir`.
    const QString out = snapshots.isEmpty() ? dir.path() : snapshots;
    for (bool english : {false, true}) {
        IsEnglish = english;
        const QString lang = english ? QStringLiteral("en") : QStringLiteral("zh");
        frm_Rpt_AssetDetail detailForm;
        frm_Rpt_WillQuitBrowse browseForm;
        frm_Rpt_WillQuit listForm;
        const std::pair<const char*, QWidget*> forms[] = {
            {"detail", &detailForm}, {"browse", &browseForm}, {"list", &listForm}};
        // The detail report and the list need a search to be started. The browse gets none here,
        // so it has to fill its grid by itself by the time it is shown.
        detailForm.TreeView1_NodeClick(QStringLiteral("A"));
        listForm.imgSearch_Click();
        for (const auto& [name, form] : forms) {
            SCOPED_TRACE(std::string(name) + " " + lang.toStdString());
            form->resize(1200, 760);
            form->show();
            // Lets pending events run, so that the form has been laid out and painted before it is
            // grabbed.
            QTest::qWait(20);
            SpreadGrid* grid = form == &detailForm ? detailForm.fpSpread1
                             : form == &browseForm ? browseForm.fpSpread1 : listForm.fpSpread1;
            ASSERT_GT(grid->maxRows(), 0);
            // The first row must be a real one: a grid holding nothing but its total row would
            // pass the count above.
            EXPECT_NE(grid->getText(1, 1), QStringLiteral("合计"));
            if (!snapshots.isEmpty())
                form->grab().save(QStringLiteral("%1/%2_%3.png").arg(snapshots, QLatin1String(name), lang));
            const QString pdf = QStringLiteral("%1/%2_%3.pdf").arg(out, QLatin1String(name), lang);
            // Holds `pdf` by reference, which ends with this pass of the loop, so the copy given
            // to a form is good only for the click that follows.
            const auto print = [&](frm_Prt_PrintView& view) {
                view.show();
                QTRY_VERIFY_WITH_TIMEOUT(view.firstLayoutDone(), 10000);
                QPrinter printer(QPrinter::HighResolution);
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(pdf);
                QString error;
                EXPECT_TRUE(view.fpSpread1->printSheet(printer, &error)) << error.toStdString();
            };
            const QString xlsx = QStringLiteral("%1/%2_%3.xlsx").arg(dir.path(), QLatin1String(name), lang);
            const auto previous = SaveFileDialog::setHandler([&](const SaveFileRequest&) { return std::optional(xlsx); });
            // The list form has its own hook and toolbar method. The other two are both a
            // `ReportTreeFrame`, which is what makes the static cast below valid; a form of
            // another kind added to `forms` would need its own branch.
            if (form == &listForm) {
                listForm.showPreview = print;
                listForm.Toolbar1_ButtonClick(QStringLiteral("print"));
                listForm.Toolbar1_ButtonClick(QStringLiteral("export"));
            } else {
                auto* frame = static_cast<ReportTreeFrame*>(form);
                frame->showPreview = print;
                frame->Toolbar1_ButtonClick(QStringLiteral("print"));
                frame->Toolbar1_ButtonClick(QStringLiteral("export"));
            }
            SaveFileDialog::setHandler(previous);
            QString error;
            const QStringList pages = test::PdfPageTexts(pdf, &error);
            ASSERT_FALSE(pages.isEmpty()) << error.toStdString();
            // Only the detail report's title changes with the language; the browse and the list
            // print the Chinese title in both.
            const char* title = form == &detailForm ? (english ? "Asset Detail Report" : "资产分类明细报表")
                                                    : "待报废固定资产明细表";
            EXPECT_TRUE(pages.front().contains(QString::fromUtf8(title))) << pages.front().toStdString();
            const QJsonArray rows = test::ReadWorkbook(xlsx, &error).value(QStringLiteral("rows")).toArray();
            // More than one row, so that a workbook holding a single line does not pass.
            EXPECT_GT(rows.size(), 1) << error.toStdString();
        }
    }
    IsEnglish = false;
}

TEMVORA_INSTANTIATE_DB_TEST(DemoAssetDetailReportsTest);

} // namespace
