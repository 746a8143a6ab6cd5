// Filling grids from definitions on both engines: every shipped definition runs and
// lays out its grid, the asset listing shows captions, ids, widths, state texts and
// totals, and the options (row limit, extra columns, language) behave.
#include "MessageRecorder.h"
#include "TestDb.h"

#include "core/Globals.h"
#include "grid/SpreadGrid.h"
#include "reportdef/RptSetGrid.h"

#include <QFontMetricsF>

using namespace temvora;

class ReportFillTest : public test::DbTest {
protected:
    void TearDown() override
    {
        // The language flag is global and one test turns it on, so it is put back whether that
        // test passes or not.
        IsEnglish = false;
        test::DbTest::TearDown();
    }
    // Stores one asset with a fixed monthly depreciation of 1.5 and a total of 10, so totals over
    // these columns depend only on the number of rows. A failed insert ends this helper but not
    // the calling test.
    void addAsset(const QString& id, const QString& barcode, const QString& depart, double money,
                  const QString& useStatus, const QString& statusFlag, int number = 1)
    {
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tAssetsStock (fAssetId, fBarCode, fModSpec, fDepartId, "
                                             "fMoney, fNumber, fUseStatus, fStatusFlag, fMonthDepreciation, "
                                             "fTotalDepreciation) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1.5, 10)"),
                              {id, barcode, QStringLiteral("打印机"), depart, money, number, useStatus, statusFlag}))
            << db().lastError().toStdString();
    }
    // The department whose id most assets here carry; the listing shows its name in place of the
    // id.
    void addDepartment()
    {
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tDepartment (fDepartID, fDepartNo, fDepartName, fParentID, "
                                             "fParentIDPath) VALUES ('D000000001', '01', '财务部', 'A', 'A.')")));
    }
    // The lookup ignores case: tests ask for both "dfMoney" and "dfmoney" and expect the same
    // column.
    int col(SpreadGrid& g, const char* id) { return g.findColById(QString::fromLatin1(id)); }
};

TEST_P(ReportFillTest, EveryShippedDefinitionLaysOutItsGrid)
{
    Recordset keys = db().query(QStringLiteral("SELECT Rs_No, Rs_rptSearchSql FROM T_RptSet ORDER BY Rs_No"));
    ASSERT_TRUE(keys.isOpen());
    ASSERT_GE(keys.recordCount(), 3);
    test::MessageRecorder boxes;
    for (keys.moveFirst(); !keys.eof(); keys.moveNext()) {
        const QString key = keys.text(QStringLiteral("Rs_No"));
        // A source whose tables belong to an area not built yet is passed over.
        if (!db().query(QStringLiteral("SELECT 1 FROM ") + keys.text(QStringLiteral("Rs_rptSearchSql"))
                        + QStringLiteral(" WHERE 1=2")).isOpen())
            continue;
        SpreadGrid grid;
        // The false condition still makes the engine parse and run the whole statement, so a wrong
        // table or column name shows up without needing any data.
        const ReportFillResult r = FillGridFromReportSet(grid, key, QStringLiteral(" where 1=2"), ReportFillOptions{});
        ASSERT_TRUE(r.ok) << key.toStdString() << ": " << r.error.toStdString();
        EXPECT_EQ(grid.maxRows(), 0) << key.toStdString();

        // Loads the definition separately and walks it beside the grid. The counter moves only for
        // selected columns, because the others are not in the statement and get no grid column.
        const RptSetPtr d = cls_Sys_RptSet().LoadMe(key);
        int expected = 0;
        for (const RptSetDetPtr& c : d->columns()) {
            if (!c->isSelected())
                continue;
            ++expected;
            EXPECT_EQ(grid.colId(expected), c->dRsd_ClassName) << key.toStdString();
            EXPECT_EQ(grid.headerText(expected), c->dRsd_ChineseName) << key.toStdString();
            // The definition's width is the least a column gets: a heading wider
            // than it widens it (shown whole), and nothing else does in an empty grid.
            const double width = c->dRsd_IsVisible ? c->dRsd_Width : 0;
            // Zero means a hidden column, which must stay at zero however long its heading is. A
            // shown column passes here when it kept its defined width.
            if (width == 0 || grid.colWidth(expected) == width) {
                EXPECT_DOUBLE_EQ(grid.colWidth(expected), width) << key.toStdString();
            } else {
                EXPECT_GT(grid.colWidth(expected), width) << key.toStdString();
                // A header style without a font family falls back to the sheet's default font, and
                // the heading has to be measured in the font it is drawn with.
                const QFont font = grid.gridStyle().headerFont.family().isEmpty() ? grid.sheet().defaultFont()
                                                                                  : grid.gridStyle().headerFont;
                // Widening is accepted only if the heading needs more than the defined width in
                // pixels, less 10 for the margins around the text.
                EXPECT_GT(QFontMetricsF(font).horizontalAdvance(grid.headerText(expected)),
                          width * grid.pixelsPerCharUnit() - 10)
                    << key.toStdString() << ": widened, though its heading fitted";
            }
            EXPECT_FALSE(c->dRsd_ChineseName.isEmpty() || c->dRsd_EnglishName.isEmpty()) << key.toStdString();
        }
        // The counter now holds the number of selected columns, so the grid has neither a missing
        // nor a surplus one.
        EXPECT_EQ(grid.maxCols(), expected) << key.toStdString();
        EXPECT_EQ(grid.headerFlag(1), 1) << key.toStdString();
        EXPECT_DOUBLE_EQ(grid.colWidth(0), 6);
    }
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(" | ").toStdString();
}

