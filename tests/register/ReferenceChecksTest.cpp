// The reference checks that guard deletion, and the forced delete of an asset's
// history, on both engines.
#include "register/ReferenceChecks.h"

#include "MessageRecorder.h"
#include "TestDb.h"

#include "core/Globals.h"

using namespace temvora;

namespace {

// One place where an id of a kind can stand: the table, its key column (empty
// when the database draws the key) and the referring column.
struct Place {
    // The number handed to IsIdReferenced, which selects the places to search.
    int kind;
    const char* table;
    const char* key;
    const char* column;
};

// Grouped by kind, 1 to 18. The same column can serve several kinds: fActiveUserId of tAssetsStock
// stands under 5 and 9, and three order tables stand under both 17 and 18. The second row is also
// used by its index in a test below, so keep it in place when adding rows.
const Place kPlaces[] = {
    {1, "tStyle", "fStyleID", "fDepartId"},
    {1, "tAssetsStock", "fAssetId", "fDepartId"},
    {1, "tMoveList", "", "fDepartId"},
    {1, "tMoveList", "", "fOldDepartId"},
    {2, "tAssetQuitDet", "fID", "fAssetId"},
    {2, "tMoveList", "", "fAssetId"},
    {2, "tLendList", "fLendID", "fAssetId"},
    {2, "tLendReport", "fID", "fAssetId"},
    {2, "tReturnReport", "fID", "fAssetId"},
    {2, "tBalance", "", "fAssetId"},
    {2, "tStockCheckDet", "fSubCheckID", "fAssetID"},
    {2, "tRepair", "fID", "fAssetId"},
    {3, "tAssetsStock", "fAssetId", "fStyleId"},
    {3, "tStyleExtendDscp", "fid", "fStyleId"},
    {4, "tAssetsStock", "fAssetId", "fStoreSiteId"},
    {4, "tMoveList", "", "fSiteId"},
    {4, "tMoveList", "", "fOldSiteId"},
    {4, "tStyle", "fStyleID", "fSiteId"},
    {5, "tStyle", "fStyleID", "fKeeperId"},
    {5, "tAssetsStock", "fAssetId", "fKeeperId"},
    {5, "tAssetsStock", "fAssetId", "fActiveUserId"},
    {5, "tMoveList", "", "fKeeperId"},
    {5, "tMoveList", "", "fOldKeeperId"},
    {5, "tMoveList", "", "fActiveUserId"},
    {5, "tMoveList", "", "fOldActiveUserId"},
    {6, "tAssetsStock", "fAssetId", "fPurchaseId"},
    {7, "tAssetsStock", "fAssetId", "fQuitId"},
    {7, "tAssetQuit", "fID", "fQuitId"},
    {8, "tAssetsStock", "fAssetId", "fPropertyRightID"},
    {9, "tAssetsStock", "fAssetId", "fActiveUserId"},
    {10, "tAssetsStock", "fAssetId", "fUseOfAssetId"},
    {11, "tAssetsStock", "fAssetId", "fAssetStatusId"},
    {12, "tAssetsStock", "fAssetId", "fManufId"},
    {12, "tExpendableRuku", "fERukuID", "fSupplierId"},
    {13, "tAssetsStock", "fAssetId", "fSupplierId"},
    {13, "tExpendableRukuOrder", "fERukuID", "fSupplierId"},
    {14, "tExpendableRukuDet", "fERukuDetID", "fENo"},
    {14, "tExpendableChukuDet", "fEChukuDetID", "fENo"},
    {14, "tExpendableBaofeiDet", "fEBaofeiDetID", "fENo"},
    {14, "tExpendablePandianDet", "fEPandianDetID", "fENo"},
    {15, "tExpendable", "fEID", "fEStyleID"},
    {15, "tExpendableOrder", "fEID", "fEStyleID"},
    {16, "tExpendableStockOrder", "fESID", "fENo"},
    {17, "tExpendableRukuDetOrder", "fERukuDetID", "fESID"},
    {17, "tExpendableChukuDetOrder", "fEChukuDetID", "fESID"},
    {17, "tExpendableBaofeiDetOrder", "fEBaofeiDetID", "fESID"},
    {17, "tExpendablePandianDetOrder", "fEPandianDetID", "fESID"},
    {18, "tExpendableChukuDetOrder", "fEChukuDetID", "fESID"},
    {18, "tExpendableBaofeiDetOrder", "fEBaofeiDetID", "fESID"},
    {18, "tExpendablePandianDetOrder", "fEPandianDetID", "fESID"},
};

// The seven history tables plus the returns, by their asset column.
const Place kHistory[] = {
    {2, "tAssetQuitDet", "fID", "fAssetId"},   {2, "tMoveList", "", "fAssetId"},
    {2, "tLendReport", "fID", "fAssetId"},     {2, "tReturnReport", "fID", "fAssetId"},
    {2, "tBalance", "", "fAssetId"},           {2, "tStockCheckDet", "fSubCheckID", "fAssetID"},
    {2, "tRepair", "fID", "fAssetId"},
};

} // namespace

