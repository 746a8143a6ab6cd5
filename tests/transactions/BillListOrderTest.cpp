// Every bill list on both engines orders its bills by date and then by bill
// number: three bills of one day, filed out of number order, and one of the day
// before come back in that order from each list window.
#include "BillsSupport.h"
#include "MessageRecorder.h"

#include "grid/SpreadGrid.h"
#include "transactions/applications/ApplyForms.h"
#include "transactions/lending/frm_Bas_Lendreport.h"
#include "transactions/lending/frm_Bas_ReturnReport.h"
#include "transactions/repair/frm_Bas_RepairQuery.h"
#include "transactions/scrap/frm_Bus_AssetQuitView.h"
#include "transactions/transfer/frm_Bas_RemoveView.h"

#include <QCheckBox>
#include <QDateEdit>
#include <functional>

using namespace temvora;

namespace {

// Puts nine kinds of bill list through one check: bills come back by date, then by number within a
// day. A table of cases pairs a function that writes one bill straight into the database with one
// that opens the list window, fills it and reads the numbers from its grid. The loop files the
// same four bills for each case, compares, rewrites one bill in place and compares again. The
// cases share one database and reuse the bill numbers, which works because each writes to tables
// no other case touches.
class BillListOrderTest : public test::BillsDbTest {
protected:
    void SetUp() override
    {
        BillsDbTest::SetUp();
        // A skip in the base SetUp only returns to here, so the flag is tested again before
        // addAsset needs the database.
        if (IsSkipped())
            return;
        addAsset(QStringLiteral("A1"), QStringLiteral("BC1"));
    }
    // A failed ASSERT leaves only this helper, not the test that called it, so filing goes on and
    // the list comparison may fail as well.
    void file(const QString& sql, const QVariantList& values)
    {
        ASSERT_TRUE(db().exec(sql, values)) << sql.toStdString() << ": " << db().lastError().toStdString();
    }
    static QStringList column(const SpreadGrid& grid, int col)
    {
        QStringList out;
        for (int r = 1; r <= grid.maxRows(); ++r)
            out << grid.getText(col, r).trimmed();
        return out;
    }
};

} // namespace

