// Every stock bill of the demonstration database, in the windows of both stock
// models with the model in force (ExpendableMode), on both engines: each shows the
// stored buyer, supplier, receiver or handler in its picker (a firm the supplier
// list does not offer included), and each bill not yet posted (a batch goods-in
// bill taken back from the books among them), opened for a change and saved
// unchanged, leaves every column of the bill tables as it was, a Null included.
#include "ConsumablesFixture.h"
#include "TableRows.h"
#include "consumables/BatchBillForms.h"
#include "consumables/StockBillForm.h"
#include "consumables/stock/BatchBills.h"
#include "controls/ComboPicker.h"
#include "formkit/ToolbarMode.h"
#include "grid/SpreadGrid.h"

#include <QAction>
#include <QToolBar>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>

using namespace temvora;
using temvora::test::ConsumablesTest;

namespace {

class DemoStockBillsRoundTripTest : public ConsumablesTest {
protected:
    dbsetup::DatabaseKind kind() const override { return dbsetup::DatabaseKind::Demo; }

    QStringList rowsOf(const QString& table) { return test::TableRows(db(), table); }
    void press(QToolBar* toolbar, const char* key)
    {
        QAction* button = ToolbarButton(toolbar, QString::fromLatin1(key));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled() && button->isVisible()) << key;
        button->trigger();
    }
};

using Windows = std::vector<std::unique_ptr<StockBillForm>>;

template <typename... Forms>
Windows windowsOf()
{
    Windows w;
    (w.push_back(std::make_unique<Forms>()), ...);
    return w;
}

} // namespace

TEST_P(DemoStockBillsRoundTripTest, EveryBillShowsItsPeopleAndSavesBackUnchanged)
{
    AddBatchBillShapes();
    // A batch goods-in bill taken back from the books, its lines emptied of their
    // batches as the un-post leaves them: saved again, it must keep them so.
    const QString unposted = db().scalar(QStringLiteral("SELECT MAX(fERukuID) FROM tExpendableRukuOrder WHERE fState = '1'"))
                                 .toString();
    ASSERT_FALSE(unposted.isEmpty());
    const PostResult back = UnpostBatchReceipt(db(), unposted);
    ASSERT_EQ(back.outcome, PostOutcome::Posted) << back.message.toStdString();
    // Each stock model in the windows its menu opens.
    const struct {
        const char* mode;
        std::function<Windows()> windows;
        int bills, saved; // at least
    } models[] = {
        {"0", &windowsOf<frm_Exp_ExpendableRuku, frm_Exp_ExpendableChuku, frm_Exp_ExpendableBaofei,
                         frm_Exp_ExpendablePanDian>,
         30, 1},
        {"1", &windowsOf<frm_Exp_ExpendableRukuOrder, frm_Exp_ExpendableChukuOrder, frm_Exp_ExpendableBaofeiOrder,
                         frm_Exp_ExpendablePanDianOrder>,
         15, 2},
    };
    for (const auto& model : models) {
        SCOPED_TRACE(std::string("ExpendableMode ") + model.mode);
        SystemSettings.ExpendableMode = QString::fromLatin1(model.mode);
        int bills = 0, saved = 0;
        for (const auto& form : model.windows()) {
            const StockBillShape& s = form->shape();
            SCOPED_TRACE(s.formName.toStdString());
            const QStringList tables{s.headerTable, s.lineTable};
            std::map<QString, QStringList> before;
            for (const QString& t : tables)
                before[t] = rowsOf(t);
            form->show();
            form->imgSearch_Click();
            for (int row = 1; row <= form->fpSpread1->maxRows(); ++row) {
                form->fpSpread1->setActiveCell(2, row);
                form->fpSpread1_Click();
                const QString id = form->txtBillNo->text().trimmed();
                ASSERT_FALSE(id.isEmpty());
                ++bills;
                const Recordset stored =
                    db().query(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(s.headerTable, s.idColumn), {id});
                ASSERT_EQ(stored.recordCount(), 1);
                for (int i = 0; i < s.people.size(); ++i) {
                    const auto* picker = qobject_cast<const ComboPicker*>(form->peoplePickers[i]);
                    if (!picker)
                        continue;
                    const QString value = stored.text(s.people[i].column).trimmed();
                    EXPECT_EQ(picker->TextID(), value) << id.toStdString() << " " << s.people[i].column.toStdString();
                    if (!value.isEmpty())
                        EXPECT_FALSE(picker->TextName().isEmpty()) << id.toStdString();
                }
                if (stored.text(QStringLiteral("fState")) == QLatin1String("1"))
                    continue;
                press(form->Toolbar1, "update");
                ASSERT_EQ(form->mode(), ModeEditing) << id.toStdString();
                press(form->Toolbar1, "save");
                EXPECT_NE(form->mode(), ModeEditing) << id.toStdString() << ": " << boxes->texts().join('|').toStdString();
                ++saved;
            }
            // Null and empty told apart: a save may turn neither into the other.
            for (const QString& t : tables)
                EXPECT_EQ(rowsOf(t), before[t]) << t.toStdString();
        }
        EXPECT_GT(bills, model.bills);
        EXPECT_GE(saved, model.saved);
    }
}

TEMVORA_INSTANTIATE_DB_TEST(DemoStockBillsRoundTripTest);
