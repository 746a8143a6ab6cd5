// The asset cards over the demonstration databases on both engines: the
// ordinary set's card assets show portrait and landscape photos and histories
// that follow each other up to the asset's present place, and the
// national-standard set has a card of every type with its extension values
// drawn on it. Pictures go to $TEMVORA_SNAPSHOT_DIR when set.
#include "MessageRecorder.h"
#include "TestDb.h"
#include "assets/cards/frm_bus_AssetCard.h"
#include "assets/cards/frm_bus_AssetCardStandard.h"
#include "bills/BillPrintForms.h"
#include "core/Globals.h"
#include "grid/SpreadGrid.h"
#include "grid/SpreadModel.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <map>
#include <set>

using namespace temvora;

namespace {

// Saves every tab of the card in both languages.
void snapshot(AssetCardDialog& form, const QString& name)
{
    const QString dir = qEnvironmentVariable("TEMVORA_SNAPSHOT_DIR");
    if (dir.isEmpty())
        return;
    // IsEnglish is a global, so its value is kept here and put back after the loop; otherwise the
    // rest of the test would go on in the language of the last pass.
    const bool english = IsEnglish;
    for (const bool en : {false, true}) {
        IsEnglish = en;
        for (int tab = 0; tab < form.SSTab1->count(); ++tab) {
            form.SSTab1->setCurrentIndex(tab);
            // The two-argument arg() fills %1 and %2 in one step, and the second call fills %3
            // with the zero-based tab, which gives card_portrait_zh_0.png for the first picture of
            // a portrait card.
            form.grab().save(dir + QStringLiteral("/card_%1_%2_%3.png")
                                       .arg(name, en ? QStringLiteral("en") : QStringLiteral("zh"))
                                       .arg(tab));
        }
        // Back to the first tab, so the caller's checks go on with the same tab in front whether
        // or not pictures were taken.
        form.SSTab1->setCurrentIndex(0);
    }
    IsEnglish = english;
}

class DemoCardsTest : public test::DbTest {
protected:
    dbsetup::DatabaseKind kind() const override { return dbsetup::DatabaseKind::Demo; }
};

// Walks the card through the query's assets with its own Next button. The card's position decides
// what is compared; the loop counter only limits the number of steps.
TEST_P(DemoCardsTest, CardAssetsShowBothPhotoShapesAndHistoriesUpToTheirPlace)
{
    // The assets moved on two bills or more.
    Recordset rs = db().query(QStringLiteral(
        "SELECT * FROM v_AssetsStock WHERE fAssetId IN (SELECT fAssetId FROM tMoveList WHERE fFID <> '' "
        "GROUP BY fAssetId HAVING COUNT(*) >= 2) ORDER BY fBarCode"));
    // The photo totals below ask for at least three cards of each shape, so a short result is
    // refused before the walk starts.
    ASSERT_GE(rs.recordCount(), 10);
    test::MessageRecorder boxes;
    frm_bus_AssetCard card;
    card.setDataSource(rs);
    card.show();
    int portrait = 0, landscape = 0;
    for (int i = 0; i < rs.recordCount(); ++i) {
        const std::string barcode = card.field(QStringLiteral("fBarCode"))->text().toStdString();
        ASSERT_FALSE(card.imgfPicture->pixmap().isNull()) << barcode;
        EXPECT_TRUE(card.chkPrint->isChecked()) << barcode;
        if (card.portrait()) {
            EXPECT_EQ(card.imgfPicture->geometry(), kCardPortraitFrame) << barcode;
            // The counter is raised in every pass but equals zero only for the first card of this
            // shape, so one portrait card is pictured and the others are just counted.
            if (portrait++ == 0)
                snapshot(card, QStringLiteral("portrait"));
        } else {
            EXPECT_EQ(card.imgfPicture->geometry(), kCardLandscapeFrame) << barcode;
            if (landscape++ == 0)
                snapshot(card, QStringLiteral("landscape"));
        }
        // Each transfer starts where the one before ended (department, keeper,
        // site); the last one ends where the card shows the asset.
        const SpreadModel& moves = card.fpSpread1->sheet();
        // The query admits only assets with two or more moves. With fewer rows the loop below
        // would run zero times and pass without comparing anything.
        ASSERT_GE(moves.maxRows(), 2) << barcode;
        for (int r = 2; r <= moves.maxRows(); ++r) {
            // Cells are addressed as column, then row, with rows counted from 1. At r = 2, the
            // department left (column 3) must equal the department reached in row 1 (column 4).
            EXPECT_EQ(moves.text(3, r), moves.text(4, r - 1)) << barcode << " row " << r;
            // For keeper and site the column order is reversed: the old value stands in the higher
            // column (6 and 10), the new one in the lower (5 and 9).
            EXPECT_EQ(moves.text(6, r), moves.text(5, r - 1)) << barcode << " row " << r;
            EXPECT_EQ(moves.text(10, r), moves.text(9, r - 1)) << barcode << " row " << r;
            // Column 2 must not decrease from one row to the next. Equal neighbours pass, so two
            // moves may share a value.
            EXPECT_LE(moves.text(2, r - 1), moves.text(2, r)) << barcode;
        }
        EXPECT_EQ(moves.text(4, moves.maxRows()), card.field(QStringLiteral("fDepartName"))->text()) << barcode;
        EXPECT_EQ(moves.text(5, moves.maxRows()), card.field(QStringLiteral("fKeeperName"))->text()) << barcode;
        EXPECT_EQ(moves.text(9, moves.maxRows()), card.field(QStringLiteral("fStoreSiteName"))->text()) << barcode;
        EXPECT_GE(card.fpSpread2->maxRows(), 2) << barcode;
        EXPECT_EQ(card.fpSpread2->sheet().text(6, 1), QStringLiteral("是")) << barcode << " finished repairs";
        // Next is also pressed on the last asset, so the final check on the message count requires
        // that step to be silent as well.
        card.toolbarAction(QStringLiteral("Next"))->trigger();
    }
    EXPECT_GT(portrait, 2);
    EXPECT_GT(landscape, 2);
    EXPECT_EQ(boxes.count(), 0);
}

// The repair costs of a card's history show two decimals, right-aligned, and
// its reprint prints them so.
TEST_P(DemoCardsTest, RepairCostsShowAndReprintWithTwoDecimals)
{
    // Ordering aside, the condition matters: the card stays on its first asset throughout this
    // test, and that asset must have a repair with a cost above zero.
    Recordset rs = db().query(QStringLiteral(
        "SELECT * FROM v_AssetsStock WHERE fAssetId IN (SELECT fAssetId FROM tRepair WHERE fMoney > 0) "
        "ORDER BY fBarCode"));
    ASSERT_GE(rs.recordCount(), 1);
    test::MessageRecorder boxes;
    frm_bus_AssetCard card;
    card.setDataSource(rs);
    card.show();
    const SpreadModel& repairs = card.fpSpread2->sheet();
    // Fixes what column 4 means before the loop relies on that number for both sheets.
    ASSERT_EQ(repairs.headerText(4), QStringLiteral("维修费用"));
    frm_Prt_PrintMove reprint;
    reprint.setProperty("inPPRptTitle", QStringLiteral("资产维修记录"));
    // The reprint takes its rows from the card's own grid, so title and grid are set before
    // buildNow(), and the card must outlive the build.
    reprint.setProperty("inPPSpreadGrid", QVariant::fromValue<QObject*>(card.fpSpread2));
    reprint.buildNow();
    // The whole text must be digits, a point and two digits: 350.00 matches, while 350, 350.5 and
    // 1,350.00 do not.
    const QRegularExpression twoDecimals(QStringLiteral("^\\d+\\.\\d\\d$"));
    int costs = 0;
    for (const SpreadModel* sheet : std::initializer_list<const SpreadModel*>{&repairs, &reprint.fpSpread1->sheet()})
        for (int r = 1; r <= sheet->maxRows(); ++r) {
            if (sheet->text(4, r).isEmpty())
                continue;
            // Counted over both sheets together: a single cost on the card and its copy in the
            // reprint already make the two required below.
            ++costs;
            EXPECT_TRUE(twoDecimals.match(sheet->displayText(4, r)).hasMatch()) << sheet->displayText(4, r).toStdString();
            // The mask drops the vertical flags, so a cell that is also centred vertically still
            // passes.
            EXPECT_EQ(sheet->cellAlignment(4, r) & Qt::AlignHorizontal_Mask, Qt::AlignRight) << r;
        }
    EXPECT_GE(costs, 2);
}

TEMVORA_INSTANTIATE_DB_TEST(DemoCardsTest);

class DemoStandardCardsTest : public test::DbTest {
protected:
    dbsetup::DatabaseKind kind() const override { return dbsetup::DatabaseKind::StandardDemo; }
};

// Steps the card and a second recordset through the same assets side by side. The card is fed from
// the view, the expected extension values come straight from the table.
TEST_P(DemoStandardCardsTest, EveryCardTypeHasACardWithItsExtensionValues)
{
    Recordset rs = db().query(QStringLiteral("SELECT * FROM v_AssetsStock ORDER BY fBarCode"));
    ASSERT_GE(rs.recordCount(), 11);
    // Both queries sort by fBarCode so that row i means the same asset in each. A change to the
    // order or filter of one has to be made in the other.
    Recordset values = db().query(QStringLiteral("SELECT * FROM tAssetsStock ORDER BY fBarCode"));
    test::MessageRecorder boxes;
    frm_bus_AssetCardStandard card;
    card.setDataSource(rs);
    card.show();
    std::set<int> types;
    int withHistory = 0;
    const std::map<int, QString> pictured{{0, QStringLiteral("standard_land")}, {4, QStringLiteral("standard_vehicle")}};
    for (int i = 0; i < rs.recordCount(); ++i) {
        values.move(i);
        const int type = card.cardType();
        // insert() reports true only for a type not met before, and it runs before the test for a
        // picture, so types outside the map are still collected for the final count.
        if (types.insert(type).second && pictured.count(type))
            snapshot(card, pictured.at(type));
        // These two are fatal checks because type is used as an index into fpSpreadAssetStyle
        // below.
        ASSERT_GE(type, 0) << i;
        ASSERT_LE(type, 10) << i;
        EXPECT_EQ(card.SSTabCard->currentIndex(), type);
        // The card fills its frame from side to side and needs no scrolling.
        const SpreadGrid* grid = card.fpSpreadAssetStyle[size_t(type)];
        // The total column width may differ from the visible width by up to 12 pixels either way;
        // the rows get no such allowance and must fit the visible height.
        EXPECT_NEAR(grid->horizontalHeader()->length(), grid->viewport()->width(), 12) << type;
        EXPECT_LE(grid->verticalHeader()->length(), grid->viewport()->height()) << type;
        // Every extension value the asset holds stands in a value column of its card.
        const SpreadModel& sheet = card.fpSpreadAssetStyle[size_t(type)]->sheet();
        const ExtendPair pair = ExtendPairOf(type);
        int shown = 0;
        for (int n = 1; n <= 30; ++n) {
            // The number is padded to two digits with zeros, so n = 1 reads fExtend01 and n = 30
            // reads fExtend30.
            const QString value = values.text(QStringLiteral("fExtend%1").arg(n, 2, 10, QLatin1Char('0')));
            if (value.isEmpty())
                continue;
            bool found = false;
            // Either column of the type's pair may hold the value, in whatever row; the match is
            // on the exact text and the search stops at the first hit.
            for (int r = 1; r <= sheet.maxRows() && !found; ++r)
                found = sheet.text(pair.first, r) == value || sheet.text(pair.second, r) == value;
            EXPECT_TRUE(found) << type << ": " << value.toStdString();
            shown += found ? 1 : 0;
        }
        EXPECT_GE(shown, 5) << type;
        if (card.fpSpread2->maxRows() > 0 || card.fpSpread1->maxRows() > 0)
            ++withHistory;
        card.toolbarAction(QStringLiteral("Next"))->trigger();
    }
    // With each type held between 0 and 10, eleven different ones mean that none is absent.
    EXPECT_EQ(types.size(), 11u) << "land, buildings and the nine classes of equipment and goods";
    EXPECT_GE(withHistory, 3);
    EXPECT_EQ(boxes.count(), 0);
}

TEMVORA_INSTANTIATE_DB_TEST(DemoStandardCardsTest);

} // namespace
