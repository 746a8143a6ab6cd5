// The card printouts (see the header).
#include "assets/cards/CardPrintouts.h"

#include "core/Connection.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "core/NumberText.h"
#include "grid/PicturePrint.h"
#include "grid/SpreadModel.h"
#include "grid/SpreadPageRenderer.h"
#include "register/PictureCache.h"
#include "reportdef/PrinterDialog.h"

#include <QImage>
#include <QPrinter>

namespace temvora {
namespace {

// The row's columns the ordinary card shows, in either layout.
const QStringList& ordinaryCardColumns()
{
    // Turns the current row of a recordset into a sheet for either card, and prints a whole
    // recordset of national-standard cards as one job. The preview frames call the build functions
    // through buildRecord; PrintAllCards calls the standard one in its own loop. An ordinary sheet
    // may come back from an earlier record, so its layout is kept when it matches and its texts
    // are rewritten. The standard build reports the card type separately from its error, which
    // lets callers tell an asset without a card from a failed build. Print-all moves the shared
    // recordset, so the preview is rebuilt afterwards.
    static const QStringList columns = {
        QStringLiteral("fBarCode"),          QStringLiteral("fModSpec"),         QStringLiteral("fStyleName"),
        QStringLiteral("fPurchaseModeName"), QStringLiteral("fAssetStatusName"), QStringLiteral("fAccountDate"),
        QStringLiteral("fUseOfAssetName"),   QStringLiteral("fDepartName"),      QStringLiteral("fMoney"),
        QStringLiteral("fSpecMod"),          QStringLiteral("fActiveUserName"),  QStringLiteral("fStyleUnit"),
        QStringLiteral("fKeeperName"),       QStringLiteral("fStoreSiteName")};
    return columns;
}

// A column name as the list above holds it: the row's values read at once are
// found again by that very text.
QString ordinaryCardColumn(const char* name)
{
    // The row's values are collected from this list, so the column of a new cell has to be added
    // to the list as well.
    for (const QString& c : ordinaryCardColumns())
        if (c == QLatin1String(name))
            return c;
    return QString::fromLatin1(name);
}

// A caption and the column whose value stands beside it, as texts made once: a
// run of cards lays the same cells out for every record.
struct PlainCell {
    QString caption;
    QString column;
    bool date;
    bool money;
    // The two flags are computed from column, and members are initialised in declaration order, so
    // column must stay declared before date and money.
    PlainCell(const char* c, const char* col)
        : caption(QString::fromUtf8(c)), column(ordinaryCardColumn(col)), date(column == QLatin1String("fAccountDate")),
          money(column == QLatin1String("fMoney"))
    {
    }
};

// The flags settled in the constructor choose the format, so no column name is compared while a
// card is filled.
QString plainValue(const CardRowValues& row, const PlainCell& cell)
{
    if (cell.date) {
        const QDate d = row.date(cell.column);
        // A missing or unreadable date prints as blank; 5 March 2024 prints as 2024-03-05.
        return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
    }
    // The original value is money: two decimals, as the card on screen shows it.
    return cell.money ? FormatTwoDecimals(row.text(cell.column)) : row.text(cell.column);
}

// The asset's own photo from its per-record cache file, or no picture.
bool loadCardPhoto(const Recordset& rs, QImage* image, QString* error)
{
    *image = QImage();
    // A failed query is the one case that returns false. An absent row, an empty cache file name
    // or a file that does not load leaves the image null, and the card is built without a photo.
    const QString id = rs.trimmed(QStringLiteral("fAssetId"));
    Recordset pic = MainConnection->query(QStringLiteral("SELECT fPicture FROM tAssetsStock WHERE fAssetId = ?"), {id});
    if (!pic.isOpen()) {
        if (error)
            *error = pic.error();
        return false;
    }
    if (pic.eof())
        return true;
    const QString file = WritePictureCacheFile(pic.bytes(QStringLiteral("fPicture")), id, 1);
    if (!file.isEmpty()) {
        // The image holds its pixels in memory once loaded, so the file can go at once.
        image->load(file);
        RemoveCacheFiles({file});
    }
    return true;
}

} // namespace

bool BuildOrdinaryCardSheet(SpreadModel& sheet, const Recordset& rs, bool withPhoto, bool portrait, QString* error)
{
    // Both sizes hold the same fourteen fields. Without a photo, seven rows carry two fields and
    // row 8 the note; with one, eleven fields run down the left and three stand at the right in
    // rows 9 to 11.
    const int rows = withPhoto ? 11 : 8;
    const CardRowValues row(rs, ordinaryCardColumns());
    // The columns and blocks of a layout the sheet holds already are kept: every
    // cell's text and the photo are written again below.
    const QString signature = withPhoto ? (portrait ? QStringLiteral("card:portrait") : QStringLiteral("card:landscape"))
                                        : QStringLiteral("card:plain");
    // The row count alone cannot tell the portrait from the landscape layout, as both have 11
    // rows, so the signature kept as the id of column 1 decides.
    const bool laidOut = sheet.maxRows() == rows && sheet.maxCols() == 4 && sheet.colId(1) == signature;
    if (!laidOut) {
        // The loop runs over a copy because removing a span changes the sheet's own list.
        for (const CellSpan& s : std::vector<CellSpan>(sheet.bodySpans()))
            sheet.removeCellSpan(s.col, s.row);
        // Going through zero rows keeps rows of the earlier layout from carrying over into the new
        // one.
        sheet.setMaxRows(0);
        sheet.setMaxRows(rows);
        sheet.setMaxCols(4);
        const double widths[] = {16, 24, 16, 24};
        for (int c = 1; c <= 4; ++c) {
            sheet.setColWidth(c, widths[c - 1]);
            CellFormat f;
            f.fontSize = 16;
            // Columns 1 and 3 hold captions and lean right towards their values in columns 2 and
            // 4.
            f.hAlign = c % 2 == 1 ? HAlign::Right : HAlign::Default;
            f.vAlign = VAlign::Center;
            f.type = CellType::Edit;
            sheet.setFormat(c, -1, f,
                            CellFormat::FFontSize | CellFormat::FHAlign | CellFormat::FVAlign | CellFormat::FType);
        }
    }
    if (!withPhoto) {
        static const PlainCell cells[7][2] = {
            {{"资产编号：", "fBarCode"}, {"资产名称：", "fModSpec"}},
            {{"资产类别：", "fStyleName"}, {"资产来源：", "fPurchaseModeName"}},
            {{"资产状态：", "fAssetStatusName"}, {"入帐时间：", "fAccountDate"}},
            {{"资产用途：", "fUseOfAssetName"}, {"使用部门：", "fDepartName"}},
            {{"资产原值：", "fMoney"}, {"规格型号：", "fSpecMod"}},
            {{"使用人：", "fActiveUserName"}, {"计量单位：", "fStyleUnit"}},
            {{"保管人：", "fKeeperName"}, {"存放地点：", "fStoreSiteName"}},
        };
        // The number in a pair is the sheet column; the vector is reused for the seven rows and
        // only its texts change.
        std::vector<std::pair<int, QString>> texts{{1, {}}, {2, {}}, {3, {}}, {4, {}}};
        for (int r = 1; r <= 7; ++r) {
            const PlainCell* line = cells[r - 1];
            texts[0].second = line[0].caption;
            texts[1].second = plainValue(row, line[0]);
            texts[2].second = line[1].caption;
            texts[3].second = plainValue(row, line[1]);
            sheet.setRowTexts(r, texts);
            sheet.setRowHeight(r, 20);
        }
        sheet.setRowTexts(8, {{1, QStringLiteral("资产领用及变动情况见背面")}});
        sheet.setRowHeight(8, 30);
        // The centring and the span belong to the layout, so a kept sheet has them already.
        if (!laidOut) {
            CellFormat centre;
            centre.hAlign = HAlign::Center;
            sheet.setFormat(1, 8, centre, CellFormat::FHAlign);
            sheet.addCellSpan(1, 8, 4, 1);
        }
        // A sheet that last held a photo card would otherwise print that card's heading here.
        sheet.printSetup().header.clear();
    } else {
        static const PlainCell left[11] = {
            {"资产编号：", "fBarCode"},       {"资产名称：", "fModSpec"},
            {"资产类别：", "fStyleName"},     {"资产来源：", "fPurchaseModeName"},
            {"入帐时间：", "fAccountDate"},   {"资产原值：", "fMoney"},
            {"使用部门：", "fDepartName"},    {"使用人：", "fActiveUserName"},
            {"存放地点：", "fStoreSiteName"}, {"资产用途：", "fUseOfAssetName"},
            {"规格型号：", "fSpecMod"}};
        static const PlainCell right[3] = {
            {"资产状态：", "fAssetStatusName"}, {"计量单位：", "fStyleUnit"}, {"保管人：", "fKeeperName"}};
        for (int r = 1; r <= 11; ++r) {
            std::vector<std::pair<int, QString>> texts{{1, left[r - 1].caption}, {2, plainValue(row, left[r - 1])}};
            // Rows 9 to 11 take right[0] to right[2]; the rows above them lie beside the photo.
            if (r >= 9) {
                texts.emplace_back(3, right[r - 9].caption);
                texts.emplace_back(4, plainValue(row, right[r - 9]));
            } else {
                // Blanks are written first; the photo caption goes into column 3 of row 1 after
                // this loop, so the order matters.
                texts.emplace_back(3, QString());
                texts.emplace_back(4, QString());
            }
            sheet.setRowTexts(r, texts);
            sheet.setRowHeight(r, 20);
        }
        // Spans are given as column, row, columns, rows. Portrait puts the caption in column 3 and
        // the photo in column 4, both over rows 1 to 8. Landscape puts the caption over columns 3
        // and 4 in row 1 and the photo below it in rows 2 to 8. Either way rows 9 to 11 stay free
        // for the three right-hand fields.
        int photoCol = 4, photoRow = 1;
        if (portrait) {
            sheet.setText(3, 1, QStringLiteral("资产照片："));
            if (!laidOut) {
                sheet.addCellSpan(3, 1, 1, 8);
                sheet.addCellSpan(4, 1, 1, 8);
            }
        } else {
            sheet.setText(3, 1, QStringLiteral("资产照片"));
            if (!laidOut) {
                CellFormat centre;
                centre.hAlign = HAlign::Center;
                sheet.setFormat(3, 1, centre, CellFormat::FHAlign);
                sheet.addCellSpan(3, 1, 2, 1);
                sheet.addCellSpan(3, 2, 2, 7);
            }
            photoCol = 3;
            photoRow = 2;
        }
        QImage image;
        if (!loadCardPhoto(rs, &image, error))
            return false;
        CellFormat picture;
        // The type is set back to Edit when there is no photo, since a kept sheet may still have a
        // picture cell from the record before.
        picture.type = image.isNull() ? CellType::Edit : CellType::Picture;
        sheet.setFormat(photoCol, photoRow, picture, CellFormat::FType);
        sheet.setCellPicture(photoCol, photoRow, image);
        sheet.printSetup().header = QStringLiteral("/n/n/c/fu0/fn\"宋体_GB2312\"/fz\"18\"资产卡片    /n");
    }
    sheet.setRowHeadersVisible(false);
    sheet.setColHeadersVisible(false);
    // The next call compares this id to decide whether the layout can stay.
    sheet.setColId(1, signature);
    // A twip is 1/1440 inch, so the left margin is about 17.6 mm and the top margin about 27.7 mm.
    sheet.printSetup().marginLeft = Twips(1000);
    sheet.printSetup().marginTop = Twips(1570);
    return true;
}

// Spaces move the category to the right: a name of 4 characters gets 19 in front, and one of 23 or
// more gets none, because the count is held at zero. The style codes are repeated after the second
// font change, ahead of the date.
QString StandardCardHeader(const QString& category, const QDate& today)
{
    const QString style = QStringLiteral("/fb0/fi0/fu0/fk0/l");
    return QStringLiteral("/fn\"宋体\"/fz\"18\"") + style + QString(std::max(0, 23 - int(category.size())), QLatin1Char(' ')) +
           category + QStringLiteral("/n/fn\"宋体\"/fz\"8\"") + style + QString(95, QLatin1Char(' ')) +
           today.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("/n");
}

QString StandardCardFooter(int cardType, const QString& userName, const QString& keeperName)
{
    QString footer = QStringLiteral("/fn\"宋体\"/fz\"8\"/fb0/fi0/fu0/fk0/l制单人：") + userName;
    // Types 2 to 10 name the keeper between two runs of 35 spaces. Types 0 and 1, and 99 for no
    // card, get 75 spaces instead, which keeps the last caption at roughly the same place.
    if (cardType >= 2 && cardType <= 10)
        footer += QString(35, QLatin1Char(' ')) + QStringLiteral("管理人：") + keeperName + QString(35, QLatin1Char(' '));
    else
        footer += QString(75, QLatin1Char(' '));
    return footer + QStringLiteral("审核人：/n");
}

bool BuildStandardCardSheet(SpreadModel& sheet, const Recordset& rs, int* cardType, QString* error,
                            const CardRowOverlay* overlay, bool quiet)
{
    QString category, message;
    const int type = GetStandardCategory(rs.trimmed(QStringLiteral("fStyleID")), rs.trimmed(QStringLiteral("fBarCode")),
                                         category, quiet ? &message : nullptr);
    // Set before anything can fail, because callers read the type after a false return to see
    // which kind of failure it was.
    if (cardType)
        *cardType = type;
    // Header and footer are replaced even when there is no card, so a reused sheet does not show
    // the category or names of another record.
    sheet.printSetup().header = StandardCardHeader(type == 99 ? QString() : category, QDate::currentDate());
    sheet.printSetup().footer = StandardCardFooter(type, rs.text(QStringLiteral("fUserName")),
                                                   rs.text(QStringLiteral("fKeeperName")));
    sheet.printSetup().marginLeft = Twips(500);
    sheet.printSetup().marginTop = Twips(500);
    if (type == 99) {
        // No card: an empty sheet, never the card of the record before.
        sheet.setMaxRows(0);
        // The lookup fills message only in quiet mode; otherwise it is empty and the general text
        // is used.
        if (error)
            *error = message.isEmpty() ? QStringLiteral("当前资产的分类不属于国家标准资产分类，卡片无法设置！") : message;
        return false;
    }
    if (!BuildStandardCard(sheet, rs, type, error, overlay)) {
        // A build that stopped halfway leaves no partial card on the sheet.
        sheet.setMaxRows(0);
        return false;
    }
    static const QHash<int, double> bottoms{{0, 700}, {1, 300}, {4, 200}, {8, 600}, {9, 1000}, {10, 600}};
    // Types outside the table get 1000 twips: type 4 has 200, type 2 has 1000.
    sheet.printSetup().marginBottom = Twips(bottoms.value(type, 1000));
    return true;
}

frm_Prt_AssetCardView::frm_Prt_AssetCardView(QWidget* parent)
    : RecordPagedFrame(QStringLiteral("frm_Prt_AssetCardView"), parent)
{
}

// The return value is not needed, since a failure puts its text into result.error. The opening
// card sets both switches with setProperty by name, so renaming a property here would leave its
// switch at false without a compile error.
PrintBuild frm_Prt_AssetCardView::buildRecord(SpreadModel& sheet, const Recordset& rs)
{
    PrintBuild result;
    BuildOrdinaryCardSheet(sheet, rs, inPrintPicture, inIs2IN, &result.error);
    return result;
}

frm_Prt_AssetCardStandardView::frm_Prt_AssetCardStandardView(QWidget* parent)
    : RecordPagedFrame(QStringLiteral("frm_Prt_AssetCardStandardView"), parent)
{
}

PrintBuild frm_Prt_AssetCardStandardView::buildRecord(SpreadModel& sheet, const Recordset& rs)
{
    PrintBuild result;
    QString error;
    int type = 99;
    // An empty std::function throws when called, so a preview opened without saved texts is
    // checked for first. The pointer leads into the card's own store and is used at once, not
    // kept.
    const CardRowOverlay* overlay = savedTexts ? savedTexts(rs.trimmed(QStringLiteral("fAssetId"))) : nullptr;
    // An asset without a card is no error for the preview: type 99 leaves result.error empty and
    // the sheet blank.
    if (!BuildStandardCardSheet(sheet, rs, &type, &error, overlay) && type != 99)
        result.error = QStringLiteral("无法预览卡片！错误为：") + error;
    return result;
}

// Needs an open PrintDataSource and a non-null skipped list; handleToolKey sees to both.
int frm_Prt_AssetCardStandardView::PrintAllCards(QPrinter& printer, QStringList* skipped)
{
    Recordset& rs = *PrintDataSource;
    const int copies = std::max(1, printer.copyCount());
    // Every card and every copy is pages of one job, in order.
    SheetPrintJob job(printer);
    QString failure;
    // A failure from job.add ends the loop at its next test, after moveNext has already run.
    for (rs.moveFirst(); !rs.eof() && failure.isEmpty(); rs.moveNext()) {
        SpreadModel sheet;
        QString error;
        int type = 99;
        const QString id = rs.trimmed(QStringLiteral("fAssetId"));
        const CardRowOverlay* overlay = savedTexts ? savedTexts(id) : nullptr;
        // Quiet mode keeps the class lookup from halting the run with a message box.
        if (!BuildStandardCardSheet(sheet, rs, &type, &error, overlay, true)) {
            skipped->append(rs.trimmed(QStringLiteral("fBarCode")));
            continue;
        }
        job.add(sheet, copies, &failure);
    }
    // The count is read before the job ends and drops to 0 if finishing fails. An earlier failure
    // from job.add is the one reported, as it came first.
    int pages = job.pages();
    QString unfinished;
    if (!job.finish(&unfinished)) {
        pages = 0;
        if (failure.isEmpty())
            failure = unfinished;
    }
    // A full run ends past the last record; stepping back gives the preview a current row again.
    if (rs.eof() && rs.recordCount() > 0)
        rs.moveLast();
    if (!failure.isEmpty())
        ShowError(failure, QStringLiteral("Toolbar1"), this);
    return pages;
}

bool frm_Prt_AssetCardStandardView::handleToolKey(const QString& key)
{
    // False leaves the key to the caller. The null test must come before recordCount is asked for.
    if (key != QLatin1String("print") || inPrintMode != 1 || !PrintDataSource || PrintDataSource->recordCount() == 0)
        return false;
    QPrinter& p = printer();
    // When the dialog does not confirm, the key still counts as handled, so nothing is printed by
    // another route.
    if (!RunPrinterDialog(p, this))
        return true;
    QStringList skipped;
    const int pages = PrintAllCards(p, &skipped);
    // Printing moved the recordset the preview shares, so the page, its number and the buttons are
    // brought back in line with the current row.
    rebuild();
    ShowPageNumber();
    UpdatePageButtons();
    // With no pages sent the message holds just the skipped bar codes, and with none skipped
    // either no box appears.
    QString text = pages > 0 ? PrintDoneMessage(p) : QString();
    if (!skipped.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral("\n")) +
                Tr2("以下资产没有国家标准卡片，未打印：", "These assets have no national-standard card and were not printed: ") +
                skipped.join(QStringLiteral("、"));
    if (!text.isEmpty()) {
        MessageRequest m;
        m.text = text;
        m.title.clear();
        m.parent = this;
        ShowMessage(m);
    }
    return true;
}

} // namespace temvora
