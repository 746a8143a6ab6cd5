// The transfer bill's save on both engines: assets, header and rows in one
// transaction that stops at the first error, the "before" values as the asset
// stood at the save, and the list's statement and delete.
#include "BillsSupport.h"

#include "transactions/transfer/TransferBill.h"

using namespace temvora;

namespace {

class TransferBillTest : public test::BillsDbTest {
protected:
    // The target of every save here. The empty activeUserId is a value too: it must clear the
    // asset's user. moveDate and today differ so that a swap of the fMoveDate and fDate columns
    // would be noticed.
    static TransferBillHeader header()
    {
        TransferBillHeader h;
        h.departId = QStringLiteral("D3");
        h.siteId = QStringLiteral("S2");
        h.keeperId = QStringLiteral("K2");
        h.activeUserId = QString();
        h.auditorId = QStringLiteral("admin");
        h.moveDate = QStringLiteral("2026-12-10");
        h.today = QStringLiteral("2026-12-17");
        h.userId = QStringLiteral("admin");
        h.userName = QStringLiteral("系统管理员");
        return h;
    }
    // Gives T1 to Tn in order, so index 2 in a fault hook is T3.
    QStringList ids(int n)
    {
        QStringList out;
        for (int i = 1; i <= n; ++i)
            out << QStringLiteral("T%1").arg(i);
        return out;
    }
};

} // namespace

