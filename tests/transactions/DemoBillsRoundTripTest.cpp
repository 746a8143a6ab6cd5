// Every bill of the demonstration database, of every kind the editors change
// (scrapping, lending and return bills, repair records and the four kinds of
// application), opened in its editor and saved unchanged, on both engines: no
// column of any bill table or of the register changes, and every picker shows
// the stored value it was given.
#include "MessageRecorder.h"
#include "TableRows.h"
#include "TestDb.h"

#include "controls/ComboPicker.h"
#include "controls/uclAuditorSelect.h"
#include "core/Globals.h"
#include "grid/SpreadGrid.h"
#include "transactions/TransactionsRegistration.h"
#include "transactions/applications/ApplyForms.h"
#include "transactions/lending/frm_Bas_Lendreport.h"
#include "transactions/lending/frm_Bas_Lendreportlist.h"
#include "transactions/lending/frm_Bas_ReturnReport.h"
#include "transactions/lending/frm_Bas_ReturnReportList.h"
#include "transactions/repair/frm_Bas_RepairEdit.h"
#include "transactions/scrap/frm_Bus_AssetQuit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QPointer>
#include <map>

using namespace temvora;

namespace {

// Opens the demonstration bills one after another in their real editors, calls each editor's save
// and then compares two text dumps of the tables named here. The fixture signs in through the
// global user variables and supplies the dumps, the bill numbers and the loop over a list's grid.
// The test body takes one dump before the first editor exists and the second after the last save,
// so whatever a save altered in these tables appears as a difference in rows. This array supplies
// the keys of both dumps, so a table added here is dumped and compared with no other change.
const char* const kBillTables[] = {
    "tAssetQuit",        "tAssetQuitDet",        "tLendList",          "tLendReport",
    "tReturnList",       "tReturnReport",        "tRepair",            "tMoveList",
    "tAssetMove",        "tAssetQuitApply",      "tAssetQuitApplyDet", "tAssetLendApply",
    "tAssetLendApplyDet", "tAssetMoveApply",     "tAssetMoveApplyDet", "tAssetRepairApply",
    "tAssetRepairApplyDet", "tAssetsStock",
};

class DemoBillsRoundTripTest : public test::DbTest {
protected:
    dbsetup::DatabaseKind kind() const override { return dbsetup::DatabaseKind::Demo; }
    // The base SetUp comes first because db() is queried below. A skipped run leaves before
    // anything is registered or signed in, which is why the test body asks IsSkipped() again.
    void SetUp() override
    {
        test::DbTest::SetUp();
        if (IsSkipped())
            return;
        RegisterTransactions();
        // The demonstration bills' maker opens and saves them.
        CurrentUserId = QStringLiteral("admin");
        CurrentUserName = db().scalar(QStringLiteral("SELECT name FROM userid WHERE userid = 'admin'")).toString();
    }
    // The user variables are globals that outlive the fixture, so they are emptied here or the
    // next test would start signed in as admin.
    void TearDown() override
    {
        CurrentUserId.clear();
        CurrentUserName.clear();
        test::DbTest::TearDown();
    }

