// Every bill of the demonstration database previews whole on both engines: the
// scrapping and transfer bills, the lending bill of three assets, the return bill
// of two (one lent twice before, so its later lending date shows) and the repair
// records of one party. Pictures and PDF files go to $TEMVORA_SNAPSHOT_DIR when set.
#include "MessageRecorder.h"
#include "TestDb.h"

#include "bills/BillPrintForms.h"
#include "bills/BillSheets.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "grid/SpreadGrid.h"
#include "grid/SpreadPageRenderer.h"

namespace temvora::test {
namespace {

class DemoBillsPrintTest : public DbTest {
protected:
    dbsetup::DatabaseKind kind() const override { return dbsetup::DatabaseKind::Demo; }

    QString first(const char* sql)
    {
        const Recordset rs = db().query(QString::fromLatin1(sql));
        return rs.isOpen() && rs.recordCount() > 0 ? rs.textAt(0, 0) : QString();
    }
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
    const QString move = first("SELECT fFID FROM tMoveList GROUP BY fFID ORDER BY COUNT(*) DESC, fFID");
    const QString lendBill = first("SELECT fLendList FROM tLendReport GROUP BY fLendList HAVING COUNT(*) = 3");
    const QString returnBill = first("SELECT fReturnID FROM tReturnReport GROUP BY fReturnID HAVING COUNT(*) = 2");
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
    const Demo demos[] = {{"scrap", &quit, scrap, "资产报废单", -1},
                          {"transfer", &transfer, move, "资产转移单", -1},
                          {"lend", &lending, lendBill, "资产借用单", 3},
                          {"return", &giving, returnBill, "资产归还单", 2}};
    for (const Demo& d : demos) {
        SCOPED_TRACE(d.name);
        d.form->inPPRptTitle = QString::fromUtf8(d.title);
        d.form->inBillId = d.bill;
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
    // The asset lent twice before its return shows the later lending.
    const Recordset lent = db().query(QStringLiteral(
        "SELECT r.fLendDate FROM tLendReport r JOIN tReturnReport t ON t.fAssetId = r.fAssetId "
        "WHERE t.fReturnID = ? GROUP BY r.fAssetId, r.fLendDate ORDER BY r.fLendDate DESC"),
        {returnBill});
    ASSERT_TRUE(lent.isOpen() && lent.recordCount() >= 3);
    const QString latest = FormatDate(lent.date(QStringLiteral("fLendDate")));
    EXPECT_EQ(giving.fpSpread1->getText(5, 2), latest);
    EXPECT_EQ(giving.fpSpread1->getText(5, 3), latest);

    frm_Prt_PrintRepairBill repair;
    repair.inPPRptTitle = QStringLiteral("资产维修单");
    const QString shop = first("SELECT fShop FROM tRepair GROUP BY fShop HAVING COUNT(*) = 2");
    ASSERT_FALSE(shop.isEmpty());
    const BoundStatement records = RepairBillRecords(BoundStatement(QStringLiteral("r.fShop = ?"), {shop}));
    repair.inSql = records.text;
    repair.inSqlValues = records.values;
    repair.buildNow();
    EXPECT_EQ(repair.layout().records, 2);
    EXPECT_EQ(repair.buildResult().error, "");
    EXPECT_TRUE(repair.layout().billLine.startsWith(QStringLiteral("维修方：") + shop));
    keep(repair, "repair");
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join('\n').toStdString();
}

TEMVORA_INSTANTIATE_DB_TEST(DemoBillsPrintTest);

} // namespace
} // namespace temvora::test