TEST_P(ReportFillTest, AssetListingShowsStateTextsIdsAndTotals)
{
    addDepartment();
    // The first three assets give the totals checked below: amounts 100.10 + 200.205 + 0.5 =
    // 300.805, shown as 300.81; numbers 2 + 1 + 3 = 6; monthly depreciation 3 times 1.5 = 4.5.
    addAsset("A000000001", "BC0001", "D000000001", 100.10, "1", "2", 2);
    addAsset("A000000002", "BC0002", "D000000001", 200.205, "2", "1", 1);
    addAsset("A000000003", "BC0003", "D000000001", 0.5, "3", "", 3);
    // Belongs to another department, so its 999 would show in the total if the condition were
    // lost.
    addAsset("A000000004", "BC0004", "OTHER", 999, "1", "1");

    SpreadGrid grid;
    // The first flag is the limit of a hundred rows, the second asks for the totals row.
    const QString sql = FillGridFromReportSet(grid, "RS05000010", " where fDepartId = 'D000000001' order by fBarCode",
                                              false, true);
    ASSERT_FALSE(sql.isEmpty());
    ASSERT_EQ(grid.maxRows(), 4); // three assets and the totals row
    EXPECT_EQ(grid.printOrientation(), PrintOrientation::Landscape);

    const int id = col(grid, "dfAssetId"), status = col(grid, "dfUseStatus"), lent = col(grid, "dfStatusFlag"),
              money = col(grid, "dfMoney"), number = col(grid, "dfNumber"), depart = col(grid, "dfDepartName"),
              monthly = col(grid, "dfMonthDepreciation");
    EXPECT_EQ(id, 1);
    EXPECT_DOUBLE_EQ(grid.colWidth(id), 0); // a working column: loaded, not shown
    EXPECT_EQ(grid.getText(id, 1), "A000000001");
    EXPECT_EQ(grid.getText(2, 1), "BC0001");
    EXPECT_EQ(grid.colId(5), "dfserial");
    EXPECT_EQ(grid.getText(depart, 1), "财务部");
    // The codes 1, 2 and 3 are turned into words while the grid is filled.
    EXPECT_EQ(grid.getText(status, 1), "正常");
    EXPECT_EQ(grid.getText(status, 2), "维修");
    EXPECT_EQ(grid.getText(status, 3), "报废");
    // Flag 2 reads as lent; flag 1 leaves the cell empty.
    EXPECT_EQ(grid.getText(lent, 1), "借用");
    EXPECT_EQ(grid.getText(lent, 2), "");
    EXPECT_EQ(grid.headerText(money), "资产原值");

    EXPECT_EQ(grid.getText(2, 4), "合计");
    EXPECT_EQ(grid.getText(money, 4), "300.81");
    EXPECT_EQ(grid.getText(number, 4), "6");
    EXPECT_EQ(grid.getText(monthly, 4), "4.5");
    // The totals row leaves the id empty, so code that reads ids from the grid finds none there.
    EXPECT_EQ(grid.getText(id, 4), "");

    // Numbers look like numbers: right-aligned, amounts with two decimals, counts
    // whole; the stored texts the routines read stay as they were.
    EXPECT_EQ(grid.displayText(money, 1), "100.10");
    EXPECT_EQ(grid.displayText(money, 4), "300.81");
    EXPECT_EQ(grid.displayText(monthly, 4), "4.50");
    EXPECT_EQ(grid.displayText(number, 1), "2");
    // The stored text has no padding zero; only the displayed text is formatted to two decimals.
    EXPECT_EQ(grid.getText(money, 1), "100.1");
    const SpreadModel& sheet = grid.sheet();
    for (int c : {money, number, monthly})
        EXPECT_EQ(sheet.cellAlignment(c, 1) & Qt::AlignHorizontal_Mask, Qt::AlignRight) << c;
    EXPECT_EQ(sheet.cellAlignment(2, 1) & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
}

// A value wider than its column widens the column rather than being cut or shown
// as "###": long codes, a large amount and the total of the amounts; a very long
// text stops at a bound, and nothing narrower than its definition shrinks.
TEST_P(ReportFillTest, ValuesWiderThanTheirColumnsWidenThem)
{
    addDepartment();
    // The barcode and the two amounts are long on purpose for their columns; the total of 23500000
    // and 8600000 is 32100000, shown with two decimals and so wider still.
    addAsset("A000000001", "01000000000001", "D000000001", 23500000, "1", "1");
    addAsset("A000000002", "BC2", "D000000001", 8600000, "1", "1");
    // Gives the second asset a long serial number and a model text of 120 wide characters, far
    // beyond the bound on widening.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fSerial = ?, fModSpec = ? WHERE fAssetId = ?"),
                          {QStringLiteral("SNLJLLSTCU6DU01"), QString(120, QChar(0x8BBE)), QStringLiteral("A000000002")}));
    SpreadGrid grid;
    grid.show();
    ASSERT_FALSE(FillGridFromReportSet(grid, "RS05000010", " where fDepartId = 'D000000001' order by fBarCode", false,
                                       true).isEmpty());
    ASSERT_EQ(grid.maxRows(), 3);
    const int name = col(grid, "dfmodspec");
    // The defined widths of the selected columns in grid order. The list counts from 0 and grid
    // columns from 1, hence the c - 1 below.
    std::vector<double> defined;
    const RptSetPtr definition = cls_Sys_RptSet().LoadMe("RS05000010");
    for (const RptSetDetPtr& c : definition->columns())
        if (c->isSelected())
            defined.push_back(c->dRsd_IsVisible ? c->dRsd_Width : 0);
    ASSERT_EQ(int(defined.size()), grid.maxCols());
    for (int c = 1; c <= grid.maxCols(); ++c) {
        if (grid.colHidden(c))
            continue;
        EXPECT_GE(grid.colWidth(c), defined[size_t(c - 1)]) << c;
        // The model text is the one column allowed to be cut, since it stops at the bound checked
        // at the end.
        if (c == name)
            continue;
        // Includes the totals row, whose amount is the widest in its column.
        for (int r = 1; r <= grid.maxRows(); ++r) {
            const QString shown = grid.displayText(c, r);
            const double room = grid.columnWidth(c) - 4; // the cell's painted inset
            EXPECT_LE(QFontMetricsF(grid.sheet().cellFont(c, r)).horizontalAdvance(shown), room)
                << grid.headerText(c).toStdString() << " row " << r << ": " << shown.toStdString();
        }
    }
    EXPECT_EQ(grid.displayText(col(grid, "dfMoney"), 3), "32100000.00");
    EXPECT_LE(grid.colWidth(name), 40);
}

