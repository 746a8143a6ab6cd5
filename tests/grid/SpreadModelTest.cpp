// The grid's cell store: addressing, shape changes, formats, joins, sorting,
// filling from a result set and the in-memory copies.
#include "core/Recordset.h"
#include "grid/SpreadModel.h"

#include <QCollator>
#include <QFontMetricsF>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>
#include <gtest/gtest.h>

using namespace temvora;

namespace {

// A 3 x 4 sheet: cell (c, r) holds "c,r"; column ids "dfA", "dfB", "dfC".
void fill(SpreadModel& m, int cols = 3, int rows = 4)
{
    // The sheet is sized before it is written, because a cell beyond the current columns or rows
    // reads back empty. The ids take one letter per column from 'A', so a 12-column sheet ends at
    // "dfL".
    m.setMaxCols(cols);
    m.setMaxRows(rows);
    for (int c = 1; c <= cols; ++c) {
        m.setColId(c, QStringLiteral("df%1").arg(QChar(u'A' + c - 1)));
        m.setHeaderText(c, QStringLiteral("H%1").arg(c));
        for (int r = 1; r <= rows; ++r)
            m.setText(c, r, QStringLiteral("%1,%2").arg(c).arg(r));
    }
}

// Reads a body column from row 1 down to the current row count, so comparing it with a list checks
// the number of rows as well as their texts. Header rows are left out.
QStringList column(const SpreadModel& m, int col)
{
    QStringList out;
    for (int r = 1; r <= m.maxRows(); ++r)
        out << m.text(col, r);
    return out;
}

// A result set read from an in-memory SQLite query.
Recordset query(const QString& setup, const QString& select)
{
    // Qt keeps its connections in a registry by name, and adding a name that is already there
    // replaces the old connection. A fresh UUID keeps the calls apart.
    const QString name = QUuid::createUuid().toString();
    // Declared outside the inner block because it has to outlive the connection. The in-memory
    // database disappears when its connection closes, so later reads rely on what fromQuery took
    // from it.
    Recordset rs;
    {
        // The database handle and the query live in their own block so that both are gone before
        // removeDatabase runs. Qt warns that the connection is still in use if either one is alive
        // at that point.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        db.open();
        QSqlQuery q(db);
        // The SQLite driver runs one statement per exec, hence the split. It cuts at each
        // semicolon, even inside a quoted value, so setup data must not contain one. An empty
        // setup runs nothing.
        for (const QString& s : setup.split(u';', Qt::SkipEmptyParts))
            q.exec(s);
        q.exec(select);
        rs = Recordset::fromQuery(q);
    }
    QSqlDatabase::removeDatabase(name);
    return rs;
}

} // namespace

// Header rows count upwards from SpreadHeader, and row 0 is a second name for the first of them.
// Column 0 is the row-header column. Addresses outside the sheet give an empty text rather than an
// error.
TEST(SpreadModel, AddressesHeaderRowsRowZeroAndTheRowHeaderColumn)
{
    SpreadModel m;
    fill(m);
    // The second header row must exist before its cell is written. With two header rows,
    // SpreadHeader and SpreadHeader + 1 can be addressed, and SpreadHeader + 2 is already outside.
    m.setColHeaderRows(2);
    m.setText(2, SpreadHeader + 1, QStringLiteral("second"));
    m.setText(0, SpreadHeader, QStringLiteral("SN"));
    m.setText(0, 2, QStringLiteral("label"));

    struct Case { int col, row; const char* want; };
    const Case cases[] = {
        {2, SpreadHeader, "H2"},      // the header row as -1000
        {2, 0, "H2"},                 // and as row 0
        {2, SpreadHeader + 1, "second"},
        {0, SpreadHeader, "SN"},      // the corner caption
        {0, 2, "label"},              // a row-header cell
        {3, 4, "3,4"},
        {4, 1, ""},                   // outside the columns
        {1, 5, ""},                   // outside the rows
        {1, SpreadHeader + 2, ""},    // no third header row
    };
    for (const Case& c : cases)
        EXPECT_EQ(m.text(c.col, c.row), QString::fromUtf8(c.want)) << c.col << "," << c.row;
}

