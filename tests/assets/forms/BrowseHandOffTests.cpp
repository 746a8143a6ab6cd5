// What the list commands hand to other forms, on both engines: the print preview
// gets the list's condition with its values, the sort memory and the period text;
// the appropriation sheet opens for one department and is refused for two; the
// card without multi-select mode covers the active row alone.
#include "BrowseSupport.h"
#include "WhenShown.h"

#include "assets/forms/frm_Bus_AssetsView.h"
#include "grid/SpreadGrid.h"
#include "reportdef/frm_Prt_PrintView.h"
#include "search/TAVIXuclAssetSearch.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace temvora;

namespace {

// A stand-in registered under a hand-off form's name: records the selection.
struct HandOff {
    int shown = 0;
    QString sql;
    QVariantList values;
};

// Takes the place of a modal form without opening anything: exec() notes what it was given and
// returns at once, so the command that opened it runs to its end inside the test. The selection is
// read from two dynamic properties at the moment of exec(), so the caller must have set both
// before that.
class HandOffStandIn : public QDialog {
public:
    HandOffStandIn(HandOff* seen, QWidget* parent) : QDialog(parent), seen_(seen) {}
    int exec() override
    {
        // Counts calls rather than setting a flag, so a test can tell a refused command (the count
        // stands still) from a second hand-off.
        seen_->shown++;
        seen_->sql = property("DataSourceSql").toString();
        seen_->values = property("DataSourceValues").toList();
        return Rejected;
    }

private:
    // Not owned. It points into the fixture, which outlives the dialogs a test opens.
    HandOff* seen_;
};

class BrowseHandOffTest : public test::BrowseDbTest {
protected:
    void SetUp() override
    {
        BrowseDbTest::SetUp();
        if (!ready())
            return;
        CurrentUserId = QStringLiteral("admin");
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tDepartment (fDepartID, fDepartNo, fDepartName, fParentID, "
                                             "fParentIDPath) VALUES ('D1', 'D1', 'One', 'A', 'A.'), "
                                             "('D2', 'D2', 'Two', 'A', 'A.')")));
        // Barcodes run against the ids: HO-1 has HOB3 and HO-3 has HOB1. Row order and id order
        // therefore differ, and a test that mixed up the two would fail.
        addAsset(QStringLiteral("HO-1"), QStringLiteral("HOB3"), QString(), QStringLiteral("D1"));
        addAsset(QStringLiteral("HO-2"), QStringLiteral("HOB2"), QString(), QStringLiteral("D1"));
        addAsset(QStringLiteral("HO-3"), QStringLiteral("HOB1"), QString(), QStringLiteral("D2"));
        // Both form names share one recorder, so seen.shown adds up the openings of the card and
        // of the appropriation sheet.
        for (const char* name : {"frm_Prt_AppropriationSheet", "frm_bus_AssetCard"})
            FormRegistry::instance().add(QLatin1String(name), FormKind::Modal,
                                         [this](QWidget* parent) { return new HandOffStandIn(&seen, parent); });
    }
    // The registry is a process-wide instance and the factories capture this fixture, so both
    // names must be taken out before the fixture goes away.
    void TearDown() override
    {
        for (const char* name : {"frm_Prt_AppropriationSheet", "frm_bus_AssetCard"})
            FormRegistry::instance().remove(QLatin1String(name));
        BrowseDbTest::TearDown();
    }
    // Searches for the three assets of SetUp and expects four rows, three assets and the totals
    // row. The method returns void because ASSERT_EQ can leave only a void function.
    void list(frm_Bus_AssetsView& form)
    {
        form.TAVIXuclAssetSearch1->txtfModSpec->setText(QStringLiteral("资产HO-"));
        QTest::mouseClick(form.imgSearch, Qt::LeftButton);
        ASSERT_EQ(form.fpSpread1->maxRows(), 4);
    }
    // Runs the handed-over statement with its own values, which also proves that the two fit
    // together. The ids are sorted, so a comparison does not depend on the row order of the
    // engine.
    QStringList idsOf(const HandOff& h)
    {
        Recordset rs = db().query(h.sql, h.values);
        QStringList ids;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            ids << rs.text(QStringLiteral("fAssetId"));
        ids.sort();
        return ids;
    }
    HandOff seen;
};

} // namespace

