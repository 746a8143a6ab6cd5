// The group's data scope on every path that reads assets, as one open table: each
// row runs a list, picker, report or label path the way its window does, once
// unrestricted (it must reach the restricted assets, or the row proves nothing)
// and once as the restricted demonstration operator (it must list none of them).
// A path that lists without the scope on purpose is entered with its reason.
//
// To add a path: append a row to scopePaths() with what the operator opens, the
// reason if the path is unscoped on purpose (else nullptr), optional preparation
// statements, and a function that runs the path and returns the barcodes it lists.
#include "MessageRecorder.h"
#include "ScopedOperator.h"
#include "TestDb.h"

#include "assets/forms/AssetListQuery.h"
#include "basedata/TreeSelectButtons.h"
#include "assets/frm_Bus_Warranty.h"
#include "core/Gbk.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "depreciation/AssetDetailForms.h"
#include "depreciation/AssetDetailQueries.h"
#include "grid/SpreadGrid.h"
#include "labels/LabelPrintWindow.h"
#include "reportdef/ReportScope.h"
#include "reportdef/frm_Bus_ReportCenter.h"
#include "search/TAVIXuclAssetSearch.h"
#include "search/frm_Comm_PowerSearchNew.h"
#include "security/Rights.h"
#include "security/WarrantySql.h"
#include "terminal/frm_Bus_StockCheck.h"
#include "transactions/lending/frm_Bas_Lendreportlist.h"
#include "transactions/lending/frm_Bas_ReturnReportList.h"

#include <QDate>
#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>
#include <functional>
#include <set>

using namespace temvora;

namespace {

using Barcodes = std::set<QString>;

// Barcodes are trimmed and collected in a set, so an asset listed twice counts once. A failed
// statement is recorded as a test failure but does not stop the caller, which gets whatever was
// read.
Barcodes barcodesOf(Connection& conn, const QString& sql, const QVariantList& values = {})
{
    Barcodes out;
    conn.select(sql, values, [&](QSqlQuery& q) {
        // QSqlRecord::indexOf ignores letter case, so fBarCode is found as well. A result without
        // such a column falls back to its first one, which lets a statement select just the
        // barcode under another name.
        const int column = q.record().indexOf(QStringLiteral("fbarcode"));
        while (q.next())
            out.insert(q.value(column < 0 ? 0 : column).toString().trimmed());
        return true;
    });
    EXPECT_TRUE(conn.lastError().isEmpty()) << sql.toStdString() << ": " << conn.lastError().toStdString();
    return out;
}

Barcodes barcodesOf(Connection& conn, const BoundStatement& statement)
{
    return barcodesOf(conn, statement.text, statement.values);
}

// The barcode column of a grid, whatever letter case the definition gives its id.
Barcodes gridBarcodes(const SpreadGrid& grid)
{
    Barcodes out;
    // Grid columns and rows count from 1. The first column whose id matches is the one read, and
    // the function returns right after it.
    for (int c = 1; c <= grid.maxCols(); ++c) {
        if (grid.colId(c).compare(QStringLiteral("dfbarcode"), Qt::CaseInsensitive) != 0)
            continue;
        // Blank cells and the total line, marked 合计, are not assets. Left in, they would make a
        // list without assets look non-empty to the test's last check.
        for (int r = 1; r <= grid.maxRows(); ++r)
            if (!grid.getText(c, r).trimmed().isEmpty() && grid.getText(c, r) != QStringLiteral("合计"))
                out.insert(grid.getText(c, r).trimmed());
        return out;
    }
    // A grid without the column is a failure in itself. An empty set alone would look like a path
    // that lists nothing.
    ADD_FAILURE() << "no barcode column in the grid";
    return out;
}

// The non-empty cells of a grid column without a column id.
Barcodes columnTexts(const SpreadGrid& grid, int col)
{
    Barcodes out;
    for (int r = 1; r <= grid.maxRows(); ++r)
        if (!grid.getText(col, r).trimmed().isEmpty())
            out.insert(grid.getText(col, r).trimmed());
    return out;
}

// Runs a bill route whose own summaries and refusals are no failure: every box
// it shows must begin with one of these texts, so a failure still shows.
template <typename Route>
Barcodes withOwnBoxes(const QStringList& expected, Route route)
{
    // This recorder belongs to the one route, so its boxes are judged here against the expected
    // texts and not by the comparison at the end of the test.
    test::MessageRecorder own;
    const Barcodes out = route();
    for (const QString& text : own.texts()) {
        // Only the beginning is compared, because a box may go on with counts or barcodes that
        // differ from run to run.
        const bool known = std::any_of(expected.begin(), expected.end(), [&](const QString& e) { return text.startsWith(e); });
        EXPECT_TRUE(known) << text.toStdString();
    }
    return out;
}

// The barcodes of the assets on open lending rows.
const QString LentBarcodes = QStringLiteral(
    "SELECT DISTINCT a.fBarCode FROM tAssetsStock a WHERE EXISTS (SELECT 1 FROM tLendReport r WHERE r.fAssetId = "
    "a.fAssetId AND r.fReturnFlag = 0)");

// The report centre's refresh of one definition, picked in its tree.
Barcodes reportCentre(const QString& key)
{
    // A new window is built on each call, so nothing shown for the first operator carries over to
    // the second.
    frm_Bus_ReportCenter form(QStringLiteral("frm_Bus_ReportCenter"), nullptr);
    for (QTreeWidgetItemIterator it(form.TreeView1); *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toString() == key) {
            form.TreeView1->setCurrentItem(*it);
            form.RefreshReport();
            // The key is checked before the grid is read, so rows of another definition cannot
            // pass for the result of this one.
            EXPECT_EQ(form.filledKey(), key);
            return gridBarcodes(*form.fpSpread1);
        }
    }
    ADD_FAILURE() << key.toStdString() << " is not in the report centre";
    return {};
}

