// Filling a grid in bulk: a statement's rows into the columns a plan names, rows
// appended by code, and the tick column of the lists, which a filled grid takes
// and drops without any row being written.
#include "TestDb.h"

#include "grid/SpreadGrid.h"
#include "grid/SpreadModel.h"
#include "grid/TickColumn.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTime>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace temvora;

namespace {

// Loads rows into a SpreadModel in bulk and compares what its cells, headers, kinds and signals
// then show. The first tests need no database: they load generated assets or append rows with a
// writer, and watch the store's size while a tick column is put in, ticked, cleared and taken out.
// The fixture's tests run statements on the connection under test: one maps fields to columns, one
// compares three ways of reading the same result, and one breaks reads off part way. The model
// counts rows and columns from 1.
QStringList filled(const SpreadModel& m, int col)
{
    QStringList out;
    for (int r = 1; r <= m.maxRows(); ++r)
        out << m.text(col, r);
    return out;
}

// A grid loaded with rows rows of (id, name, money), as from a result set.
void loadAssets(SpreadModel& m, int rows)
{
    int i = 0;
    // The callback holds i by reference, so it can be called only while this function runs.
    m.bindRows({QStringLiteral("dfAssetId"), QStringLiteral("dfName"), QStringLiteral("dfMoney")}, rows,
               [&i, rows](std::vector<QVariant>& values) {
                   values.clear();
                   // The counter moves on with each call, so the seventh gives A00007, 资产7 and
                   // 10.5. A call past the last row leaves the vector empty and still returns
                   // true, so running out of rows is not reported as a failure.
                   if (++i <= rows)
                       values = {QStringLiteral("A%1").arg(i, 5, 10, QChar(u'0')), QStringLiteral("资产%1").arg(i), i * 1.5};
                   return true;
               },
               SpreadModel::BindHeaders::FromResult);
}

} // namespace

