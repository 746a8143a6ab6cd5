// The consumables in-out reports on one hand-made set of bills of both stock
// models: dates, posting state, exact quantities and rounded money, the groupings'
// roots and nodes, and the window (trees, node clicks, grouping changes, print and
// export) driven through its real widgets.
#include "ConsumablesFixture.h"
#include "../grid/OutsideReaders.h"
#include "WhenShown.h"
#include "ButtonLook.h"
#include "consumables/reports/InOutReport.h"
#include "consumables/reports/InOutReportForm.h"
#include "consumables/reports/InOutReportsRegistration.h"
#include "consumables/reports/frm_Prt_ExpendableView.h"
#include "basedata/CodeTreeView.h"
#include "core/Gbk.h"
#include "formkit/FormRegistry.h"
#include "formkit/ToolbarMode.h"
#include "grid/SaveFileDialog.h"
#include "grid/SpreadGrid.h"
#include "grid/SpreadPageRenderer.h"
#include "reportdef/frm_Prt_PrintView.h"

#include <QAction>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace temvora;
using temvora::test::ConsumablesTest;

namespace {

// Both ends count. R1 is dated on the first day and R2 on the last, and both are in the expected
// figures, while R3 and K4 lie one day past kEnd and must stay out.
const QDate kStart(2026, 3, 1);
const QDate kEnd(2026, 3, 31);

// Quantity and price stay text up to the bind, so a figure such as 0.5 never passes through a C++
// double.
struct InOutLine {
    const char* bill;
    const char* no;
    const char* qty;
    const char* price;
};

// SetUp writes one set of bills into both table sets, run() turns a report into plain strings, and
// nodeOf() fetches the node a click would pass. A change to a seeded quantity, price, date or
// state changes the expected rows of several tests below.
class InOutReportsTest : public ConsumablesTest {
protected:
    void SetUp() override
    {
        ConsumablesTest::SetUp();
        // A GTEST_SKIP in the base SetUp returns from that function alone, so without this check
        // the inserts below would still run.
        if (IsSkipped())
            return;
        // This is a global setting, not a member of the fixture, so TearDown has to put it back to
        // 0 for the tests that follow.
        SystemSettings.DepartmentSort = 1;
        // C11 hangs under C1 and C2 stands beside it. A click on C1 must therefore take E1 and E2
        // and leave out E3.
        addStyle("C1", "01", "文具");
        addStyle("C11", "0101", "笔", "C1");
        addStyle("C2", "02", "纸张");
        // Both stock models get the same item numbers E1 to E3, and the prefix G or B keeps the
        // row ids apart. Bill lines name items by number, so the same lines fit either model.
        for (StockModel m : {StockModel::General, StockModel::Batch}) {
            const QString p = m == StockModel::Batch ? "B" : "G";
            addItem(m, p + "1", "E1", "C1");
            addItem(m, p + "2", "E2", "C11");
            addItem(m, p + "3", "E3", "C2");
        }
        // One firm of each type, because the supplier grouping has to list both of them.
        exec("INSERT INTO tManufacturer (fManufId, fManufNo, fManufName, fManufType) VALUES "
             "('M1', 'S1', '华达文具', '代理商'), ('M2', 'S2', '精工制造', '生产商')");
        // The department E1 sits below D1, as its path A.D1. shows, and F1 is a sibling of D1. The
        // id E1 is also an item number, but the two live in different tables.
        exec("INSERT INTO tDepartment (fDepartID, fDepartNo, fDepartName, fParentID, fParentIDPath) VALUES "
             "('D1', '01', '行政部', 'A', 'A.'), ('E1', '0101', '后勤组', 'D1', 'A.D1.'), "
             "('F1', '02', '财务部', 'A', 'A.')");
        exec("INSERT INTO tKeeper (fKeepID, fKeeperNo, fKeeperName) VALUES ('K1', '001', '张三')");
        // The empty suffix and "Order" name the two sets of bill tables. With equal content in
        // both, a single list of expected rows serves both models.
        for (const QString& twin : {QString(), QStringLiteral("Order")}) {
            // R1 and R2 should count. R3 is posted but a day late, and R4 is in range but has
            // state 0. Both carry a line of quantity 100, so a wrong date or state filter shows at
            // once in the totals.
            goodsIn(twin, "R1", kStart, "M1", "1");
            goodsIn(twin, "R2", kEnd, "M2", "1");
            goodsIn(twin, "R3", kEnd.addDays(1), "M1", "1");
            goodsIn(twin, "R4", kStart, "M1", "0");
            // R1 holds the same E1 line twice, so a query that merges equal rows would give 0.5
            // instead of 1. GONE has no item row: its quantity 2 is missing from the category
            // total 4.5 but present in the supplier total 6.5.
            const InOutLine in[] = {{"R1", "E1", "0.5", "2.00"}, {"R1", "E1", "0.5", "2.00"}, {"R1", "E2", "2.5", "1.25"},
                                    {"R2", "E3", "1", "10.00"},  {"R2", "GONE", "2", "1.00"}, {"R3", "E1", "100", "1"},
                                    {"R4", "E1", "100", "1"}};
            lines("tExpendableRukuDet" + twin, "fERukuDetID", "fERukuID", in);
            issue(twin, "K1", kStart, "D1", "1");
            issue(twin, "K2", kEnd, "E1", "1");
            issue(twin, "K3", kStart, "F1", "1");
            issue(twin, "K4", kEnd.addDays(1), "D1", "1");
            issue(twin, "K5", kStart, "D1", "0");
            // The issues that count are worth 1 x 2.00 = 2, 2 x 3.00 = 6 and 5 x 1.00 = 5,
            // together 13. K4 is a day late and K5 has state 0, so neither may add to that.
            const InOutLine out[] = {{"K1", "E1", "1", "2.00"}, {"K2", "E2", "2", "3.00"}, {"K3", "E3", "5", "1.00"},
                                     {"K4", "E1", "9", "9"},    {"K5", "E1", "7", "1"}};
            lines("tExpendableChukuDet" + twin, "fEChukuDetID", "fEChukuID", out);
        }
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown after a skipped SetUp too, so the setting is reset on that path
        // as well.
        SystemSettings.DepartmentSort = 0;
        ConsumablesTest::TearDown();
    }
    void exec(const QString& sql, const QVariantList& values = {})
    {
        // ASSERT_TRUE leaves this helper, not its caller. A failed insert marks the test as
        // failed, but the caller goes on with the next statement.
        ASSERT_TRUE(db().exec(sql, values)) << db().lastError().toStdString();
    }
    // The summary text is built from the bill id, which is where the "摘要R1" of the expected rows
    // comes from. The buyer is the same keeper K1 on each bill, so the reports show 张三 throughout.
    void goodsIn(const QString& twin, const QString& id, const QDate& date, const QString& supplier, const char* state)
    {
        exec("INSERT INTO tExpendableRuku" + twin +
                 " (fERukuID, fERukuDate, fEBuyerId, fSupplierId, fESummary, fState) VALUES (?, ?, 'K1', ?, ?, ?)",
             {id, date.toString("yyyy-MM-dd"), supplier, "摘要" + id, QString::fromLatin1(state)});
    }
    // The receiver is the keeper K1. Bills are also called K1 to K5 here, but those are ids of
    // another table.
    void issue(const QString& twin, const QString& id, const QDate& date, const QString& dept, const char* state)
    {
        exec("INSERT INTO tExpendableChuku" + twin +
                 " (fEChukuID, fEChukuDate, fEReceiverId, fEDepartId, fESummary, fState) VALUES (?, ?, 'K1', ?, ?, ?)",
             {id, date.toString("yyyy-MM-dd"), dept, "摘要" + id, QString::fromLatin1(state)});
    }
    // N is deduced from the array, so the caller passes no length.
    template <size_t N>
    void lines(const QString& table, const QString& idCol, const QString& billCol, const InOutLine (&rows)[N])
    {
        // Numbering starts again at L001 on each call, so a second call on the same table would
        // repeat line ids.
        int n = 0;
        for (const InOutLine& l : rows)
            exec(QString("INSERT INTO %1 (%2, %3, fENo, fEQty, fEPrice) VALUES (?, ?, ?, ?, ?)").arg(table, idCol, billCol),
                 {QString("L%1").arg(++n, 3, 10, QChar('0')), QString::fromLatin1(l.bill), QString::fromLatin1(l.no),
                  QString::fromLatin1(l.qty), QString::fromLatin1(l.price)});
    }
    const InOutReportShape& shapeOf(InOutKind kind, StockModel model)
    {
        for (const InOutReportShape& s : InOutReportShapes())
            if (s.kind == kind && s.model == model)
                return s;
        // With no match the first shape is returned, because the function has to hand back a
        // reference to something. A test asking for an unlisted pair would then run on the wrong
        // report and fail on its rows.
        return InOutReportShapes().front();
    }
    // The report's rows, each joined by "|".
    QStringList run(InOutKind kind, StockModel model, InOutGrouping g, const InOutNode& node = {},
                    const QDate& start = kStart, const QDate& end = kEnd)
    {
        // An empty cell shows as two bars side by side: "总计||4.5|15.13" is a total row whose
        // second cell is blank. If the report fails, the error is recorded and whatever rows the
        // result holds are still returned.
        InOutReportResult result;
        EXPECT_TRUE(RunInOutReport(db(), shapeOf(kind, model), g, node, start, end, &result))
            << result.error.toStdString();
        QStringList out;
        for (const QStringList& r : result.rows)
            out << r.join('|');
        return out;
    }
    InOutNode nodeOf(InOutKind kind, InOutGrouping g, const QString& id)
    {
        // The function returns a value, so it uses EXPECT, since ASSERT compiles only in functions
        // returning void. The lookup goes through the general model, yet the node serves both,
        // because the categories, firms and departments are shared and the bill ids are equal in
        // both sets.
        InOutNode node;
        bool found = false;
        QString error;
        EXPECT_TRUE(LookUpInOutNode(db(), shapeOf(kind, StockModel::General), g, id, &node, &found, &error));
        EXPECT_TRUE(found) << id.toStdString();
        return node;
    }
};

} // namespace

