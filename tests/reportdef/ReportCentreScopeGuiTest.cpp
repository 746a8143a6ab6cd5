// Every definition of the shipped sets under the group's data scope, and the
// report centre's exports headed as its grids are. The demonstration set first
// gets a bill, an application and a line of every kind for one asset of every
// department (a transfer application moving a finance asset into a department the
// operator sees among them), so no definition can pass for want of rows. Each
// definition whose rows carry an asset is then run the way the program runs it,
// once as the unrestricted administrator (it must reach the restricted assets, or
// its row proves nothing) and once as the restricted demonstration operator (it
// must list none of them).
#include "MessageRecorder.h"
#include "OutsideReaders.h"
#include "ScopedOperator.h"
#include "TestDb.h"

#include "core/Globals.h"
#include "grid/SaveFileDialog.h"
#include "grid/SpreadGrid.h"
#include "reportdef/ReportScope.h"
#include "reportdef/RptSetGrid.h"
#include "reportdef/frm_Bus_ReportCenter.h"
#include "security/Rights.h"

#include <QFile>
#include <QJsonArray>
#include <QSet>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <map>

using namespace temvora;

namespace {

// One asset of every department, with its barcode and department.
const QString OneOfEach = QStringLiteral(
    "(SELECT a.fAssetId, a.fBarCode, a.fDepartId FROM tAssetsStock a WHERE a.fAssetId IN "
    "(SELECT MIN(fAssetId) FROM tAssetsStock GROUP BY fDepartId)) o");

class ReportCentreScopeTest : public test::DemoScopeTest {
protected:
    void SetUp() override
    {
        test::DemoScopeTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        IsEnglish = false;
        addRowsOfEveryKind();
    }
    void TearDown() override
    {
        IsEnglish = false;
        test::DemoScopeTest::TearDown();
    }