    // Every row of every bill table, each as one text, in a fixed order.
    std::map<QString, QStringList> snapshot()
    {
        std::map<QString, QStringList> out;
        // A table gets its key even when it holds no rows, so the at() lookups at the end of the
        // test find their entry.
        for (const char* table : kBillTables)
            out[QLatin1String(table)] = test::TableRows(db(), QLatin1String(table));
        return out;
    }
    // Copies the first column into a list before returning, so the caller's loop does not read
    // from a recordset while its editors save to the same tables.
    QStringList ids(const QString& sql)
    {
        const Recordset rs = db().query(sql);
        QStringList out;
        for (int r = 0; r < rs.recordCount(); ++r)
            out << rs.textAt(r, 0).trimmed();
        return out;
    }
    // Opens every bill of a list's grid (the bill number in column 3) through the
    // list's "modify", as the operator does, and hands each editor to use.
    template <class Editor, class List, class Opener, class Use>
    static void eachListedBill(List& list, SpreadGrid& grid, Opener& openEditor, const Use& use)
    {
        // An empty grid fails here instead of letting the loop pass with nothing opened. ASSERT
        // leaves only this helper, so the calling test carries on with its next block.
        ASSERT_GT(grid.maxRows(), 0);
        for (int row = 1; row <= grid.maxRows(); ++row) {
            QPointer<Editor> editor;
            // openEditor is a reference to the list's own hook. The original is kept in open and
            // put back straight after the press, because the wrapper refers to open and editor,
            // which both end with this turn of the loop.
            const Opener open = openEditor;
            openEditor = [&](const auto&... args) {
                QWidget* w = open(args...);
                // The cast gives null when the list opens some other kind of window, and the
                // ASSERT_TRUE below then names the bill.
                editor = qobject_cast<Editor*>(w);
                return w;
            };
            grid.setActiveCell(3, row);
            const QString id = grid.getText(3, row).trimmed();
            list.press(QStringLiteral("modify"));
            openEditor = open;
            ASSERT_TRUE(editor) << id.toStdString();
            use(*editor, id);
            // The QPointer turns null if the editor has already been destroyed during use, and
            // deleting null does nothing, so there is no double delete.
            delete editor.data();
        }
    }
    static std::string said(const test::MessageRecorder& boxes) { return boxes.texts().join(QLatin1Char('|')).toStdString(); }
    // A picker shows the id the record holds.
    static void expectShown(const ComboPicker* picker, const QString& stored, const char* bill, const QString& id)
    {
        EXPECT_EQ(picker->TextID(), stored.trimmed()) << bill << " " << id.toStdString() << " " << picker->objectName().toStdString();
        if (!stored.trimmed().isEmpty())
            EXPECT_FALSE(picker->TextName().isEmpty()) << bill << " " << id.toStdString();
    }
};

} // namespace