TEST_P(ReportFillTest, AReadThatStopsOnAnErrorLeavesNoRows)
{
    addDepartment();
    addAsset("A000000001", "BC0001", "D000000001", 1, "1", "1");
    addAsset("A000000002", "BC0002", "D000000001", 2, "1", "1");
    addAsset("A000000003", "BC0003", "D000000001", 3, "1", "1");
    // The first row reads; a later one fails while the rows are being read
    // (SQLite's abs() of the least integer, PostgreSQL's division by zero).
    const QString failing = isSqlite()
        ? QStringLiteral(" where abs(CASE WHEN fAssetId > 'A000000001' THEN -9223372036854775808 ELSE 1 END) > 0")
        : QStringLiteral(" where 1 / (CASE WHEN fAssetId > 'A000000001' THEN 0 ELSE 1 END) = 1");
    test::MessageRecorder boxes;
    SpreadGrid grid;
    const ReportFillResult r = FillGridFromReportSet(grid, "RS05000010", failing, ReportFillOptions{});
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    // The row that was read before the error must not stay, or a partial list would look like a
    // complete one.
    EXPECT_EQ(grid.maxRows(), 0);
}

// One row gets no totals; the English run totals the same columns as the
// Chinese one, whatever their headings say.
TEST_P(ReportFillTest, OneRowNoTotalsAndTheEnglishRunTotalsToo)
{
    addDepartment();
    addAsset("A000000001", "BC0001", "D000000001", 10, "1", "1");
    SpreadGrid grid;
    // Totals are asked for, but a total over one row would only repeat it.
    FillGridFromReportSet(grid, "RS05000010", "", false, true);
    EXPECT_EQ(grid.maxRows(), 1);

    addAsset("A000000002", "BC0002", "D000000001", 20, "1", "1");
    IsEnglish = true;
    FillGridFromReportSet(grid, "RS05000010", "", false, true);
    EXPECT_EQ(grid.headerText(2), "Barcode");
    // The same grid is filled again: two assets and the totals, with nothing left from the first
    // fill.
    ASSERT_EQ(grid.maxRows(), 3);
    // The word for the total is not translated, so code looking for that row can use one text in
    // both languages.
    EXPECT_EQ(grid.getText(2, 3), QStringLiteral("合计"));
    EXPECT_EQ(grid.getText(grid.findColById(QStringLiteral("dfmoney")), 3), QStringLiteral("30"));
}