// The helpers write rows directly into the tables, with the place or the lending bill as input, so
// that the tests can state their data in a line or two.
class ReferenceChecksTest : public test::DbTest {
protected:
    // Adds one row with the value in the referring column. Names of tables and columns cannot be
    // bound and go into the statement text; the value and the key are bound, so apostrophes do no
    // harm. The key must be new in its table.
    void put(const Place& p, const QString& value, const QString& key)
    {
        const QString table = QLatin1String(p.table);
        QString sql;
        QVariantList params;
        // An empty key name means the database numbers the row itself, so the key argument is not
        // used.
        if (*p.key) {
            sql = QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)").arg(table, QLatin1String(p.key), QLatin1String(p.column));
            params = {key, value};
        } else {
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(table, QLatin1String(p.column));
            params = {value};
        }
        ASSERT_TRUE(db().exec(sql, params)) << db().lastError().toStdString();
    }
    // Writes a lending header and one tLendReport row per asset. The row id joins bill and asset,
    // as in L2-B, so an asset can stand only once on a bill. The asset of the header is given
    // separately, because it may differ from those of the rows.
    void putLend(const QString& bill, const QString& headerAsset, const QStringList& rowAssets)
    {
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tLendList (fLendID, fAssetId) VALUES (?, ?)"), {bill, headerAsset}));
        for (const QString& a : rowAssets)
            ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tLendReport (fID, fLendList, fAssetId) VALUES (?, ?, ?)"),
                                  {bill + QLatin1Char('-') + a, bill, a}));
    }
    // A failed query gives an invalid value, which would turn into 0 and look like an empty table,
    // so that is reported as a failure. EXPECT is used because ASSERT cannot stand in a function
    // that returns a value.
    qint64 count(const char* table, const char* column, const QString& value)
    {
        const QVariant v = db().scalar(
            QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(QLatin1String(table), QLatin1String(column)), {value});
        EXPECT_TRUE(v.isValid()) << db().lastError().toStdString();
        return v.toLongLong();
    }
    // Counts headers by bill number, so the answer is 1 while the bill exists and 0 once it is
    // gone.
    qint64 lendBills(const QString& bill) { return count("tLendList", "fLendID", bill); }
    // A's history in every table, and B's beside it.
    void putHistory()
    {
        // The counter rises once per table and is shared by both rows: KA1 and KB1 in the first
        // table, KA2 and KB2 in the second. The row for B reads the number that the row for A has
        // just raised, so the two calls must keep their order.
        int n = 0;
        for (const Place& p : kHistory) {
            put(p, QStringLiteral("A"), QStringLiteral("KA%1").arg(++n));
            put(p, QStringLiteral("B"), QStringLiteral("KB%1").arg(n));
        }
    }
    // After putHistory this is 7 for A and 7 for B, one row for each place in kHistory. Lending
    // and return headers are not included and are tested separately.
    qint64 historyOf(const QString& asset)
    {
        qint64 total = 0;
        for (const Place& p : kHistory)
            total += count(p.table, p.column, asset);
        return total;
    }
};

