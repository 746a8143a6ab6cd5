// The asset cards: the national-standard card type of a class and the layouts
// with their extension values on both engines, and both card forms driven
// offscreen through their real widgets.
#include "MessageRecorder.h"
#include "TestDb.h"
#include "assets/cards/AssetCardsRegistration.h"
#include "assets/cards/CardPrintouts.h"
#include "assets/cards/frm_bus_AssetCard.h"
#include "assets/cards/frm_bus_AssetCardStandard.h"
#include "assets/cards/mod_AssetCardStandard.h"
#include "core/Globals.h"
#include "grid/SpreadGrid.h"
#include "grid/SpreadModel.h"
#include "reportdef/PrinterDialog.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

using namespace temvora;

namespace {

// Checks the asset cards from the rule that picks a card type, through the sheets built for it, to
// the forms and printouts that show them. The database tests share a fixture whose SetUp stores a
// small tree of classes with extension captions; each test adds its own assets and reads them
// through v_AssetsStock. The sheet builders draw the record the recordset stands on, so moving it
// decides whose card comes out. Form tests use toolbar actions and the grid's model, and print
// tests write a PDF and read its text back. The helper here makes a plain PNG of a given size,
// since the proportions of a photo decide its frame.
QByteArray photo(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// Head 1 needs the barcode to decide: 0100012 starts with 01 and gives land, 0, while 0200012,
// 1000012 and even an empty barcode give buildings, 1. The other heads listed up to 10 give their
// own number.
TEST(StandardCardType, HeadAndBarcodeGiveTheType)
{
    struct Case {
        const char* head;
        const char* barcode;
        int type;
        const char* name;
    } cases[] = {
        {"1", "0100012", 0, "土地"},      {"1", "0200012", 1, "房屋建筑物"}, {"1", "1000012", 1, "房屋建筑物"},
        {"1", "0", 1, "房屋建筑物"},       {"1", "", 1, "房屋建筑物"},       {"2", "01", 2, "通用设备"},
        {"10", "0100", 10, "家具用具及其他类"}, {"6", "x", 6, "电子产品及通信设备"},
        {"11", "01", 99, "before"},        {"02", "01", 99, "before"},       {"", "01", 99, "before"},
    };
    for (const Case& c : cases) {
        // The preset text shows whether the name was written: for type 99, no card, it must still
        // read "before".
        QString name = QStringLiteral("before");
        EXPECT_EQ(StandardCardTypeOfHead(QString::fromUtf8(c.head), QString::fromUtf8(c.barcode), name), c.type)
            << c.head << " " << c.barcode;
        EXPECT_EQ(name, QString::fromUtf8(c.name)) << c.head;
    }
    // The top category is the second part of the dotted path, however deep the class lies:
    // A.GB02.x.y.z.GB9 gives GB02. A path without a second part gives an empty id.
    const std::pair<const char*, const char*> paths[] = {
        {"A.GB02", "GB02"}, {"A.GB02.GB0201", "GB02"}, {"A.GB02.x.y.z.GB9", "GB02"}, {"A.", ""}, {"", ""}};
    for (const auto& [path, top] : paths)
        EXPECT_EQ(TopCategoryIdOfPath(QString::fromLatin1(path)), QString::fromLatin1(top)) << path;
}

TEST(AssetCardTheme, CardsAndPrintoutsCarryTheThemeButTheTypeTabsKeepTheirOwn)
{
    const QColor header(137, 165, 199), background(228, 233, 243);
    frm_bus_AssetCard card;
    frm_bus_AssetCardStandard standard;
    frm_Prt_AssetCardView printout;
    frm_Prt_AssetCardStandardView standardPrintout;
    std::vector<SpreadGrid*> grids{card.fpSpread1, card.fpSpread2, standard.fpSpread1, standard.fpSpread2,
                                   printout.fpSpread1, standardPrintout.fpSpread1};
    // The standard card has a separate grid for each card type, and these must carry the themed
    // header as well.
    grids.insert(grids.end(), standard.fpSpreadAssetStyle.begin(), standard.fpSpreadAssetStyle.end());
    for (SpreadGrid* grid : grids)
        EXPECT_EQ(grid->gridStyle().headerBack, header) << grid->objectName().toStdString();
    std::vector<QWidget*> filled{&card, card.Frame1, card.chkPrint, &standard, &printout, &standardPrintout};
    filled.insert(filled.end(), standard.frmInfo.begin(), standard.frmInfo.end());
    for (QWidget* w : filled) {
        EXPECT_EQ(w->palette().color(QPalette::Window), background) << w->objectName().toStdString();
        // The palette colour alone is not enough: Qt fills a plain child widget with it only when
        // autoFillBackground is set.
        EXPECT_TRUE(w->autoFillBackground()) << w->objectName().toStdString();
    }
    for (QTabWidget* tab : {card.SSTab1, standard.SSTab1})
        EXPECT_EQ(tab->palette().color(QPalette::Button), background);
    const QColor plainButton = QApplication::palette().color(QPalette::Button);
    // If the application's own button colour were the theme's, the check below could not tell a
    // themed tab from a plain one.
    ASSERT_NE(plainButton, background);
    EXPECT_EQ(standard.SSTabCard->palette().color(QPalette::Button), plainButton) << "the card-type tabs are not themed";
}

// Holds the classes that the tests hang their assets on, and the helpers to add assets, select
// them as the forms receive them and read single columns back.
class AssetCardsTest : public test::DbTest {
protected:
    void SetUp() override
    {
        test::DbTest::SetUp();
        // A skip or a fatal failure inside the base SetUp returns only from that function, so it
        // is asked for here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // T6a and T6d lie below T6 with longer heads, 601 and 60101, so their card type has to
        // come from the top class. The captions of T6a cover a plain match, a column name in
        // capitals, a column that is no extension and an extension number out of range; T1 uses
        // another column for the same caption.
        for (const char* sql : {
                 "INSERT INTO tStyle (fStyleID, fStyleName, fBarCodeHead, fUnit, fParentIDPath) VALUES "
                 "('T1', '土地、房屋及构筑物', '1', '平方米', 'A.T1')",
                 "INSERT INTO tStyle (fStyleID, fStyleName, fBarCodeHead, fUnit, fParentIDPath) VALUES "
                 "('T6', '电子产品', '6', '台', 'A.T6')",
                 "INSERT INTO tStyle (fStyleID, fStyleName, fBarCodeHead, fUnit, fParentIDPath) VALUES "
                 "('T6a', '计算机', '601', '台', 'A.T6.T6a')",
                 "INSERT INTO tStyle (fStyleID, fStyleName, fBarCodeHead, fUnit, fParentIDPath) VALUES "
                 "('T6d', '笔记本', '60101', '台', 'A.T6.T6a.T6b.T6c.T6d')",
                 "INSERT INTO tStyle (fStyleID, fStyleName, fBarCodeHead, fUnit, fParentIDPath) VALUES "
                 "('T10', '家具', '10', '件', 'A.T10')",
                 "INSERT INTO tStyle (fStyleID, fStyleName, fBarCodeHead, fUnit, fParentIDPath) VALUES "
                 "('T11', '其他', '11', '件', 'A.T11')",
                 "INSERT INTO tStyleExtendDscp (fid, fStyleId, fExtendVal, fExtendDscp) VALUES "
                 "('E1', 'T6a', 'fExtend03', '会计凭证号')",
                 "INSERT INTO tStyleExtendDscp (fid, fStyleId, fExtendVal, fExtendDscp) VALUES "
                 "('E2', 'T6a', 'FEXTEND05', '出租/出借对方单位')",
                 "INSERT INTO tStyleExtendDscp (fid, fStyleId, fExtendVal, fExtendDscp) VALUES "
                 "('E3', 'T6a', 'fModSpec', '品牌')",
                 "INSERT INTO tStyleExtendDscp (fid, fStyleId, fExtendVal, fExtendDscp) VALUES "
                 "('E4', 'T6a', 'fExtend31', '价值类型')",
                 "INSERT INTO tStyleExtendDscp (fid, fStyleId, fExtendVal, fExtendDscp) VALUES "
                 "('E5', 'T1', 'fExtend01', '会计凭证号')"})
            ASSERT_TRUE(db().exec(QString::fromUtf8(sql))) << db().lastError().toStdString();
    }
    // Each asset gets the same amount, date and two extension values, so the expected cells are
    // alike across tests. A missing service period or picture is bound as a null that still
    // carries its type, int or byte array.
    void addAsset(const QString& id, const QString& barcode, const QString& style, const QVariant& service = {},
                  const QByteArray& picture = {})
    {
        ASSERT_TRUE(db().exec(
            QStringLiteral("INSERT INTO tAssetsStock (fAssetId, fBarCode, fStyleId, fModSpec, fMoney, fAccountDate, "
                           "fService, fExtend03, fExtend05, fPicture) VALUES (?, ?, ?, ?, 1234.5, ?, ?, 'PZ-1', "
                           "'某公司', ?)"),
            {id, barcode, style, QStringLiteral("名称") + id, db().dialect().dateParam(QDate(2010, 3, 5)),
             service.isValid() ? service : QVariant(QMetaType::fromType<int>()),
             picture.isEmpty() ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(picture)}))
            << db().lastError().toStdString();
    }
    // One placeholder is made for each id. The result is ordered by barcode, so that and not the
    // order of the ids decides which card comes first.
    Recordset rows(const QStringList& ids)
    {
        QStringList marks;
        QVariantList values;
        for (const QString& id : ids) {
            marks << QStringLiteral("?");
            values << id;
        }
        return db().query(QStringLiteral("SELECT * FROM v_AssetsStock WHERE fAssetId IN (") + marks.join(',') +
                              QStringLiteral(") ORDER BY fBarCode"),
                          values);
    }
    // A column name cannot be bound as a parameter, so it is joined into the statement; the tests
    // pass fixed names. Reading the table and not a form's recordset shows what was really stored.
    QString stored(const QString& id, const QString& column)
    {
        return db().query(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM tAssetsStock WHERE fAssetId = ?"),
                          {id})
            .text(column);
    }
};

// T6d lies four levels below T6 and still gives 6. T1 goes by barcode: 0100 is land, 0200 a
// building. T11 exists but its head has no card, and NONE is no class at all; both give 99.
TEST_P(AssetCardsTest, ClassGivesItsTopCategorysCardType)
{
    struct Case {
        const char* style;
        const char* barcode;
        int type;
    } cases[] = {{"T6", "06", 6},  {"T6a", "06", 6}, {"T6d", "06", 6},  {"T1", "0100", 0},
                 {"T1", "0200", 1}, {"T10", "01", 10}, {"T11", "01", 99}, {"NONE", "01", 99}};
    for (const Case& c : cases) {
        // A new recorder for each case keeps the count to that case: one message for 99, none
        // otherwise.
        test::MessageRecorder boxes;
        QString name = QStringLiteral("kept");
        EXPECT_EQ(GetStandardCategory(QString::fromLatin1(c.style), QString::fromLatin1(c.barcode), name), c.type)
            << c.style;
        EXPECT_EQ(boxes.count(), c.type == 99 ? 1 : 0) << c.style;
        if (c.type == 99)
            EXPECT_EQ(name, QStringLiteral("kept"));
    }
}

TEST_P(AssetCardsTest, EquipmentCardFillsValuesDatesAndCheckedExtensions)
{
    // The number is the service period in days; the second asset has none, to show the fallback
    // for its end date.
    addAsset(QStringLiteral("A1"), QStringLiteral("0601"), QStringLiteral("T6a"), 365);
    addAsset(QStringLiteral("A2"), QStringLiteral("0602"), QStringLiteral("T6a"));
    Recordset rs = rows({QStringLiteral("A1"), QStringLiteral("A2")});
    ASSERT_EQ(rs.recordCount(), 2);
    SpreadModel sheet;
    QString error;
    ASSERT_TRUE(BuildStandardCard(sheet, rs, 6, &error)) << error.toStdString();
    EXPECT_EQ(sheet.maxRows(), 12);
    EXPECT_EQ(sheet.maxCols(), 4);
    // Cells are read column first, then row. The card shows the class's own head, 601, and not the
    // 6 of the top class that chose the layout.
    EXPECT_EQ(sheet.text(4, 1), QStringLiteral("601")) << "class code";
    EXPECT_EQ(sheet.displayText(4, 4), QStringLiteral("1234.50"));
    // The standard card writes dates without leading zeros, unlike the ordinary card's 2010-03-05.
    EXPECT_EQ(sheet.text(2, 6), QStringLiteral("2010-3-5"));
    // 365 days after 5 March 2010 is 5 March 2011, as no 29 February lies between.
    EXPECT_EQ(sheet.text(4, 6), QStringLiteral("2011-3-5"));
    EXPECT_EQ(sheet.text(4, 3), QStringLiteral("PZ-1")) << "beside 会计凭证号";
    // This caption also belongs to the attribute stored as FEXTEND05, so the column name has to
    // match whatever its case.
    EXPECT_EQ(sheet.text(2, 8), QStringLiteral("某公司")) << "the caption with blanks matches";
    EXPECT_EQ(sheet.text(2, 3), QString()) << "an attribute naming a non-extension column is ignored";
    EXPECT_EQ(sheet.text(2, 4), QString()) << "fExtend31 is no extension column";
    ASSERT_TRUE(sheet.spanAt(4, 10).has_value());
    EXPECT_EQ(sheet.spanAt(4, 10)->rows, 4);
    // The second asset is drawn on the same sheet, so a value left over from the first would show
    // in the checks that follow.
    rs.moveNext();
    ASSERT_TRUE(BuildStandardCard(sheet, rs, 6, &error)) << error.toStdString();
    EXPECT_EQ(sheet.text(4, 6), QStringLiteral("2010-3-5")) << "no warranty days: the account date";
    EXPECT_EQ(sheet.text(2, 1), QStringLiteral("0602"));
}

// One asset is drawn in seven layouts: the type passed in chooses the layout, and the asset's
// class only supplies the captions of its extensions.
TEST_P(AssetCardsTest, EveryLayoutHasItsShape)
{
    addAsset(QStringLiteral("A1"), QStringLiteral("0101"), QStringLiteral("T1"));
    Recordset rs = rows({QStringLiteral("A1")});
    // For each type: the size of the sheet, the cell of the amount and the cell beside the voucher
    // caption. The amount moves between layouts, for example column 5, row 6 for land and column
    // 5, row 12 for buildings.
    struct Case {
        int type, rows, cols;
        int numCol, numRow;
        int extCol, extRow; // where the 会计凭证号 value goes
    } cases[] = {{0, 15, 5, 5, 6, 3, 5}, {1, 21, 5, 5, 12, 5, 8}, {2, 12, 4, 4, 4, 4, 3}, {4, 16, 4, 4, 6, 4, 8},
                 {8, 13, 4, 2, 5, 2, 6}, {9, 12, 4, 4, 5, 2, 6},  {10, 13, 4, 4, 5, 4, 4}};
    for (const Case& c : cases) {
        SpreadModel sheet;
        QString error;
        ASSERT_TRUE(BuildStandardCard(sheet, rs, c.type, &error)) << c.type << error.toStdString();
        EXPECT_EQ(sheet.maxRows(), c.rows) << c.type;
        EXPECT_EQ(sheet.maxCols(), c.cols) << c.type;
        EXPECT_EQ(sheet.displayText(c.numCol, c.numRow), QStringLiteral("1234.50")) << c.type;
        // T1 ties the caption to fExtend01, which addAsset leaves null. A card that went by T6a's
        // attributes would show PZ-1 from fExtend03 here.
        EXPECT_EQ(sheet.text(c.extCol, c.extRow), QString()) << c.type << " the class T1 stores fExtend01, empty";
        EXPECT_EQ(sheet.text(1, 1), QStringLiteral("固定资产编号"));
    }
}

// Every caption of every layout shows in full in its cell, on one line unless its
// cell wraps (then broken at its blanks only), and every card still fits the
// width of a portrait page.
TEST_P(AssetCardsTest, EveryCaptionFitsItsCell)
{
    addAsset(QStringLiteral("A1"), QStringLiteral("0101"), QStringLiteral("T1"));
    Recordset rs = rows({QStringLiteral("A1")});
    // Font metrics depend on the device they are taken for. At 72 / 0.0254, about 2835 dots per
    // metre, one device unit is one point, the same measure as the widths below.
    QImage device(8, 8, QImage::Format_Mono);
    device.setDotsPerMeterX(2835); // 72 dots per inch: widths in points
    device.setDotsPerMeterY(2835);
    for (const int type : {0, 1, 2, 4, 8, 9, 10}) {
        SpreadModel sheet;
        QString error;
        ASSERT_TRUE(BuildStandardCard(sheet, rs, type, &error)) << type << error.toStdString();
        const QFontMetricsF metrics(sheet.defaultFont(), &device);
        double page = 0;
        for (int c = 1; c <= sheet.maxCols(); ++c)
            page += sheet.colWidth(c);
        // With 6 points to a unit of column width, 89 units make 534 points, which leaves 61 of
        // the 595 points of an A4 page for the margins.
        EXPECT_LE(page, 89) << type;
        for (int r = 1; r <= sheet.maxRows(); ++r)
            for (int c = 1; c <= sheet.maxCols(); ++c) {
                // A five-column card has its captions in columns 1, 2 and 4, a four-column card in
                // the odd ones; the rest hold values, whose length is not bounded here.
                const bool captionColumn = sheet.maxCols() == 5 ? (c == 1 || c == 2 || c == 4) : (c % 2 == 1);
                const QString caption = sheet.text(c, r);
                if (!captionColumn || caption.isEmpty())
                    continue;
                const auto span = sheet.spanAt(c, r);
                // Starting below zero takes the inset off once, however many cells are merged: a
                // single column of 10 units leaves 60 - 4 = 56 points.
                double width = -4, height = -2; // the cell's inset
                // A merged cell offers the width of all its columns and, below, the height of all
                // its rows. Row heights are used as points already, so they take no factor.
                for (int k = c; k < c + (span ? span->cols : 1); ++k)
                    width += sheet.colWidth(k) * 6;
                for (int k = r; k < r + (span ? span->rows : 1); ++k)
                    height += sheet.rowHeight(k);
                const std::string where = std::to_string(type) + " " + caption.toStdString();
                if (!sheet.cellFormat(c, r).wrap) {
                    EXPECT_LE(metrics.horizontalAdvance(caption), width) << where;
                    EXPECT_LE(metrics.height(), height) << where;
                    continue;
                }
                // Lines may break only at blanks, so each part must fit the width alone; otherwise
                // it would run over or be broken inside.
                for (const QString& part : caption.split(u' ', Qt::SkipEmptyParts))
                    EXPECT_LE(metrics.horizontalAdvance(part), width) << where;
                // The rectangle is made far taller than needed so that only the width limits the
                // text; the height of the wrapped lines is then compared with the cell.
                EXPECT_LE(metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::AlignCenter | Qt::TextWordWrap, caption)
                              .height(),
                          height)
                    << where;
            }
    }
}

TEST_P(AssetCardsTest, SavingStoresOnlyExtensionCellsInOneUpdate)
{
    addAsset(QStringLiteral("A1"), QStringLiteral("0601"), QStringLiteral("T6a"));
    Recordset rs = rows({QStringLiteral("A1")});
    SpreadModel sheet;
    QString error;
    ASSERT_TRUE(BuildStandardCard(sheet, rs, 6, &error));
    // Two cells are changed: column 4, row 3 belongs to an extension, column 2, row 2 is the
    // asset's name. Only the first may reach the database.
    sheet.setText(4, 3, QStringLiteral("PZ-2"));
    sheet.setText(2, 2, QStringLiteral("改名"));
    CardRowOverlay saved;
    ASSERT_TRUE(SaveExtendCells(sheet, rs, 2, 4, &saved, &error)) << error.toStdString();
    EXPECT_EQ(stored(QStringLiteral("A1"), QStringLiteral("fExtend03")), QStringLiteral("PZ-2"));
    EXPECT_EQ(stored(QStringLiteral("A1"), QStringLiteral("fExtend05")), QStringLiteral("某公司"));
    EXPECT_EQ(stored(QStringLiteral("A1"), QStringLiteral("fModSpec")), QStringLiteral("名称A1"));
    // The overlay is keyed by the column name in lower case.
    EXPECT_EQ(saved.value(QStringLiteral("fextend03")), QStringLiteral("PZ-2"));
    // A redrawing takes the saved text from the overlay.
    SpreadModel again;
    // The recordset has not been queried again since the save, so the overlay is what supplies the
    // new text.
    ASSERT_TRUE(BuildStandardCard(again, rs, 6, &error, &saved));
    EXPECT_EQ(again.text(4, 3), QStringLiteral("PZ-2"));
    // A failed write keeps the row and says why.
    addAsset(QStringLiteral("A9"), QStringLiteral("0609"), QStringLiteral("T6a"));
    // addAsset gives each asset the voucher PZ-1. A9 gets PZ-3 before the unique index is made, so
    // that A1 runs into it when it is given the same value.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fExtend03 = 'PZ-3' WHERE fAssetId = 'A9'")));
    ASSERT_TRUE(db().exec(QStringLiteral("CREATE UNIQUE INDEX ux_cards_voucher ON tAssetsStock (fExtend03)")))
        << db().lastError().toStdString();
    sheet.setText(4, 3, QStringLiteral("PZ-3"));
    // This change would be valid alone. It must be held back with the refused voucher, because
    // both columns go out in one UPDATE.
    sheet.setText(2, 8, QStringLiteral("另一家"));
    EXPECT_FALSE(SaveExtendCells(sheet, rs, 2, 4, &saved, &error));
    EXPECT_FALSE(error.isEmpty());
    // The overlay must match the database, so a failed save may not put its text there.
    EXPECT_EQ(saved.value(QStringLiteral("fextend03")), QStringLiteral("PZ-2"));
    EXPECT_EQ(stored(QStringLiteral("A1"), QStringLiteral("fExtend05")), QStringLiteral("某公司")) << "nothing stored";
}

TEST_P(AssetCardsTest, OrdinaryCardBrowsesWithPhotoFrames)
{
    // 40 by 80 is taller than wide and takes the portrait frame; the square 60 by 60 and the
    // missing photo take the landscape one.
    addAsset(QStringLiteral("A1"), QStringLiteral("0601"), QStringLiteral("T6a"), {}, photo(40, 80));
    addAsset(QStringLiteral("A2"), QStringLiteral("0602"), QStringLiteral("T6a"), {}, photo(60, 60));
    addAsset(QStringLiteral("A3"), QStringLiteral("0603"), QStringLiteral("T6a"));
    frm_bus_AssetCard card;
    card.setDataSource(rows({QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3")}));
    card.show();
    QAction* next = card.toolbarAction(QStringLiteral("Next"));
    QAction* previous = card.toolbarAction(QStringLiteral("Previous"));
    // What the form must show at each record: Previous is off at the first, Next at the last, and
    // the print box is ticked only where there is a photo.
    struct Step {
        const char* barcode;
        bool previous, next, print, portrait;
        QRect frame;
    } steps[] = {{"0601", false, true, true, true, kCardPortraitFrame},
                 {"0602", true, true, true, false, kCardLandscapeFrame},
                 {"0603", true, false, false, false, kCardLandscapeFrame}};
    for (const Step& s : steps) {
        EXPECT_EQ(card.field(QStringLiteral("fBarCode"))->text(), QString::fromLatin1(s.barcode));
        EXPECT_EQ(previous->isEnabled(), s.previous) << s.barcode;
        EXPECT_EQ(next->isEnabled(), s.next) << s.barcode;
        EXPECT_EQ(card.chkPrint->isChecked(), s.print) << s.barcode;
        EXPECT_EQ(card.portrait(), s.portrait) << s.barcode;
        EXPECT_EQ(card.imgfPicture->geometry(), s.frame) << s.barcode;
        EXPECT_EQ(card.field(QStringLiteral("fAccountDate"))->text(), QStringLiteral("2010-03-05"));
        EXPECT_EQ(card.field(QStringLiteral("fMoney"))->text(), QStringLiteral("1234.50"));
        // Moving on only while Next is enabled keeps the last round on the third record.
        if (next->isEnabled())
            next->trigger();
    }
    EXPECT_EQ(card.fpSpread1->maxCols(), 13);
    EXPECT_EQ(card.fpSpread2->maxCols(), 8);
    EXPECT_EQ(card.fpSpread1->maxRows(), 0);
}

TEST_P(AssetCardsTest, StandardCardSwitchesTabsAndStoresTypedExtensions)
{
    addAsset(QStringLiteral("A1"), QStringLiteral("0101"), QStringLiteral("T1"));
    addAsset(QStringLiteral("A2"), QStringLiteral("0601"), QStringLiteral("T6a"));
    frm_bus_AssetCardStandard card;
    // Barcode order puts the land asset first and the equipment second, so one step changes the
    // card type from 0 to 6.
    card.setDataSource(rows({QStringLiteral("A1"), QStringLiteral("A2")}));
    card.show();
    EXPECT_EQ(card.cardType(), 0);
    EXPECT_TRUE(card.SSTabCard->isTabEnabled(0));
    card.toolbarAction(QStringLiteral("Next"))->trigger();
    EXPECT_EQ(card.cardType(), 6);
    // The tab of the type just left must be switched off again, so that only a card that was drawn
    // can be opened.
    EXPECT_FALSE(card.SSTabCard->isTabEnabled(0));
    EXPECT_TRUE(card.SSTabCard->isTabEnabled(6));
    // The index of a tab is the card type itself, and so is the index into fpSpreadAssetStyle.
    EXPECT_EQ(card.SSTabCard->currentIndex(), 6);
    SpreadGrid* sheet = card.fpSpreadAssetStyle[6];
    QAbstractItemModel* model = sheet->model();
    // Typing goes through the view's model, as an operator's edit does.
    ASSERT_TRUE(model->setData(model->index(2, 4), QStringLiteral("PZ-9"), Qt::EditRole));
    // The edit is stored at once, without a separate save.
    EXPECT_EQ(stored(QStringLiteral("A2"), QStringLiteral("fExtend03")), QStringLiteral("PZ-9"));
    // The name is no extension, so the edit is accepted by the model but must not be stored; the
    // redraw below brings the old name back.
    ASSERT_TRUE(model->setData(model->index(1, 2), QStringLiteral("改名"), Qt::EditRole));
    EXPECT_EQ(stored(QStringLiteral("A2"), QStringLiteral("fModSpec")), QStringLiteral("名称A2"));
    // Going to the other record and back makes the form draw the card afresh, which shows what it
    // kept of the two edits.
    card.toolbarAction(QStringLiteral("Previous"))->trigger();
    card.toolbarAction(QStringLiteral("Next"))->trigger();
    EXPECT_EQ(sheet->getText(4, 3), QStringLiteral("PZ-9")) << "drawn again with the saved text";
    EXPECT_EQ(sheet->getText(2, 2), QStringLiteral("名称A2"));
}

TEST_P(AssetCardsTest, SelectionWithoutRowsOpensEmpty)
{
    frm_bus_AssetCardStandard card;
    test::MessageRecorder boxes;
    // No asset has this id, so the form receives an empty recordset and has to open with nothing
    // to move to or print.
    card.setDataSource(rows({QStringLiteral("gone")}));
    card.show();
    for (const char* key : {"Next", "Previous", "PrintOne", "PrintAll"})
        EXPECT_FALSE(card.toolbarAction(QString::fromLatin1(key))->isEnabled()) << key;
}

// The final dash sends the text to standard output, and pdftotext ends each page with a form feed,
// at which the callers split. If the tool cannot run the result is empty, and the page counts in
// the tests then fail.
QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST_P(AssetCardsTest, PrintAllGivesOnePagePerCardAndSkipsAssetsWithoutOne)
{
    addAsset(QStringLiteral("A1"), QStringLiteral("0101"), QStringLiteral("T1"));
    // Class T11 has no standard card, so this asset, second in barcode order, must be left out
    // without disturbing the one after it.
    addAsset(QStringLiteral("A2"), QStringLiteral("0602"), QStringLiteral("T11"));
    addAsset(QStringLiteral("A3"), QStringLiteral("0603"), QStringLiteral("T6a"));
    // The user name becomes the preparer in the footer of the second page.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE tAssetsStock SET fUserName = '张三'")));
    Recordset rs = rows({QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3")});
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("cards.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    frm_Prt_AssetCardStandardView view;
    view.PrintDataSource = &rs;
    view.inPrintMode = 1;
    test::MessageRecorder boxes;
    QStringList skipped;
    // The return value counts printed pages: two cards out of three records, while the skipped one
    // is reported by its barcode.
    EXPECT_EQ(view.PrintAllCards(printer, &skipped), 2);
    EXPECT_EQ(skipped, QStringList{QStringLiteral("0602")});
    EXPECT_EQ(boxes.count(), 0) << "no box per skipped record";
    // The form feed after the last page leaves an empty piece, which SkipEmptyParts drops.
    const QStringList pages = pdfText(pdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("0101")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("土地")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("管理人："))) << "land: the short footer";
    EXPECT_TRUE(pages[1].contains(QStringLiteral("0603")));
    EXPECT_FALSE(pages[1].contains(QStringLiteral("0602")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("电子产品及通信设备")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("制单人：张三")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("管理人：")));
    // Two copies: each card twice before the next, still one file.
    printer.setCopyCount(2);
    // The list is passed in again, so it is emptied first. The second run writes to the same file
    // name, and the PDF then holds just that run.
    skipped.clear();
    // Two cards in two copies make four pages. The copies are printed as pages of their own, yet
    // the printer's copy count must read 2 afterwards.
    EXPECT_EQ(view.PrintAllCards(printer, &skipped), 4);
    EXPECT_EQ(printer.copyCount(), 2) << "the dialog offers the same count next time";
    const QStringList copies = pdfText(pdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(copies.size(), 4);
    // Pages 0 and 1 are the land card, pages 2 and 3 the equipment card.
    for (int p = 0; p < 4; ++p)
        EXPECT_TRUE(copies[p].contains(p < 2 ? QStringLiteral("0101") : QStringLiteral("0603"))) << p;
    // The whole string is compared, with 35 blanks between the names, so a change in the spacing
    // of the footer is noticed.
    EXPECT_EQ(StandardCardFooter(2, QStringLiteral("张三"), QStringLiteral("王芳")),
              QStringLiteral("/fn\"宋体\"/fz\"8\"/fb0/fi0/fu0/fk0/l制单人：张三") + QString(35, ' ') +
                  QStringLiteral("管理人：王芳") + QString(35, ' ') + QStringLiteral("审核人：/n"));
    // Only the beginning is compared: the title set in by 19 blanks and ended by its line break.
    // The rest of the header is left open.
    EXPECT_TRUE(StandardCardHeader(QStringLiteral("通用设备"), QDate(2026, 1, 2))
                    .startsWith(QStringLiteral("/fn\"宋体\"/fz\"18\"/fb0/fi0/fu0/fk0/l") + QString(19, ' ') +
                                QStringLiteral("通用设备/n")));
}

// "全部打印" of the ordinary card to a PDF file: one job of every record and every
// copy in order, so the file holds them all (a job per sheet kept only the last).
TEST_P(AssetCardsTest, PrintAllOfTheOrdinaryCardIsOneJobOfEveryRecordAndCopy)
{
    const QStringList barcodes{QStringLiteral("0601"), QStringLiteral("0602"), QStringLiteral("0603")};
    for (int i = 0; i < 3; ++i)
        addAsset(QStringLiteral("A%1").arg(i + 1), barcodes[i], QStringLiteral("T6a"));
    Recordset rs = rows({QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3")});
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("cards.pdf"));
    // Stands in for the printer dialog: it points the printer at the PDF, asks for two copies and
    // returns true as if accepted. The lambda holds references to locals of this test, so the
    // former function is put back before they go.
    const PrinterDialogFunction previous = SetPrinterDialog([&](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setCopyCount(2);
        return true;
    });
    frm_Prt_AssetCardView view;
    view.PrintDataSource = &rs;
    view.inPrintMode = 1;
    view.buildNow();
    test::MessageRecorder boxes;
    view.Toolbar1_ButtonClick(QStringLiteral("print"));
    SetPrinterDialog(previous);
    // The list must match as a whole: one message for the entire job, naming the file, and not one
    // for each sheet.
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("已写入文件 %1！").arg(pdf)});
    // Three records in two copies make six pages.
    EXPECT_EQ(view.pagesPrinted(), 6);
    const QStringList pages = pdfText(pdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 6);
    // p / 2 gives the record a page belongs to: pages 0 and 1 the first, 2 and 3 the second, 4 and
    // 5 the third. The other two barcodes must be absent from the page.
    for (int p = 0; p < 6; ++p)
        for (int b = 0; b < 3; ++b)
            EXPECT_EQ(pages[p].contains(barcodes[b]), b == p / 2) << "page " << p + 1 << ", " << barcodes[b].toStdString();
}

TEST_P(AssetCardsTest, OrdinaryCardSheetsTakeTheirLayoutAndOwnPhoto)
{
    addAsset(QStringLiteral("A1"), QStringLiteral("0601"), QStringLiteral("T6a"), {}, photo(40, 80));
    addAsset(QStringLiteral("A2"), QStringLiteral("0602"), QStringLiteral("T6a"));
    Recordset rs = rows({QStringLiteral("A1"), QStringLiteral("A2")});
    // The place and size of one merged cell for each layout. Without photo it is the note across
    // four columns in row 8; a portrait photo fills column 4 from row 1 to 8, and a landscape one
    // columns 3 and 4 from row 2 to 8.
    struct Case {
        bool photo, portrait;
        int rows;
        int photoCol, photoRow, spanCols, spanRows;
    } cases[] = {{false, false, 8, 1, 8, 4, 1}, {true, true, 11, 4, 1, 1, 8}, {true, false, 11, 3, 2, 2, 7}};
    for (const Case& c : cases) {
        SpreadModel sheet;
        QString error;
        // The photo cases leave the recordset on the second asset, so each round begins by going
        // back to the first.
        rs.moveFirst();
        ASSERT_TRUE(BuildOrdinaryCardSheet(sheet, rs, c.photo, c.portrait, &error)) << error.toStdString();
        EXPECT_EQ(sheet.maxRows(), c.rows);
        const auto span = sheet.spanAt(c.photoCol, c.photoRow);
        ASSERT_TRUE(span.has_value());
        EXPECT_EQ(span->cols, c.spanCols);
        EXPECT_EQ(span->rows, c.spanRows);
        // Only the layouts with a photo set a page header.
        EXPECT_EQ(sheet.printSetup().header.isEmpty(), !c.photo);
        if (c.photo) {
            EXPECT_FALSE(sheet.cellPicture(c.photoCol, c.photoRow).isNull());
            // The second asset has no photo and is drawn on the same sheet, so the picture cell
            // must be cleared and not just left alone.
            rs.moveNext();
            ASSERT_TRUE(BuildOrdinaryCardSheet(sheet, rs, c.photo, c.portrait, &error));
            EXPECT_TRUE(sheet.cellPicture(c.photoCol, c.photoRow).isNull()) << "never the photo of the page before";
            EXPECT_EQ(sheet.text(2, 1), QStringLiteral("0602"));
            // With a photo the amount stands in row 6; in the layout without one it is in row 5.
            EXPECT_EQ(sheet.text(2, 6), QStringLiteral("1234.50"));
        } else {
            EXPECT_EQ(sheet.text(1, 8), QStringLiteral("资产领用及变动情况见背面"));
            EXPECT_EQ(sheet.text(4, 3), QStringLiteral("2010-03-05"));
        }
    }
}

TEST_P(AssetCardsTest, CardsOfResultsWithOtherColumnsShowTheirOwnValues)
{
    addAsset(QStringLiteral("A1"), QStringLiteral("0601"), QStringLiteral("T6a"), 365);
    addAsset(QStringLiteral("A2"), QStringLiteral("0602"), QStringLiteral("T6a"));
    // The same cards from results whose columns stand in other places, one
    // after the other on one sheet.
    const QString fewer = QStringLiteral("SELECT fMoney, fExtend03, fStyleId, fAccountDate, fAssetId, fService, "
                                         "fModSpec, fBarCode FROM v_AssetsStock WHERE fAssetId = ?");
    // Full and short results alternate, and the asset changes between the first two. Column
    // positions kept from an earlier result would then read the wrong fields.
    struct Case {
        Recordset rs;
        const char* barcode;
        const char* name;
    } cases[] = {{rows({QStringLiteral("A1")}), "0601", "名称A1"},
                 {db().query(fewer, {QStringLiteral("A2")}), "0602", "名称A2"},
                 {rows({QStringLiteral("A1")}), "0601", "名称A1"},
                 {db().query(fewer, {QStringLiteral("A1")}), "0601", "名称A1"}};
    // Both sheets are reused for all four results, so leftovers from the previous card would show
    // as well.
    SpreadModel ordinary, standard;
    for (Case& c : cases) {
        ASSERT_EQ(c.rs.recordCount(), 1);
        QString error;
        ASSERT_TRUE(BuildOrdinaryCardSheet(ordinary, c.rs, false, false, &error)) << error.toStdString();
        EXPECT_EQ(ordinary.text(2, 1), QString::fromLatin1(c.barcode));
        EXPECT_EQ(ordinary.text(4, 1), QString::fromUtf8(c.name));
        EXPECT_EQ(ordinary.text(4, 3), QStringLiteral("2010-03-05"));
        EXPECT_EQ(ordinary.text(2, 5), QStringLiteral("1234.50"));
        ASSERT_TRUE(BuildStandardCard(standard, c.rs, 6, &error)) << error.toStdString();
        EXPECT_EQ(standard.text(2, 1), QString::fromLatin1(c.barcode));
        EXPECT_EQ(standard.text(2, 2), QString::fromUtf8(c.name));
        // Only the asset 0601 has a service period of 365 days; the other falls back to its
        // account date.
        EXPECT_EQ(standard.text(4, 6), QLatin1String(c.barcode) == QLatin1String("0601") ? QStringLiteral("2011-3-5")
                                                                                         : QStringLiteral("2010-3-5"));
        EXPECT_EQ(standard.text(4, 3), QStringLiteral("PZ-1")) << "the class's extension, from the asset's own row";
    }
}

TEST_P(AssetCardsTest, PrintAllReturnsToTheAssetThatWasShown)
{
    QStringList ids;
    for (int i = 1; i <= 5; ++i) {
        ids << QStringLiteral("A%1").arg(i);
        addAsset(ids.last(), QStringLiteral("060%1").arg(i), QStringLiteral("T6a"));
    }
    // The print action opens the printout window, so the forms are registered before it is
    // triggered.
    RegisterAssetCardForms();
    frm_bus_AssetCard card;
    card.setDataSource(rows(ids));
    card.show();
    // Two steps reach the third of five assets, which is neither end of the list; a return to the
    // first or last record would be noticed.
    card.toolbarAction(QStringLiteral("Next"))->trigger();
    card.toolbarAction(QStringLiteral("Next"))->trigger();
    ASSERT_EQ(card.field(QStringLiteral("fBarCode"))->text(), QStringLiteral("0603"));
    QAction* printAll = card.toolbarAction(QStringLiteral("PrintAll"));
    ASSERT_TRUE(printAll->isEnabled());
    bool cardStayedInItsLoop = false;
    // Triggering the print action does not return until the modal window is closed, so the work
    // inside that window has to be scheduled beforehand.
    QTimer::singleShot(300, [&] {
        auto* view = qobject_cast<frm_Prt_AssetCardView*>(QApplication::activeModalWidget());
        ASSERT_NE(view, nullptr);
        // Moves to the last record. As the window works on the card's own recordset, this shifts
        // the card's position too and gives it something to restore.
        view->Toolbar1_ButtonClick(QStringLiteral("end"));
        EXPECT_EQ(view->PrintDataSource, &card.DataSource) << "the card's own recordset";
        cardStayedInItsLoop = card.isVisible();
        view->close();
    });
    printAll->trigger();
    EXPECT_TRUE(cardStayedInItsLoop);
    // Positions count from zero, so 2 is the third asset, the one shown before printing.
    EXPECT_EQ(card.DataSource.position(), 2);
    // One step on from 0603 must give 0604, which shows that the fields and the recordset still
    // agree.
    card.toolbarAction(QStringLiteral("Next"))->trigger();
    EXPECT_EQ(card.field(QStringLiteral("fBarCode"))->text(), QStringLiteral("0604"));
}

// Supplies the engines for the TEST_P cases of this fixture; the tests written with TEST run once
// and need no database.
TEMVORA_INSTANTIATE_DB_TEST(AssetCardsTest);

} // namespace