TEST(GridFill, TheTickColumnComesAndGoesWithoutWritingARow)
{
    SpreadGrid grid;
    SpreadModel& m = grid.sheet();
    loadAssets(m, 2000);
    // Measured before the tick column goes in, as the base for the bound below. The 4096 bytes
    // allowed over 2,000 rows are about two bytes a row, so rewriting the rows with even a short
    // extra value in each would go past it.
    const size_t loaded = m.storeBytes();

    InsertTickColumn(grid, 2);
    EXPECT_LT(m.storeBytes(), loaded + 4096); // no row was packed again (2,000 rows)
    EXPECT_EQ(m.maxCols(), 4);
    EXPECT_EQ(m.headerText(3), QStringLiteral("dfName"));
    EXPECT_EQ(m.text(3, 1500), QStringLiteral("资产1500"));
    // 2000 * 1.5 is held as a number and reads back without decimals.
    EXPECT_EQ(m.text(4, 2000), QStringLiteral("3000"));
    // Unticked cells hold nothing and read as the check box's 0.
    EXPECT_EQ(m.text(2, 1), QStringLiteral("0"));
    EXPECT_EQ(m.textUtf8(2, 7), QUtf8StringView("0"));
    EXPECT_FALSE(IsTicked(grid, 2, 1));
    // index() counts rows from 0 while text() counts from 1, so index(0, 2) is the cell of row 1.
    // The column number is the same in both.
    EXPECT_EQ(m.data(m.index(0, 2), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

    // A tick is the plain text "1" in the tick column's cell, so code can set it without a routine
    // of its own.
    m.setText(2, 10, QStringLiteral("1"));
    EXPECT_TRUE(IsTicked(grid, 2, 10));
    // A pass over whole columns reads what each cell reads.
    for (const int c : {1, 2, 3, 4}) {
        // These are views and own no text, so they are compared at once, before anything writes to
        // the model again.
        std::vector<QUtf8StringView> cells;
        m.columnUtf8(c, cells);
        // Asserted, not just expected, because the loop below reads cells[1999].
        ASSERT_EQ(int(cells.size()), 2000);
        for (const int r : {1, 10, 2000})
            EXPECT_EQ(cells[size_t(r - 1)], m.textUtf8(c, r)) << c << "," << r;
    }
    EXPECT_EQ(m.data(m.index(9, 2), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(m.text(3, 10), QStringLiteral("资产10"));
    EXPECT_EQ(m.lastDataCol(), 4);

    SetAllTicks(grid, 2, true);
    EXPECT_TRUE(IsTicked(grid, 2, 1999));
    EXPECT_EQ(m.text(4, 1999), QStringLiteral("2998.5"));
    // Clearing the whole column also takes the tick that was set singly in row 10.
    SetAllTicks(grid, 2, false);
    EXPECT_FALSE(IsTicked(grid, 2, 10));
    EXPECT_EQ(m.text(3, 10), QStringLiteral("资产10"));

    // Copies, sorting and the row writer see the columns as the grid shows them.
    SpreadModel whole;
    // Both copies are made before the tick in row 4 and before the sort. They must go on showing
    // the order and ticks of this moment, which the loop after the sort checks.
    whole.copyAllFrom(m);
    SpreadModel texts;
    texts.copyTextsFrom(m);
    m.setText(2, 4, QStringLiteral("1"));
    // Money grows with the row number, so row r moves to 2001 - r and the tick of row 4 is looked
    // for in row 1997. The order has to be numeric: compared as texts, 999 (row 666) would come
    // before 3000 and asset 2000 would not be first.
    m.sortRows(4, SortIndicator::Descending);
    EXPECT_EQ(m.text(3, 1), QStringLiteral("资产2000"));
    EXPECT_EQ(m.text(1, 1), QStringLiteral("A02000"));
    EXPECT_EQ(m.text(2, 1997), QStringLiteral("1")); // the tick went with its row
    for (const SpreadModel* copy : {&whole, &texts}) {
        EXPECT_EQ(copy->text(3, 1500), QStringLiteral("资产1500"));
        EXPECT_EQ(copy->headerText(3), QStringLiteral("dfName"));
        // Checks no more than that the later tick did not reach the copies; it leaves open whether
        // an unticked cell reads as empty or as 0 there.
        EXPECT_NE(copy->text(2, 4), QStringLiteral("1"));
    }

    // Taken out after the sort, with a tick still set in row 1997. The names move back to column
    // 2, and the loop at the end looks for a "1" left behind in any row.
    RemoveTickColumn(grid, 2);
    EXPECT_EQ(m.maxCols(), 3);
    EXPECT_EQ(m.headerText(2), QStringLiteral("dfName"));
    EXPECT_EQ(m.text(2, 1), QStringLiteral("资产2000"));
    EXPECT_EQ(m.lastDataCol(), 3);
    for (int r = 1; r <= m.maxRows(); ++r)
        ASSERT_NE(m.text(2, r), QStringLiteral("1")) << r; // no tick is left in a column
}

TEST(GridFill, TickingAndClearingOverAndOverKeepsTheRowsSmall)
{
    SpreadGrid grid;
    SpreadModel& m = grid.sheet();
    loadAssets(m, 50);
    InsertTickColumn(grid, 1);
    m.setText(1, 3, QStringLiteral("1"));
    SetAllTicks(grid, 1, false);
    // The base is taken after one tick and one clear, so what the first tick costs is already in
    // it. The 200 rounds below may add 1024 bytes in all, about five a round. One byte left behind
    // in each of the 50 rows per round would come to 10,000.
    const size_t once = m.storeBytes();
    for (int i = 0; i < 200; ++i) {
        m.setText(1, 3, QStringLiteral("1"));
        SetAllTicks(grid, 1, false);
        RemoveTickColumn(grid, 1);
        InsertTickColumn(grid, 1);
    }
    EXPECT_LT(m.storeBytes(), once + 1024);
    EXPECT_EQ(filled(m, 1), QStringList(50, QStringLiteral("0")));
    // With the tick column in front, the ids are in column 2 and the money in column 4, where row
    // 50 holds 50 * 1.5 = 75.
    EXPECT_EQ(m.text(2, 3), QStringLiteral("A00003"));
    EXPECT_EQ(m.text(4, 50), QStringLiteral("75"));
}

TEST(GridFill, RowsWrittenByCodeFollowTheRowsThereAndReachTheViewAtOnce)
{
    SpreadModel m;
    m.setMaxCols(4);
    m.setMaxRows(1);
    m.setText(1, 1, QStringLiteral("first"));
    m.insertCols(2, 1); // a column given a slot of its own, as the tick column
    // Created after the first row is set up, so the one signal counted below can come only from
    // the writer.
    QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
    {
        // The inner block ends the writer's life before the checks. Its rows reach the model when
        // it is destroyed, and the view hears of all three in a single rowsInserted.
        SpreadModel::RowWriter rows(m, 3);
        for (int i = 1; i <= 3; ++i) {
            rows.set(1, QStringLiteral("编号%1").arg(i));
            rows.setUtf8(4, QUtf8StringView("名称"));
            if (i == 2)
                rows.set(2, QStringLiteral("1"));
            // Column 9 lies outside the grid. Its text is dropped and does not widen the data:
            // lastDataCol() is 4 at the end.
            rows.set(9, QStringLiteral("outside"));
            // endRow() gives the number the row will have in the model. Row 1 is there already, so
            // the first one ended is row 2.
            EXPECT_EQ(rows.endRow(), i + 1);
        }
        EXPECT_EQ(m.maxRows(), 1); // nothing shows before the writer finishes
        // A row begun but not ended is thrown away with the writer, which is why the model ends
        // with 4 rows and not 5.
        rows.set(1, QStringLiteral("never ended"));
    }
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(m.maxRows(), 4);
    EXPECT_EQ(filled(m, 1), (QStringList{"first", "编号1", "编号2", "编号3"}));
    // A plain inserted column reads as empty where nothing was set. The 0 of an unset cell belongs
    // to tick columns.
    EXPECT_EQ(filled(m, 2), (QStringList{"", "", "1", ""}));
    EXPECT_EQ(filled(m, 4), (QStringList{"", "名称", "名称", "名称"}));
    EXPECT_EQ(m.lastDataCol(), 4);
}

class GridFillDbTest : public test::DbTest {
protected:
    // The fields come as name, parent, id, which is not the order the grids below want, so a plan
    // that was ignored would show at once.
    const QString select = QStringLiteral("SELECT fDepartName, fParentID, fDepartID FROM tDepartment WHERE fDepartID > ? "
                                          "ORDER BY fDepartID");
};

TEST_P(GridFillDbTest, AStatementFillsTheColumnsThePlanNamesAndAppendsOnRequest)
{
    for (int i = 1; i <= 5; ++i)
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tDepartment (fDepartID, fDepartNo, fDepartName, fParentID, "
                                             "fParentIDPath) VALUES (?, ?, ?, 'A', ?)"),
                              {QStringLiteral("D%1").arg(i), QStringLiteral("0%1").arg(i), QStringLiteral("部门%1").arg(i),
                               QStringLiteral("A.D%1.").arg(i)}))
            << db().lastError().toStdString();
    SpreadGrid grid;
    SpreadModel& m = grid.sheet();
    m.setMaxCols(2);
    m.setColId(1, QStringLiteral("dfDepartID"));
    InsertTickColumn(grid, 2); // the tick column sits where no field goes
    QString error;
    SpreadModel::FillPlan plan;
    // The entries go by field position: entry n names the grid column for field n, and 0 drops the
    // field.
    plan.columns = {4, 0, 1}; // the name into 4, the parent read and left out, the id into 1
    ASSERT_TRUE(m.fill(db(), BoundStatement(select, {QStringLiteral("D2")}), plan, &error)) << error.toStdString();
    // Two columns and the tick column made three; the plan's column 4 widens the grid by one.
    EXPECT_EQ(m.maxCols(), 4);
    EXPECT_EQ(filled(m, 1), (QStringList{"D3", "D4", "D5"}));
    EXPECT_EQ(filled(m, 2), (QStringList{"0", "0", "0"}));
    EXPECT_EQ(filled(m, 3), (QStringList{"", "", ""}));
    EXPECT_EQ(filled(m, 4), (QStringList{"部门3", "部门4", "部门5"}));
    EXPECT_EQ(m.colId(1), QStringLiteral("dfDepartID"));

    QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
    // Ticks the row of D5 before the append, to show that appending leaves the rows already there,
    // ticks included, as they were.
    m.setText(2, 3, QStringLiteral("1"));
    plan.append = true;
    // One entry for three fields: the name goes to 3, the parent to 4 and the id to 5, so the grid
    // grows from four columns to five. The ids past D3 are D4 and D5, which become rows 4 and 5.
    plan.columns = {3};
    ASSERT_TRUE(m.fill(db(), BoundStatement(select, {QStringLiteral("D3")}), plan, &error)) << error.toStdString();
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(filled(m, 1), (QStringList{"D3", "D4", "D5", "", ""}));
    EXPECT_EQ(filled(m, 2), (QStringList{"0", "0", "1", "0", "0"}));
    // The fields past the plan's last column follow it.
    EXPECT_EQ(filled(m, 3), (QStringList{"", "", "", "部门4", "部门5"}));
    EXPECT_EQ(filled(m, 4), (QStringList{"部门3", "部门4", "部门5", "A", "A"}));
    EXPECT_EQ(m.maxCols(), 5);
    EXPECT_EQ(filled(m, 5), (QStringList{"", "", "", "D4", "D5"}));

    // A failing statement appends nothing, and a failing replacement leaves no rows.
    error.clear();
    EXPECT_FALSE(m.fill(db(), BoundStatement(QStringLiteral("SELECT fNoSuchColumn FROM tDepartment")), plan, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(m.maxRows(), 5);
    plan.append = false;
    EXPECT_FALSE(m.fill(db(), BoundStatement(QStringLiteral("SELECT fNoSuchColumn FROM tDepartment")), plan, &error));
    EXPECT_EQ(m.maxRows(), 0);
    EXPECT_EQ(m.colId(1), QStringLiteral("dfDepartID"));
}

// GoogleTest matches an instantiation to the tests of a fixture by name and not by place, so those
// defined further down run with it too.
TEMVORA_INSTANTIATE_DB_TEST(GridFillDbTest);

TEST_P(GridFillDbTest, TheEnginesOwnReadGivesTheTextsAndKindsQtSqlGives)
{
    // The column types differ by engine: SQLite gets REAL, TEXT and BLOB where PostgreSQL has
    // DOUBLE PRECISION, DATE, TIMESTAMP and BYTEA.
    const bool lite = isSqlite();
    ASSERT_TRUE(db().execRaw(QStringLiteral("CREATE TABLE tGridFillKinds (fId INTEGER, fFlag SMALLINT, fMoney NUMERIC(18,2), "
                                            "fRate %1, fName VARCHAR(40), fDate %2, fStamp %3, fBig BIGINT, fPic %4)")
                                 .arg(lite ? "REAL" : "DOUBLE PRECISION", lite ? "TEXT" : "DATE", lite ? "TEXT" : "TIMESTAMP",
                                      lite ? "BLOB" : "BYTEA")))
        << db().lastError().toStdString();
    const QString insert = QStringLiteral("INSERT INTO tGridFillKinds VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // A null that still carries a type, here that of a text.
    const QVariant none(QMetaType::fromType<QString>());
    // Values that show a loss on the way. 9007199254740993 is 2^53 + 1, which a double cannot
    // hold, so a read through a double would end in 992. 0.30000000000000004 needs all 17 digits
    // to differ from 0.3. Blanks around a name, a quote inside one, and nulls have to survive as
    // well.
    const QVariantList rows[] = {
        {1, 0, 1234.5, 0.30000000000000004, QStringLiteral("资产'甲"), QStringLiteral("2026-06-01"),
         QStringLiteral("2026-06-01 12:34:56"), qlonglong(9007199254740993LL), QByteArray("图片")},
        {2, 1, 0.07, 1e-12, QString(), none, none, qlonglong(-1), none},
        {3, none, -524287.99, 5000000.1, QStringLiteral("  空格 "), QStringLiteral("1999-12-31"),
         QStringLiteral("1999-12-31 23:59:59"), none, none},
    };
    for (const QVariantList& r : rows)
        ASSERT_TRUE(db().exec(insert, r)) << db().lastError().toStdString();
    // The second statement has a '?' inside quotes, which must not be taken for one of its two
    // placeholders. The last gives no rows, so its columns and kinds must agree without any value
    // to go by.
    const BoundStatement statements[] = {
        BoundStatement(QStringLiteral("SELECT * FROM tGridFillKinds ORDER BY fId")),
        BoundStatement(QStringLiteral("SELECT fId, fMoney * 3 / 7 AS fThird, fName || '?' AS fAsked, COUNT(*) OVER () AS fAll, "
                                      "fDate FROM tGridFillKinds WHERE fId > ? AND fName <> ? ORDER BY fId"),
                       {1, QStringLiteral("x")}),
        // Values the engine's library is not given as they stand: read through QtSql.
        BoundStatement(QStringLiteral("SELECT fId, fName, fStamp FROM tGridFillKinds WHERE fStamp < ? OR fStamp IS NULL "
                                      "ORDER BY fId"),
                       {QDateTime(QDate(2026, 1, 1), QTime(0, 0))}),
        BoundStatement(QStringLiteral("SELECT fId FROM tGridFillKinds WHERE 1 = 2")),
    };
    for (const BoundStatement& statement : statements) {
        SCOPED_TRACE(statement.text.toStdString());
        SpreadModel raw;
        QString error;
        ASSERT_TRUE(raw.fill(db(), statement, {}, &error)) << error.toStdString();
        // The read through QtSql is the yardstick; the grid's own read and the bound record set
        // are both compared with it.
        SpreadModel viaQt;
        ASSERT_TRUE(db().select(statement.text, statement.values,
                                [&](QSqlQuery& q) { return viaQt.bindQuery(q, SpreadModel::BindHeaders::Keep, &error); }))
            << error.toStdString();
        // A result set bound to the grid packs its stored values as they are.
        const Recordset rs = db().query(statement.text, statement.values);
        ASSERT_TRUE(rs.isOpen()) << rs.error().toStdString();
        SpreadModel fromSet;
        fromSet.bindRecordset(rs);
        ASSERT_EQ(raw.maxRows(), viaQt.maxRows());
        ASSERT_EQ(raw.maxCols(), viaQt.maxCols());
        ASSERT_EQ(fromSet.maxRows(), viaQt.maxRows());
        ASSERT_EQ(fromSet.maxCols(), viaQt.maxCols());
        for (int c = 1; c <= raw.maxCols(); ++c) {
            // Kinds are compared as well as texts, since a number and a text can look the same in
            // a cell.
            EXPECT_EQ(raw.valueKind(c), viaQt.valueKind(c)) << c;
            EXPECT_EQ(filled(raw, c), filled(viaQt, c)) << c;
            EXPECT_EQ(fromSet.valueKind(c), viaQt.valueKind(c)) << c;
            EXPECT_EQ(filled(fromSet, c), filled(viaQt, c)) << c;
        }
    }
}

TEST_P(GridFillDbTest, AReadThatFailsPartWayOrIsCancelledLeavesNoRowsAndTellsWhy)
{
    if (IsSkipped())
        return;
    // Rows enough that the first ones reach the workstation before the failure.
    const QString rows = isSqlite()
        ? QStringLiteral("WITH RECURSIVE s(g) AS (SELECT 1 UNION ALL SELECT g + 1 FROM s WHERE g < 20000) SELECT g, "
                         "substr(hex(zeroblob(60)), 1, 100) AS pad, CASE WHEN g = 15000 THEN %1 ELSE g END AS v FROM s")
        : QStringLiteral("SELECT g, repeat('x', 100) AS pad, CASE WHEN g = 15000 THEN %1 ELSE g END AS v "
                         "FROM generate_series(1, 20000) g");
    // The second SQLite case calls interrupt_here(), which SQLite does not have built in, so it
    // must be registered on this connection first.
    if (isSqlite())
        ASSERT_TRUE(test::AddInterruptFunction(db()));
    struct Case {
        const char* what;
        QString statement;
        QString cancelWhen; // PostgreSQL: the wait at which another session cancels it
        const char* told;   // what the driver's words say
    };
    std::vector<Case> cases;
    if (isSqlite()) {
        // The smallest 64-bit integer has no positive counterpart, so abs() of it fails in SQLite.
        // It is evaluated at row 15000 alone, after 14,999 good rows.
        cases = {{"an error part way", rows.arg(QStringLiteral("abs(-9223372036854775807 - 1)")), {}, "integer overflow"},
                 {"interrupted part way", rows.arg(QStringLiteral("interrupt_here()")), {}, "interrupted"}};
    } else {
        // At row 15000 the divisor g - 15000 is 0. In the next case pg_sleep holds the read at
        // that same row for up to 60 seconds, which gives the other session time to see the wait
        // and cancel it.
        cases = {{"an error part way", rows.arg(QStringLiteral("g / (g - 15000)")), {}, "division by zero"},
                 {"cancelled part way", rows.arg(QStringLiteral("(SELECT 0 FROM pg_sleep(60))")),
                  QStringLiteral("wait_event = 'PgSleep'"), "canceling statement"},
                 {"cancelled before its first row", QStringLiteral("SELECT fDepartName FROM tDepartment"),
                  QStringLiteral("wait_event_type = 'Lock'"), "canceling statement"}};
    }
    // The grid's own read, and the read through QtSql where a value is of a kind
    // only QtSql binds.
    for (const bool throughQtSql : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (throughQtSql ? ", through QtSql" : ""));
            SpreadGrid grid;
            SpreadModel& m = grid.sheet();
            // Three rows are there beforehand, so the count of 0 at the end shows that the old
            // rows went too, and not merely that no new ones came.
            loadAssets(m, 3);
            ConnectionPtr locker;
            // An ACCESS EXCLUSIVE lock makes even a plain SELECT wait, so this read stops before
            // its first row. PostgreSQL keeps the lock until the transaction ends, hence the BEGIN
            // and a connection of its own.
            if (c.cancelWhen.contains(QLatin1String("Lock"))) {
                locker = openAnother();
                ASSERT_TRUE(locker->exec(QStringLiteral("BEGIN")));
                ASSERT_TRUE(locker->exec(QStringLiteral("LOCK TABLE tDepartment IN ACCESS EXCLUSIVE MODE")));
            }
            std::atomic<bool> done{false};
            std::thread canceller;
            if (!c.cancelWhen.isEmpty())
                canceller = test::CancelWhenWaiting(settings(), c.cancelWhen, done);
            BoundStatement statement(c.statement);
            if (throughQtSql) {
                // The cast of 12:00 is not null, so the condition holds for all rows and the inner
                // statement fails just as it does alone.
                statement.text = QStringLiteral("SELECT * FROM (") + c.statement + QStringLiteral(") q WHERE CAST(? AS TIME) IS NOT NULL");
                statement.values = {QVariant(QTime(12, 0))};
            }
            QString error;
            // This local hides the helper filled() for the rest of the loop body. The result is
            // kept and checked later, once the thread and the lock are out of the way.
            const bool filled = m.fill(db(), statement, {}, &error);
            // Set before the join, so the canceller can learn that the read is over. A std::thread
            // destroyed while still joinable ends the program, so the join must come before
            // canceller goes out of scope.
            done = true;
            if (canceller.joinable())
                canceller.join();
            // The lock must go before the last read below, which selects from the same table and
            // would otherwise wait for it.
            if (locker) {
                locker->exec(QStringLiteral("ROLLBACK"));
                locker->close();
            }
            EXPECT_FALSE(filled);
            EXPECT_TRUE(error.contains(QLatin1String(c.told))) << error.toStdString();
            EXPECT_EQ(m.maxRows(), 0) << "rows of a read that did not finish";
            // The connection reads on.
            EXPECT_TRUE(m.fill(db(), BoundStatement(QStringLiteral("SELECT fDepartName FROM tDepartment")), {}, &error))
                << error.toStdString();
        }
    }
}