// Goes through the places one at a time, with the other places empty of the id, so a kind that
// forgets one of its columns fails at exactly that column.
TEST_P(ReferenceChecksTest, EveryPlaceOfEveryKindIsFoundAndOnlyTheSameText)
{
    if (IsSkipped())
        return;
    test::MessageRecorder boxes;
    int n = 0;
    for (const Place& p : kPlaces) {
        const QString id = QStringLiteral("O'K%1").arg(p.kind);
        // Adds table, column and kind to a failure message, as the lines below are the same for
        // each place.
        SCOPED_TRACE(std::string(p.table) + "." + p.column + " kind " + std::to_string(p.kind));
        // The same id is used again for the next place of the kind, so this also confirms that the
        // row of the place before was removed. If it were still there, the later checks would
        // prove nothing.
        ASSERT_FALSE(IsIdReferenced(id, p.kind));
        // A near miss is no reference: ids are compared whole, apostrophe included.
        put(p, QStringLiteral("OK%1").arg(p.kind), QStringLiteral("N%1").arg(++n));
        // A comparison that ignores blanks at the end would take this value for the id.
        put(p, id + QLatin1Char(' '), QStringLiteral("M%1").arg(n));
        EXPECT_FALSE(IsIdReferenced(id, p.kind));
        put(p, id, QStringLiteral("R%1").arg(n));
        EXPECT_TRUE(IsIdReferenced(id, p.kind));
        // The pattern covers all three values written above, the two near misses and the id
        // itself, since they begin with O.
        ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM %1 WHERE %2 LIKE 'O%'").arg(QLatin1String(p.table), QLatin1String(p.column))));
    }
    // A check that goes well, whether the id is found or not, shows no message.
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(QLatin1Char('\n')).toStdString();
}

// Kinds run from 1 to 18. The numbers just outside, and a negative one, must be answered with "not
// referenced" before the database is touched.
TEST_P(ReferenceChecksTest, KindsOutsideTheTableAreFreeWithoutAQuery)
{
    if (IsSkipped())
        return;
    // Stores the id in the department column of an asset, so that kind 1 would find it.
    put(kPlaces[1], QStringLiteral("X"), QStringLiteral("A1"));
    test::MessageRecorder boxes;
    // Holding a second pointer keeps the connection open while the global one is empty. The checks
    // up to the restore use EXPECT, so a failure does not leave the test before the connection is
    // put back.
    ConnectionPtr saved = MainConnection;
    MainConnection.reset(); // any query would fail and say so
    for (int kind : {0, 19, -1})
        EXPECT_FALSE(IsIdReferenced(QStringLiteral("X"), kind)) << kind;
    MainConnection = saved;
    EXPECT_EQ(boxes.count(), 0);
}

// Deletion depends on this answer, so when the database cannot be read the id has to count as in
// use. Answering "free" would let a row be deleted that others may still refer to.
TEST_P(ReferenceChecksTest, AFailedReadAnswersInUseAndShowsTheError)
{
    if (IsSkipped())
        return;
    // A database without the tables: every test of every kind fails.
    ConnectionSettings other = settings();
    QString error;
    // SQLite gets a new file without tables. PostgreSQL uses the server's standard maintenance
    // database, which does not hold the tables either.
    if (isSqlite()) {
        other.sqliteFile = home() + QStringLiteral("/database/empty.dat");
        ASSERT_TRUE(dbsetup::CreateSqliteFile(other.sqliteFile, &error)) << error.toStdString();
    } else {
        other.database = QStringLiteral("postgres");
    }
    ConnectionPtr empty = Connection::open(other, &error);
    ASSERT_TRUE(empty) << error.toStdString();
    // IsIdReferenced takes the connection from the global and not from a parameter, so the empty
    // database has to be put in its place for the loop and the real one restored after it.
    ConnectionPtr saved = MainConnection;
    MainConnection = empty;
    test::MessageRecorder boxes;
    for (int kind = 1; kind <= 18; ++kind) {
        boxes.clear();
        EXPECT_TRUE(IsIdReferenced(QStringLiteral("X"), kind)) << kind;
        // One message per call, however many places the kind has. Kind 2 has eight, and the user
        // must not have to close eight boxes.
        EXPECT_EQ(boxes.count(), 1) << kind;
    }
    MainConnection = saved;
}

