// An amount of sixteen digits (and, on the server, the eighteen its column holds)
// taken through the program as an office does, on both engines: imported from a
// template sheet, opened in the asset form and saved unchanged, listed in the
// asset summary, the search dialog and the report centre with its totals row in
// both languages, and exported as the register. Every screen shows it to the
// cent, the totals add it exactly, the export holds it, and the stored values
// are the same after every step.
#include "MainWindowDbTest.h"
#include "MessageRecorder.h"
#include "OutsideReaders.h"
#include "TemplateSheets.h"

#include "assets/forms/frm_Bus_AssetsStockNew.h"
#include "assets/forms/frm_Bus_AssetsView.h"
#include "core/Fixed.h"
#include "core/Recordset.h"
#include "core/ResText.h"
#include "grid/SpreadGrid.h"
#include "import/AssetTemplate.h"
#include "import/ImportLookups.h"
#include "import/RegisterExport.h"
#include "reportdef/frm_Bus_ReportCenter.h"
#include "search/TAVIXuclAssetSearch.h"
#include "search/frm_Comm_PowerSearchNew.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QTreeWidgetItemIterator>
#include <map>

using namespace temvora;

namespace {

// The money columns of the register.
const QStringList MoneyColumns = {"fMoney", "fMonthDepreciation", "fTotalDepreciation", "fRemainPrice", "fNAV"};

// The program's areas registered and signed in as admin, on a formal database.
class MoneyRoundTripTest : public test::MainWindowDbTest {
protected:
    dbsetup::DatabaseKind kind() const override { return dbsetup::DatabaseKind::Formal; }
    void SetUp() override
    {
        MainWindowDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        SystemSettings.UseNAV = true;
        language(false);
        ASSERT_TRUE(ImportLookups(db()).CreateStyleNo(QStringLiteral("05"), QStringLiteral("计算机")));
    }
    void TearDown() override
    {
        language(false);
        SystemSettings.UseNAV = false;
        MainWindowDbTest::TearDown();
    }
    static void language(bool english)
    {
        IsEnglish = english;
        SetRunLanguage(english ? UiLanguage::English : UiLanguage::Chinese);
    }
    // The money columns of an asset, exactly as stored.
    std::map<QString, QString> stored(const QString& barcode)
    {
        std::map<QString, QString> out;
        for (const QString& c : MoneyColumns) {
            const QString select = isSqlite() ? c : QStringLiteral("CAST(%1 AS TEXT)").arg(c);
            const QVariant v = db().scalar(QStringLiteral("SELECT %1 FROM tAssetsStock WHERE fBarCode = ?").arg(select),
                                           {barcode});
            out[c] = isSqlite() ? Money::fromValue(v).toString() : v.toString();
        }
        return out;
    }
    QString assetIdOf(const QString& barcode)
    {
        return db().scalar(QStringLiteral("SELECT fAssetId FROM tAssetsStock WHERE fBarCode = ?"), {barcode}).toString();
    }
};

// The row of a grid whose column col reads text, 0 when none.
int moneyRowWith(const SpreadGrid& grid, int col, const QString& text)
{
    for (int r = 1; r <= grid.maxRows(); ++r)
        if (grid.getText(col, r).trimmed() == text)
            return r;
    return 0;
}

// What a list shows of the asset's value and, on its totals row, of the sum.
struct Listed {
    QString value;
    QString total;
};

Listed moneyListed(SpreadGrid& grid, const QString& barcode)
{
    const int money = grid.findColById(QStringLiteral("dfmoney"));
    const int code = grid.findColById(QStringLiteral("dfbarcode"));
    EXPECT_GT(money, 0);
    EXPECT_GT(code, 0);
    Listed out;
    if (const int row = moneyRowWith(grid, code, barcode))
        out.value = grid.displayText(money, row);
    if (const int row = moneyRowWith(grid, 2, QStringLiteral("合计")))
        out.total = grid.displayText(money, row);
    return out;
}

Listed moneyInReportCentre(const QString& barcode)
{
    frm_Bus_ReportCenter form(QStringLiteral("frm_Bus_ReportCenter"), nullptr);
    for (QTreeWidgetItemIterator it(form.TreeView1); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == QLatin1String("RS05000010")) {
            form.TreeView1->setCurrentItem(*it);
            form.RefreshReport();
            EXPECT_EQ(form.filledKey(), QStringLiteral("RS05000010"));
            return moneyListed(*form.fpSpread1, barcode);
        }
    ADD_FAILURE() << "RS05000010 is not in the report centre";
    return {};
}

Listed moneyInAssetSummary(const QString& barcode)
{
    frm_Bus_AssetsView form;
    form.show();
    form.TAVIXuclAssetSearch1->cmbfAssetType->setCurrentIndex(0);
    form.TAVIXuclAssetSearch1->cmbfUseStatus->setCurrentIndex(0);
    QTest::mouseClick(form.imgSearch, Qt::LeftButton);
    return moneyListed(*form.fpSpread1, barcode);
}

Listed moneyInSearchDialog(const QString& barcode)
{
    frm_Comm_PowerSearchNew dialog;
    dialog.inPPrptSetID = QStringLiteral("RS05000010");
    dialog.load();
    dialog.FirstLoad();
    return moneyListed(*dialog.fpSpread1, barcode);
}

} // namespace