TEST(SpreadModel, TextsOfAnyLengthAndScriptSurviveThePackedStore)
{
    SpreadModel m;
    // Eight texts are placed seven columns apart, at 1, 8, 15 and so on up to 7 * 7 + 1 = 50, so
    // the last one sits in the last column and there are unset cells between neighbours.
    m.setMaxCols(50);
    m.setMaxRows(1);
    // A row past 64 KiB of text (the long Latin and Chinese cells) and back under it
    // when they are cleared.
    const QStringList texts = {QStringLiteral("资产名称"), QStringLiteral("emoji \U0001F600"), QString(5000, u'x'),
                               QString(), QStringLiteral("  blanks  "), QStringLiteral("a\tb\nc"),
                               QString(70000, u'z'), QString(30000, u'资')};
    for (int i = 0; i < texts.size(); ++i)
        m.setText(i * 7 + 1, 1, texts[i]);
    // Both readers are checked against the same source text: text() gives the string itself and
    // textUtf8() a UTF-8 form that has to convert back without loss, including the emoji outside
    // the basic plane.
    for (int i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(m.text(i * 7 + 1, 1), texts[i]);
        EXPECT_EQ(m.textUtf8(i * 7 + 1, 1).toString(), texts[i]);
    }
    EXPECT_TRUE(m.textUtf8(2, 1).isEmpty());   // between stored cells
    EXPECT_TRUE(m.textUtf8(51, 1).isEmpty());  // outside the grid
    EXPECT_TRUE(m.textUtf8(1, 2).isEmpty());
    // Clearing the first stored cell must leave the next one, in column 8, readable with its own
    // text.
    m.setText(1, 1, QString());
    EXPECT_EQ(m.text(1, 1), QString());
    EXPECT_EQ(m.text(8, 1), texts[1]);
    // Columns 43 and 50 hold the two big texts: 70000 Latin letters, and 30000 Chinese characters
    // of three UTF-8 bytes each, 90000 bytes. Either one alone keeps the row above 65536 bytes, so
    // both must go before it falls back under.
    m.setText(43, 1, QString());
    m.setText(50, 1, QString());
    // Texts 1 to 5 were not touched by the clearing. They must read the same after the row has
    // grown past the limit and shrunk again.
    for (int i = 1; i < 6; ++i)
        EXPECT_EQ(m.text(i * 7 + 1, 1), texts[i]) << i;
}

// Several cells of a row written at once end as the same cells written one by
// one: other cells kept, cells past the stored ones and any script, columns
// outside the grid left out, one change signalled for the row.
TEST(SpreadModel, ARowWrittenAtOnceEqualsItsCellsWrittenOneByOne)
{
    struct Case { const char* what; std::vector<std::pair<int, QString>> cells; };
    // The sheets below have 12 columns, so column 12 is the last valid one and 13 is outside.
    // Column 0 is the row header, which a row write does reach.
    const Case cases[] = {
        {"overwrite and keep", {{2, QStringLiteral("new")}}},
        {"past the stored cells", {{9, QStringLiteral("资产 \U0001F600")}, {12, QString(3000, u'y')}}},
        {"emptied", {{1, QString()}, {3, QString()}}},
        {"past 64 KiB", {{4, QString(70000, u'w')}, {11, QStringLiteral("后")}}},
        {"outside the grid", {{0, QStringLiteral("row header")}, {13, QStringLiteral("lost")}, {2, QStringLiteral("b")}}},
    };
    for (const Case& c : cases) {
        SpreadModel atOnce, oneByOne;
        for (SpreadModel* m : {&atOnce, &oneByOne})
            fill(*m, 12, 3);
        // The counter is connected after fill(), so the signals from building the sheet are not
        // counted.
        int changes = 0;
        QObject::connect(&atOnce, &QAbstractItemModel::dataChanged, [&] { ++changes; });
        atOnce.setRowTexts(2, c.cells);
        for (const auto& [col, text] : c.cells)
            oneByOne.setText(col, 2, text);
        // The range goes past the written cells on purpose: column 0 is the row header, column 13
        // must read empty in both grids, and rows 1 and 3 show that the neighbours of row 2 were
        // left alone.
        for (int col = 0; col <= 13; ++col)
            for (int row = 1; row <= 3; ++row)
                EXPECT_EQ(atOnce.text(col, row), oneByOne.text(col, row)) << c.what << " " << col << "," << row;
        EXPECT_EQ(changes, 1) << c.what;
    }
}

TEST(SpreadModel, RowCountZeroKeepsHeadersWidthsAndIds)
{
    SpreadModel m;
    fill(m);
    m.setColWidth(2, 12.5);
    // The arguments are column, row, columns, rows: this joins columns 1-2 over rows 2-3. The
    // block must vanish with its rows, while what belongs to the columns stays.
    m.addCellSpan(1, 2, 2, 2);
    m.setMaxRows(0);
    EXPECT_EQ(m.maxRows(), 0);
    EXPECT_EQ(m.maxCols(), 3);
    EXPECT_EQ(m.headerText(2), QStringLiteral("H2"));
    EXPECT_DOUBLE_EQ(m.colWidth(2), 12.5);
    EXPECT_EQ(m.colId(3), QStringLiteral("dfC"));
    EXPECT_TRUE(m.bodySpans().empty());
    // Rows appended later are empty: the old texts and joins are gone.
    m.setMaxRows(3);
    EXPECT_EQ(m.text(1, 2), QString());
    EXPECT_FALSE(m.spanAt(1, 2).has_value());
}