TEST_P(InOutReportsTest, BothModelsGiveTheHandCheckedFigures)
{
    using K = InOutKind;
    using G = InOutGrouping;
    // A default node narrows nothing: the report covers the whole tree, as a click on the root
    // does.
    const InOutNode root;
    // The money of E2 is 2.5 x 1.25 = 3.125, shown as 3.13. Supplier S1 has 1 + 2.5 = 3.5 pieces
    // for 2 + 3.125, shown as 5.13. Bill rows come in order of bill id, not date: K2 of 31 March
    // stands before K3 of 1 March. The detail cases reuse nodes looked up with the summary kind.
    const struct {
        const char* name;
        K kind;
        G grouping;
        InOutNode node;
        QStringList rows;
    } cases[] = {
        // Only the posted bills dated S..E count; each category only its own items; the missing item under none.
        {"goods-in by category", K::GoodsInSummary, G::Category, root,
         {"01|文具|1|2", "0101|笔|2.5|3.13", "02|纸张|1|10", "总计||4.5|15.13"}},
        {"goods-in under a category", K::GoodsInSummary, G::Category, nodeOf(K::GoodsInSummary, G::Category, "C1"),
         {"01|文具|1|2", "0101|笔|2.5|3.13", "总计||3.5|5.13"}},
        // Every supplier and maker; the missing item counts under its supplier.
        {"goods-in by supplier", K::GoodsInSummary, G::Party, root,
         {"S1|华达文具|3.5|5.13", "S2|精工制造|3|12", "总计||6.5|17.13"}},
        {"goods-in by bill", K::GoodsInSummary, G::Bill, root,
         {"R1|2026-03-01|摘要R1|张三|华达文具|5.13", "R2|2026-03-31|摘要R2|张三|精工制造|12", "总计|||||17.13"}},
        {"one bill out of range", K::GoodsInSummary, G::Bill, nodeOf(K::GoodsInSummary, G::Bill, "R3"), {"总计|||||"}},
        // Two 0.5 lines total 1; 2.5 @ 1.25 is 3.13.
        {"goods-in lines of a supplier", K::GoodsInDetail, G::Party, nodeOf(K::GoodsInSummary, G::Party, "M1"),
         {"S1|华达文具|E1|物品E1||个|2|0.5|1", "S1|华达文具|E1|物品E1||个|2|0.5|1", "S1|华达文具|E2|物品E2||个|1.25|2.5|3.13",
          "总计|||||||3.5|5.13"}},
        {"goods-in lines of a bill", K::GoodsInDetail, G::Bill, nodeOf(K::GoodsInSummary, G::Bill, "R2"),
         {"R2|2026-03-31|||||1|2|2", "R2|2026-03-31|E3|物品E3||个|10|1|10", "总计|||||||3|12"}},
        // A department row counts its own issues; a click takes the subtree, no sibling.
        {"issues by department", K::IssueSummary, G::Party, root,
         {"01|行政部|1|2", "0101|后勤组|2|6", "02|财务部|5|5", "总计||8|13"}},
        {"issues under a department", K::IssueSummary, G::Party, nodeOf(K::IssueSummary, G::Party, "D1"),
         {"01|行政部|1|2", "0101|后勤组|2|6", "总计||3|8"}},
        {"issue lines under a department", K::IssueDetail, G::Party, nodeOf(K::IssueSummary, G::Party, "D1"),
         {"行政部|张三|E1|物品E1||个|2|1|2", "后勤组|张三|E2|物品E2||个|3|2|6", "总计|||||||3|8"}},
        {"issues by bill", K::IssueSummary, G::Bill, root,
         {"K1|2026-03-01|摘要K1|行政部|张三|2", "K2|2026-03-31|摘要K2|后勤组|张三|6", "K3|2026-03-01|摘要K3|财务部|张三|5",
          "总计|||||13"}},
    };
    for (StockModel model : {StockModel::General, StockModel::Batch})
        for (const auto& c : cases)
            EXPECT_EQ(run(c.kind, model, c.grouping, c.node), c.rows)
                << c.name << (model == StockModel::Batch ? " (batch)" : " (general)");
}