TEST_P(ReportFillTest, TopHundredLimitsTheRows)
{
    Transaction tx(db());
    // 130 rows, so that the limit has something to cut. Their department is never added here, yet
    // the assets are listed all the same.
    for (int i = 0; i < 130; ++i)
        addAsset(QStringLiteral("A%1").arg(i, 9, 10, QLatin1Char('0')), QStringLiteral("B%1").arg(i), "D1", 1, "1", "1");
    ASSERT_TRUE(tx.commit());
    SpreadGrid grid;
    const QString sql = FillGridFromReportSet(grid, "RS05000010", " order by fBarCode", true, false);
    // The limit follows the caller's order clause, so the hundred rows kept are the first in
    // barcode order.
    EXPECT_TRUE(sql.endsWith("LIMIT 100")) << sql.toStdString();
    EXPECT_EQ(grid.maxRows(), 100);
}

TEST_P(ReportFillTest, ExtraColumnsFollowTheDefinitionAndAreNumberedOn)
{
    addAsset("A000000001", "BC0001", "D1", 10, "1", "1");
    ASSERT_TRUE(db().exec("UPDATE tAssetsStock SET fExtend01 = '红色'"));
    cls_Sys_RptSetDet extra;
    // The test and the record list share this object. That is how the number set during the fill
    // can be read from c, and how a later change to c reaches the list.
    auto c = std::make_shared<cls_Sys_RptSetDetPro>();
    c->dRsd_ClassName = "dfExtend01";
    c->dRsd_ChineseName = "颜色";
    c->dRsd_IsVisible = true;
    c->dRsd_Width = 10;
    extra.AddFromCls(c);

    SpreadGrid grid;
    // An extra column needs both parts: the text puts it into the statement, starting with its own
    // comma, and the record supplies its heading and width.
    const QString sql = FillGridFromReportSet(grid, "RS05000010", "", false, false, ", fExtend01 as dfExtend01", &extra);
    ASSERT_FALSE(sql.isEmpty());
    const int last = grid.maxCols();
    EXPECT_EQ(grid.colId(last), "dfExtend01");
    EXPECT_EQ(grid.headerText(last), "颜色");
    EXPECT_EQ(grid.getText(last, 1), "红色");
    // Numbered on from the last column taken into the statement.
    const RptSetPtr d = cls_Sys_RptSet().LoadMe("RS05000010");
    // Takes the number of the last selected column, not of the last column, since unselected ones
    // may follow it. If that number is 20, the extra column gets 21.
    int lastSelected = 0;
    for (const RptSetDetPtr& col : d->columns())
        if (col->isSelected())
            lastSelected = col->dRsd_Sn;
    EXPECT_EQ(c->dRsd_Sn, lastSelected + 1);

    // Without extra select text the records are ignored.
    SpreadGrid plain;
    FillGridFromReportSet(plain, "RS05000010", "", false, false, QString(), &extra);
    // One column fewer than before: a record without matching select text must not add a column
    // that no value would fill.
    EXPECT_EQ(plain.maxCols(), last - 1);

    // A record whose class name the definition already has makes the fill fail.
    test::MessageRecorder boxes;
    c->dRsd_ClassName = "dfBarCode";
    // The alias dfBarCode2 is unique in the statement, so the clash comes from the record's class
    // name alone.
    EXPECT_TRUE(FillGridFromReportSet(plain, "RS05000010", "", false, false, ", fBarCode as dfBarCode2", &extra).isEmpty());
    EXPECT_EQ(boxes.count(), 1);
}