// A row with a reason in unscoped may leave run empty, because the test skips it before the call.
// Calling an empty std::function would throw. A scoped row needs both nullptr and a function.
struct ScopePath {
    const char* path;      // what the operator opens
    const char* unscoped;  // why the path lists without the scope; nullptr: it is scoped
    QStringList prepare;   // statements that give the path rows to list
    std::function<Barcodes(Connection&)> run;
};

// The functions run after this one has returned, so they capture select, allIds and wholeTree by
// value. The order of the rows matters as well: nothing in the loop undoes a row's preparation, so
// later rows see its data. The two warranty rows, for instance, set the same flag first to 1 and
// then to 0.
std::vector<ScopePath> scopePaths()
{
    // The ids are read without any scope on purpose. A path that receives them is offered
    // restricted assets too, so leaving those out is up to the statement under test.
    const auto allIds = [](Connection& conn) {
        QStringList ids;
        Recordset rs = conn.query(QStringLiteral("SELECT fAssetId FROM tAssetsStock"));
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            ids << rs.text(0);
        return ids;
    };
    // The root of the department tree: every department, the finance ones included.
    const auto wholeTree = [](Connection&) { return AssetSubtreeCondition(TreeKind::Department, QString()); };
    const QString select = QStringLiteral("SELECT * FROM v_AssetsStock");
    return {
        {"summary list", nullptr, {}, [select](Connection& c) {
             // The search condition is empty, so whatever narrows this list comes from the tail
             // itself.
             return barcodesOf(c, BoundStatement(select).append(SimpleSearchTail(BoundStatement(), false).full()));
         }},
        {"summary advanced search with an \"or\"", nullptr, {}, [select](Connection& c) {
             // The two halves together match every asset that has an amount. AND binds tighter
             // than OR, so a scope appended without brackets would give "fMoney >= 0 or (fMoney <
             // 0 and scope)", and a restricted asset worth 500 would pass through the first half.
             const BoundStatement dialog(QStringLiteral(" where fMoney >= ? or fMoney < ?"), {0, 0});
             return barcodesOf(c, BoundStatement(select).append(AdvancedSearchTail(dialog).full()));
         }},
        {"tree browse: the department tree's root", nullptr, {}, [select, wholeTree](Connection& c) {
             return barcodesOf(c, BoundStatement(select).append(TreeNodeTail(wholeTree(c), 0, 0).full()));
         }},
        {"labels, cards: the selected assets", nullptr, {}, [allIds](Connection& c) {
             return barcodesOf(c, SelectedAssetsStatement(allIds(c)));
         }},
        {"labels: the whole list", nullptr, {}, [](Connection& c) {
             return barcodesOf(c, ListedAssetsStatement(SimpleSearchTail(BoundStatement(), false)));
         }},
        {"labels: the ticked rows of the list", nullptr, {}, [allIds](Connection& c) {
             // Every asset is passed as ticked, restricted ones included, so the ticks cannot hide
             // a list that lacks the scope.
             return barcodesOf(c, TickedInListStatement(SimpleSearchTail(BoundStatement(), false), allIds(c)));
         }},
        {"label window: barcode range", nullptr, {}, [](Connection&) {
             // In plain character order these bounds take in barcodes that begin with a digit or a
             // letter, so the range itself should not keep restricted assets out. The barcodes are
             // read from column 1 of the window's grid.
             labels::frmPrint w;
             w.txtBarcodeFrom->setText(QStringLiteral("0"));
             w.txtBarcodeTo->setText(QStringLiteral("zzzzzzzzzzzz"));
             w.AppendRange();
             Barcodes out;
             for (int r = 1; r <= w.fpsBarcode->maxRows(); ++r)
                 out.insert(w.fpsBarcode->getText(1, r).trimmed());
             return out;
         }},
        {"search and pick (RS05000010)", nullptr, {}, [](Connection&) {
             frm_Comm_PowerSearchNew dialog;
             // The definition and the selection mode are set before load(), and FirstLoad()
             // follows it. The grid is read only after both calls.
             dialog.inPPrptSetID = QStringLiteral("RS05000010");
             dialog.inPPIsMultiSelect = true;
             dialog.load();
             dialog.FirstLoad();
             return gridBarcodes(*dialog.fpSpread1);
         }},
        {"asset detail report: the category root over every year", nullptr, {}, [](Connection& c) {
             // The dates run from 1900 to 2999 so that the period does not narrow the result. The
             // outer select only turns asset ids into barcodes and adds no scope, so the
             // restriction has to be in the built condition.
             const BoundStatement where = BuildAssetDetailWhere(
                 c.dialect(), {ReportDimension::Category, QStringLiteral("A"), QDate(1900, 1, 1), QDate(2999, 1, 1), {}});
             return barcodesOf(c, BoundStatement(QStringLiteral("SELECT fBarCode FROM v_AssetsStock WHERE fAssetId IN "
                                                                "(SELECT fAssetId FROM rpt_AssetDetail "))
                                      .append(where)
                                      .append(QStringLiteral(")")));
         }},
        {"will-quit list: a panel search over every month", nullptr, {}, [](Connection&) {
             frm_Rpt_WillQuit form;
             // The wide month range keeps the dates from hiding restricted assets, which would
             // make the unrestricted run fail its check.
             form.TAVIXuclWillQuitSearch1->DTPicker1->setDate(QDate(1900, 1, 1));
             form.TAVIXuclWillQuitSearch1->DTPicker2->setDate(QDate(2999, 12, 1));
             form.imgSearch_Click();
             return gridBarcodes(*form.fpSpread1);
         }},
        {"will-quit browse: the department root over every month", nullptr, {}, [](Connection&) {
             frm_Rpt_WillQuitBrowse form;
             form.DTPicker1->setDate(QDate(1900, 1, 1));
             form.DTPicker2->setDate(QDate(2999, 12, 1));
             // The handler is called directly with the root's key, after both dates are set,
             // because the browse should run over the whole range.
             form.TreeView1_NodeClick(QStringLiteral("A"));
             return gridBarcodes(*form.fpSpread1);
         }},
        {"stock-check plan: the asset picker's condition", nullptr, {}, [select](Connection& c) {
             frm_Bus_StockCheck form;
             // PickCondition() gives plain text without bound values, so it is joined to the
             // select as it is.
             return barcodesOf(c, select + QStringLiteral(" WHERE ") + form.PickCondition());
         }},
        {"report centre: asset list (RS05000010)", nullptr, {}, [](Connection&) {
             return reportCentre(QStringLiteral("RS05000010"));
         }},
        {"report centre: depreciation (RS07000004)",
         nullptr,
         {QStringLiteral("INSERT INTO tBalance (fMonth, fAssetId, fMoney, fRemain, fMonths, fMonthDepreciation, "
                         "fTotalDepreciation, fUserId, fUserName) SELECT '1999-01', fAssetId, fMoney, 0, 1, 1, 1, "
                         "'admin', 'admin' FROM tAssetsStock")},
         [](Connection&) {
             // The preparation gives each row of tAssetsStock a balance for 1999-01, so restricted
             // assets have something to show in this report.
             return reportCentre(QStringLiteral("RS07000004"));
         }},
        {"report centre: stock-check execution grid (RS05000032)", nullptr, {}, [](Connection&) {
             // This row prepares nothing and relies on check records already in the database. If
             // those held no restricted asset, the unrestricted run would fail its check.
             return reportCentre(QStringLiteral("RS05000032"));
         }},
        {"report centre: stock-check detail (RS05000034)", nullptr, {}, [](Connection&) {
             return reportCentre(QStringLiteral("RS05000034"));
         }},
        {"report centre: assets due for disposal (RS05000041)", nullptr, {}, [](Connection&) {
             return reportCentre(QStringLiteral("RS05000041"));
         }},
        {"report centre: scrapping application rows (RS05000050)",
         nullptr,
         {QStringLiteral("INSERT INTO tAssetQuitApplyDet (fID, fFID, fAssetId) SELECT 'S' || fAssetId, 'S', fAssetId "
                         "FROM tAssetsStock")},
         [](Connection&) { return reportCentre(QStringLiteral("RS05000050")); }},
        {"report centre: lending application rows (RS05000052)",
         nullptr,
         {QStringLiteral("INSERT INTO tAssetLendApplyDet (fID, fFID, fAssetId, fbarcode) SELECT 'S' || fAssetId, 'S', "
                         "fAssetId, fBarCode FROM tAssetsStock")},
         [](Connection&) { return reportCentre(QStringLiteral("RS05000052")); }},
        {"report centre: repair application rows (RS05000056)",
         nullptr,
         {QStringLiteral("INSERT INTO tAssetRepairApplyDet (fID, fFID, fAssetId) SELECT 'S' || fAssetId, 'S', fAssetId "
                         "FROM tAssetsStock")},
         [](Connection&) { return reportCentre(QStringLiteral("RS05000056")); }},
        {"warranty list: confirmed reminders",
         nullptr,
         {QStringLiteral("UPDATE tAssetsStock SET fWarrantyReminderFlag = 1")},
         [](Connection& c) { return barcodesOf(c, BuildWarrantyConfirmedSql(DepartRestrictSql, StyleRestrictSql)); }},
        {"warranty reminder at sign-in (days)",
         nullptr,
         {QStringLiteral("UPDATE tAssetsStock SET fWarrantyReminderFlag = 0, fService = 30")},
         [](Connection& c) {
             // Every warranty end lies in the window from the earliest order date on.
             const QDate first = QDate::fromString(
                 c.scalar(QStringLiteral("SELECT MIN(fOrderDate) FROM tAssetsStock")).toString().left(10), Qt::ISODate);
             // Only the first ten characters are parsed, so "2020-05-01T00:00:00" gives
             // 2020-05-01. An empty table would give an invalid date and a meaningless window,
             // hence the check. The 100000 days that follow span about 273 years.
             EXPECT_TRUE(first.isValid());
             return barcodesOf(c, BuildWarrantyDaysSql(c.dialect(), first, 100000, DepartRestrictSql, StyleRestrictSql));
         }},
        {"return bill: the terminal's scan (ReturnAsset.txt)", nullptr, {}, [](Connection& c) {
             QTemporaryDir folder;
             QFile scans(QDir(folder.path()).filePath(QStringLiteral("ReturnAsset.txt")));
             EXPECT_TRUE(scans.open(QIODevice::WriteOnly));
             // LentBarcodes carries no scope, so the scan file offers every lent asset to both
             // operators. Each line holds the barcode, an empty field, a person and a date,
             // encoded as GBK and ended with CR LF.
             for (const QString& b : barcodesOf(c, LentBarcodes))
                 scans.write(GbkEncode(b + QStringLiteral(",,王五,2026-12-01\r\n")));
             // Closing flushes the buffered lines. The form opens the file by itself and could
             // otherwise read only part of it.
             scans.close();
             // The replacement answers with the temporary folder, so the import does not wait for
             // a dialog. It refers to the local folder by reference, so the previous chooser must
             // be put back before this function returns.
             const FolderChooser before = SetFolderChooser([&](QWidget*, const QString&, const QString&) { return folder.path(); });
             const Barcodes taken = withOwnBoxes({QStringLiteral("扫描记录：")}, [] {
                 frm_Bas_ReturnReportList form;
                 form.cmbTerminal->setCurrentText(QStringLiteral("WinCE"));
                 form.terminalAction(QStringLiteral("loadin"))->trigger();
                 // Column 5 holds the barcode in this bill's grid, which is read by number here
                 // and not by column id.
                 return columnTexts(*form.fpSpread1, 5);
             });
             SetFolderChooser(before);
             return taken;
         }},
        {"return bill: a typed barcode", nullptr, {}, [](Connection& c) {
             // The lent barcodes are collected without the scope, so the restricted operator also
             // types ones outside it. The refusal box this brings up is expected, and the refused
             // asset must not appear among the rows.
             const Barcodes lent = barcodesOf(c, LentBarcodes);
             return withOwnBoxes({QStringLiteral("未导入（不在权限范围内）：")}, [&] {
                 frm_Bas_ReturnReportList form;
                 for (const QString& b : lent) {
                     form.txtBarcode->setText(b);
                     form.AddReturnRowByBarcode();
                 }
                 return columnTexts(*form.fpSpread1, 5);
             });
         }},
        {"lending bill: a typed barcode", nullptr, {}, [](Connection& c) {
             // Every asset is tried, including ones already lent or scrapped, which is why three
             // different refusals are accepted here. A box with any other beginning fails the row.
             const Barcodes all = barcodesOf(c, QStringLiteral("SELECT fBarCode FROM tAssetsStock"));
             return withOwnBoxes({QStringLiteral("未导入（不在权限范围内）："), QStringLiteral("资产已被借用！"),
                                  QStringLiteral("资产已被报废！")},
                                 [&] {
                 frm_Bas_Lendreportlist form;
                 // The person and the department are filled in before the first barcode. A
                 // complaint about a missing entry would not match the accepted texts.
                 form.cmbPerson->setEditText(QStringLiteral("王五"));
                 form.uclDepartmentSelect1->setTextName(QStringLiteral("行政部"));
                 for (const QString& b : all) {
                     form.txtBarcode->setText(b);
                     form.AddLendRowByBarcode();
                 }
                 return columnTexts(*form.fpSpread1, 5);
             });
         }},
        // Listed without the group's scope by the program's design.
        {"batch add: the list of the assets just entered", "lists the rows the operator has just entered", {}, {}},
        {"lending and return lists", "list the lending records without the group's scope", {}, {}},
        {"repair query", "lists the repair records without the group's scope", {}, {}},
        {"stock-check summary and detail reports", "list every row of the chosen check without the group's scope", {}, {}},
    };
}