TEST_P(InOutReportsTest, EmptyRangesAndZeroBillsShowTheirCells)
{
    // A start after the end: every listed row empty; the bill list only the total.
    EXPECT_EQ(run(InOutKind::IssueSummary, StockModel::General, InOutGrouping::Category, {}, kEnd, kStart),
              (QStringList{"01|文具||", "0101|笔||", "02|纸张||", "总计|||"}));
    // The total row keeps its full width of nine cells, eight of them empty, so an empty report
    // has the same columns as a filled one.
    EXPECT_EQ(run(InOutKind::IssueDetail, StockModel::Batch, InOutGrouping::Bill, {}, kEnd, kStart),
              QStringList{"总计||||||||"});
    // A posted bill without lines shows 0.00 money in the bill grouping.
    goodsIn(QString(), "R0", kStart, "M1", "1");
    // R0 sorts before R1, which has the same date, so the new bill is the first row.
    EXPECT_EQ(run(InOutKind::GoodsInSummary, StockModel::General, InOutGrouping::Bill).front(),
              "R0|2026-03-01|摘要R0|张三|华达文具|0");
}

TEST_P(InOutReportsTest, TheNodeOfAGoneRowIsNotFound)
{
    // Issue lines still point to item E3 of this category, and bill K3 still points to department
    // F1. The lookup must go by the category or department row itself, not by bills that mention
    // it.
    exec("DELETE FROM tExpendableStyle WHERE fEStyleID = 'C2'");
    exec("DELETE FROM tDepartment WHERE fDepartID = 'F1'");
    const auto& shape = shapeOf(InOutKind::IssueSummary, StockModel::General);
    for (const auto& [g, id] : {std::pair{InOutGrouping::Category, "C2"}, std::pair{InOutGrouping::Party, "F1"},
                                std::pair{InOutGrouping::Bill, "NOPE"}}) {
        InOutNode node;
        // Starting from true proves that the lookup writes false itself instead of leaving the
        // variable alone.
        bool found = true;
        QString error;
        // A missing row is an answer, not a database error, so the call still returns true.
        // Callers have to test found as well as the return value.
        ASSERT_TRUE(LookUpInOutNode(db(), shape, g, QString::fromLatin1(id), &node, &found, &error));
        EXPECT_FALSE(found) << id;
    }
}