TEST_P(ReportFillTest, UserListHasIdAndNameInColumnsTwoAndThree)
{
    // The password is a recognisable word, and the loop at the end checks that no column of the
    // list carries it.
    ASSERT_TRUE(db().exec("INSERT INTO userid (userid, usr_gp_id, name, pwd) VALUES ('u9', '', '张三', 'secret')"));
    SpreadGrid grid;
    ASSERT_FALSE(FillGridFromReportSet(grid, "RS06000004", " where userid = 'u9' order by userid").isEmpty());
    ASSERT_EQ(grid.maxRows(), 1);
    EXPECT_EQ(grid.getText(2, 1), "u9");
    EXPECT_EQ(grid.getText(3, 1), "张三");
    for (int c = 1; c <= grid.maxCols(); ++c)
        EXPECT_NE(grid.getText(c, 1), "secret");
}

TEST_P(ReportFillTest, LiteralsKeepTheirCaseAndFailuresAreShown)
{
    // The source already contains a condition with a Chinese literal, which is why the fill below
    // continues with "and" and not with "where".
    ASSERT_TRUE(db().exec("INSERT INTO T_RptSet (Rs_No, Rs_KeyName, Rs_rptSearchSql) VALUES "
                          "('RSX0000009', '', 'tStatus where fStatusType = ''公司名称''')"));
    ASSERT_TRUE(db().exec("INSERT INTO T_RptSetDet (Rsd_No, Rsd_FNo, Rsd_Sn, Rsd_ClassName, Rsd_ExpressionCN, "
                          "Rsd_IsVisible, Rsd_Width) VALUES ('x1', 'RSX0000009', 1, 'dLabel', 'fStatusChsName || ''-AbC''', 1, 5)"));
    ASSERT_TRUE(db().exec("UPDATE tStatus SET fStatusChsName = 'Acme' WHERE fId = '1'"));
    SpreadGrid grid;
    ASSERT_FALSE(FillGridFromReportSet(grid, "RSX0000009", " and fId = '1'").isEmpty());
    // The literal inside the column expression comes through as "-AbC"; changing the case of the
    // whole statement would have altered it.
    EXPECT_EQ(grid.getText(1, 1), "Acme-AbC");

    test::MessageRecorder boxes;
    EXPECT_TRUE(FillGridFromReportSet(grid, "RSNOSUCH01", " where 1=2").isEmpty());
    EXPECT_EQ(boxes.count(), 1);
    boxes.clear();
    // The last option is the one that shows errors. Switched off, the failure is reported only
    // through the result, for callers that show their own message.
    EXPECT_FALSE(FillGridFromReportSet(grid, "RSNOSUCH01", "", ReportFillOptions{false, false, {}, nullptr, {}, false}).ok);
    EXPECT_EQ(boxes.count(), 0);
}

// Needs no database, so it is a plain test outside the fixture and runs once. One cell of row 2 is
// left empty to show that emptiness is exchanged as well and does not leave the old text behind.
TEST(ReportGridTest, SwapGridRowsExchangesEveryCellAndMovesTheCursor)
{
    SpreadGrid grid;
    grid.setMaxCols(2);
    grid.setMaxRows(2);
    grid.setText(1, 1, "a");
    grid.setText(2, 1, "b");
    grid.setText(1, 2, "c");
    SwapGridRows(1, 2, grid);
    EXPECT_EQ(grid.getText(1, 1), "c");
    EXPECT_EQ(grid.getText(2, 1), "");
    EXPECT_EQ(grid.getText(2, 2), "b");
    // The cursor goes to the row given second, so it follows the row that was moved there.
    EXPECT_EQ(grid.row(), 2);
    // Swapping a row with itself must leave its texts alone and still set the cursor.
    SwapGridRows(1, 1, grid);
    EXPECT_EQ(grid.getText(1, 1), "c");
    EXPECT_EQ(grid.row(), 1);
}

TEMVORA_INSTANTIATE_DB_TEST(ReportFillTest);