    void addRowsOfEveryKind()
    {
        const Dialect& d = db().dialect();
        const QVariant day = d.dateParam(QDate(2026, 3, 2));
        const QVariant later = d.dateParam(QDate(2026, 4, 2));
        const QString dayText = QStringLiteral("2026-03-02");
        // A department the operator sees, for the transfer's destination.
        const QString open = db().scalar(QStringLiteral("SELECT MIN(fDepartID) FROM tDepartment WHERE fDepartID NOT IN (")
                                         + test::DemoFinanceIds + QStringLiteral(")"))
                                 .toString();
        ASSERT_FALSE(open.isEmpty());
        const struct {
            const char* sql;
            QVariantList values;
        } rows[] = {
            {"INSERT INTO tLendList (fID, fLendID, fAssetId, fPerson, fLendDate, fReturnPlanDate, fReturnFlag, fUserId, "
             "fUserName, fDate) SELECT 'SL' || fAssetId, 'SL' || fAssetId, fAssetId, '王五', ?, ?, 0, 'admin', 'admin', ? "
             "FROM ",
             {day, later, day}},
            {"INSERT INTO tLendReport (fID, fLendList, fAssetId, fBarcode, fPerson, fDepartmentName, fLendDate, "
             "fReturnPlanDate, fReturnFlag, fUserId, fUserName, fDate) SELECT 'SL' || fAssetId, 'SL' || fAssetId, "
             "fAssetId, fBarCode, '王五', '行政部', ?, ?, 0, 'admin', 'admin', ? FROM ",
             {day, later, day}},
            {"INSERT INTO tReturnList (fID, fReturnID, fAssetId, fPerson, fReturnDate, fUserId, fDate) SELECT "
             "'SR' || fAssetId, 'SR' || fAssetId, fAssetId, '王五', ?, 'admin', ? FROM ",
             {later, dayText}},
            {"INSERT INTO tReturnReport (fID, fReturnID, fAssetId, fBarcode, fPerson, fReturnDate, fUserId, fDate) "
             "SELECT 'SR' || fAssetId, 'SR' || fAssetId, fAssetId, fBarCode, '王五', ?, 'admin', ? FROM ",
             {later, dayText}},
            {"INSERT INTO tAssetQuit (fID, fQuitId, fDate, fUserId, fUserName, fIsOver) SELECT 'SQ' || fAssetId, "
             "(SELECT MIN(fQuitID) FROM tQuitMode), ?, 'admin', 'admin', 0 FROM ",
             {dayText}},
            {"INSERT INTO tAssetQuitDet (fID, fFID, fAssetId) SELECT 'SQ' || fAssetId, 'SQ' || fAssetId, fAssetId FROM ",
             {}},
            {"INSERT INTO tAssetQuitApply (fID, fQuitId, fUserId, fUserName, fDate) SELECT 'AQ' || fAssetId, "
             "(SELECT MIN(fQuitID) FROM tQuitMode), 'admin', 'admin', ? FROM ",
             {day}},
            {"INSERT INTO tAssetQuitApplyDet (fID, fFID, fAssetId) SELECT 'AQ' || fAssetId, 'AQ' || fAssetId, fAssetId "
             "FROM ",
             {}},
            {"INSERT INTO tAssetLendApply (fID, fUserId, fUserName, fDate) SELECT 'AL' || fAssetId, 'admin', 'admin', ? "
             "FROM ",
             {day}},
            {"INSERT INTO tAssetLendApplyDet (fID, fFID, fAssetId, fbarcode, fPerson, fLendDate, fReturnPlanDate) SELECT "
             "'AL' || fAssetId, 'AL' || fAssetId, fAssetId, fBarCode, '王五', ?, ? FROM ",
             {day, later}},
            {"INSERT INTO tAssetMoveApply (fID, fDepartId, fUserId, fUserName, fDate) SELECT 'AM' || fAssetId, fDepartId, "
             "'admin', 'admin', ? FROM ",
             {day}},
            {"INSERT INTO tAssetMoveApplyDet (fID, fFid, fAssetId, fDepartId, fOldDepartId, fMoveDate) SELECT "
             "'AM' || fAssetId, 'AM' || fAssetId, fAssetId, ?, fDepartId, ? FROM ",
             {open, day}},
            {"INSERT INTO tAssetRepairApply (fID, fUserId, fUserName, fDate) SELECT 'AP' || fAssetId, 'admin', 'admin', ? "
             "FROM ",
             {day}},
            {"INSERT INTO tAssetRepairApplyDet (fID, fFID, fAssetId) SELECT 'AP' || fAssetId, 'AP' || fAssetId, fAssetId "
             "FROM ",
             {}},
            {"INSERT INTO tBalance (fMonth, fAssetId, fMoney, fRemain, fMonths, fMonthDepreciation, fTotalDepreciation, "
             "fUserId, fUserName) SELECT '1999-01', fAssetId, 1, 0, 1, 1, 1, 'admin', 'admin' FROM ",
             {}},
            {"INSERT INTO tStockCheck (fCheckID, fMainTitle, fName, fDate, fUserID, fUserName, fIsOver) SELECT "
             "'SC' || fAssetId, '盘点', '盘点', ?, 'admin', 'admin', 0 FROM ",
             {day}},
            {"INSERT INTO tStockCheckDet (fSubCheckID, fCheckID, fAssetID, fStatus) SELECT 'SC' || fAssetId, "
             "'SC' || fAssetId, fAssetId, '0' FROM ",
             {}},
        };
        for (const auto& r : rows) {
            const QString sql = QString::fromUtf8(r.sql) + OneOfEach;
            ASSERT_TRUE(db().exec(sql, r.values)) << sql.toStdString() << ": " << db().lastError().toStdString();
        }
    }

};

// The rows of a grid that name an asset: its id, else its barcode.
struct AssetCells {
    bool byId = false;
    QStringList cells;
};

AssetCells assetCells(const SpreadGrid& grid)
{
    AssetCells out;
    int col = grid.findColById(QStringLiteral("dfassetid"));
    out.byId = col > 0;
    if (col <= 0)
        col = grid.findColById(QStringLiteral("dfbarcode"));
    if (col <= 0)
        return out;
    for (int r = 1; r <= grid.maxRows(); ++r)
        if (!grid.getText(col, r).trimmed().isEmpty())
            out.cells << grid.getText(col, r).trimmed();
    return out;
}

// The definition's rows as the program lists them: the report centre's refresh
// where its tree offers the definition, else the fill with the scope every other
// path adds.
AssetCells listed(frm_Bus_ReportCenter& form, Connection& conn, const QString& key)
{
    for (QTreeWidgetItemIterator it(form.TreeView1); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == key) {
            form.TreeView1->setCurrentItem(*it);
            form.RefreshReport();
            EXPECT_EQ(form.filledKey(), key);
            return assetCells(*form.fpSpread1);
        }
    SpreadGrid grid;
    const ReportFillResult r = FillGridFromReportSet(grid, key, WithDataScope(conn, BoundStatement(), key), {});
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    return assetCells(grid);
}

} // namespace