TEST(InOutPrintHeader, GroupingPartAndLineHaveFixedGbkWidths)
{
    // The three names try padding and cutting. Forty characters of two GBK bytes make 80 bytes,
    // more than the 78 of the whole left part, so that name has to be shortened.
    for (const QString& node : {QStringLiteral("文具"), QString(40, QChar(0x6587)), QStringLiteral("所有分类")}) {
        for (bool english : {false, true}) {
            const QString h = InOutPrintHeader("分类", node, kStart, kEnd, english);
            // The header is 78 bytes of grouping text followed by 50 bytes for the dates. Widths
            // are counted in GBK bytes, so a Chinese character counts as two.
            EXPECT_EQ(GbkLength(h), 128);
            EXPECT_EQ(GbkLength(GbkLeft(h, 78)), 78);
            const QString dates = english ? "YearMonth2026-03-01～2026-03-31" : "统计日期：2026-03-01～2026-03-31";
            // The cut is made on the encoded bytes, because character 78 of the string is not byte
            // 78. If the left part were one byte too long or too short, the dates would not come
            // out whole here.
            EXPECT_EQ(GbkDecode(GbkEncode(h).mid(78)).trimmed(), dates) << english;
        }
    }
    // A date after the second argument comes back as that argument, here the 18th as the 17th. A
    // date equal to it is kept, so today itself can be picked.
    EXPECT_EQ(InOutGuardDate(QDate(2026, 12, 18), QDate(2026, 12, 17)), QDate(2026, 12, 17));
    EXPECT_EQ(InOutGuardDate(QDate(2026, 12, 17), QDate(2026, 12, 17)), QDate(2026, 12, 17));
}