// The second argument decides whether anything is deleted. With 1 the call returns false and the
// rows stay; with 2 it deletes them.
TEST_P(ReferenceChecksTest, HistoryDeleteRemovesOnlyThatAssetsRows)
{
    if (IsSkipped())
        return;
    putHistory();
    test::MessageRecorder boxes;
    EXPECT_FALSE(DeleteAssetHistory(QStringLiteral("A"), 1));
    EXPECT_EQ(historyOf(QStringLiteral("A")), 7);
    // The refused call left the asset in use. The same question is asked again after the real
    // delete and must then be answered with no.
    EXPECT_TRUE(IsIdReferenced(QStringLiteral("A"), RefAsset));

    EXPECT_TRUE(DeleteAssetHistory(QStringLiteral("A"), 2));
    EXPECT_EQ(historyOf(QStringLiteral("A")), 0);
    // B has a row beside A's in each of the same tables, so a delete without the right condition
    // would lower this number.
    EXPECT_EQ(historyOf(QStringLiteral("B")), 7);
    EXPECT_FALSE(IsIdReferenced(QStringLiteral("A"), RefAsset));
    // An asset without history: nothing to do, and that is success.
    EXPECT_TRUE(DeleteAssetHistory(QStringLiteral("never-used"), 2));
    EXPECT_EQ(boxes.count(), 0);
}

// A lending header is shared by the assets on the bill. It goes when A's rows are deleted and none
// are left, whichever asset the header itself names.
TEST_P(ReferenceChecksTest, LendingHeadersGoOnlyWithTheirLastRow)
{
    if (IsSkipped())
        return;
    putLend(QStringLiteral("L1"), QStringLiteral("A"), {QStringLiteral("A")});                     // A alone
    putLend(QStringLiteral("L2"), QStringLiteral("A"), {QStringLiteral("A"), QStringLiteral("B")}); // A first
    putLend(QStringLiteral("L3"), QStringLiteral("B"), {QStringLiteral("B"), QStringLiteral("A")}); // A second
    putLend(QStringLiteral("L4"), QStringLiteral("C"), {QStringLiteral("A")}); // first asset gone before
    putLend(QStringLiteral("L5"), QStringLiteral("A"), {});                    // a header without rows
    putLend(QStringLiteral("L6"), QStringLiteral("B"), {QStringLiteral("B")}); // untouched
    ASSERT_TRUE(DeleteAssetHistory(QStringLiteral("A"), 2));
    EXPECT_EQ(lendBills(QStringLiteral("L1")), 0);
    // The header of L2 names A, but B is still lent on it, so the name in the header alone is no
    // reason to delete it.
    EXPECT_EQ(lendBills(QStringLiteral("L2")), 1);
    EXPECT_EQ(lendBills(QStringLiteral("L3")), 1);
    // L4 is the opposite case: the header names C, but its only row was A's, so nothing is left
    // that needs it.
    EXPECT_EQ(lendBills(QStringLiteral("L4")), 0);
    // L5 never had a row to delete. It goes because the header itself names A, and would otherwise
    // keep the asset in use.
    EXPECT_EQ(lendBills(QStringLiteral("L5")), 0);
    EXPECT_EQ(lendBills(QStringLiteral("L6")), 1);
    EXPECT_EQ(count("tLendReport", "fAssetId", QStringLiteral("A")), 0);
    // B's rows on L2, L3 and L6 remain.
    EXPECT_EQ(count("tLendReport", "fAssetId", QStringLiteral("B")), 3);
}