TEST_P(ReportCentreScopeTest, NoDefinitionListsAnAssetOutsideTheGroupsScope)
{
    if (IsSkipped())
        return;
    test::MessageRecorder boxes;
    // The operator's group is kept out of the finance departments; a category is
    // excluded as well, so both clauses are at work.
    const QString category = test::ExcludeACategoryFromOperators(db());
    ASSERT_FALSE(category.isEmpty()) << db().lastError().toStdString();
    QSet<QString> restricted; // ids and barcodes
    Recordset rs = db().query(test::RestrictedAssetsSql(), {category});
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        restricted << QStringLiteral("id:") + rs.text(0).trimmed() << QStringLiteral("code:") + rs.text(1).trimmed();
    ASSERT_GT(restricted.size(), 30);
    QStringList keys;
    rs = db().query(QStringLiteral("SELECT Rs_No FROM T_RptSet ORDER BY Rs_No"));
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        keys << rs.text(0).trimmed();
    ASSERT_GT(keys.size(), 40);

    std::map<QString, AssetCells> everyone, scoped;
    for (const QString& user : {QStringLiteral("admin"), QStringLiteral("demo")}) {
        signIn(user);
        frm_Bus_ReportCenter form(QStringLiteral("frm_Bus_ReportCenter"), nullptr);
        for (const QString& key : keys)
            (user == u"admin" ? everyone : scoped)[key] = listed(form, db(), key);
    }
    const auto countRestricted = [&](const AssetCells& a) {
        int n = 0;
        for (const QString& cell : a.cells)
            n += restricted.contains((a.byId ? QStringLiteral("id:") : QStringLiteral("code:")) + cell) ? 1 : 0;
        return n;
    };
    int assetDefinitions = 0;
    for (const QString& key : keys) {
        SCOPED_TRACE(key.toStdString());
        if (everyone[key].cells.isEmpty() && scoped[key].cells.isEmpty())
            continue; // rows of no asset: codes, bill headers, consumables
        ++assetDefinitions;
        EXPECT_GT(countRestricted(everyone[key]), 0) << "the definition never reaches the restricted assets";
        EXPECT_EQ(countRestricted(scoped[key]), 0);
        EXPECT_FALSE(scoped[key].cells.isEmpty()) << "the definition lists nothing at all for the operator";
    }
    // The asset list, the depreciation rows of both kinds, both stock-check grids,
    // the will-quit list, the lending (summary and lines), return and scrapping
    // lines and the four applications' lines.
    EXPECT_GE(assetDefinitions, 14);
    EXPECT_EQ(boxes.texts(), QStringList()) << "a failure was shown";
}

TEST_P(ReportCentreScopeTest, AMarkerTheProgramCannotReadKeepsARestrictedGroupOutOfEveryRow)
{
    if (IsSkipped())
        return;
    test::MessageRecorder boxes;
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE T_RptSet SET Rs_DataScope = 7 WHERE Rs_No = 'RS05000036'")));
    for (const QString& user : {QStringLiteral("admin"), QStringLiteral("demo")}) {
        SCOPED_TRACE(user.toStdString());
        signIn(user);
        frm_Bus_ReportCenter form(QStringLiteral("frm_Bus_ReportCenter"), nullptr);
        const AssetCells rows = listed(form, db(), QStringLiteral("RS05000036"));
        // The unrestricted administrator has no exclusions to apply.
        EXPECT_EQ(rows.cells.isEmpty(), user == u"demo");
    }
    EXPECT_EQ(boxes.texts(), QStringList());
}

TEST_P(ReportCentreScopeTest, ExportsAreHeadedAsTheirGridsAre)
{
    if (IsSkipped())
        return;
    test::MessageRecorder boxes;
    signIn(QStringLiteral("admin"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.xlsx"));
    const auto previous = SaveFileDialog::setHandler([&](const SaveFileRequest&) { return std::optional<QString>(path); });
    // The definitions whose export has no caption list of its own (the others
    // keep their lists' words): each column is headed by what the grid shows over
    // it, the columns the grid hides included.
    const QSet<QString> asShown{"RS05000011", "RS05000017", "RS05000036", "RS05000047", "RS05000049", "RS05000050",
                                "RS05000051", "RS05000052", "RS05000053", "RS05000054", "RS05000055", "RS05000056"};
    for (const bool english : {false, true}) {
        IsEnglish = english;
        frm_Bus_ReportCenter form(QStringLiteral("frm_Bus_ReportCenter"), nullptr);
        QSet<QString> compared;
        for (QTreeWidgetItemIterator it(form.TreeView1); *it; ++it) {
            const QString key = (*it)->data(0, Qt::UserRole).toString();
            if (!asShown.contains(key))
                continue;
            SCOPED_TRACE(key.toStdString() + (english ? " in English" : " in Chinese"));
            form.TreeView1->setCurrentItem(*it);
            form.RefreshReport();
            const SpreadGrid& grid = *form.fpSpread1;
            if (grid.maxRows() == 0)
                continue;
            QFile::remove(path);
            boxes.clear();
            form.ExportReport();
            ASSERT_EQ(boxes.texts(), QStringList{QStringLiteral("数据已成功导出！")});
            QString error;
            const QJsonObject book = test::ReadWorkbook(path, &error);
            ASSERT_FALSE(book.isEmpty()) << error.toStdString();
            QStringList headings;
            for (const QJsonValue& c : book[QStringLiteral("rows")].toArray()[0].toArray())
                headings << c.toObject()[QStringLiteral("v")].toString();
            QStringList shown, ids;
            for (int c = 1; c <= grid.maxCols(); ++c) {
                shown << grid.headerText(c);
                ids << grid.colId(c).toLower();
            }
            for (const QString& h : headings)
                EXPECT_FALSE(ids.contains(h.toLower())) << "headed by its internal name: " << h.toStdString();
            EXPECT_EQ(headings, shown);
            compared << key;
        }
        EXPECT_EQ(compared, asShown) << "a definition had no rows to export";
    }
    SaveFileDialog::setHandler(previous);
}

TEMVORA_INSTANTIATE_DB_TEST(ReportCentreScopeTest);