// --- the window ------------------------------------------------------------------------

namespace {

// The assertion ends this helper only. After a missing button the calling test goes on, with the
// failure recorded.
void pressInOut(QToolBar* toolbar, const char* key)
{
    QAction* button = ToolbarButton(toolbar, QString::fromLatin1(key));
    ASSERT_NE(button, nullptr);
    button->trigger();
}

QStringList inOutGridRows(const SpreadGrid* grid)
{
    // Rows and columns count from 1. The cells are joined as in run(), so window and report
    // expectations read alike.
    QStringList out;
    for (int r = 1; r <= grid->maxRows(); ++r) {
        QStringList cells;
        for (int c = 1; c <= grid->maxCols(); ++c)
            cells << grid->getText(c, r);
        out << cells.join('|');
    }
    return out;
}

void clickNode(InOutReportForm& form, const QString& key)
{
    // "A" stands for the root, which has its own accessor. Other keys are the ids of the rows
    // shown in the tree.
    QTreeWidgetItem* node = key == "A" ? form.TreeView1->rootNode() : form.TreeView1->findNode(key);
    ASSERT_NE(node, nullptr) << key.toStdString();
    form.TreeView1->setCurrentItem(node);
    // The click handler is called directly, after the node has been made current, so the window
    // sees the state a real click leaves.
    form.NodeClick(node);
}

} // namespace