// Returns follow the same rule as lending, with tReturnList as the header and tReturnReport as its
// rows. Bills and expected results stand together in one table, so a new case is one more line.
TEST_P(ReferenceChecksTest, ReturnHeadersGoOnlyWithTheirLastRow)
{
    if (IsSkipped())
        return;
    struct Bill {
        const char* id;
        const char* headerAsset;
        std::vector<const char*> rows;
        // The number of headers expected after the delete: 0 when the bill should be gone, 1 when
        // it should stay.
        qint64 headersLeft;
    };
    const Bill bills[] = {
        {"R1", "A", {"A"}, 0},      // its only row goes: so does the header
        {"R2", "A", {"A", "B"}, 1}, // B still comes back on it
        {"R3", "C", {"A"}, 0},      // first asset gone before
        {"R4", "A", {}, 0},         // a header without rows that names the asset
        {"R5", "B", {"B"}, 1},      // untouched
    };
    for (const Bill& b : bills) {
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tReturnList (fReturnID, fAssetId) VALUES (?, ?)"),
                              {QLatin1String(b.id), QLatin1String(b.headerAsset)}));
        // As with lending, the row id joins bill and asset, so it is unique as long as a bill
        // lists an asset once.
        for (const char* a : b.rows)
            ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tReturnReport (fID, fReturnID, fAssetId) VALUES (?, ?, ?)"),
                                  {QLatin1String(b.id) + QLatin1Char('-') + QLatin1String(a), QLatin1String(b.id),
                                   QLatin1String(a)}));
    }
    // A single call handles the five bills, so the headers have to be judged bill by bill and not
    // by whether A had any rows at all.
    ASSERT_TRUE(DeleteAssetHistory(QStringLiteral("A"), 2));
    for (const Bill& b : bills)
        EXPECT_EQ(count("tReturnList", "fReturnID", QLatin1String(b.id)), b.headersLeft) << b.id;
    EXPECT_EQ(count("tReturnReport", "fAssetId", QStringLiteral("A")), 0);
    // B's rows on R2 and R5 remain.
    EXPECT_EQ(count("tReturnReport", "fAssetId", QStringLiteral("B")), 2);
}

// The history is spread over several tables and must go as a whole or not at all. A delete that
// stopped halfway would leave an asset with part of its history.
TEST_P(ReferenceChecksTest, AFailingDeleteUndoesEveryDelete)
{
    if (IsSkipped())
        return;
    putHistory();
    // Adds a lending bill on top of the plain history, so that the undo of a deleted header is
    // tested too. A now has two rows in tLendReport.
    putLend(QStringLiteral("L1"), QStringLiteral("A"), {QStringLiteral("A")});
    // The last history table is missing: every delete before it must come back.
    ASSERT_TRUE(db().exec(QStringLiteral("DROP VIEW v_rpt_repair"))); // PostgreSQL keeps a table its views read
    ASSERT_TRUE(db().exec(QStringLiteral("DROP TABLE tRepair")));
    test::MessageRecorder boxes;
    EXPECT_FALSE(DeleteAssetHistory(QStringLiteral("A"), 2));
    EXPECT_EQ(boxes.count(), 1);
    // The function opened the transaction itself, so it also has to end it after the failure. Left
    // open, it would take in whatever the program writes next.
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(count("tAssetQuitDet", "fAssetId", QStringLiteral("A")), 1);
    EXPECT_EQ(count("tMoveList", "fAssetId", QStringLiteral("A")), 1);
    EXPECT_EQ(count("tStockCheckDet", "fAssetID", QStringLiteral("A")), 1);
    // One row from putHistory and one from the bill L1, both back after the undo.
    EXPECT_EQ(count("tLendReport", "fAssetId", QStringLiteral("A")), 2);
    EXPECT_EQ(lendBills(QStringLiteral("L1")), 1);
}

// With a transaction already open, the delete joins it and leaves the end to the caller. Had it
// committed on its own, the rollback below could not bring the rows back.
TEST_P(ReferenceChecksTest, InsideTheCallersTransactionItsRollbackUndoesTheDelete)
{
    if (IsSkipped())
        return;
    putHistory();
    ASSERT_TRUE(db().begin());
    EXPECT_TRUE(DeleteAssetHistory(QStringLiteral("A"), 2));
    EXPECT_TRUE(db().inTransaction()) << "the caller's transaction stays open";
    // Within the open transaction the rows are already gone, so the later count of 7 really comes
    // from the rollback.
    EXPECT_EQ(historyOf(QStringLiteral("A")), 0);
    ASSERT_TRUE(db().rollback());
    EXPECT_EQ(historyOf(QStringLiteral("A")), 7);
}

// Creates the runs of this suite for the database engines; the TEST_P bodies above are not run
// without it.
TEMVORA_INSTANTIATE_DB_TEST(ReferenceChecksTest);