TEST_P(DemoBillsRoundTripTest, OpeningAndSavingEveryBillUnchangedChangesNoColumn)
{
    if (IsSkipped())
        return;
    test::MessageRecorder boxes;
    // Queues a Yes for up to 1000 questions, far more than one save per bill should need, so that
    // a confirmation does not stop a save.
    boxes.answers.assign(1000, MsgResult::Yes);
    // Must stay ahead of the first editor. Taken later, it would already contain the changes the
    // test looks for.
    const auto before = snapshot();
    int saved = 0;

    // Scrapping bills still open.
    for (const QString& id : ids(QStringLiteral("SELECT fID FROM tAssetQuit WHERE fIsOver = 0 ORDER BY fID"))) {
        frm_Bus_AssetQuit editor;
        editor.inPPID = id;
        editor.chkFlag = -1;
        editor.show();
        editor.LoadMe(id);
        expectShown(editor.uclAuditor,
                    db().scalar(QStringLiteral("SELECT fAuditorId FROM tAssetQuit WHERE fID = ?"), {id}).toString(),
                    "scrapping", id);
        // The save runs only if validation returned true. A failure of either is reported with the
        // message texts, and the loop goes on to the next bill.
        EXPECT_TRUE(editor.ValidateQuitBill() && editor.SaveQuitBill()) << id.toStdString() << ": " << said(boxes);
        ++saved;
    }

    // Lending and return bills, as their lists open them for a change.
    {
        frm_Bas_Lendreport lends;
        // Cleared before ShowLendBills() so that the list is loaded without the date condition.
        lends.chkDate->setChecked(false);
        lends.ShowLendBills();
        eachListedBill<frm_Bas_Lendreportlist>(lends, *lends.fpSpreadLendList, lends.openEditor,
                                               [&](frm_Bas_Lendreportlist& editor, const QString& id) {
            expectShown(editor.uclAuditor,
                        db().scalar(QStringLiteral("SELECT fAuditorId FROM tLendList WHERE fLendID = ?"), {id}).toString(),
                        "lending", id);
            EXPECT_TRUE(editor.SaveLendBill()) << id.toStdString() << ": " << said(boxes);
            ++saved;
        });
        frm_Bas_ReturnReport returns;
        // Both ends are set before the list loads. The upper end moves with today's date, so the
        // range does not run out as time passes.
        returns.DTPReturnDateFrom->setDate(QDate(2000, 1, 1));
        returns.DTPReturnDateTo->setDate(QDate::currentDate().addYears(1));
        returns.ShowReturnBills();
        eachListedBill<frm_Bas_ReturnReportList>(returns, *returns.fpSpreadLendList, returns.openEditor,
                                                 [&](frm_Bas_ReturnReportList& editor, const QString& id) {
            EXPECT_TRUE(editor.SaveReturnBill()) << id.toStdString() << ": " << said(boxes);
            ++saved;
        });
    }

    // Repair records.
    {
        const Recordset rs = db().query(QStringLiteral("SELECT fID, fAssetId, fAuditorId FROM tRepair ORDER BY fID"));
        // Without this an empty tRepair would skip the loop and go unnoticed.
        ASSERT_GT(rs.recordCount(), 0);
        for (int r = 0; r < rs.recordCount(); ++r) {
            frm_Bas_RepairEdit editor;
            editor.SetEditMode(rs.textAt(r, 0), rs.textAt(r, 1), false);
            editor.show();
            expectShown(editor.uclAuditor, rs.textAt(r, 2), "repair", rs.textAt(r, 0));
            EXPECT_TRUE(editor.UpdateRepairRecord()) << rs.textAt(r, 0).toStdString() << ": " << said(boxes);
            ++saved;
        }
    }

    // Applications not yet audited, of the four kinds.
    const struct {
        ApplyKind kind;
        const char* table;
    } applications[] = {{ApplyKind::Quit, "tAssetQuitApply"},
                        {ApplyKind::Lend, "tAssetLendApply"},
                        {ApplyKind::Move, "tAssetMoveApply"},
                        {ApplyKind::Repair, "tAssetRepairApply"}};
    for (const auto& a : applications) {
        // COALESCE counts a NULL fState as '0', so such applications are opened too. The table
        // name goes in through arg() because SQL parameters stand for values, not for table names.
        for (const QString& id :
             ids(QStringLiteral("SELECT fID FROM %1 WHERE COALESCE(fState, '0') = '0' ORDER BY fID")
                     .arg(QLatin1String(a.table)))) {
            ApplyEditorForm editor(a.kind, nullptr);
            editor.inPPFormOprClass = 2;
            editor.inPPID = id;
            editor.chkFlag = true;
            editor.show();
            editor.LoadMe(id);
            EXPECT_TRUE(editor.SaveApply()) << a.table << " " << id.toStdString() << ": " << said(boxes);
            ++saved;
        }
    }

    // The scrapping and application loops pass silently when their queries find nothing, so the
    // total is checked as well. It counts attempts, since ++saved follows an EXPECT that does not
    // stop the test: at least 11 are needed.
    EXPECT_GT(saved, 10);
    // Lets posted events run first, so that a write they cause is still caught by the second dump.
    QApplication::processEvents();
    const auto after = snapshot();
    for (const char* table : kBillTables) {
        const QStringList& was = before.at(QLatin1String(table));
        const QStringList& now = after.at(QLatin1String(table));
        if (was == now)
            continue;
        // Reduces the failure to the rows that differ: with was = a, b, c and now = a, x, c, gone
        // holds b and come holds x. If only the order or the number of equal rows changed, both
        // stay empty, yet the table is still reported.
        QStringList gone, come;
        for (const QString& row : was)
            if (!now.contains(row))
                gone << row;
        for (const QString& row : now)
            if (!was.contains(row))
                come << row;
        // Shows at most three rows from either side. ADD_FAILURE does not end the test, so the
        // other changed tables are reported too.
        ADD_FAILURE() << table << " changed:\n  was " << gone.mid(0, 3).join(QStringLiteral("\n  was ")).toStdString()
                      << "\n  now " << come.mid(0, 3).join(QStringLiteral("\n  now ")).toStdString();
    }
}

TEMVORA_INSTANTIATE_DB_TEST(DemoBillsRoundTripTest);