TEST_P(InOutReportsTest, TheWindowReportsTheClickedNodeOnly)
{
    InOutReportForm form(*InOutReportShapeByForm("frm_Exp_ChukuSummaryReportOrder"));
    form.DTPStartDate->setDate(kStart);
    form.DTPEndDate->setDate(kEnd);
    // Setting the dates runs no report. Rows appear after a node is clicked.
    EXPECT_EQ(form.fpSpread1->maxRows(), 0);
    EXPECT_EQ(form.fpSpread1->headerText(1), "分类编号");
    clickNode(form, "C1");
    // C1 brings its child C11 along: quantities 1 + 2 = 3 and money 2 + 6 = 8. The 5 pieces of C2
    // are left out.
    EXPECT_EQ(inOutGridRows(form.fpSpread1), (QStringList{"01|文具|1|2", "0101|笔|2|6", "总计||3|8"}));

    // A new grouping clears the grid and the node: the search image waits for a click.
    form.Opt2->click();
    EXPECT_EQ(form.fpSpread1->maxRows(), 0);
    EXPECT_EQ(form.fpSpread1->headerText(1), "部门编号");
    form.imgSearch->click();
    // With no node chosen the search must do nothing. Running it with an empty node would report
    // on everything.
    EXPECT_EQ(form.fpSpread1->maxRows(), 0);
    // Departments under their stored parent, root expanded only.
    ASSERT_NE(form.TreeView1->findNode("E1"), nullptr);
    EXPECT_EQ(form.TreeView1->findNode("E1")->parent(), form.TreeView1->findNode("D1"));
    EXPECT_FALSE(form.TreeView1->findNode("D1")->isExpanded());
    clickNode(form, "A");
    // Three departments and the total row.
    EXPECT_EQ(form.fpSpread1->maxRows(), 4);

    // A row deleted after loading: a message, and no report over everything.
    form.Opt1->click();
    // The tree was loaded by the click on Opt1 just before, so it still shows C2 and the node can
    // be clicked after its row is gone.
    exec("DELETE FROM tExpendableStyle WHERE fEStyleID = 'C2'");
    boxes->clear();
    clickNode(form, "C2");
    EXPECT_EQ(boxes->texts().size(), 1);
    EXPECT_EQ(form.fpSpread1->maxRows(), 0);
    // The node is dropped too, so a later search cannot run on the deleted category.
    EXPECT_FALSE(form.hasNode());

    // Exit answered with no leaves the window as it was.
    form.show();
    // The answer is queued before the press, because the question comes up while the button's
    // handler is running.
    boxes->answers.push_back(MsgResult::No);
    pressInOut(form.Toolbar1, "exit");
    EXPECT_TRUE(form.isVisible());

    // A picked future date goes back to today.
    form.DTPEndDate->setDate(QDate::currentDate().addDays(3));
    EXPECT_EQ(form.DTPEndDate->date(), QDate::currentDate());
}

TEST_P(InOutReportsTest, TheToolbarSitsBelowTheGridAtTheRightOnAWhiteGrid)
{
    for (const InOutReportShape& shape : InOutReportShapes()) {
        InOutReportForm form(shape);
        // The window must be shown before it is measured, since the layout gives the widgets their
        // final places then.
        form.show();
        const std::string name = shape.formName.toStdString();
        QStringList keys;
        for (QAction* a : form.Toolbar1->actions())
            keys << (a->isSeparator() ? QStringLiteral("|") : ToolbarKeyOf(a));
        EXPECT_EQ(keys, (QStringList{"export", "|", "print", "|", "exit"})) << name;
        // Both rectangles are mapped into the form's coordinates, because a widget's own position
        // is relative to its direct parent.
        const QRect bar(form.Toolbar1->mapTo(&form, QPoint(0, 0)), form.Toolbar1->size());
        const QRect grid(form.fpSpread1->mapTo(&form, QPoint(0, 0)), form.fpSpread1->size());
        // QRect::bottom() is the last pixel row inside the rectangle, so a toolbar directly under
        // the grid passes.
        EXPECT_GE(bar.top(), grid.bottom()) << name;
        // Up to 8 pixels are allowed between the right edges.
        EXPECT_GE(bar.right(), grid.right() - 8) << name;
        EXPECT_EQ(form.fpSpread1->gridStyle().grayArea, QColor(Qt::white)) << name;
        test::ExpectCommandButtons(form.Toolbar1, name);
    }
}