TEST_P(MoneyRoundTripTest, AnAmountReachesEveryScreenTotalExportAndSaveToTheCent)
{
    QStringList amounts = {QStringLiteral("12345678901234.56")};
    if (!isSqlite())
        amounts << QStringLiteral("9999999999999999.99");
    for (const QString& amount : amounts) {
        SCOPED_TRACE(amount.toStdString());
        ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM tAssetsStock")));
        const Money value = Money::fromText(amount);
        const Money small = Money::fromCents(520000);

        // The import: a row of 5200.00 beside the asset, checked and imported.
        test::TemplateRow row = test::GoodRow(2);
        row[QStringLiteral("资产原值")] = amount;
        row[QStringLiteral("月折旧额")] = QStringLiteral("123456789012.34");
        row[QStringLiteral("累计折旧")] = QStringLiteral("0");
        row[QStringLiteral("净 值")] = amount;
        test::TemplateRow other = test::GoodRow(1);
        other[QStringLiteral("资产原值")] = QStringLiteral("5200.00");
        const SheetData sheet = test::MakeSheet(test::TemplateHeaders(QStringLiteral("1.1")), {other, row});
        TemplateOptions options;
        options.amountsAsDoubles = isSqlite();
        std::vector<PassNote> notes;
        PassListener l;
        l.note = [&](const PassNote& n) { notes.push_back(n); };
        EXPECT_TRUE(CheckTemplateSheet(sheet, options, QString(), l).passed);
        EXPECT_TRUE(notes.empty()) << notes.front().message.toStdString();
        ImportContext ctx{db(), QStringLiteral("admin"), QStringLiteral("admin"), QString()};
        const ImportOutcome out = ImportTemplateRows(ctx, sheet, ReadTemplateLayout(sheet), options, QString(), {});
        ASSERT_EQ(out.result, ImportOutcome::Done) << out.error.toStdString();
        const QString barcode = db().scalar(QStringLiteral("SELECT fBarCode FROM tAssetsStock WHERE fSerial = 'S2'")).toString();
        const std::map<QString, QString> imported = stored(barcode);
        EXPECT_EQ(imported.at(QStringLiteral("fMoney")), amount);
        EXPECT_EQ(imported.at(QStringLiteral("fMonthDepreciation")), QStringLiteral("123456789012.34"));
        EXPECT_EQ(imported.at(QStringLiteral("fNAV")), amount);

        // The asset form shows every amount with its cents and saves it unchanged.
        {
            test::MessageRecorder boxes;
            frm_Bus_AssetsStockNew form;
            form.setProperty("inPPFormOprClass", 2);
            form.setProperty("inPPAssetID", assetIdOf(barcode));
            form.resize(1280, 800);
            form.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
            auto box = [&](const char* name) { return form.findChild<QLineEdit*>(QLatin1String(name))->text(); };
            EXPECT_EQ(box("txtfMoney"), amount);
            EXPECT_EQ(box("txtfMonthDepreciation"), QStringLiteral("123456789012.34"));
            EXPECT_EQ(box("txtfNAV"), amount);
            EXPECT_EQ(box("txtfTotalDepreciation"), QStringLiteral("0.00"));
            QAction* save = form.Toolbar1->findChild<QAction*>(QStringLiteral("save"));
            ASSERT_NE(save, nullptr);
            save->trigger();
            EXPECT_TRUE(boxes.contains(QStringLiteral("保存成功！"))) << boxes.texts().join('|').toStdString();
            EXPECT_EQ(stored(barcode), imported) << "an unchanged save changes no stored amount";
        }

        // Every list shows it to the cent and its totals row adds it exactly, in
        // either language.
        const QString sum = (value + small).toString();
        for (const bool english : {false, true}) {
            SCOPED_TRACE(english ? "English" : "Chinese");
            language(english);
            const struct {
                const char* where;
                Listed shown;
                bool totals; // the search dialog lists without a totals row
            } lists[] = {{"report centre", moneyInReportCentre(barcode), true},
                         {"asset summary", moneyInAssetSummary(barcode), true},
                         {"search dialog", moneyInSearchDialog(barcode), false}};
            for (const auto& l : lists) {
                EXPECT_EQ(l.shown.value, amount) << l.where;
                if (l.totals) {
                    EXPECT_EQ(l.shown.total, sum) << l.where;
                }
            }
        }
        language(false);
        EXPECT_EQ(stored(barcode), imported);

        // The register export holds it: as a number a spreadsheet adds where the
        // spreadsheet's double keeps it, else as its text.
        const QString path = QDir(home()).filePath(QStringLiteral("register.xlsx"));
        const RegisterExportResult exported = ExportAssetsToExcel(db(), path);
        ASSERT_EQ(exported.outcome, RegisterExportResult::Written) << exported.error.toStdString();
        QString error;
        const QJsonObject book = test::ReadWorkbook(path, &error);
        ASSERT_FALSE(book.isEmpty()) << error.toStdString();
        const int valueCol = int(RegisterExportHeaders().indexOf(QStringLiteral("资产原值")));
        const int codeCol = int(RegisterExportHeaders().indexOf(QStringLiteral("资产编号")));
        bool found = false;
        for (const QJsonValue& r : book["rows"].toArray()) {
            const QJsonArray cells = r.toArray();
            if (cells.at(codeCol).toObject()["v"].toString() != barcode)
                continue;
            found = true;
            const QJsonValue v = cells.at(valueCol).toObject()["v"];
            const Money inSheet = v.isDouble() ? Money::fromDouble(v.toDouble()) : Money::fromText(v.toString());
            EXPECT_EQ(inSheet, value) << (v.isDouble() ? QString::number(v.toDouble(), 'g', 17) : v.toString()).toStdString();
            EXPECT_EQ(v.isDouble(), value.keptByDouble());
        }
        EXPECT_TRUE(found);
        EXPECT_EQ(stored(barcode), imported);
    }
}

TEMVORA_INSTANTIATE_DB_TEST(MoneyRoundTripTest);