TEST(SpreadModel, InsertingAndDeletingRowsMovesTextsAndJoins)
{
    SpreadModel m;
    fill(m);
    m.addCellSpan(1, 3, 2, 1);
    // Two empty rows go in before row 2. Old rows 2 to 4 become 4 to 6, and the join from row 3
    // moves to row 5.
    m.insertRows(2, 2);
    EXPECT_EQ(m.maxRows(), 6);
    EXPECT_EQ(column(m, 1), (QStringList{"1,1", "", "", "1,2", "1,3", "1,4"}));
    ASSERT_TRUE(m.spanAt(2, 5).has_value());
    EXPECT_EQ(m.spanAt(2, 5)->row, 5);

    // Removes the first text row and the two blank ones, so old row 2 is row 1 again and the join
    // moves up from row 5 to row 2.
    m.deleteRows(1, 3);
    EXPECT_EQ(column(m, 1), (QStringList{"1,2", "1,3", "1,4"}));
    ASSERT_TRUE(m.spanAt(1, 2).has_value());
    m.deleteRows(2, 1);   // the joined row itself
    EXPECT_TRUE(m.bodySpans().empty());
}

TEST(SpreadModel, InsertingAColumnShiftsTextsIdsFormatsAndTags)
{
    SpreadModel m;
    fill(m);
    CellFormat check;
    check.type = CellType::CheckBox;
    // Row -1 addresses the whole column. The last argument names the fields to take over, so only
    // the type is changed and the rest of the format is left as it was.
    m.setFormat(2, -1, check, CellFormat::FType);
    m.setCellTag(3, 1, QStringLiteral("node7"));
    // The new column becomes column 2 and the old columns 2 and 3 become 3 and 4. Text, id, format
    // and tag must all shift by the same step, or a column would end up with another one's
    // settings.
    m.insertCols(2, 1);
    EXPECT_EQ(m.maxCols(), 4);
    EXPECT_EQ(m.text(2, 1), QString());
    EXPECT_EQ(m.text(3, 1), QStringLiteral("2,1"));
    EXPECT_EQ(m.colId(3), QStringLiteral("dfB"));
    // Read in row 4 rather than row 1 to show that the format moved as a column format and not as
    // that of a single cell.
    EXPECT_EQ(m.cellFormat(3, 4).type, CellType::CheckBox);
    EXPECT_EQ(m.cellTag(4, 1), QStringLiteral("node7"));
    // Deleting the inserted column undoes the shift, so the old positions hold again.
    m.deleteCols(2, 1);
    EXPECT_EQ(m.text(2, 1), QStringLiteral("2,1"));
    EXPECT_EQ(m.colId(2), QStringLiteral("dfB"));
    EXPECT_EQ(m.cellTag(3, 1), QStringLiteral("node7"));
}