TEST_P(InOutReportsTest, TheWindowPrintsAndExportsItsGrid)
{
    InOutReportForm form(*InOutReportShapeByForm("frm_Exp_RukuDetailReport"));
    form.DTPStartDate->setDate(kStart);
    form.DTPEndDate->setDate(kEnd);
    form.Opt2->click();
    clickNode(form, "M1");
    // M1 has three lines in range, two of E1 and one of E2, plus the total row. Its bills R3 and
    // R4 add nothing.
    ASSERT_EQ(form.fpSpread1->maxRows(), 4);
    EXPECT_TRUE(form.printHeader().startsWith("供应商：华达文具"));

    const QString file = home() + "/inout.xlsx";
    // The handler answers in place of the save dialog, which would otherwise wait for a person. It
    // refers to the local file name, so the previous handler has to be back before this test ends.
    const SaveFileDialog::Handler previous =
        SaveFileDialog::setHandler([&](const SaveFileRequest&) { return std::optional<QString>(file); });
    pressInOut(form.Toolbar1, "export");
    SaveFileDialog::setHandler(previous);
    QString error;
    const QJsonObject book = test::ReadWorkbook(file, &error);
    ASSERT_FALSE(book.isEmpty()) << error.toStdString();
    const QString json = QString::fromUtf8(QJsonDocument(book).toJson());
    EXPECT_TRUE(json.contains("3.13")) << json.toStdString();
    EXPECT_TRUE(json.contains("供应商名称"));
    // Prices, quantities and money go out as numbers; the item numbers stay text.
    const QJsonArray header = book.value("rows").toArray().at(0).toArray();
    std::vector<int> amounts;
    for (int c = 0; c < header.size(); ++c)
        if (QStringList{"单价", "数量", "金额"}.contains(header.at(c).toObject().value("v").toString()))
            amounts.push_back(c);
    // Three columns must be found first. With an empty list the next check would have nothing to
    // look at and would pass.
    EXPECT_EQ(amounts.size(), 3u);
    EXPECT_EQ(test::NumbersWrittenAsText(book, 1, amounts), QStringList());

    const QString pdf = home() + "/inout.pdf";
    QString title;
    // The callback is set up before the press, since the preview is filled, printed and closed
    // while the print button is being handled. The timer routine is called by hand so the sheet is
    // filled before it goes to the PDF.
    test::whenShown<frm_Prt_PrintView>([&](frm_Prt_PrintView* view) {
        view->Timer1_Timer();
        title = view->inPPRptTitle;
        QString e;
        EXPECT_TRUE(SpreadPageRenderer::printToPdf(view->fpSpread1->sheet(), pdf, &e)) << e.toStdString();
        view->close();
    });
    pressInOut(form.Toolbar1, "print");
    EXPECT_EQ(title, "入库明细统计表");
    const QStringList pages = test::PdfPageTexts(pdf);
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_TRUE(pages.front().contains("华达文具"));
    EXPECT_TRUE(pages.front().contains("3.13"));
    EXPECT_TRUE(pages.front().contains("总计"));
    // The reader's compatibility normalisation turns "～" into "~".
    EXPECT_TRUE(pages.front().contains("2026-03-01~2026-03-31")) << pages.front().toStdString();

    // In English the printed title and the date word are the English ones.
    IsEnglish = true;
    // The window is the one already open, so this print shows that title and date word are picked
    // when printing, not when the window is built.
    SetRunLanguage(UiLanguage::English);
    const QString pdfEn = home() + "/inout_en.pdf";
    test::whenShown<frm_Prt_PrintView>([&](frm_Prt_PrintView* view) {
        view->Timer1_Timer();
        title = view->inPPRptTitle;
        QString e;
        EXPECT_TRUE(SpreadPageRenderer::printToPdf(view->fpSpread1->sheet(), pdfEn, &e)) << e.toStdString();
        view->close();
    });
    pressInOut(form.Toolbar1, "print");
    // The variable still held the Chinese title from the first print, so this also proves that the
    // second preview came up.
    EXPECT_EQ(title, "Asset month report");
    const QStringList pagesEn = test::PdfPageTexts(pdfEn);
    ASSERT_FALSE(pagesEn.isEmpty());
    EXPECT_TRUE(pagesEn.front().contains("YearMonth2026-03-01")) << pagesEn.front().toStdString();
    const QString dir = qEnvironmentVariable("TEMVORA_RENDER_DIR");
    if (!dir.isEmpty()) {
        // QFile::copy does not replace an existing file, so pictures of an earlier run stay unless
        // the folder is emptied first.
        QFile::copy(pdf, dir + "/inout_detail_print.pdf");
        QFile::copy(pdfEn, dir + "/inout_detail_print_en.pdf");
    }
}