TEST_P(BrowseHandOffTest, AppropriationSheetNeedsOneDepartmentAndCardsTakeTheActiveRow)
{
    if (!ready())
        return;
    test::MessageRecorder boxes;
    frm_Bus_AssetsView form;
    // From here on the cells are addressed as column, row.
    form.show();
    ASSERT_TRUE(form.toolbarAction(QStringLiteral("AppropriationSheet"))->isEnabled());
    list(form);

    // Rows are in barcode order: HO-3 (D2), HO-2 (D1), HO-1 (D1).
    form.fpSpread1->setActiveCell(2, 2);
    form.toolbarAction(QStringLiteral("AssetCard"))->trigger();
    // ASSERT, because the statement examined next is empty if the card was not opened.
    ASSERT_EQ(seen.shown, 1);
    EXPECT_EQ(idsOf(seen), QStringList{QStringLiteral("HO-2")});

    // Multi-select mode puts the tick column at position 2, so from here on a "1" in column 2 is a
    // tick. Rows 1 and 2 are HO-3 of D2 and HO-2 of D1: two departments, hence the refusal.
    form.chkMultiSelectMode->setChecked(true);
    form.fpSpread1->setText(2, 1, QStringLiteral("1"));
    form.fpSpread1->setText(2, 2, QStringLiteral("1"));
    form.toolbarAction(QStringLiteral("AppropriationSheet"))->trigger();
    EXPECT_TRUE(boxes.contains(QStringLiteral("只能选择同一个部门的资产！")));
    // Still the one opening of the card: the refusal comes before the sheet is opened.
    EXPECT_EQ(seen.shown, 1);

    // Moves the tick from row 1 to row 3. Ticked are now HO-2 and HO-1, both of D1, and the sheet
    // opens as the second hand-off.
    form.fpSpread1->setText(2, 1, QStringLiteral("0"));
    form.fpSpread1->setText(2, 3, QStringLiteral("1"));
    form.toolbarAction(QStringLiteral("AppropriationSheet"))->trigger();
    ASSERT_EQ(seen.shown, 2);
    EXPECT_EQ(idsOf(seen), (QStringList{QStringLiteral("HO-1"), QStringLiteral("HO-2")}));
}

TEST_P(BrowseHandOffTest, PrintGetsTheConditionTheSortAndThePeriod)
{
    if (!ready())
        return;
    test::MessageRecorder boxes;
    frm_Bus_AssetsView form;
    form.show();
    form.TAVIXuclAssetSearch1->chkDate->setChecked(true);
    form.TAVIXuclAssetSearch1->DTPicker1->setDate(QDate(2000, 1, 5));
    form.TAVIXuclAssetSearch1->DTPicker2->setDate(QDate(2030, 3, 9));
    // Gives the three assets an order date inside the chosen period, 2000-01-05 to 2030-03-09, so
    // that the search in list() still finds them with the date condition on. The date goes through
    // the dialect because the engines take it in different forms.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fOrderDate = ? WHERE fAssetId LIKE 'HO-%'"),
                          {db().dialect().dateParam(QDate(2020, 6, 1))}));
    list(form);
    // The operator sorts by the barcode column, descending after two clicks.
    emit form.fpSpread1->afterUserSort(2);
    EXPECT_EQ(form.SortCol, 2);

    // The defaults differ from what is expected below, so a preview that never came up fails the
    // checks instead of passing by chance.
    struct Seen {
        QString key, title, where, middle;
        QVariantList values;
        int sortCol = -1;
        bool total = false;
        SpreadGrid* grid = nullptr;
    } got;
    // Has to be armed before the print command is triggered, because the preview is handled while
    // that command is still running. The fields are copied out before reject() closes it, so the
    // checks do not touch the dialog afterwards. The braces follow the member order of Seen.
    test::whenShown<frm_Prt_PrintView>([&](frm_Prt_PrintView* v) {
        got = {v->inPPRptSetKey, v->inPPRptTitle, v->inPPWhereString, v->inPPRptHeaderMiddle,
               v->inPPWhereValues, v->inSortCol, v->inPPisTotal, v->inPPSpreadGrid};
        v->reject();
    });
    form.toolbarAction(QStringLiteral("print"))->trigger();
    EXPECT_EQ(got.key, QStringLiteral("RS05000010"));
    EXPECT_EQ(got.title, QStringLiteral("Asset Infomation"));
    // The condition travels as text with placeholders plus a list of values; both must come from
    // the same WhereText, or the values would land on the wrong placeholders.
    EXPECT_EQ(got.where, form.WhereText.full().text);
    EXPECT_EQ(got.values, form.WhereText.full().values);
    EXPECT_TRUE(got.where.contains(QStringLiteral("Order by fBarCode")));
    // The days are dropped from the period: 2000-01-05 and 2030-03-09 give 2000-01 and 2030-03.
    // The 83 blanks after it are part of the expected text.
    EXPECT_EQ(got.middle, QStringLiteral("统计年月：2000-01～2030-03") + QString(83, QLatin1Char(' ')));
    EXPECT_EQ(got.sortCol, 2);
    EXPECT_TRUE(got.total);
    // Compares pointers: the preview works on the list's own grid.
    EXPECT_EQ(got.grid, form.fpSpread1);

    // Ctrl+End closes the form.
    QTest::keyClick(form.fpSpread1, Qt::Key_End, Qt::ControlModifier);
    EXPECT_FALSE(form.isVisible());
}

TEMVORA_INSTANTIATE_DB_TEST(BrowseHandOffTest);
