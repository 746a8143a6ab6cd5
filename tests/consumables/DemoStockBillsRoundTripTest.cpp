// Every stock bill of the demonstration database, in the windows of both stock
// models, on both engines: each shows the stored buyer, supplier, receiver or
// handler in its picker (a firm the supplier list does not offer included), and
// each bill not yet posted, opened for a change and saved unchanged, leaves every
// column of the bill tables as it was.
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

} // namespace

TEST_P(DemoStockBillsRoundTripTest, EveryBillShowsItsPeopleAndSavesBackUnchanged)
{
    AddBatchBillShapes();
    std::vector<std::unique_ptr<StockBillForm>> windows;
    windows.push_back(std::make_unique<frm_Exp_ExpendableRuku>());
    windows.push_back(std::make_unique<frm_Exp_ExpendableChuku>());
    windows.push_back(std::make_unique<frm_Exp_ExpendableBaofei>());
    windows.push_back(std::make_unique<frm_Exp_ExpendablePanDian>());
    windows.push_back(std::make_unique<frm_Exp_ExpendableRukuOrder>());
    windows.push_back(std::make_unique<frm_Exp_ExpendableChukuOrder>());
    windows.push_back(std::make_unique<frm_Exp_ExpendableBaofeiOrder>());
    windows.push_back(std::make_unique<frm_Exp_ExpendablePanDianOrder>());
    int bills = 0, saved = 0;
    for (const auto& form : windows) {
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
        for (const QString& t : tables)
            EXPECT_EQ(rowsOf(t), before[t]) << t.toStdString();
    }
    EXPECT_GT(bills, 30);
    EXPECT_GE(saved, 3);
}

TEMVORA_INSTANTIATE_DB_TEST(DemoStockBillsRoundTripTest);
