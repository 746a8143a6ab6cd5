// Every bill of the demonstration database previews whole on both engines: the
// scrapping and transfer bills, the largest lending and return bills and the
// repair records of one party; and the documents of its newest delivery, an
// analyser with twelve accessories, print every accessory. Pictures and PDF
// files go to $TEMVORA_SNAPSHOT_DIR when set.
#include "MessageRecorder.h"
#include "OutsideReaders.h"
#include "TestDb.h"

#include "bills/AssetDocForms.h"
#include "bills/BillPrintForms.h"
#include "bills/BillSheets.h"
#include "bills/BillsRegistration.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "formkit/FormRegistry.h"
#include "grid/SpreadGrid.h"
#include "grid/SpreadPageRenderer.h"
#include "reportdef/PrinterDialog.h"

#include <QAction>
#include <QTest>

namespace temvora::test {
namespace {

// Runs the print forms against the demonstration data, so no bill id is fixed here: each test
// first finds its bill or asset by query and takes the expected counts from the same tables. The
// bill test fills the forms' members, builds them directly and reads the build result and layout.
// The accessory test goes the longer way, from the registry through a shown window and the print
// action to the text of the PDF. In both, a recorder collects the messages raised on the way, and
// they are judged at the end.
class DemoBillsPrintTest : public DbTest {
protected:
    dbsetup::DatabaseKind kind() const override { return dbsetup::DatabaseKind::Demo; }