// The class adds nothing to its base. Its own name gives these cases their own test suite.
class DataScopeTableTest : public test::DemoScopeTest {};

} // namespace

// The restricted set is worked out once, and then each scoped path runs twice against it, first as
// admin and then as demo. Most checks in the loop are EXPECT, so one leaking path does not hide
// the results of those after it.
TEST_P(DataScopeTableTest, EveryAssetPathKeepsToTheGroupsScope)
{
    if (IsSkipped())
        return;
    // This recorder outlives the loop and keeps gathering texts over all paths, so each path is
    // compared with a snapshot and not with an empty list.
    test::MessageRecorder boxes;
    // The demonstration operator is kept out of the finance departments; a
    // category is excluded as well, so both clauses are at work.
    const QString category = test::ExcludeACategoryFromOperators(db());
    ASSERT_FALSE(category.isEmpty()) << db().lastError().toStdString();
    const Barcodes restricted = barcodesOf(db(), test::RestrictedAssetsSql(), {category});
    // The floor of 35 barcodes guards the checks below. With an empty or tiny set, finding no
    // restricted asset in a list would prove little.
    ASSERT_GT(restricted.size(), 34u);

    // Counts how many listed barcodes are restricted. With X1, X2 and X3 listed and X2 and X9
    // restricted, the result is 1.
    const auto countRestricted = [&](const Barcodes& listed) {
        int n = 0;
        for (const QString& b : listed)
            n += restricted.count(b) ? 1 : 0;
        return n;
    };
    for (const ScopePath& p : scopePaths()) {
        SCOPED_TRACE(p.path);
        // These rows only have to give a reason that is not empty. The continue also keeps their
        // empty run from being called.
        if (p.unscoped) {
            // Listed without the scope as the program's design has it.
            EXPECT_FALSE(std::string(p.unscoped).empty());
            continue;
        }
        // Preparation runs once, before either sign-in, so both operators face the same data. A
        // failing statement ends the whole test, because the path's results would mean nothing
        // without its rows.
        for (const QString& sql : p.prepare)
            ASSERT_TRUE(db().exec(sql)) << sql.toStdString() << ": " << db().lastError().toStdString();
        // The label window's "Error!" only says that no current label template or
        // printer is set up, which the demonstration set leaves to the operator.
        const auto failures = [&boxes] {
            QStringList texts = boxes.texts();
            texts.removeAll(QStringLiteral("Error!"));
            return texts;
        };
        // The snapshot charges a path only with its own boxes. If two texts were recorded before
        // and three after, this path fails, and the next one starts from three.
        const QStringList shown = failures();
        // The sign-in has to come before p.run(), which builds its statements and windows inside
        // the call and so under the operator of that moment.
        signIn(QStringLiteral("admin"));
        const Barcodes everyone = p.run(db());
        EXPECT_GT(countRestricted(everyone), 0) << "the path never reaches the restricted assets";
        signIn(QStringLiteral("demo"));
        const Barcodes scoped = p.run(db());
        EXPECT_EQ(countRestricted(scoped), 0);
        // An empty list also holds no restricted asset, so the zero above counts only if the
        // operator still sees something.
        EXPECT_FALSE(scoped.empty()) << "the path lists nothing at all for the operator";
        EXPECT_EQ(failures(), shown) << "a failure was shown";
    }
}

// A TEST_P body runs only through an instantiation, so without this line the suite would have no
// cases to run.
TEMVORA_INSTANTIATE_DB_TEST(DataScopeTableTest);