TEST_P(TransferBillTest, SaveMovesEveryAssetOrNone)
{
    if (IsSkipped())
        return;
    for (const QString& id : ids(4))
        addAsset(id, QStringLiteral("B") + id);
    // Moved elsewhere after it was added to the bill: the row records where it was at the save.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fDepartId = 'D2', fStoreSiteId = 'S2' WHERE fAssetId = 'T2'")));

    TransferSaveOptions faulty;
    // The hook fails the save at T3, when T1 and T2 have had their turn, so the zero counts below
    // need a rollback and not just an early stop.
    faulty.faultHook = [](size_t row) { return row != 2; };
    // Ids and barcodes are parallel lists. The ids stand in for the barcodes here because no check
    // on these saves reads a barcode.
    const TransferSaveResult failed = SaveTransferBill(db(), header(), ids(4), ids(4), faulty);
    EXPECT_FALSE(failed.ok);
    // The operator's message must not carry the text of the failed statement.
    EXPECT_FALSE(failed.error.contains(QStringLiteral("INSERT"), Qt::CaseInsensitive));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetMove")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tMoveList")), 0);
    // No asset starts in D3, so 0 means that those before the fault are back in their old
    // departments.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock WHERE fDepartId = 'D3'")), 0);

    // The same save on the same connection, now without the fault, also shows that the failed one
    // left no open transaction behind.
    const TransferSaveResult saved = SaveTransferBill(db(), header(), ids(4), ids(4));
    ASSERT_TRUE(saved.ok) << saved.error.toStdString();
    // Comparing with '' does not match NULL, so the cleared user has to be stored as empty text.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetsStock WHERE fDepartId = 'D3' AND fStoreSiteId = 'S2' "
                                   "AND fKeeperId = 'K2' AND fActiveUserId = ''")),
              4);
    // The order by fAssetId fixes the rows for textAt(row, column): row 0 is T1 and row 1 is T2.
    const Recordset rs = db().query(QStringLiteral("SELECT fAssetId, fOldDepartId, fOldSiteId, fOldKeeperId, fOldActiveUserId, "
                                                   "fDepartId, fMoveDate, fDate, fAuditorId FROM tMoveList WHERE fFID = ? "
                                                   "ORDER BY fAssetId"),
                                    {saved.billId});
    ASSERT_EQ(rs.recordCount(), 4);
    // T2 must show D2 and S2 from the update above, while T1, which was not touched, shows D1.
    EXPECT_EQ(rs.textAt(1, 1), QStringLiteral("D2"));
    EXPECT_EQ(rs.textAt(1, 2), QStringLiteral("S2"));
    EXPECT_EQ(rs.textAt(0, 1), QStringLiteral("D1"));
    // Column 4 is the old active user, which the save has just cleared on the asset. K2 is also
    // the new keeper's id, but that is not the column read here.
    EXPECT_EQ(rs.textAt(0, 4), QStringLiteral("K2"));
    EXPECT_EQ(rs.textAt(0, 6), QStringLiteral("2026-12-10"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetMove WHERE fID = ? AND fDepartId = 'D3' AND "
                                   "fMoveDate = '2026-12-10' AND fDate = '2026-12-17'"),
                    {saved.billId}),
              1);
    // The history view names the old site under its fixed name.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT fOldfStoreSiteName FROM v_MoveList WHERE fAssetId = 'T2'")).toString(),
              QStringLiteral("二号楼"));

    // A scrapped asset stops the save, named by its barcode.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fUseStatus = '3' WHERE fAssetId = 'T3'")));
    // T1 could be moved and comes before the scrapped T3, yet the count below stays at the one
    // bill saved earlier: a refused asset keeps the whole bill from being stored.
    const TransferSaveResult scrapped = SaveTransferBill(db(), header(), {QStringLiteral("T1"), QStringLiteral("T3")},
                                                         {QStringLiteral("BT1"), QStringLiteral("BT3")});
    EXPECT_FALSE(scrapped.ok);
    EXPECT_TRUE(scrapped.error.contains(QStringLiteral("BT3")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetMove")), 1);
}

TEST_P(TransferBillTest, ListFiltersByDepartmentAndWholeDaysAndDeletesEmptyBills)
{
    if (IsSkipped())
        return;
    const struct { const char* id; const char* depart; const char* date; bool rows; } bills[] = {
        {"M1", "D1", "2026-11-30", false},
        {"M2", "D3", "2026-12-01", true},
        {"M3", "D3", "2026-12-02", false},
    };
    for (const auto& b : bills) {
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tAssetMove (fID, fDepartId, fMoveDate, fUserId, fUserName, fDate) "
                                             "VALUES (?, ?, ?, 'admin', 'a', ?)"),
                              {QLatin1String(b.id), QLatin1String(b.depart), QLatin1String(b.date), QLatin1String(b.date)}));
        if (b.rows) {
            ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tMoveList (fFID, fAssetId) VALUES (?, 'X')"), {QLatin1String(b.id)}));
        }
    }
    // With useDates false the dates are ignored; the 2000-01-01 range would otherwise find
    // nothing. An empty name sets no condition, and blanks around a name do not matter. In the
    // third search the department drops M1 and the end date drops M3, which leaves M2.
    const struct { const char* depart; bool dates; QDate from, to; QStringList expected; } searches[] = {
        {"", false, QDate(2000, 1, 1), QDate(2000, 1, 1), {QStringLiteral("M1"), QStringLiteral("M2"), QStringLiteral("M3")}},
        {"后勤部", false, QDate(), QDate(), {QStringLiteral("M2"), QStringLiteral("M3")}},
        {" 后勤部 ", true, QDate(2026, 11, 1), QDate(2026, 12, 1), {QStringLiteral("M2")}},
        {"", true, QDate(2026, 12, 2), QDate(2026, 12, 2), {QStringLiteral("M3")}},
    };
    for (const auto& s : searches) {
        TransferListTerms terms;
        // The table holds the names as plain char text, so the Chinese ones must be decoded as
        // UTF-8 before they are compared.
        terms.departName = QString::fromUtf8(s.depart);
        terms.useDates = s.dates;
        terms.from = s.from;
        terms.to = s.to;
        const BoundStatement st = TransferListStatement(terms);
        Recordset rs = db().query(st.text, st.values); // the list's own order: by date, then number
        ASSERT_TRUE(rs.isOpen()) << rs.error().toStdString();
        QStringList found;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            found << rs.text(0);
        EXPECT_EQ(found, s.expected) << s.depart;
    }
    QString error;
    // M2 has a row and stays, M3 has none and goes; with M1, which is not tried, 2 bills remain.
    EXPECT_EQ(DeleteTransferBill(db(), QStringLiteral("M2"), &error), TransferDeleteOutcome::HasRows);
    EXPECT_EQ(DeleteTransferBill(db(), QStringLiteral("M3"), &error), TransferDeleteOutcome::Deleted);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tAssetMove")), 2);
}

TEST_P(TransferBillTest, ADatabaseFaultIsToldInTheOperatorsLanguage)
{
    if (IsSkipped())
        return;
    // The asset must exist before writes are refused, so that the save fails on the write and not
    // on a missing asset.
    addAsset(QStringLiteral("T1"), QStringLiteral("BT1"));
    ASSERT_TRUE(test::RefuseWrites(db()));
    const TransferSaveResult r = SaveTransferBill(db(), header(), ids(1), ids(1));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(test::ToldAsDbFault(r.error, DbFault::ReadOnly));
}

// Without this line GoogleTest would have no parameters for the suite and would run none of its
// tests.
TEMVORA_INSTANTIATE_DB_TEST(TransferBillTest);