    // Gives the first column of the first row, or an empty string when the query fails or finds
    // nothing. Callers assert on the empty string, so missing data stops the test before a form is
    // handed an empty id.
    QString first(const char* sql)
    {
        const Recordset rs = db().query(QString::fromLatin1(sql));
        return rs.isOpen() && rs.recordCount() > 0 ? rs.textAt(0, 0) : QString();
    }
    // Called after a form's own checks, since it shows the window to grab it. Without the
    // directory variable it leaves the form as it is.
    void keep(PrintFormFrame& form, const QString& name)
    {
        const QString dir = qEnvironmentVariable("TEMVORA_SNAPSHOT_DIR");
        if (dir.isEmpty())
            return;
        form.show();
        form.grab().save(dir + "/demo_" + name + ".png");
        SpreadPageRenderer::printToPdf(form.fpSpread1->sheet(), dir + "/demo_" + name + ".pdf");
    }
};

TEST_P(DemoBillsPrintTest, EveryDemonstrationBillPreviewsWhole)
{
    const QString scrap = first("SELECT fFID FROM tAssetQuitDet WHERE fIsExit = 1 ORDER BY fFID");
    // Largest bill first; the id breaks ties, so that equal counts still give a definite choice.
    const QString move = first("SELECT fFID FROM tMoveList GROUP BY fFID ORDER BY COUNT(*) DESC, fFID");
    const QString lendBill = first("SELECT fLendList FROM tLendReport GROUP BY fLendList ORDER BY COUNT(*) DESC, fLendList");
    const QString returnBill = first("SELECT fReturnID FROM tReturnReport GROUP BY fReturnID ORDER BY COUNT(*) DESC, fReturnID");
    const int lendRows = db().scalar(QStringLiteral("SELECT COUNT(*) FROM tLendReport WHERE fLendList = ?"), {lendBill}).toInt();
    const int returnRows = db().scalar(QStringLiteral("SELECT COUNT(*) FROM tReturnReport WHERE fReturnID = ?"), {returnBill}).toInt();
    ASSERT_FALSE(scrap.isEmpty());
    ASSERT_FALSE(move.isEmpty());
    ASSERT_FALSE(lendBill.isEmpty());
    ASSERT_FALSE(returnBill.isEmpty());

    MessageRecorder boxes;
    struct Demo {
        const char* name;
        BillPrintForm* form;
        QString bill;
        const char* title;
        int records;
    };
    frm_Prt_PrintQuitBill quit;
    frm_Prt_PrintMoveBill transfer;
    frm_Prt_PrintLendBill lending;
    frm_Prt_PrintReturnBill giving;
    // A count of -1 means that only "more than zero" is checked. The lending and return bills must
    // lay out exactly as many records as their tables hold.
    const Demo demos[] = {{"scrap", &quit, scrap, "资产报废单", -1},
                          {"transfer", &transfer, move, "资产转移单", -1},
                          {"lend", &lending, lendBill, "资产借用单", lendRows},
                          {"return", &giving, returnBill, "资产归还单", returnRows}};
    for (const Demo& d : demos) {
        SCOPED_TRACE(d.name);
        d.form->inPPRptTitle = QString::fromUtf8(d.title);
        d.form->inBillId = d.bill;
        // Builds at once, so the result can be read on the next line without showing the form or
        // running the event loop.
        d.form->buildNow();
        EXPECT_EQ(d.form->buildResult().error, "");
        EXPECT_TRUE(d.form->buildResult().notes.isEmpty()) << d.form->buildResult().notes.join(';').toStdString();
        EXPECT_GT(d.form->layout().records, 0);
        if (d.records > 0) {
            EXPECT_EQ(d.form->layout().records, d.records);
        }
        EXPECT_TRUE(d.form->toolbarAction("print")->isEnabled());
        keep(*d.form, d.name);
    }
    frm_Prt_PrintRepairBill repair;
    repair.inPPRptTitle = QStringLiteral("资产维修单");
    // The count sorts upwards here, so this is the party with the fewest repairs, not the most.
    // The condition drops NULL as well as empty names, because a comparison with NULL is not true.
    const QString shop = first("SELECT fShop FROM tRepair WHERE fShop <> '' GROUP BY fShop ORDER BY COUNT(*), fShop");
    ASSERT_FALSE(shop.isEmpty());
    const int shopRows = db().scalar(QStringLiteral("SELECT COUNT(*) FROM tRepair WHERE fShop = ?"), {shop}).toInt();
    // The party's name travels as a bound value beside the text. Both parts must reach the form,
    // or the placeholder has no value.
    const BoundStatement records = RepairBillRecords(BoundStatement(QStringLiteral("r.fShop = ?"), {shop}));
    repair.inSql = records.text;
    repair.inSqlValues = records.values;
    repair.buildNow();
    EXPECT_EQ(repair.layout().records, shopRows);
    EXPECT_EQ(repair.buildResult().error, "");
    EXPECT_TRUE(repair.layout().billLine.startsWith(QStringLiteral("维修方：") + shop));
    keep(repair, "repair");
    // Some demonstration repairs carry no cost: the repair bill may say so, nothing else may speak.
    for (const QString& text : boxes.texts())
        EXPECT_TRUE(text.startsWith(QStringLiteral("资产维修单：")) && text.contains(QStringLiteral("按 0 计入合计")))
            << text.toStdString();
}

TEST_P(DemoBillsPrintTest, TheDeliveredAnalyserPrintsItsTwelveAccessories)
{
    // The asset is recognised by having exactly twelve children, so adding or removing one
    // accessory in the demonstration data makes this query come back empty.
    const QString analyser = first("SELECT p.fAssetId FROM tAssetsStock p WHERE (SELECT COUNT(*) FROM tAssetsStock a "
                                   "WHERE a.fParentAssetID = p.fAssetId) = 12");
    ASSERT_FALSE(analyser.isEmpty());
    const QStringList parts = [&] {
        QStringList names;
        const Recordset rs = db().query(QStringLiteral("SELECT fModSpec FROM tAssetsStock WHERE fParentAssetID = ?"),
                                        {analyser});
        for (int r = 0; r < rs.recordCount(); ++r)
            names << rs.textAt(r, 0);
        return names;
    }();
    // Guards the loop over the names below, which would pass without checking anything if the list
    // were empty.
    ASSERT_EQ(parts.size(), 12);
    const QString licence = first("SELECT m.fMedicalDevlicence FROM tAssetsStock a JOIN tManufacturer m ON "
                                  "m.fManufId = a.fManufId WHERE (SELECT COUNT(*) FROM tAssetsStock p "
                                  "WHERE p.fParentAssetID = a.fAssetId) = 12");
    ASSERT_FALSE(licence.isEmpty());
    const QString pdf = home() + "/analyser.pdf";
    // Stands in for the dialog: it points the printer at a PDF file, and returning true means the
    // operator accepted.
    SetPrinterDialog([&](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    RegisterBills();
    MessageRecorder boxes;
    for (const char* name : {"frm_Prt_DeviceCard", "frm_Prt_AcceptanceReport"}) {
        SCOPED_TRACE(name);
        // Declared before the form because the form gets only a pointer to it. Locals are
        // destroyed in reverse order, so the record set outlives the form.
        Recordset rs = db().query(QStringLiteral("SELECT * FROM v_AssetsStock WHERE fAssetId = ?"), {analyser});
        rs.moveFirst();
        std::unique_ptr<QWidget> w(FormRegistry::instance().create(QString::fromLatin1(name), nullptr));
        ASSERT_TRUE(w);
        w->setProperty("PrintDataSource", QVariant::fromValue(&rs));
        w->setProperty("inPrintMode", 0);
        // The cast is unchecked: a name added to this loop must belong to a form derived from
        // RecordPagedFrame.
        auto* form = static_cast<RecordPagedFrame*>(w.get());
        form->resize(1000, 760);
        form->show();
        // Showing the form only starts the build, which finishes later in the event loop, so
        // printing has to wait for it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->built(); }, 3000));
        const QString dir = qEnvironmentVariable("TEMVORA_SNAPSHOT_DIR");
        if (!dir.isEmpty())
            form->grab().save(dir + "/demo_" + QString::fromLatin1(name) + ".png");
        form->toolbarAction("print")->trigger();
        QString error;
        // The pages are joined because an accessory may be printed on any of them.
        const QString text = PdfPageTexts(pdf, &error).join(QLatin1Char('\n'));
        ASSERT_EQ(error, "");
        for (const QString& part : parts)
            EXPECT_TRUE(text.contains(part)) << part.toStdString();
        if (QLatin1String(name) == QLatin1String("frm_Prt_AcceptanceReport"))
            EXPECT_TRUE(text.contains(licence)) << text.toStdString();
        // Otherwise the second form could pass on the file left by the first, even if it printed
        // nothing.
        QFile::remove(pdf);
    }
    // Only the PDF printer speaks: it names the file written.
    for (const QString& text : boxes.texts())
        EXPECT_TRUE(text.contains(pdf)) << text.toStdString();
    SetPrinterDialog({});
}

TEMVORA_INSTANTIATE_DB_TEST(DemoBillsPrintTest);

} // namespace
} // namespace temvora::test
