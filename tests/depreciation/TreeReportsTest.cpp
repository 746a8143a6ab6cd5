// The node reports on a small register (both engines): listed rows and totals,
// exact subtrees, month and year bounds, the depreciation table's months, the
// increase and decrease figures, the data scope, and the forms driven offscreen
// (period check, print of the computed period, grid headers, registration).
#include "MessageRecorder.h"
#include "OutsideReaders.h"
#include "TestDb.h"

#include "basedata/CodeTreeView.h"
#include "core/Fixed.h"
#include "core/Globals.h"
#include "depreciation/DepreciationRegistration.h"
#include "depreciation/NodeReport.h"
#include "depreciation/TreeReportForms.h"
#include "depreciation/TreeReports.h"
#include "formkit/FormRegistry.h"
#include "grid/SaveFileDialog.h"
#include "grid/SpreadGrid.h"
#include "reportdef/frm_Prt_PrintView.h"
#include "security/Rights.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QJsonArray>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace temvora;

namespace {

struct FixtureAsset {
    const char* id;
    const char* style;
    const char* depart; // nullptr: none
    const char* use;
    const char* type;
    int number;
    double money;
    double total;
    double month;
    QDate account;
    QDate quit;
};

class TreeReportsTest : public test::DbTest {
protected:
    void SetUp() override
    {
        test::DbTest::SetUp();
        if (IsSkipped())
            return;
        const auto exec = [&](const char* sql, const QVariantList& v) {
            ASSERT_TRUE(db().exec(QString::fromUtf8(sql), v)) << db().lastError().toStdString();
        };
        // Sibling categories "1" and "12": ids of different widths.
        for (const auto& [id, parent, path, name] :
             {std::tuple{"1", "A", "A.1", "机器"}, {"11", "1", "A.1.11", "车床"}, {"12", "A", "A.12", "电脑"}})
            exec("INSERT INTO tStyle (fStyleID, fStyleNo, fStyleName, fParentID, fParentIDPath) VALUES (?,?,?,?,?)",
                 {id, id, QString::fromUtf8(name), parent, path});
        for (const auto& [id, parent, path, name] :
             {std::tuple{"D1", "A", "A.", "财务部"}, {"D2", "A", "A.", "生产部"}, {"D3", "D1", "A.D1.", "会计科"}})
            exec("INSERT INTO tDepartment (fDepartID, fDepartNo, fDepartName, fParentID, fParentIDPath) VALUES (?,?,?,?,?)",
                 {id, id, QString::fromUtf8(name), parent, path});
        exec("INSERT INTO tStoreSite (fStoreID, fStoreSiteNo, fStoreSiteName, fParentID, fParentIDPath) VALUES (?,?,?,?,?)",
             {"S1", "S1", QStringLiteral("仓库"), "A", "A."});
        exec("INSERT INTO tUseOfAsset (fUseOfAssetId, fUseOfAssetNo, fUseOfAssetName) VALUES (?,?,?)",
             {"U1", "01", QStringLiteral("办公")});
        exec("INSERT INTO tUseOfAsset (fUseOfAssetId, fUseOfAssetNo, fUseOfAssetName) VALUES (?,?,?)",
             {"U2", "02", QStringLiteral("生产")});
        const FixtureAsset assets[] = {
            {"a1", "1", "D1", "U1", "1", 1, 1000, 100, 10, {2023, 6, 15}, {}},
            {"a2", "11", "D3", "U1", "2", 2, 500, 50, 5, {2024, 3, 1}, {}},          // entered on the 1st
            {"a3", "12", "D2", "U2", "1", 1, 300, 30, 3, {2023, 1, 1}, {2024, 3, 31}}, // quit on the last day
            {"a4", "1", "D2", "U2", "1", 1, 200, 20, 2, {2022, 1, 1}, {2024, 3, 1}},   // quit on the 1st
            {"a5", "1", "D1", "U1", "3", 1, 999, 0, 0, {2023, 1, 1}, {}},              // a component
            {"a6", "1", nullptr, "U1", "1", 1, 70, 7, 7, {2023, 1, 1}, {}},            // no department
            {"a7", "11", "D3", "U1", "1", 1, 100, 1.5, 1.5, {2024, 2, 29}, {}},
            {"a8", "12", "D2", "U2", "1", 1, 250, 25, 2.5, {2020, 1, 1}, {2024, 2, 1}},
            {"a9", "12", "D2", "U2", "1", 1, 10, 0.125, 0, {2023, 5, 1}, {}},
        };
        const Dialect& d = db().dialect();
        for (const FixtureAsset& a : assets)
            exec("INSERT INTO tAssetsStock (fAssetId, fBarCode, fStyleId, fDepartId, fStoreSiteId, fUseOfAssetId, "
                 "fAssetType, fNumber, fMoney, fTotalDepreciation, fMonthDepreciation, fAccountDate, fQuitDate) "
                 "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)",
                 {a.id, a.id, a.style, a.depart ? QVariant(a.depart) : QVariant(QMetaType(QMetaType::QString)), "S1",
                  a.use, a.type, a.number, a.money, a.total, a.month, d.dateParam(a.account),
                  a.quit.isValid() ? d.dateParam(a.quit) : QVariant(QMetaType(QMetaType::QString))});
        for (const auto& [month, asset, amount] : {std::tuple{"2023-12", "a1", 7.0}, {"2024-02", "a1", 10.0},
                                                   {"2024-03", "a1", 10.0}, {"2024-03", "a2", 5.0}, {"2024-03", "a3", 3.0}})
            exec("INSERT INTO tBalance (fMonth, fAssetId, fMonthDepreciation) VALUES (?,?,?)", {month, asset, amount});
        for (const char* m : {"2024-01", "2024-02", "2024-03"})
            exec("INSERT INTO tBalanceHistory (fYearMonth) VALUES (?)", {m});
    }
    void TearDown() override
    {
        DepartRestrictSql.clear();
        StyleRestrictSql.clear();
        IsEnglish = false;
        CurrentUserId.clear();
        test::DbTest::TearDown();
    }
    NodeReportEngine engineFor(ReportDimension d, ReportFilters f = {}) { return NodeReportEngine(db(), d, f); }
    static std::vector<QString> cellsOf(const NodeReportTable& t, const QString& name)
    {
        for (const auto& r : t.rows)
            if (r.node.name == name)
                return r.cells;
        return {};
    }
    static std::vector<QString> namesOf(const NodeReportTable& t)
    {
        std::vector<QString> names;
        for (const auto& r : t.rows)
            names.push_back(r.node.name);
        return names;
    }
    using Cells = std::vector<QString>;
};

const QDate March(2024, 3, 1);

TEST(TreeReportCells, AmountTotalsAndRounding)
{
    struct Case { double v; const char* amount; const char* total; } cases[] = {
        {0.004, "", "0.004"}, {0.006, "0.006", "0.006"}, {-0.004, "", "-0.004"}, {0.0, "", ""},
        {1234.5, "1234.5", "1234.5"}, {-12.25, "-12.25", "-12.25"}, {1234567.891, "1234567.891", "1234567.891"}};
    for (const Case& c : cases) {
        EXPECT_EQ(AmountCellText(c.v), QString::fromLatin1(c.amount)) << c.v;
        EXPECT_EQ(TotalCellText(c.v), QString::fromLatin1(c.total)) << c.v;
    }
    for (const auto& [v, r] : {std::pair{2.675, 2.68}, {-2.675, -2.68}, {0.125, 0.13}, {1.004999, 1.0}})
        EXPECT_DOUBLE_EQ(Round2(v), r) << v;
}

TEST_P(TreeReportsTest, MovementRowsTotalsSubtreesAndMonthBounds)
{
    if (IsSkipped())
        return;
    NodeReportTable t;
    QString error;
    // Root, box clear: the top-level nodes; node "1" never counts the assets of "12";
    // entered on the 1st = addition, quit on the last day = disposal, quit on the
    // 1st = opening and disposal, components and assets without a department nowhere.
    ASSERT_TRUE(BuildMovementReport(engineFor(ReportDimension::Category), March, March, "A", false, &t, &error))
        << error.toStdString();
    EXPECT_EQ(namesOf(t), (std::vector<QString>{"机器", "电脑"}));
    EXPECT_EQ(cellsOf(t, "机器"), (Cells{"3", "1300", "2", "500", "1", "200", "4", "1600"}));
    EXPECT_EQ(cellsOf(t, "电脑"), (Cells{"2", "310", "", "", "1", "300", "1", "10"}));
    const Cells rootTotals{"5", "1610", "2", "500", "2", "500", "5", "1610"};
    EXPECT_EQ(t.totals, rootTotals);

    // Box checked: every node in path order; the totals still only the top level.
    ASSERT_TRUE(BuildMovementReport(engineFor(ReportDimension::Category), March, March, "A", true, &t, &error));
    EXPECT_EQ(namesOf(t), (std::vector<QString>{"机器", "车床", "电脑"}));
    EXPECT_EQ(cellsOf(t, "车床"), (Cells{"1", "100", "2", "500", "", "", "3", "600"}));
    EXPECT_EQ(t.totals, rootTotals);

    // A non-root node: its totals equal its own row, with or without the box.
    for (bool below : {false, true}) {
        ASSERT_TRUE(BuildMovementReport(engineFor(ReportDimension::Category), March, March, "A.1", below, &t, &error));
        EXPECT_EQ(t.rows.size(), below ? 2u : 1u);
        EXPECT_EQ(t.totals, cellsOf(t, "机器"));
    }
    // By department with a category filter on "1": only its subtree counts.
    ASSERT_TRUE(BuildMovementReport(engineFor(ReportDimension::Department, {"A.1", "", ""}), March, March, "A", false,
                                    &t, &error));
    EXPECT_EQ(cellsOf(t, "生产部"), (Cells{"1", "200", "", "", "1", "200", "", ""}));
    EXPECT_EQ(cellsOf(t, "财务部"), (Cells{"2", "1100", "2", "500", "", "", "4", "1600"}));
}

TEST_P(TreeReportsTest, EngineAgreesWithAPerNodeQuery)
{
    if (IsSkipped())
        return;
    // The per-node definition written plainly: one aggregate per node and measure.
    const Dialect& d = db().dialect();
    const QString base = QStringLiteral(
        "SELECT SUM(fNumber), SUM(fMoney) FROM v_AssetsStock WHERE fAssetType <> '3' AND fDepartIdPath IS NOT NULL "
        "AND fStoreIdPath IS NOT NULL AND (fStyleIdPath = ? OR fStyleIdPath LIKE ?) AND ");
    const QString measures[] = {QStringLiteral("fAccountDate < ? AND (fQuitDate IS NULL OR fQuitDate >= ?)"),
                                QStringLiteral("fAccountDate >= ? AND fAccountDate <= ?"),
                                QStringLiteral("fQuitDate >= ? AND fQuitDate <= ?"),
                                QStringLiteral("fAccountDate <= ? AND (fQuitDate IS NULL OR fQuitDate > ?)")};
    const QDate S(2024, 1, 1), E(2024, 12, 31);
    const QVariantList bounds[] = {{d.dateParam(S), d.dateParam(S)}, {d.dateParam(S), d.dateParam(E)},
                                   {d.dateParam(S), d.dateParam(E)}, {d.dateParam(E), d.dateParam(E)}};
    NodeReportTable t;
    QString error;
    ASSERT_TRUE(BuildMovementReport(engineFor(ReportDimension::Category), S, QDate(2024, 12, 1), "A", true, &t, &error));
    for (const auto& row : t.rows) {
        for (int m = 0; m < 4; ++m) {
            const Recordset rs = db().query(base + measures[m],
                                            QVariantList{row.node.idPath, row.node.idPath + ".%"} + bounds[m]);
            ASSERT_TRUE(rs.isOpen()) << rs.error().toStdString();
            for (int k = 0; k < 2; ++k) {
                const QVariant v = rs.valueAt(0, k);
                EXPECT_EQ(row.cells[size_t(2 * m + k)], v.isNull() ? QString() : QString::number(v.toDouble(), 'g', 15))
                    << row.node.idPath.toStdString() << " measure " << m;
            }
        }
    }
}

TEST_P(TreeReportsTest, DepreciationTableMonths)
{
    if (IsSkipped())
        return;
    NodeReportTable t;
    QString error;
    struct Case {
        const char* period;
        Cells machines;
        Cells computers;
        Cells totals;
    } cases[] = {
        // Booked on 29 February and quit on 1 February count in the month after.
        {"2024-03", {"10", "1.5", "", "15"}, {"", "", "2.5", "3"}, {"10", "1.5", "2.5", "18"}},
        // January reads December before; a never-posted month leaves column 2 empty.
        {"2024-01", {"7", "", "", ""}, {"", "", "", ""}, {"7", "", "", ""}},
        {"2024-02", {"", "", "", "10"}, {"", "", "", ""}, {"", "", "", "10"}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(BuildDepreciationTable(engineFor(ReportDimension::Category), c.period, "A", false, &t, &error))
            << error.toStdString();
        EXPECT_EQ(cellsOf(t, "机器"), c.machines) << c.period;
        EXPECT_EQ(cellsOf(t, "电脑"), c.computers) << c.period;
        EXPECT_EQ(t.totals, c.totals) << c.period;
    }
    // By use: every use listed and every row in the totals.
    ASSERT_TRUE(BuildDepreciationTable(engineFor(ReportDimension::Use), "2024-03", "A", false, &t, &error));
    EXPECT_EQ(namesOf(t), (std::vector<QString>{"办公", "生产"}));
    EXPECT_EQ(cellsOf(t, "办公"), (Cells{"10", "1.5", "", "15"}));
    EXPECT_EQ(t.totals, (Cells{"10", "1.5", "2.5", "18"}));
}

TEST_P(TreeReportsTest, IncreaseDecreaseFigures)
{
    if (IsSkipped())
        return;
    NodeReportTable t;
    QString error;
    ASSERT_TRUE(BuildAddDecReport(engineFor(ReportDimension::Category), March, "A", false, &t, &error))
        << error.toStdString();
    // "机器": the 2024 entrant a2's booked 5.00 no longer lowers the opening
    // accumulated depreciation (120 - 20 = 100, not 95); components count here.
    EXPECT_EQ(cellsOf(t, "机器"),
              (Cells{"2199", "", "600", "200", "2599", "100", "25", "20", "105", "2099", "575", "180", "2494"}));
    // 0.125 is rounded to 0.13 alike on both engines before summing.
    EXPECT_EQ(cellsOf(t, "电脑"),
              (Cells{"560", "", "", "550", "10", "52.13", "3", "55", "0.13", "507.87", "-3", "495", "9.87"}));
    EXPECT_EQ(t.totals[1], QString());
    EXPECT_EQ(t.totals[5], QStringLiteral("152.13"));
}

TEST_P(TreeReportsTest, AnAmountOfSixteenDigitsShowsToTheCentInEveryReportAndItsTotals)
{
    if (IsSkipped())
        return;
    NodeReportTable t;
    QString error;
    ASSERT_TRUE(BuildMovementReport(engineFor(ReportDimension::Category), March, March, "A", false, &t, &error));
    const Cells before = t.totals;
    // The largest amount each engine's column keeps exactly (the file database's
    // doubles hold sixteen digits; the server's NUMERIC(18,2) eighteen), held by
    // an asset of a category of its own.
    const Money value = Money::fromText(isSqlite() ? u"12345678901234.56" : u"9999999999999999.99");
    const Money total = Money::fromText(isSqlite() ? u"1234567890123.45" : u"999999999999999.97");
    const Money month = Money::fromText(isSqlite() ? u"123456789012.34" : u"99999999999999.99");
    const Dialect& d = db().dialect();
    ASSERT_TRUE(db().exec("INSERT INTO tStyle (fStyleID, fStyleNo, fStyleName, fParentID, fParentIDPath) "
                          "VALUES ('13', '13', '大楼', 'A', 'A.13')"));
    ASSERT_TRUE(db().exec("INSERT INTO tAssetsStock (fAssetId, fBarCode, fStyleId, fDepartId, fStoreSiteId, "
                          "fUseOfAssetId, fAssetType, fNumber, fMoney, fTotalDepreciation, fMonthDepreciation, "
                          "fAccountDate) VALUES ('big', 'big', '13', 'D1', 'S1', 'U1', '1', 1, ?, ?, ?, ?)",
                          {value.toValue(), total.toValue(), month.toValue(), d.dateParam(QDate(2023, 1, 1))}))
        << db().lastError().toStdString();
    ASSERT_TRUE(db().exec("INSERT INTO tBalance (fMonth, fAssetId, fMonthDepreciation) VALUES ('2024-03', 'big', ?)",
                          {month.toValue()}));

    const QString v = value.toPlainString();
    ASSERT_TRUE(BuildMovementReport(engineFor(ReportDimension::Category), March, March, "A", false, &t, &error))
        << error.toStdString();
    EXPECT_EQ(cellsOf(t, "大楼"), (Cells{"1", v, "", "", "", "", "1", v}));
    ASSERT_EQ(t.totals.size(), before.size());
    EXPECT_EQ(t.totals[1], (Money::fromText(before[1]) + value).toPlainString());
    EXPECT_EQ(t.totals[7], (Money::fromText(before[7]) + value).toPlainString());

    ASSERT_TRUE(BuildAddDecReport(engineFor(ReportDimension::Category), March, "A", false, &t, &error))
        << error.toStdString();
    const Cells big = cellsOf(t, "大楼");
    ASSERT_EQ(big.size(), 13u);
    EXPECT_EQ(big[0], v);
    EXPECT_EQ(big[4], v);
    // Opening accumulated: the total less what was booked this year.
    EXPECT_EQ(big[5], (total - month).toPlainString());
    EXPECT_EQ(big[6], month.toPlainString());
    EXPECT_EQ(big[8], total.toPlainString());
    EXPECT_EQ(big[9], (value - total + month).toPlainString());
    EXPECT_EQ(big[12], (value - total).toPlainString());

    ASSERT_TRUE(BuildDepreciationTable(engineFor(ReportDimension::Category), "2024-03", "A", false, &t, &error))
        << error.toStdString();
    EXPECT_EQ(cellsOf(t, "大楼"), (Cells{"", "", "", month.toPlainString()}));
    EXPECT_EQ(t.totals[3], (Money::fromText(u"18") + month).toPlainString());
    // Reading the reports changed no stored value.
    EXPECT_EQ(Money::fromValue(db().scalar("SELECT fMoney FROM tAssetsStock WHERE fAssetId = 'big'")), value);
}

TEST_P(TreeReportsTest, ScopeHidesARestrictedDepartmentEverywhere)
{
    if (IsSkipped())
        return;
    DepartRestrictSql = QStringLiteral(" tAssetsStock.fDepartId<>'D2' ");
    NodeReportTable t;
    QString error;
    ASSERT_TRUE(BuildMovementReport(engineFor(ReportDimension::Department), March, March, "A", false, &t, &error))
        << error.toStdString();
    EXPECT_EQ(cellsOf(t, "生产部"), Cells(8, QString()));
    ASSERT_TRUE(BuildDepreciationTable(engineFor(ReportDimension::Category), "2024-03", "A", false, &t, &error));
    EXPECT_EQ(cellsOf(t, "电脑"), Cells(4, QString()));
    ASSERT_TRUE(BuildAddDecReport(engineFor(ReportDimension::Category), March, "A", false, &t, &error));
    EXPECT_EQ(cellsOf(t, "电脑"), Cells(13, QString()));
    EXPECT_EQ(cellsOf(t, "机器")[0], QStringLiteral("1999")); // a4 of D2 gone
}

TEST_P(TreeReportsTest, FormsBuildPrintTheComputedPeriodAndRefuseAnUnpostedMonth)
{
    if (IsSkipped())
        return;
    test::MessageRecorder boxes;
    CurrentUserId = QStringLiteral("admin");
    RegisterDepreciation();
    for (const char* name : {"frm_Rpt_Balance", "frm_Rpt_AssetDetailMonth", "frm_Rpt_AssetDetailYear",
                             "frm_Rpt_AssetAddDecReport"})
        EXPECT_TRUE(FormRegistry::instance().contains(QString::fromLatin1(name))) << name;

    frm_Rpt_AssetDetailMonth month;
    month.show();
    month.DTPicker1->setDate(March);
    month.DTPicker2->setDate(March);
    month.TreeView1_NodeClick("A");
    ASSERT_EQ(month.fpSpread1->maxRows(), 3);
    EXPECT_EQ(month.fpSpread1->getText(1, 3), QStringLiteral("合计"));
    EXPECT_EQ(month.fpSpread1->getText(3, 1), QStringLiteral("1300"));
    EXPECT_EQ(month.fpSpread1->colHeaderRows(), 2);
    EXPECT_EQ(month.fpSpread1->headerText(2, 1), QStringLiteral("期初结存"));
    EXPECT_EQ(month.fpSpread1->headerText(3, 2), QStringLiteral("金额"));
    // The month changed after the build: the printout keeps the rows' month.
    month.DTPicker2->setDate(QDate(2024, 5, 1));
    QString printed;
    int printedRows = 0;
    month.showPreview = [&](frm_Prt_PrintView& v) {
        printed = v.inPPRptHeaderMiddle;
        printedRows = v.inPPSpreadGrid->maxRows();
        EXPECT_EQ(v.fpSpread1->colHeaderRows(), 2);
    };
    month.Toolbar1_ButtonClick("Print");
    EXPECT_TRUE(printed.startsWith(QStringLiteral("统计年月：2024-03～2024-03"))) << printed.toStdString();
    EXPECT_EQ(printedRows, 3);

    // Clicks during a build: the tree, the toolbar and the close box are ignored.
    bool duringBuild = false;
    printed.clear();
    month.DTPicker2->setDate(March);
    QTimer::singleShot(0, &month, [&] {
        duringBuild = month.isBusy();
        month.Toolbar1_ButtonClick("print");
        month.TreeView1_NodeClick("1");
        month.close();
    });
    month.TreeView1_NodeClick("A");
    EXPECT_TRUE(duringBuild);
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_TRUE(month.isVisible());
    EXPECT_EQ(month.fpSpread1->maxRows(), 3);

    frm_Rpt_Balance balance;
    balance.show();
    balance.cmbYear->setCurrentText("2024");
    balance.cmbMonth->setCurrentText("04");
    emit balance.cmbMonth->activated(3);
    balance.TreeView1_NodeClick("A");
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.texts().front(), QStringLiteral("您所查询的月份没有进行过折旧！"));
    EXPECT_EQ(balance.fpSpread1->maxRows(), 0);
    balance.cmbMonth->setCurrentText("03");
    emit balance.cmbMonth->activated(2);
    balance.option(4)->click();
    EXPECT_TRUE(balance.cmdSearchClass->isEnabled());
    balance.TreeView1_NodeClick("A");
    EXPECT_EQ(balance.fpSpread1->maxRows(), 3);

    frm_Rpt_AssetDetailYear year;
    EXPECT_EQ(year.cmbfYear->count(), 151);
    year.cmbfYear->setCurrentText("2024");
    year.chkTotal->setChecked(true);
    year.TreeView1_NodeClick("A");
    EXPECT_EQ(year.fpSpread1->maxRows(), 4);

    frm_Rpt_AssetAddDecReport addDec;
    addDec.DTPicker1->setDate(March);
    addDec.TreeView1_NodeClick("A");
    EXPECT_EQ(addDec.fpSpread1->getText(7, 1), QStringLiteral("100"));
    addDec.showPreview = [&](frm_Prt_PrintView& v) {
        EXPECT_EQ(v.fpSpread1->printOrientation(), PrintOrientation::Landscape);
        EXPECT_EQ(v.fpSpread1->headerText(7, 1), QStringLiteral("累计折旧"));
    };
    addDec.Toolbar1_ButtonClick("print");

    // A department filter narrows every figure; the department tree then drops it
    // but keeps the picked id for the next pick; a cancelled pick clears it.
    TreePickResult pick{QStringLiteral("D2"), QStringLiteral("生产部"), TreePickEnd::Selected};
    QString preset;
    addDec.pickNode = [&](TreeKind, const QString& p, QWidget*) { preset = p; return pick; };
    addDec.cmdSearchDepartment_Click();
    EXPECT_EQ(addDec.DepartFilterPath, QStringLiteral("A.D2"));
    addDec.TreeView1_NodeClick("A");
    EXPECT_EQ(addDec.fpSpread1->getText(2, 1), QStringLiteral("200"));
    addDec.option(2)->click();
    EXPECT_TRUE(addDec.DepartFilterPath.isEmpty());
    EXPECT_TRUE(addDec.txtfDepartName->text().isEmpty());
    EXPECT_EQ(addDec.txtfDepartId->text(), QStringLiteral("D2"));
    EXPECT_TRUE(addDec.cmdSearchClass->isEnabled());
    EXPECT_FALSE(addDec.cmdSearchDepartment->isEnabled());
    pick = TreePickResult{QString(), QString(), TreePickEnd::Cancelled};
    addDec.cmdSearchStoreSite_Click();
    EXPECT_TRUE(addDec.StoreSiteFilterPath.isEmpty());
    addDec.option(1)->click();
    addDec.cmdSearchDepartment_Click();
    EXPECT_EQ(preset, QStringLiteral("D2"));
    EXPECT_TRUE(addDec.DepartFilterPath.isEmpty());

    // Ctrl+End asks first and stays open on No; Ctrl+Shift+End does nothing.
    addDec.show();
    boxes.shown.clear();
    boxes.answers.push_back(MsgResult::No);
    QTest::keyClick(addDec.TreeView1, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_TRUE(addDec.isVisible());
    QTest::keyClick(addDec.TreeView1, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(boxes.count(), 1);

    // Without the print right the button is hidden and its key does nothing.
    CurrentUserId.clear();
    frm_Rpt_AssetAddDecReport denied;
    bool previewed = false;
    denied.showPreview = [&](frm_Prt_PrintView&) { previewed = true; };
    denied.Toolbar1_ButtonClick("print");
    EXPECT_FALSE(previewed);
}

TEMVORA_INSTANTIATE_DB_TEST(TreeReportsTest);

class DemoTreeReportsTest : public test::DbTest {
protected:
    dbsetup::DatabaseKind kind() const override { return dbsetup::DatabaseKind::Demo; }
    void TearDown() override
    {
        DepartRestrictSql.clear();
        IsEnglish = false;
        CurrentUserId.clear();
        test::DbTest::TearDown();
    }
};

TEST_P(DemoTreeReportsTest, EveryYearBalancesAndTheDemoGroupSeesOnlyItsScope)
{
    if (IsSkipped())
        return;
    const auto value = [](const QString& s) { return s.isEmpty() ? 0.0 : s.toDouble(); };
    const QDate today = QDate::currentDate();
    QString error;
    NodeReportTable t;
    int disposalYears = 0;
    for (const ReportDimension d : {ReportDimension::Category, ReportDimension::Department, ReportDimension::StoreSite}) {
        for (int year = today.year() - 4; year <= today.year(); ++year) {
            ASSERT_TRUE(BuildMovementReport(NodeReportEngine(db(), d, {}), QDate(year, 1, 1), QDate(year, 12, 1), "A",
                                            true, &t, &error))
                << error.toStdString();
            for (const auto& row : t.rows)
                for (int k = 0; k < 2; ++k)
                    EXPECT_NEAR(value(row.cells[size_t(k)]) + value(row.cells[size_t(2 + k)])
                                    - value(row.cells[size_t(4 + k)]),
                                value(row.cells[size_t(6 + k)]), 0.005)
                        << year << " " << row.node.name.toStdString();
            if (d == ReportDimension::Category) {
                EXPECT_NE(t.totals[2], QString()) << "additions in " << year;
                disposalYears += t.totals[4].isEmpty() ? 0 : 1;
            }
        }
    }
    EXPECT_GT(disposalYears, 0);
    // The demonstration operator's group: its hidden departments count nowhere.
    const QString stored =
        db().scalar(QStringLiteral("SELECT ReDepart FROM usr_gp WHERE usr_gp_id = 'Operators'")).toString();
    const QDate thisMonth(today.year(), today.month(), 1);
    ASSERT_TRUE(BuildAddDecReport(NodeReportEngine(db(), ReportDimension::Category, {}), thisMonth, "A", false, &t, &error));
    const QString everything = t.totals[0];
    DepartRestrictSql = BuildRestrictClause(db(), stored, RestrictKind::Department, &error);
    ASSERT_FALSE(DepartRestrictSql.trimmed().isEmpty());
    ASSERT_TRUE(BuildAddDecReport(NodeReportEngine(db(), ReportDimension::Category, {}), thisMonth, "A", false, &t, &error));
    const double hidden = db().scalar(QStringLiteral("SELECT SUM(fMoney) FROM v_AssetsStock WHERE fAccountDate < ? AND "
                                                     "(fQuitDate IS NULL OR fQuitDate >= ?) AND fStyleIdPath IS NOT NULL "
                                                     "AND fDepartIdPath IS NOT NULL AND fStoreIdPath IS NOT NULL AND NOT (")
                                          + RestrictClauseFor(DepartRestrictSql, QString()) + QStringLiteral(")"),
                                      {db().dialect().dateParam(QDate(today.year(), 1, 1)),
                                       db().dialect().dateParam(QDate(today.year(), 1, 1))})
                              .toDouble();
    EXPECT_GT(hidden, 0.0);
    EXPECT_NEAR(value(t.totals[0]), value(everything) - hidden, 0.005);
}

// Each form on the demonstration register in both languages: the root with
// "统计子科目" ticked, printed to PDF (read back with pdftotext) and exported
// (read back with openpyxl); pictures go to $TEMVORA_SNAPSHOT_DIR when it is set.
TEST_P(DemoTreeReportsTest, FormsShowPrintAndExportInBothLanguages)
{
    if (IsSkipped())
        return;
    test::MessageRecorder boxes;
    CurrentUserId = QStringLiteral("admin");
    QTemporaryDir dir;
    const QString snapshots = qEnvironmentVariable("TEMVORA_SNAPSHOT_DIR");
    const QString lastMonth = QDate::currentDate().addMonths(-1).toString(QStringLiteral("yyyy-MM"));
    struct Case {
        const char* name;
        std::function<ReportTreeFrame*()> make;
        const char* title;        // printed title, Chinese
        const char* header;       // a header caption the export and the page carry
        int headerRows;
    };
    const Case cases[] = {
        {"balance", [&] { auto* f = new frm_Rpt_Balance; f->cmbYear->setCurrentText(lastMonth.left(4));
                          f->cmbMonth->setCurrentText(lastMonth.mid(5)); emit f->cmbMonth->activated(0); return f; },
         "固定资产折旧计算表", "本月计提折旧额", 1},
        {"month", [] { return new frm_Rpt_AssetDetailMonth; }, "资产分类变动表", "期初结存", 2},
        {"year", [] { return new frm_Rpt_AssetDetailYear; }, "资产分类变动年报表", "期末结存", 2},
        {"adddec", [] { return new frm_Rpt_AssetAddDecReport; }, "固定资产增减变动表", "累计折旧", 2},
    };
    for (bool english : {false, true}) {
        IsEnglish = english;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (english ? " en" : " zh"));
            std::unique_ptr<ReportTreeFrame> form(c.make());
            form->resize(1200, 760);
            form->show();
            QTest::qWait(20);
            form->chkTotal->setChecked(true);
            form->TreeView1_NodeClick(QStringLiteral("A"));
            EXPECT_GT(form->fpSpread1->maxRows(), 2);
            EXPECT_EQ(form->fpSpread1->getText(1, form->fpSpread1->maxRows()), QStringLiteral("合计"));
            if (!snapshots.isEmpty()) {
                form->grab().save(QStringLiteral("%1/%2_%3.png").arg(snapshots, QLatin1String(c.name),
                                                                       english ? "en" : "zh"));
                form->resize(1500, 950);
                QTest::qWait(20);
                form->grab().save(QStringLiteral("%1/%2_%3_large.png").arg(snapshots, QLatin1String(c.name),
                                                                             english ? "en" : "zh"));
            }
            const QString pdf = QDir(snapshots.isEmpty() ? dir.path() : snapshots).filePath(QStringLiteral("%1_%2.pdf").arg(QLatin1String(c.name), english ? "en" : "zh"));
            form->showPreview = [&](frm_Prt_PrintView& view) {
                view.show();
                QTRY_VERIFY_WITH_TIMEOUT(view.firstLayoutDone(), 10000);
                EXPECT_EQ(view.fpSpread1->colHeaderRows(), c.headerRows);
                QPrinter printer(QPrinter::HighResolution);
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(pdf);
                QString error;
                EXPECT_TRUE(view.fpSpread1->printSheet(printer, &error)) << error.toStdString();
                if (!snapshots.isEmpty())
                    view.grab().save(QStringLiteral("%1/%2_%3_preview.png").arg(snapshots, QLatin1String(c.name),
                                                                              english ? "en" : "zh"));
            };
            form->Toolbar1_ButtonClick(QStringLiteral("print"));
            QString error;
            const QStringList pages = test::PdfPageTexts(pdf, &error);
            ASSERT_FALSE(pages.isEmpty()) << error.toStdString();
            if (!english) {
                EXPECT_TRUE(pages.front().contains(QString::fromUtf8(c.title))) << pages.front().toStdString();
                EXPECT_TRUE(pages.front().contains(QString::fromUtf8(c.header))) << pages.front().toStdString();
            }
            EXPECT_TRUE(pages.join(QString()).contains(QStringLiteral("合计")));
            // Landscape: the fourteen columns fit across one sheet.
            if (QLatin1String(c.name) == QLatin1String("adddec")) {
                EXPECT_EQ(pages.size(), 1);
                // The long caption prints whole inside its header cell: below its
                // group's caption, above the first row.
                double groupBottom = -1, firstRowTop = -1;
                QString caption;
                std::vector<test::PdfWord> parts;
                for (const test::PdfWord& w : test::PdfWords(pdf, 1, &error)) {
                    if (w.text == QStringLiteral("原值"))
                        groupBottom = w.yMax;
                    else if (w.text == QStringLiteral("电子设备"))
                        firstRowTop = w.yMin;
                    else if (QStringLiteral("在建工程转入").contains(w.text))
                        parts.push_back(w);
                }
                ASSERT_GT(groupBottom, 0) << error.toStdString();
                ASSERT_GT(firstRowTop, groupBottom);
                std::sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) { return a.yMin < b.yMin; });
                for (const test::PdfWord& w : parts) {
                    caption += w.text;
                    EXPECT_GE(w.yMin, groupBottom) << w.text.toStdString();
                    EXPECT_LE(w.yMax, firstRowTop) << w.text.toStdString();
                }
                EXPECT_EQ(caption, QStringLiteral("在建工程转入"));
                // On one line: broken over two it reads as two terms.
                EXPECT_LT(parts.back().yMin - parts.front().yMin, 2.0) << "printed over two lines";
                // And on screen.
                const SpreadGrid& grid = *form->fpSpread1;
                const QFont font = grid.gridStyle().headerFont.family().isEmpty() ? grid.sheet().defaultFont()
                                                                                  : grid.gridStyle().headerFont;
                for (int col = 1; col <= grid.maxCols(); ++col)
                    if (grid.headerText(col, 2) == QStringLiteral("在建工程转入"))
                        EXPECT_GE(grid.horizontalHeader()->sectionSize(col) - 6,
                                  QFontMetrics(font).horizontalAdvance(grid.headerText(col, 2)));
            }

            const QString xlsx = dir.filePath(QStringLiteral("%1_%2.xlsx").arg(QLatin1String(c.name), english ? "en" : "zh"));
            const auto previous = SaveFileDialog::setHandler([&](const SaveFileRequest&) { return std::optional(xlsx); });
            form->Toolbar1_ButtonClick(QStringLiteral("export"));
            SaveFileDialog::setHandler(previous);
            const QJsonObject book = test::ReadWorkbook(xlsx, &error);
            const QJsonArray rows = book.value(QStringLiteral("rows")).toArray();
            ASSERT_EQ(rows.size(), form->fpSpread1->maxRows() + c.headerRows) << error.toStdString();
            if (!english) {
                QStringList headerCells;
                for (int r = 0; r < c.headerRows; ++r)
                    for (const QJsonValue& cell : rows.at(r).toArray())
                        headerCells << cell.toObject().value(QStringLiteral("v")).toVariant().toString();
                EXPECT_TRUE(headerCells.contains(QString::fromUtf8(c.header))) << headerCells.join(u'|').toStdString();
            }
            // The changes' quantities and amounts go out as numbers a spreadsheet adds up.
            if (c.headerRows == 2)
                EXPECT_EQ(test::NumbersWrittenAsText(book, c.headerRows), QStringList());
            form->close();
        }
    }
    IsEnglish = false;
}

TEMVORA_INSTANTIATE_DB_TEST(DemoTreeReportsTest);

} // namespace