TEST(SpreadModel, ColumnIdsAreFoundTrimmedWithoutCaseAndTheLastMatchWins)
{
    SpreadModel m;
    fill(m, 4, 1);
    // Replaces "dfD" with a second "dfB" that has a leading blank. Columns 2 and 4 now match "dfb"
    // once blanks and case are ignored, and the search answers 4. An unknown or empty id gives -1.
    m.setColId(4, QStringLiteral(" dfB"));
    struct Case { const char* id; int want; };
    const Case cases[] = {{"dfA", 1}, {"DFA ", 1}, {"dfb", 4}, {"  dfC  ", 3}, {"dfX", -1}, {"", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(m.findColById(QString::fromUtf8(c.id)), c.want) << c.id;
}

TEST(SpreadModel, HeaderFlagIsTheLeadingNumberOfTheHeaderCellTag)
{
    SpreadModel m;
    m.setMaxCols(1);
    struct Case { const char* tag; int want; };
    // Leading blanks and a minus sign are accepted and reading stops at the first character that
    // is no digit, so "12abc" gives 12. A tag that does not start with a number, or an empty one,
    // counts as 0.
    const Case cases[] = {{"1", 1}, {"0", 0}, {"", 0}, {"12abc", 12}, {" 3", 3}, {"x1", 0}, {"-2", -2}};
    for (const Case& c : cases) {
        m.setCellTag(1, SpreadHeader, QString::fromUtf8(c.tag));
        EXPECT_EQ(m.headerFlag(1), c.want) << c.tag;
    }
}

TEST(SpreadModel, NumberAndCheckBoxCellsShowAndGiveTheirValues)
{
    SpreadModel m;
    m.setMaxCols(3);
    m.setMaxRows(1);
    CellFormat num;
    num.type = CellType::Number;
    num.decimals = 2;
    num.thousands = true;
    m.setFormat(1, -1, num, CellFormat::FType | CellFormat::FDecimals | CellFormat::FThousands);
    CellFormat cur;
    cur.type = CellType::Currency;
    // Only the type is set here, and only for one cell. The two decimals shown for "12.5"
    // therefore come from the defaults, without grouping having been asked for.
    m.setFormat(2, 1, cur, CellFormat::FType);
    struct Case { int col; const char* stored; const char* shown; };
    // Column 1 rounds to two decimals and groups by thousands, so 1234567.891 shows as
    // 1,234,567.89. Text that is not a number, and an empty cell, show as stored. Column 3 has no
    // number format and leaves "12.5" alone.
    const Case cases[] = {
        {1, "1234567.891", "1,234,567.89"}, {1, "abc", "abc"}, {1, "", ""}, {2, "12.5", "12.50"}, {3, "12.5", "12.5"},
    };
    for (const Case& c : cases) {
        m.setText(c.col, 1, QString::fromUtf8(c.stored));
        EXPECT_EQ(m.displayText(c.col, 1), QString::fromUtf8(c.shown)) << c.stored;
    }
    // value() follows the cell's type: the number column gives a double, while column 3 still
    // gives a string although its text "12.5" would parse as a number.
    m.setText(1, 1, QStringLiteral("3.5"));
    EXPECT_EQ(m.value(1, 1).typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(m.value(1, 1).toDouble(), 3.5);
    EXPECT_EQ(m.value(3, 1).typeId(), QMetaType::QString);
}

TEST(SpreadModel, ColumnFormatsReachRowsAddedLaterAndCellFormatsOverrideThem)
{
    SpreadModel m;
    m.setMaxCols(2);
    m.setMaxRows(1);
    CellFormat locked;
    locked.locked = true;
    // Column -1 with row -1 sets the format for the whole grid. The narrower setting wins: column
    // 2 is opened over the grid's lock, and cell (2, 3) is locked again over its column.
    m.setFormat(-1, -1, locked, CellFormat::FLocked);
    CellFormat open;
    open.locked = false;
    m.setFormat(2, -1, open, CellFormat::FLocked);
    // Rows 2 to 5 did not exist when the formats were set, so the checks on row 5 prove that
    // column formats are not tied to the rows present at that time.
    m.setMaxRows(5);
    EXPECT_FALSE(m.isCellEditable(1, 5));
    EXPECT_TRUE(m.isCellEditable(2, 5));
    m.setFormat(2, 3, locked, CellFormat::FLocked);
    EXPECT_FALSE(m.isCellEditable(2, 3));
    // A lock only counts while the sheet is protected. With protection off, the locked cell in
    // column 1 can be edited.
    m.setProtect(false);
    EXPECT_TRUE(m.isCellEditable(1, 5));
}

TEST(SpreadModel, SortingKeepsTheTotalsRowLastAndBlanksAfterValues)
{
    SpreadModel m;
    m.setMaxCols(3);
    const QStringList names = {"b", "", "a", "c", ""};
    const QStringList money = {"10", "2", "100", "", "112"};
    m.setMaxRows(names.size());
    for (int i = 0; i < names.size(); ++i) {
        m.setText(1, i + 1, names[i]);
        m.setText(3, i + 1, money[i]);
    }
    // This caption marks the last row as totals, though it stands in a column that is not being
    // sorted. Its 112 is the largest amount, so a plain descending sort would have moved the row
    // to the top.
    m.setText(2, 5, QStringLiteral("合计"));
    m.setRowHeight(1, 0);   // hidden row "b" travels with its row

    // Of the four rows above the totals, 100, 10 and 2 come in falling order and the blank follows
    // them. Blanks go after the values in both directions instead of changing ends.
    m.sortRows(3, SortIndicator::Descending);
    EXPECT_EQ(column(m, 3), (QStringList{"100", "10", "2", "", "112"}));
    EXPECT_EQ(m.text(2, 5), QStringLiteral("合计"));
    EXPECT_TRUE(m.rowHidden(2));   // "b" is now row 2
    EXPECT_EQ(m.text(1, 2), QStringLiteral("b"));

    m.sortRows(3, SortIndicator::Ascending);
    EXPECT_EQ(column(m, 3), (QStringList{"2", "10", "100", "", "112"}));   // numbers, not texts
    // Rows 4 and 5 are both blank in column 1 now, so the names alone cannot tell which is the
    // totals row. The caption in column 2 does.
    m.sortRows(1, SortIndicator::Ascending);
    EXPECT_EQ(column(m, 1), (QStringList{"a", "b", "c", "", ""}));
    EXPECT_EQ(m.text(2, 5), QStringLiteral("合计"));
}

TEST(SpreadModel, SortsChineseTextsInPinyinOrder)
{
    SpreadModel m;
    m.setMaxCols(1);
    // Pinyin gives An, Li, Wang, Zhang. Ordering by code point would put 张三 second, so this list
    // tells the two apart.
    const QStringList names = {"张三", "李四", "王五", "安娜"};
    m.setMaxRows(names.size());
    for (int i = 0; i < names.size(); ++i)
        m.setText(1, i + 1, names[i]);
    m.sortRows(1, SortIndicator::Ascending);
    EXPECT_EQ(column(m, 1), (QStringList{"安娜", "李四", "王五", "张三"}));
}

// Texts follow the Chinese collation with numbers inside them by value, as
// QCollator orders them; equal texts keep their order both ways.
TEST(SpreadModel, SortsTextsAsTheChineseCollatorDoes)
{
    const QStringList texts = {"资产10", "资产2", "b", "B", "a", "A-1", "A_1", "张三", "安娜", "李四", "é",
                               "e", "x 2", "x1", "（注）", "Ω", "b", "资产02", "ｂ"};
    QStringList expected = texts;
    QCollator collator{QLocale(QLocale::Chinese, QLocale::China)};
    // Digits inside a text compare as a number, which puts 资产2 before 资产10.
    collator.setNumericMode(true);
    std::stable_sort(expected.begin(), expected.end(),
                     [&](const QString& x, const QString& y) { return collator.compare(x, y) < 0; });
    SpreadModel m;
    m.setMaxCols(2);
    m.setMaxRows(texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        m.setText(1, i + 1, texts[i]);
        // Column 2 records where each text started. That is the only way to tell the two equal "b"
        // rows apart, which begin at indexes 2 and 16.
        m.setText(2, i + 1, QString::number(i));
    }
    // The rows of the two "b" cells, in the order they stand.
    const auto rowsOfB = [&] {
        QStringList rows;
        for (int r = 1; r <= m.maxRows(); ++r)
            if (m.text(1, r) == u"b")
                rows << m.text(2, r);
        return rows;
    };
    m.sortRows(1, SortIndicator::Ascending);
    EXPECT_EQ(column(m, 1), expected);
    EXPECT_EQ(rowsOfB(), (QStringList{"2", "16"}));
    m.sortRows(1, SortIndicator::Descending);
    // Sorted afresh with the comparison turned round, not by reversing the ascending list, because
    // that would also flip equal texts. The grid starts from its ascending order here, yet equal
    // texts still stand in their original order, so both results agree.
    QStringList reversed = texts;
    std::stable_sort(reversed.begin(), reversed.end(),
                     [&](const QString& x, const QString& y) { return collator.compare(x, y) > 0; });
    EXPECT_EQ(column(m, 1), reversed);
    EXPECT_EQ(rowsOfB(), (QStringList{"2", "16"}));
}

TEST(SpreadModel, BindingLoadsRowsInSelectOrderAndKeepsNoLink)
{
    // The aliases become the field names of the result. Selecting by falling id puts 乙 (2) before
    // 甲 (1), so a load that reordered the rows by key would be noticed.
    const Recordset rs = query(
        QStringLiteral("create table t (id integer, name text, money real, d text);"
                       "insert into t values (2, '乙', 1.5, '2024-01-02');"
                       "insert into t values (1, '甲', null, null);"),
        QStringLiteral("select name as dfName, id as dfId, money as dfMoney from t order by id desc"));
    ASSERT_EQ(rs.recordCount(), 2);

    SpreadModel m;
    m.setMaxCols(4);
    m.setHeaderText(1, QStringLiteral("名称"));
    // More rows than the result has: binding must cut the seven down to the two records, not just
    // overwrite the first ones.
    m.setMaxRows(7);
    m.bindRecordset(rs);
    EXPECT_EQ(m.maxRows(), 2);
    EXPECT_EQ(m.maxCols(), 4);           // the designed columns stay
    EXPECT_EQ(m.headerText(1), QStringLiteral("名称"));
    // Fields go into the columns by position: the first selected field fills column 1. A null
    // amount loads as an empty text.
    EXPECT_EQ(column(m, 1), (QStringList{"乙", "甲"}));
    EXPECT_EQ(column(m, 2), (QStringList{"2", "1"}));
    EXPECT_EQ(column(m, 3), (QStringList{"1.5", ""}));
    EXPECT_EQ(m.valueKind(2), ValueKind::Number);
    EXPECT_EQ(m.valueKind(1), ValueKind::Text);

    SpreadModel fromResult;
    fromResult.setMaxCols(9);
    // In this mode the result shapes the grid: nine columns shrink to its three fields, and the
    // headers take the field names.
    fromResult.bindRecordset(rs, SpreadModel::BindHeaders::FromResult);
    EXPECT_EQ(fromResult.maxCols(), 3);
    EXPECT_EQ(fromResult.headerText(2), QStringLiteral("dfId"));
    // The rows are the grid's own: changing them leaves the result alone.
    fromResult.setText(1, 1, QStringLiteral("changed"));
    // Recordset counts records and fields from 0, so its (0, 0) is the grid's cell (1, 1).
    EXPECT_EQ(rs.textAt(0, 0), QStringLiteral("乙"));
}

TEST(SpreadModel, FractionalNumbersLoadWithAtMostTenDecimals)
{
    // Computed values lose their binary noise; large ones read as the decimal
    // their double stands for (an amount of sixteen digits whole), with at most
    // ten decimals.
    struct Case { const char* sql; const char* text; };
    // The sum 0.1 + 0.2 is stored as 0.30000000000000004 and loses its tail. At ten decimals 1e-12
    // rounds to zero but keeps its sign when negative, and 0.00000000005 rounds up to
    // 0.0000000001. Trailing zeros are dropped, and small values such as 2.5e-7 are written
    // without an exponent.
    const Case cases[] = {
        {"0.1 + 0.2", "0.3"},        {"-0.5", "-0.5"},          {"123.456", "123.456"},
        {"1e-12", "0"},              {"-1e-12", "-0"},          {"0.00000000005", "0.0000000001"},
        {"524287.75", "524287.75"},  {"524288.1", "524288.1"},
        {"5000000.1", "5000000.1"},  {"2.5e-7", "0.00000025"},  {"1234.5678901234", "1234.5678901234"},
        {"12345678901234.56", "12345678901234.56"},
        {"-0.05", "-0.05"},          {"1234.5", "1234.5"},      {"0.07", "0.07"},          {"-524287.99", "-524287.99"},
        {"8.1", "8.1"},              {"0.3", "0.3"},
    };
    for (const Case& c : cases) {
        const Recordset rs = query(QString(), QStringLiteral("select %1").arg(QString::fromLatin1(c.sql)));
        SpreadModel m;
        m.bindRecordset(rs, SpreadModel::BindHeaders::FromResult);
        EXPECT_EQ(m.text(1, 1), QString::fromLatin1(c.text)) << c.sql;
    }
}

TEST(SpreadModel, CopiesOfLoadedRowsOutliveTheGridTheyCameFrom)
{
    // Enough rows that the loaded texts fill several chunks of the store.
    QString setup = QStringLiteral("create table t (id integer, name text);");
    // The names differ in length, with 0 to 49 trailing letters, so they do not all take up the
    // same space and a wrong position would give a visibly different text.
    for (int i = 0; i < 3000; ++i)
        setup += QStringLiteral("insert into t values (%1, '资产%1 %2');").arg(i).arg(QString(i % 50, u'x'));
    const Recordset rs = query(setup, QStringLiteral("select id, name from t order by id"));
    ASSERT_EQ(rs.recordCount(), 3000);
    SpreadModel whole;
    SpreadModel texts;
    {
        // Held by pointer inside a block so that the source grid is destroyed before the copies
        // are read.
        auto source = std::make_unique<SpreadModel>();
        source->bindRecordset(rs, SpreadModel::BindHeaders::FromResult);
        // The edit is made before copying, so both copies must carry it in row 5 in place of the
        // loaded name.
        source->setText(2, 5, QStringLiteral("edited"));
        whole.copyAllFrom(*source);
        texts.copyTextsFrom(*source);
        // Emptied and loaded again before it goes: the copies keep their rows.
        source->setMaxRows(0);
        source->bindRecordset(rs);
    }
    for (const SpreadModel* m : {&whole, &texts}) {
        ASSERT_EQ(m->maxRows(), 3000);
        // Samples both ends, the middle, and the edited row with the one after it. Grid row r is
        // record r - 1.
        for (const int r : {1, 5, 6, 1500, 2999, 3000}) {
            EXPECT_EQ(m->text(1, r), rs.textAt(r - 1, 0)) << r;
            EXPECT_EQ(m->text(2, r), r == 5 ? QStringLiteral("edited") : rs.textAt(r - 1, 1)) << r;
        }
    }
}

TEST(SpreadModel, TheGridCopyCarriesTextsAndWidthsButNotTheTargetsFormats)
{
    SpreadModel source;
    fill(source, 3, 5);
    source.setColHeaderRows(2);
    source.setText(1, SpreadHeader + 1, QStringLiteral("lower"));
    source.setColWidth(2, 20);
    source.setRowHeight(3, 0);
    source.addCellSpan(1, 1, 2, 1);

    SpreadModel target;
    // Starts with more columns and fewer rows than the source, so the copy has to shrink one and
    // grow the other.
    target.setMaxCols(6);
    target.setMaxRows(1);
    CellFormat num;
    num.type = CellType::Number;
    num.decimals = 3;
    // Set on column 3, which the copy keeps. It is read back in row 5, a row the target only gains
    // through the copy.
    target.setFormat(3, -1, num, CellFormat::FType | CellFormat::FDecimals);
    target.copyTextsFrom(source);

    EXPECT_EQ(target.maxCols(), 3);
    EXPECT_EQ(target.maxRows(), 5);
    EXPECT_EQ(target.colHeaderRows(), 2);
    EXPECT_EQ(target.text(1, SpreadHeader + 1), QStringLiteral("lower"));
    EXPECT_EQ(target.text(2, 4), QStringLiteral("2,4"));
    EXPECT_DOUBLE_EQ(target.colWidth(2), 20);
    EXPECT_TRUE(target.rowHidden(3));
    EXPECT_EQ(target.cellFormat(3, 5).decimals, 3);   // the target's own format stays
    EXPECT_TRUE(target.bodySpans().empty());          // joins are not copied
}

TEST(SpreadModel, HeaderRowsBecomeTheFirstDataRows)
{
    SpreadModel m;
    fill(m, 2, 2);
    m.setColHeaderRows(2);
    m.setText(1, SpreadHeader + 1, QStringLiteral("sub1"));
    CellFormat check;
    check.type = CellType::CheckBox;
    m.setFormat(1, -1, check, CellFormat::FType);
    // The two header rows move above the two data rows, giving four. The moved rows get the plain
    // edit type, or captions such as "H1" would sit in check box cells; the old data rows, now 3
    // and 4, keep the column's type.
    m.headerRowsToData();
    EXPECT_EQ(m.maxRows(), 4);
    EXPECT_EQ(column(m, 1), (QStringList{"H1", "sub1", "1,1", "1,2"}));
    EXPECT_EQ(m.cellFormat(1, 1).type, CellType::Edit);
    EXPECT_EQ(m.cellFormat(1, 3).type, CellType::CheckBox);
}

TEST(SpreadModel, HeaderJoinsStayInTheHeaderRows)
{
    SpreadModel m;
    fill(m, 4, 1);
    m.setColHeaderRows(2);
    m.addCellSpan(0, SpreadHeader, 1, 2);   // the row-header column over both rows
    // Row 0 stands for the first header row, so this block covers columns 2-3 there and is found
    // again under SpreadHeader. The second header row of those columns stays unjoined.
    m.addCellSpan(2, 0, 2, 1);              // a column pair in header row 1
    ASSERT_TRUE(m.spanAt(0, SpreadHeader + 1).has_value());
    EXPECT_EQ(m.spanAt(3, SpreadHeader)->col, 2);
    EXPECT_FALSE(m.spanAt(3, SpreadHeader + 1).has_value());
    EXPECT_TRUE(m.bodySpans().empty());
}

TEST(SpreadModel, NumbersShowRightAlignedWithTheirDecimalsWhileTheStoredTextStays)
{
    SpreadModel m;
    m.setMaxCols(4);
    m.setMaxRows(2);
    m.setText(1, 1, QStringLiteral("0012"));        // digits in a text column stay text
    m.setText(2, 1, QStringLiteral("1234.5"));      // an amount: two decimals
    m.setText(3, 1, QStringLiteral("100000"));      // a count: whole
    m.setText(4, 1, QStringLiteral("7"));
    m.setText(2, 2, QStringLiteral("abc"));         // not a number: as it is
    // Column 1 gets no such mark, which is why its "0012" keeps its zeros and its left alignment.
    // Column 2 is not marked either: setting its shown decimals is enough to align its numbers
    // right.
    m.setValueKind(3, ValueKind::Number);
    // Taken before the decimals are set, to compare with the value afterwards.
    const QVariant before = m.value(2, 1);
    m.setShownDecimals(2, 2);
    m.setShownDecimals(3, 0);
    CellFormat left;
    left.hAlign = HAlign::Left;
    m.setFormat(4, -1, left, CellFormat::FHAlign);
    m.setValueKind(4, ValueKind::Number);

    EXPECT_EQ(m.displayText(2, 1), QStringLiteral("1234.50"));
    // Model indexes count rows from 0, while column 0 is the row header. Cell (2, 1) is therefore
    // index(0, 2): the row drops by one and the column stays.
    EXPECT_EQ(m.data(m.index(0, 2), Qt::DisplayRole).toString(), QStringLiteral("1234.50"));
    EXPECT_EQ(m.displayText(3, 1), QStringLiteral("100000"));
    EXPECT_EQ(m.displayText(2, 2), QStringLiteral("abc"));
    // What the routines and writers read is the stored text, unchanged.
    EXPECT_EQ(m.text(2, 1), QStringLiteral("1234.5"));
    EXPECT_EQ(m.value(2, 1), before);
    EXPECT_EQ(m.data(m.index(0, 2), Qt::EditRole).toString(), QStringLiteral("1234.5"));

    auto horizontal = [&](int col, int row) {
        // The vertical part of the alignment is masked out, so the checks depend on left and right
        // alone.
        return Qt::Alignment(m.data(m.index(row - 1, col), Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(horizontal(1, 1), Qt::AlignLeft);
    EXPECT_EQ(horizontal(2, 1), Qt::AlignRight);
    EXPECT_EQ(horizontal(3, 1), Qt::AlignRight);
    EXPECT_EQ(horizontal(2, 2), Qt::AlignLeft);    // text in a number column
    EXPECT_EQ(horizontal(4, 1), Qt::AlignLeft);    // an alignment set on purpose wins
}

TEST(SpreadModel, ANumberTooWideForItsCellShrinksAndKeepsEveryDigit)
{
    // A QFont carries its size either in pixels or in points, and the unused one reads as -1.
    // Shrinking has to work from whichever is set, so both kinds are tried.
    for (const bool pixels : {true, false}) {
        QFont font;
        if (pixels)
            font.setPixelSize(180);
        else
            font.setPointSizeF(9);
        const QString number = QStringLiteral("3333.33333333333");
        const qreal wide = QFontMetricsF(font).horizontalAdvance(number);
        // A number that already fits gets its font back unchanged.
        EXPECT_EQ(FitNumberFont(font, number, wide + 1), font);
        for (qreal width : {wide - 1, wide / 2, wide / 5}) {
            const QFont fitted = FitNumberFont(font, number, width);
            EXPECT_EQ(fitted.family(), font.family());
            EXPECT_LE(QFontMetricsF(fitted).horizontalAdvance(number), width) << width;
            // Just small enough: not far below what the width allows.
            EXPECT_GT(QFontMetricsF(fitted).horizontalAdvance(number), width * 0.8) << width;
        }
    }
    // Surrounding blanks, a sign and grouping commas are allowed. Digits with other characters
    // among them, as in a date, a size or a document number, do not make a number, and neither
    // does an empty text.
    struct { const char* text; bool number; } cases[] = {
        {"3333.33333333333", true}, {"-12", true}, {" 6217.70 ", true}, {"1,234.50", true},
        {"", false}, {"2024-01-28", false}, {"1400x700", false}, {"DY00000002", false}, {"合计", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsNumberText(QString::fromUtf8(c.text)), c.number) << c.text;
}

TEST(SpreadModel, AGridCopyShowsAgainTheRowsTheSourceShows)
{
    SpreadModel source;
    fill(source, 2, 4);
    source.setRowHeight(3, 0);
    SpreadModel target;
    target.copyTextsFrom(source);
    EXPECT_TRUE(target.rowHidden(3));
    // Any height above 0 shows the row again. The second copy must carry that over too, and not
    // just pass on hidden rows.
    source.setRowHeight(3, 14);
    target.copyTextsFrom(source);
    EXPECT_FALSE(target.rowHidden(3)) << "a row hidden by an earlier copy is shown again";
}

TEST(SpreadModel, JoinedCellsMoveWithTheirSortedRows)
{
    SpreadModel m;
    m.setMaxCols(3);
    m.setMaxRows(4);
    const QStringList keys = {"c", "a", "d", "b"};
    for (int r = 1; r <= 4; ++r) {
        m.setText(1, r, keys[r - 1]);
        m.setText(2, r, QStringLiteral("joined %1").arg(keys[r - 1]));
    }
    m.addCellSpan(2, 1, 2, 1);   // row "c": columns 2-3 joined
    m.addCellSpan(2, 3, 1, 2);   // rows "d" and "b": parted by the sort
    // The keys c, a, d, b in rows 1 to 4 end as a, b, c, d. Row 1 goes to row 3 and takes its join
    // along. Rows 3 and 4 go to rows 4 and 2, no longer next to each other, so a join across them
    // cannot be kept.
    m.sortRows(1, SortIndicator::Ascending);
    ASSERT_EQ(column(m, 1), (QStringList{"a", "b", "c", "d"}));
    const auto span = m.spanAt(2, 3);
    ASSERT_TRUE(span.has_value());
    EXPECT_EQ(span->row, 3);
    EXPECT_EQ(span->cols, 2);
    EXPECT_EQ(m.text(2, 3), QStringLiteral("joined c"));
    EXPECT_FALSE(m.spanAt(3, 1).has_value()) << "the block left row 1 with its row";
    EXPECT_EQ(m.bodySpans().size(), 1u) << "a block whose rows were parted is undone";
}