TEST_P(BillListOrderTest, EveryListOrdersByDateAndThenByNumber)
{
    if (IsSkipped())
        return;
    test::MessageRecorder boxes;
    const Dialect& d = db().dialect();
    const auto day = [&](const QDate& date) { return d.dateParam(date); };
    // Scrapping and transfer bills are filed with their date as ISO text, such as 2026-06-10; the
    // other cases bind what the engine's dialect makes of the date.
    const auto text = [](const QDate& date) { return date.toString(Qt::ISODate); };
    struct ListCase {
        const char* list;
        const char* table; // the bills' table and number column
        const char* key;
        std::function<void(const QString& id, const QDate& date)> file;
        std::function<QStringList()> run;
    };
    const auto applications = [&](ApplyKind kind, const char* table) {
        // The table name doubles as the trace label. Both functions are called after this lambda
        // has returned, so they hold kind and table by value; references to those parameters would
        // dangle.
        return ListCase{table, table, "fID",
                        [=, this](const QString& id, const QDate& date) {
                            file(QStringLiteral("INSERT INTO %1 (fID, fUserId, fUserName, fDate) VALUES (?, 'admin', 'a', ?)")
                                     .arg(QLatin1String(table)),
                                 {id, day(date)});
                        },
                        [kind] {
                            ApplyListForm list(kind, nullptr);
                            list.Search();
                            return column(*list.fpSpread1, 1);
                        }};
    };
    const ListCase cases[] = {
        {"scrapping bills", "tAssetQuit", "fID",
         [&](const QString& id, const QDate& date) {
             file(QStringLiteral("INSERT INTO tAssetQuit (fID, fDate, fUserName, fIsOver) VALUES (?, ?, 'a', 0)"), {id, text(date)});
         },
         [] {
             frm_Bus_AssetQuitView list;
             list.Search();
             return column(*list.fpSpread1, 1);
         }},
        {"transfer bills", "tAssetMove", "fID",
         [&](const QString& id, const QDate& date) {
             file(QStringLiteral("INSERT INTO tAssetMove (fID, fDepartId, fMoveDate, fUserName) VALUES (?, 'D1', ?, 'a')"),
                  {id, text(date)});
         },
         [] {
             frm_Bas_RemoveView list;
             list.ShowMoveBills();
             return column(*list.fpSpread, 1);
         }},
        {"lending bills", "tLendList", "fLendID",
         [&](const QString& id, const QDate& date) {
             file(QStringLiteral("INSERT INTO tLendList (fID, fLendID, fAssetId, fPerson, fLendDate, fReturnFlag) "
                                 "VALUES (?, ?, 'A1', 'p', ?, 1)"),
                  {id, id, day(date)});
             // fLendList carries the bill's number and ties this row to the bill; the row's own
             // key gets a prefix, so bill B3 has row RB3.
             file(QStringLiteral("INSERT INTO tLendReport (fID, fLendList, fAssetId, fLendDate, fReturnFlag) "
                                 "VALUES (?, ?, 'A1', ?, 1)"),
                  {QStringLiteral("R") + id, id, day(date)});
         },
         [] {
             frm_Bas_Lendreport list;
             list.chkDate->setChecked(false);
             list.ShowLendBills();
             return column(*list.fpSpreadLendList, 3);
         }},
        {"return bills", "tReturnList", "fReturnID",
         [&](const QString& id, const QDate& date) {
             file(QStringLiteral("INSERT INTO tReturnList (fID, fReturnID, fAssetId, fPerson, fReturnDate) "
                                 "VALUES (?, ?, 'A1', 'p', ?)"),
                  {id, id, day(date)});
             file(QStringLiteral("INSERT INTO tReturnReport (fID, fReturnID, fAssetId, fReturnDate) VALUES (?, ?, 'A1', ?)"),
                  {QStringLiteral("R") + id, id, day(date)});
         },
         [] {
             frm_Bas_ReturnReport list;
             // The range spans all of 2026, so 9 and 10 June fall inside it whatever day the test
             // runs.
             list.DTPReturnDateFrom->setDate(QDate(2026, 1, 1));
             list.DTPReturnDateTo->setDate(QDate(2026, 12, 31));
             list.ShowReturnBills();
             return column(*list.fpSpreadLendList, 3);
         }},
        {"repair records", "tRepair", "fID",
         [&](const QString& id, const QDate& date) {
             // The time is midnight for each record, so the three of one day tie exactly and only
             // the number can separate them.
             file(QStringLiteral("INSERT INTO tRepair (fID, fAssetId, fRepairDate, fShop, fResult, fUserName) "
                                 "VALUES (?, 'A1', ?, 's', '0', 'a')"),
                  {id, d.dateTimeParam(QDateTime(date, QTime(0, 0)))});
         },
         [] {
             frm_Bas_RepairQuery list;
             list.chkDate->setChecked(false);
             list.RunQuery();
             return column(*list.fpSpread1, 1);
         }},
        applications(ApplyKind::Quit, "tAssetQuitApply"),
        applications(ApplyKind::Lend, "tAssetLendApply"),
        applications(ApplyKind::Move, "tAssetMoveApply"),
        applications(ApplyKind::Repair, "tAssetRepairApply"),
    };
    const QDate same(2026, 6, 10);
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.list);
        // Filed out of number order, the earlier day's bill last.
        c.file(QStringLiteral("B3"), same);
        c.file(QStringLiteral("B1"), same);
        c.file(QStringLiteral("B2"), same);
        c.file(QStringLiteral("B9"), same.addDays(-1));
        // B9 leads because 9 June comes before 10 June, although its number is the highest.
        // Ordering by number alone would give B1, B2, B3, B9, and ordering by date alone would
        // leave the other three in no fixed order.
        const QStringList expected{QStringLiteral("B9"), QStringLiteral("B1"), QStringLiteral("B2"), QStringLiteral("B3")};
        EXPECT_EQ(c.run(), expected);
        // A bill written again (PostgreSQL then stores it anew) keeps its place.
        file(QStringLiteral("UPDATE %1 SET %2 = %2 WHERE %2 = 'B1'").arg(QLatin1String(c.table), QLatin1String(c.key)), {});
        // run builds a new list window, so this reads the database again instead of looking at the
        // grid filled before the update.
        EXPECT_EQ(c.run(), expected);
    }
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(QLatin1Char('|')).toStdString();
}

TEMVORA_INSTANTIATE_DB_TEST(BillListOrderTest);