TEST_P(InOutReportsTest, RendersEveryWindowInBothLanguages)
{
    const QString dir = qEnvironmentVariable("TEMVORA_RENDER_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "TEMVORA_RENDER_DIR not set";
    QDir().mkpath(dir);
    for (bool english : {false, true}) {
        IsEnglish = english;
        // The language is set before the form is created, so its captions are built in that
        // language.
        SetRunLanguage(english ? UiLanguage::English : UiLanguage::Chinese);
        // Two windows are drawn: a goods-in summary of the general model and an issue detail of
        // the Order tables.
        for (const char* name : {"frm_Exp_RukuSummaryReport", "frm_Exp_ChukuDetailReportOrder"}) {
            InOutReportForm form(*InOutReportShapeByForm(name));
            form.DTPStartDate->setDate(kStart);
            form.DTPEndDate->setDate(kEnd);
            form.show();
            clickNode(form, "A");
            form.grab().save(QString("%1/%2_%3.png").arg(dir, name, english ? "en" : "zh"));
            form.close();
        }
    }
}

TEST_P(InOutReportsTest, TheConsumablesPreviewPrintsItsOwnHeader)
{
    SpreadGrid grid;
    grid.setMaxCols(2);
    grid.setMaxRows(3);
    // The names are in no useful order and column 2 holds 1 to 3, so only sorting by column 2
    // downwards brings 丙 to the top.
    const char* names[] = {"乙", "甲", "丙"};
    for (int r = 1; r <= 3; ++r) {
        grid.setText(1, r, QString::fromUtf8(names[r - 1]));
        grid.setText(2, r, QString::number(r));
    }
    for (bool english : {false, true}) {
        IsEnglish = english;
        frm_Prt_ExpendableView view;
        // The view gets a pointer to the grid, which is declared outside the loop and so outlives
        // both views.
        view.inPPSpreadGrid = &grid;
        view.inPPRptTitle = "物品报表";
        view.inPPRptHeaderMiddle = "分类：文具";
        view.strTemp = "附加说明";
        view.inSortCol = 2;
        view.inSortType = 2;
        view.Timer1_Timer();
        // The page setup is built after the timer routine has filled the view, and the header is
        // read from the sheet afterwards.
        view.BuildPreviewPageSetup();
        const QString header = view.fpSpread1->sheet().printSetup().header;
        EXPECT_EQ(view.fpSpread1->sheet().printSetup().marginLeft.value, 600.0);
        EXPECT_TRUE(header.contains("分类：文具"));
        // The extra text is expected in the Chinese header and must be absent from the English
        // one.
        EXPECT_EQ(header.contains("附加说明"), !english) << header.toStdString();
        EXPECT_EQ(header.contains("Print Time"), english);
        // The Chinese wording of the print time must appear in neither language.
        EXPECT_FALSE(header.contains("打印时间"));
        EXPECT_EQ(view.fpSpread1->getText(1, 1), "丙"); // sorted by column 2, descending
    }
}

TEST(InOutReportsRegistration, TheMenuFindsTheEightWindows)
{
    RegisterInOutReports();
    for (const InOutReportShape& s : InOutReportShapes())
        EXPECT_TRUE(FormRegistry::instance().contains(s.formName)) << s.formName.toStdString();
    // Eight is the four report kinds used above times the two stock models.
    EXPECT_EQ(InOutReportShapes().size(), 8u);
    EXPECT_TRUE(FormRegistry::instance().contains("frm_Prt_ExpendableView"));
}

// The TEST_P cases run only through this instantiation. The plain TEST cases above do not depend
// on it.
TEMVORA_INSTANTIATE_DB_TEST(InOutReportsTest);
