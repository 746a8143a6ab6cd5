// The national-standard card builder (see the header). Each layout is a table of
// cells; one builder lays any of them out in the same order of steps.
#include "assets/cards/mod_AssetCardStandard.h"

#include "core/Connection.h"
#include "core/Globals.h"
#include "core/Recordset.h"
#include "grid/SpreadModel.h"
#include "register/PictureCache.h"
#include "security/FormParts.h"

#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace temvora {
namespace {

// Cell tokens: a caption as it stands; "" a value cell left empty; "-" covered by
// a block; "=column" the row's text; "=column@" the row's date; "=warranty",
// "=code" (class barcode head), "=unit" (class unit), "=photo" (the photo cell).
using CardLines = std::vector<std::vector<const char*>>;

struct StandardLayout {
    int type;
    int rows;
    std::vector<double> widths;
    double height;
    std::vector<std::pair<int, double>> heights;
    std::vector<const char*> joins;
    std::vector<const char*> wraps;
    const char* numeric;
    CardLines cells;
};

const char* const kRentCaption = "出租/出    借对方单位";
const char* const kAreaCaption = "使    用    方    向    及    面    积";

// The lines of a layout: its own lines, then the lines it shares with others.
CardLines linesOf(CardLines own, const CardLines& shared)
{
    own.insert(own.end(), shared.begin(), shared.end());
    return own;
}

// The two-column layouts open with the barcode and the class code.
const CardLines kCodeLine = {{"固定资产编号", "=fBarCode", "分类代码", "=code"}};
// Where the equipment layouts end: the site beside the photo, then who uses it.
const CardLines kKeeperLines = {{"存放地点", "=fStoreSiteName", "照片浏览", "=photo"},
                                {"使用部门", "=fDepartName", "-", "-"},
                                {"使用人", "=fActiveUserName", "-", "-"},
                                {"备注", "=fRemark", "-", "-"}};
// The furniture and book layouts' lower half, from the acquisition day on.
const CardLines kGoodsLines = linesOf({{"取得日期", "=fAccountDate@", "保修截止日", "=warranty"},
                                       {"使用方向", "", kRentCaption, ""},
                                       {"使用状况", "=fAssetStatusName", "折旧状态", ""}},
                                      kKeeperLines);

const std::vector<StandardLayout>& standardLayouts()
{
    static const std::vector<StandardLayout> layouts = {
        {0, 15, {4.0, 6.0, 24.4, 10.2, 24.4}, 17.0, {{15, 36.6}},
         {"A1:B1", "A2:B2", "A3:B3", "A4:B4", "A5:B5", "A6:B6", "A7:B7", "A8:B8", "A9:A14", "A15:B15", "D12:D15",
          "E12:E15"},
         {"A9", "C15"}, "E6",
         {{"固定资产编号", "-", "=fBarCode", "分类代码", "=code"},
          {"名称", "-", "=fModSpec", "土地面积(m2)", ""},
          {"权属证明", "-", "", "权属证号", ""},
          {"产权形式", "-", "", "地号", ""},
          {"会计凭证号", "-", "", "座落位置", ""},
          {"价值类型", "-", "", "价值(元)", "=fMoney"},
          {"经费来源", "-", "", "取得方式", "=fPurchaseModeName"},
          {"取得日期", "-", "=fAccountDate@", "使用状况", "=fAssetStatusName"},
          {kAreaCaption, "自用(m2)", "", "管理部门", "=fDepartName"},
          {"-", "出借(m2)", "", "出借单位", ""},
          {"-", "出租(m2)", "", "出租单位", ""},
          {"-", "后勤(m2)", "", "照片浏览", "=photo"},
          {"-", "经营(m2)", "", "-", "-"},
          {"-", "其他(m2)", "", "-", "-"},
          {"备注", "-", "=fRemark", "-", "-"}}},
        {1, 21, {3.0, 7.0, 24.4, 10.2, 24.4}, 12.8, {{18, 19.0}, {21, 29.0}},
         {"A1:B1", "A2:B2", "A3:B3", "A4:A8", "A9:B9", "A10:B10", "A11:B11", "A12:A17", "A18:B18", "A19:B19",
          "A20:B20", "A21:B21", "D16:D21", "E16:E21"},
         {"A12", "A18", "C21"}, "E12",
         {{"固定资产编号", "-", "=fBarCode", "分类代码", "=code"},
          {"名称", "-", "=fModSpec", "建筑结构", ""},
          {"建筑面积(m2)", "-", "", "使用面积(m2)", ""},
          {"其中", "会议室(m2)", "", "地下面积(m2)", ""},
          {"-", "车库(m2)", "", "折旧状态", ""},
          {"-", "食堂(m2)", "", "使用状况", "=fAssetStatusName"},
          {"-", "配电室(m2)", "", "取得方式", "=fPurchaseModeName"},
          {"-", "机房(m2)", "", "会计凭证号", ""},
          {"计量单位", "-", "=unit", "竣工日期", "=fAccountDate@"},
          {"权属证明", "-", "", "权属证号", ""},
          {"产权形式", "-", "", "价值类型", ""},
          {kAreaCaption, "自用(m2)", "", "价值(元)", "=fMoney"},
          {"-", "后勤(m2)", "", "经费来源", ""},
          {"-", "出借(m2)", "", "出借单位", ""},
          {"-", "出租(m2)", "", "出租单位", ""},
          {"-", "经营(m2)", "", "照片浏览", "=photo"},
          {"-", "其他(m2)", "", "-", "-"},
          {"投入本单    位使用时间", "-", "=fAccountDate@", "-", "-"},
          {"座落位置", "-", "", "-", "-"},
          {"管理部门", "-", "=fDepartName", "-", "-"},
          {"备注", "-", "=fRemark", "-", "-"}}},
        {2, 12, {10.2, 24.4, 10.2, 24.4}, 19.5, {{12, 39.0}}, {"C9:C12", "D9:D12"}, {"A8", "B12"}, "D4",
         linesOf(linesOf(kCodeLine, {{"名称", "=fModSpec", "规格型号", "=fSpecMod"},
                                     {"品牌", "", "会计凭证号", ""},
                                     {"价值类型", "", "价值(元)", "=fMoney"},
                                     {"经费来源", "", "取得方式", "=fPurchaseModeName"},
                                     {"取得日期", "=fAccountDate@", "保修截止日", "=warranty"},
                                     {"使用状况", "=fAssetStatusName", "使用方向", ""},
                                     {kRentCaption, "", "折旧状态", ""}}),
                 kKeeperLines)},
        {4, 16, {10.2, 24.4, 10.2, 24.4}, 17.0, {{11, 19.0}, {16, 36.0}}, {"C12:C16", "D12:D16"}, {"C11", "B16"},
         "D6",
         linesOf(kCodeLine,
                 {{"名称", "=fModSpec", "规格型号", "=fSpecMod"},
                  {"车辆产地", "", "车牌号", ""},
                  {"车架号", "", "发动机号", ""},
                  {"厂牌型号", "", "排气量(升)", ""},
                  {"价值类型", "", "价值(元)", "=fMoney"},
                  {"经费来源", "", "用途分类", "=fUseOfAssetName"},
                  {"编制情况", "", "会计凭证号", ""},
                  {"取得日期", "=fAccountDate@", "取得方式", "=fPurchaseModeName"},
                  {"保修截止日", "=warranty", "使用日期", "=fAccountDate@"},
                  {"使用方向", "", kRentCaption, ""},
                  {"使用部门", "=fDepartName", "照片浏览", "=photo"},
                  {"使用人", "=fActiveUserName", "-", "-"},
                  {"使用状况", "=fAssetStatusName", "-", "-"},
                  {"折旧状态", "", "-", "-"},
                  {"备注", "=fRemark", "-", "-"}})},
        {8, 13, {10.2, 24.4, 10.2, 24.4}, 19.5, {{13, 39.0}}, {"C10:C13", "D10:D13"}, {"C8", "B13"}, "B5",
         linesOf(linesOf(kCodeLine, {{"名称", "=fModSpec", "品牌", ""},
                                     {"计量单位", "=unit", "数量", "=fNumber"},
                                     {"规格型号", "=fSpecMod", "价值类型", ""},
                                     {"价值(元)", "=fMoney", "经费来源", ""},
                                     {"会计凭证号", "", "取得方式", "=fPurchaseModeName"}}),
                 kGoodsLines)},
        {9, 12, {10.2, 24.4, 10.2, 24.4}, 19.5, {{12, 39.0}}, {"C8:C12", "D8:D12"}, {"B12"}, "D5",
         linesOf(kCodeLine,
                 {{"名称", "=fModSpec", "计量单位", "=unit"},
                  {"数量", "=fNumber", "文物等级", ""},
                  {"存放地点", "=fStoreSiteName", "座落位置", ""},
                  {"价值类型", "", "价值(元)", "=fMoney"},
                  {"会计凭证号", "", "经费来源", ""},
                  {"取得日期", "=fAccountDate@", "取得方式", "=fPurchaseModeName"},
                  {"产权形式", "", "照片浏览", "=photo"},
                  {"使用部门", "=fDepartName", "-", "-"},
                  {"管理单位", "", "-", "-"},
                  {"使用人", "=fActiveUserName", "-", "-"},
                  {"备注", "=fRemark", "-", "-"}})},
        {10, 13, {10.2, 24.4, 10.2, 24.4}, 19.5, {{13, 39.0}}, {"C10:C13", "D10:D13"}, {"C8", "B13"}, "D5",
         linesOf(linesOf(kCodeLine, {{"名称", "=fModSpec", "品牌", ""},
                                     {"数量", "=fNumber", "计量单位", "=unit"},
                                     {"规格型号", "=fSpecMod", "会计凭证号", ""},
                                     {"价值类型", "", "价值(元)", "=fMoney"},
                                     {"经费来源", "", "取得方式", "=fPurchaseModeName"}}),
                 kGoodsLines)},
    };
    return layouts;
}

const StandardLayout* layoutOfType(int type)
{
    // Five categories share the equipment layout.
    if (type == 3 || type == 5 || type == 6 || type == 7)
        type = 2;
    for (const StandardLayout& l : standardLayouts())
        if (l.type == type)
            return &l;
    return nullptr;
}

// A layout cell token read once: what the card writes there.
struct CardCell {
    enum Kind { Covered, Caption, Value, Date, Warranty, Code, Unit, Photo };
    Kind kind = Covered;
    QString text; // the caption, or the row's column
};

CardCell cardCellOf(const char* token)
{
    const QString t = QString::fromUtf8(token);
    if (t == QLatin1String("-"))
        return {CardCell::Covered, {}};
    if (!t.startsWith(QLatin1Char('=')))
        return {CardCell::Caption, t};
    if (t == QLatin1String("=code"))
        return {CardCell::Code, {}};
    if (t == QLatin1String("=unit"))
        return {CardCell::Unit, {}};
    if (t == QLatin1String("=photo"))
        return {CardCell::Photo, {}};
    if (t == QLatin1String("=warranty"))
        return {CardCell::Warranty, {}};
    if (t.endsWith(QLatin1Char('@')))
        return {CardCell::Date, t.mid(1).chopped(1)};
    return {CardCell::Value, t.mid(1)};
}

// A layout's cells by row, its sheet signature and the row's columns its card
// reads, made once for every card of that layout.
struct CardCells {
    QString signature;
    std::vector<std::vector<CardCell>> rows;
    QStringList columns;
};

const CardCells& cardCellsOf(const StandardLayout& layout)
{
    static const std::vector<CardCells> all = [] {
        std::vector<CardCells> out;
        for (const StandardLayout& l : standardLayouts()) {
            CardCells cells;
            cells.signature = QStringLiteral("standard-card:%1").arg(l.type);
            cells.columns = {QStringLiteral("fStyleID"), QStringLiteral("fAssetId"), QStringLiteral("fAccountDate"),
                             QStringLiteral("fService")};
            for (const auto& line : l.cells) {
                std::vector<CardCell> row;
                for (const char* token : line) {
                    row.push_back(cardCellOf(token));
                    const CardCell& cell = row.back();
                    const bool read = cell.kind == CardCell::Value || cell.kind == CardCell::Date;
                    if (read && !cells.columns.contains(cell.text))
                        cells.columns << cell.text;
                }
                cells.rows.push_back(std::move(row));
            }
            out.push_back(std::move(cells));
        }
        return out;
    }();
    return all[size_t(&layout - standardLayouts().data())];
}

// "D9" -> (4, 9).
std::pair<int, int> cellAddress(const char* name)
{
    const QString s = QString::fromLatin1(name);
    return {s.at(0).unicode() - 'A' + 1, s.mid(1).toInt()};
}

// Text measures in points at any screen resolution (a character unit of the
// sheet is 6 points), so the screen and the printed card agree.
class PointMetrics {
public:
    explicit PointMetrics(const QFont& font) : device_(makeDevice()), metrics_(font, &device_) {}
    double width(const QString& text) const { return metrics_.horizontalAdvance(text); }
    double lineHeight() const { return metrics_.height(); }
    double wrappedHeight(const QString& text, double width) const
    {
        return metrics_.boundingRect(QRectF(0, 0, width, 1e6), Qt::AlignCenter | Qt::TextWordWrap, text).height();
    }

private:
    static QImage makeDevice()
    {
        QImage image(8, 8, QImage::Format_Mono);
        image.setDotsPerMeterX(2835); // 72 dots per inch: a dot is a point
        image.setDotsPerMeterY(2835);
        return image;
    }
    QImage device_;
    QFontMetricsF metrics_;
};

// A layout's sizes with room for every caption in the sheet's font: a caption
// keeps to one line unless its cell wraps, and a wrapped one breaks only at its
// blanks. The layout's own sizes are the least a column or row gets; a caption
// that needs more widens the last column of its block, or heightens its block's
// rows alike.
StandardCardSizes fittedSizesOf(const StandardLayout& layout, const QFont& font)
{
    constexpr double UnitPoints = 6;  // one character unit
    constexpr double SidePad = 6;     // the cell's inset on both sides and its line
    constexpr double TopPad = 3;
    StandardCardSizes sizes{layout.widths, std::vector<double>(size_t(layout.rows), layout.height)};
    for (const auto& [row, points] : layout.heights)
        sizes.heights[size_t(row - 1)] = points;
    struct Block {
        int col, row, cols, rows;
        bool wrap;
        QString text;
    };
    std::vector<Block> blocks;
    for (int r = 1; r <= layout.rows; ++r)
        for (int c = 1; c <= int(layout.widths.size()); ++c) {
            const QString token = QString::fromUtf8(layout.cells[size_t(r - 1)][size_t(c - 1)]);
            if (token.isEmpty() || token == QLatin1String("-") || token.startsWith(QLatin1Char('=')))
                continue;
            Block b{c, r, 1, 1, false, token};
            for (const char* j : layout.joins) {
                const QString join = QString::fromLatin1(j);
                const auto [c1, r1] = cellAddress(join.section(QLatin1Char(':'), 0, 0).toLatin1().constData());
                const auto [c2, r2] = cellAddress(join.section(QLatin1Char(':'), 1, 1).toLatin1().constData());
                if (c1 == c && r1 == r) {
                    b.cols = c2 - c1 + 1;
                    b.rows = r2 - r1 + 1;
                }
            }
            for (const char* w : layout.wraps)
                b.wrap = b.wrap || cellAddress(w) == std::make_pair(c, r);
            blocks.push_back(b);
        }
    // Single columns first: a block over several columns then counts their growth.
    std::stable_sort(blocks.begin(), blocks.end(), [](const Block& a, const Block& b) { return a.cols < b.cols; });
    const PointMetrics metrics(font);
    for (const Block& b : blocks) {
        double needed = 0;
        if (b.wrap) {
            for (const QString& part : b.text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                needed = std::max(needed, metrics.width(part));
        } else {
            needed = metrics.width(b.text);
        }
        needed = (needed + SidePad) / UnitPoints;
        double have = 0;
        for (int c = b.col; c < b.col + b.cols; ++c)
            have += sizes.widths[size_t(c - 1)];
        if (needed > have)
            sizes.widths[size_t(b.col + b.cols - 2)] += std::ceil((needed - have) * 10) / 10;
    }
    for (const Block& b : blocks) {
        double width = -SidePad;
        for (int c = b.col; c < b.col + b.cols; ++c)
            width += sizes.widths[size_t(c - 1)] * UnitPoints;
        const double needed = (b.wrap ? metrics.wrappedHeight(b.text, width) : metrics.lineHeight()) + TopPad;
        double have = 0;
        for (int r = b.row; r < b.row + b.rows; ++r)
            have += sizes.heights[size_t(r - 1)];
        if (needed > have)
            for (int r = b.row; r < b.row + b.rows; ++r)
                sizes.heights[size_t(r - 1)] += std::ceil((needed - have) / b.rows * 10) / 10;
    }
    return sizes;
}

// Reads the rows of a statement on MainConnection straight from the query, each
// row to row(): for the one-row reads a card makes (class, photo, attributes) a
// result set costs more than the reading. False with *error, the text a result
// set would carry, when the statement or the read failed.
bool readRows(const QString& sql, const QVariantList& params, const std::function<void(const QSqlQuery&)>& row,
              QString* error)
{
    QString failure;
    const bool ok = MainConnection->select(sql, params, [&](QSqlQuery& q) {
        while (q.next())
            row(q);
        const QSqlError e = q.lastError();
        if (e.type() == QSqlError::NoError)
            return true;
        failure = e.databaseText().trimmed().isEmpty() ? e.text() : e.databaseText().trimmed();
        return false;
    });
    if (!ok && error)
        *error = failure.isEmpty() ? MainConnection->lastError() : failure;
    return ok;
}

// The first row's first value of a read by id, as trimmed text; *found false
// (and *text untouched) when it gives no row.
bool readFirstText(const QString& sql, const QString& id, QString* text, bool* found, QString* error)
{
    *found = false;
    auto first = [&](const QSqlQuery& q) {
        if (!*found)
            *text = Recordset::toText(q.value(0)).trimmed();
        *found = true;
    };
    return readRows(sql, {id}, first, error);
}

QString overlaidText(const CardRowValues& row, const QString& column, const CardRowOverlay* overlay)
{
    if (overlay) {
        const auto it = overlay->constFind(column.toLower());
        if (it != overlay->constEnd())
            return *it;
    }
    return row.text(column);
}

// The checked column for a stored fExtendVal: "fExtend01".."fExtend30" in that
// spelling, "" for anything else (the stored text never becomes SQL).
QString checkedExtendColumn(const QString& stored)
{
    static const QRegularExpression shape(QStringLiteral("^fextend(\\d\\d)$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = shape.match(stored.trimmed());
    if (!m.hasMatch())
        return QString();
    const int n = m.captured(1).toInt();
    if (n < 1 || n > 30)
        return QString();
    return QStringLiteral("fExtend%1").arg(n, 2, 10, QLatin1Char('0'));
}

struct ExtendMatch {
    int col, row;
    QString column;
};

// Every value cell of an attribute: each cell whose text is the caption puts its
// value in the same row, in first when it stands left of first, else in second.
// The rent caption of the layouts counts as "出租/出借对方单位". The matches come
// attribute by attribute, each in the order of the cells.
std::vector<ExtendMatch> matchExtendCells(const SpreadModel& sheet, const std::vector<ExtendAttribute>& attributes,
                                          int first, int second)
{
    std::vector<ExtendMatch> out;
    if (attributes.empty())
        return out;
    // Each cell is read once, as it is stored (valid UTF-8), and compared with
    // each caption's UTF-8 bytes: equal bytes are equal texts. A caption that is
    // no valid text equals no cell.
    struct Caption {
        QByteArray bytes;
        bool valid;
        bool rent; // the caption the layouts' rent cells count as
    };
    const QUtf8StringView rent(kRentCaption);
    const QString rentAs = QStringLiteral("出租/出借对方单位");
    const size_t count = attributes.size();
    std::vector<Caption> captions;
    for (const ExtendAttribute& a : attributes)
        captions.push_back({a.caption.toUtf8(), a.caption.isValidUtf16(), a.caption == rentAs});
    std::vector<std::vector<ExtendMatch>> found(count);
    const int rows = sheet.maxRows(), cols = sheet.maxCols();
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= cols; ++c) {
            const QUtf8StringView text = sheet.textUtf8(c, r);
            const qsizetype size = text.size();
            const bool isRent = text == rent;
            for (size_t k = 0; k < count; ++k) {
                const Caption& caption = captions[k];
                const bool match =
                    isRent ? caption.rent
                           : caption.valid && caption.bytes.size() == size &&
                                 (size == 0 || std::memcmp(caption.bytes.constData(), text.data(), size_t(size)) == 0);
                if (match)
                    found[k].push_back({c < first ? first : second, r, attributes[k].column});
            }
        }
    for (std::vector<ExtendMatch>& f : found)
        out.insert(out.end(), std::make_move_iterator(f.begin()), std::make_move_iterator(f.end()));
    return out;
}

} // namespace

int StandardCardTypeOfHead(const QString& head, const QString& barcode, QString& name)
{
    static const char* const names[] = {"土地",         "房屋建筑物",   "通用设备",         "专用设备",
                                        "交通运输设备", "电气设备",     "电子产品及通信设备", "仪器仪表及量具",
                                        "文艺体育设备", "图书文物及陈列品", "家具用具及其他类"};
    int type = 99;
    if (head == QLatin1String("1"))
        type = barcode.startsWith(QLatin1String("01")) ? 0 : 1;
    else
        for (int n = 2; n <= 10; ++n)
            if (head == QString::number(n))
                type = n;
    if (type != 99)
        name = QString::fromUtf8(names[type]);
    return type;
}

QString TopCategoryIdOfPath(const QString& path)
{
    if (!path.startsWith(QLatin1String("A.")))
        return QString();
    const int end = path.indexOf(QLatin1Char('.'), 2);
    return end < 0 ? path.mid(2) : path.mid(2, end - 2);
}

int GetStandardCategory(const QString& styleId, const QString& barcode, QString& name, QString* message)
{
    QString failure;
    if (!MainConnection) {
        failure = Tr2("没有数据库连接。", "No database connection.");
    } else {
        bool found = false;
        QString path;
        if (!readFirstText(QStringLiteral("SELECT fParentIDPath FROM tStyle WHERE fStyleID = ?"), styleId, &path, &found,
                           &failure)) {
            // failure holds the read's error
        } else if (!found) {
            failure = Tr2("资产分类不存在：", "The asset class does not exist: ") + styleId;
        } else {
            QString top = TopCategoryIdOfPath(path);
            if (top.isEmpty())
                top = styleId; // a class without a path stands at the top itself
            QString head; // "" when the top class is missing
            if (readFirstText(QStringLiteral("SELECT fBarCodeHead FROM tStyle WHERE fStyleID = ?"), top, &head, &found,
                              &failure)) {
                const int type = StandardCardTypeOfHead(head, barcode, name);
                if (type == 99)
                    failure = QStringLiteral("当前资产的分类不属于国家标准资产分类，卡片无法设置！");
                else
                    return type;
            }
        }
    }
    if (message)
        *message = failure;
    else
        security::Inform(nullptr, failure);
    return 99;
}

StandardCardSizes StandardCardSizesOf(int cardType, const QFont& font)
{
    const StandardLayout* layout = layoutOfType(cardType);
    if (!layout)
        return {};
    // Printing every card measures the same captions again and again.
    static QHash<QString, StandardCardSizes> known;
    const QString key = QString::number(layout->type) + QLatin1Char('|') + font.key();
    const auto it = known.constFind(key);
    if (it != known.constEnd())
        return *it;
    return *known.insert(key, fittedSizesOf(*layout, font));
}

ExtendPair ExtendPairOf(int cardType)
{
    if (cardType == 0 || cardType == 1)
        return {3, 5};
    return {2, 4};
}

// The columns named at construction, found in the result's fields: their names
// and indices in ascending order of the index (unknown ones, -1, first).
struct CardRowValues::Columns {
    QStringList fields; // the result's field names
    QStringList asked;  // the columns as named
    QStringList names;  // the columns by index
    std::vector<int> indices;
    // Where each name's characters lie, to know the very texts named again.
    std::vector<std::pair<const QChar*, qsizetype>> texts;
};

namespace {

// Two lists that hold the same data are the same list.
bool sameList(const QStringList& a, const QStringList& b)
{
    return a.constData() == b.constData() && a.size() == b.size();
}

} // namespace

CardRowValues::CardRowValues(const Recordset& rs, const QStringList& columns) : rs_(rs)
{
    if (columns.isEmpty() || rs.eof())
        return;
    // Finding the columns by name costs more than reading them, and a run of
    // cards reads one result with one layout: the columns found for the last
    // field list and column list are kept. Copies of both lists are kept with
    // them, so a list that holds the same data is the same list, never a new
    // one at a freed address.
    thread_local std::shared_ptr<const Columns> last;
    if (!last || !sameList(last->fields, rs.fieldNames()) || !sameList(last->asked, columns)) {
        std::vector<std::pair<int, QString>> found;
        for (const QString& c : columns)
            found.emplace_back(rs.indexOf(c), c);
        std::stable_sort(found.begin(), found.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        auto made = std::make_shared<Columns>();
        made->fields = rs.fieldNames();
        made->asked = columns;
        for (const auto& [index, name] : found) {
            made->names << name;
            made->indices.push_back(index);
        }
        for (const QString& name : made->names)
            made->texts.emplace_back(name.constData(), name.size());
        last = std::move(made);
    }
    read_ = last;
    rs.rowValues(rs.position(), read_->indices, values_);
}

CardRowValues::~CardRowValues() = default;

QVariant CardRowValues::value(const QString& column) const
{
    if (rs_.eof())
        return QVariant();
    const size_t count = read_ ? read_->indices.size() : 0;
    const int* const read = count > 0 ? read_->indices.data() : nullptr;
    // The builders ask with the very texts they named at construction.
    if (count > 0) {
        const std::pair<const QChar*, qsizetype>* const texts = read_->texts.data();
        const QChar* const wanted = column.constData();
        const qsizetype size = column.size();
        for (size_t k = 0; k < count; ++k)
            if (texts[k].first == wanted && texts[k].second == size && read[k] >= 0)
                return values_[k];
    }
    const int i = rs_.indexOf(column);
    if (i < 0)
        return QVariant();
    for (size_t k = 0; k < count; ++k)
        if (read[k] == i)
            return values_[k];
    return rs_.value(i);
}

bool CardRowValues::isNull(const QString& column) const
{
    const QVariant v = value(column);
    return !v.isValid() || v.isNull();
}

QString CardRowValues::text(const QString& column) const
{
    return Recordset::toText(value(column)); // "" for an invalid or null value
}

QDate CardRowValues::date(const QString& column) const
{
    return Recordset::toDate(value(column));
}

QString StandardCardDate(const QDate& day)
{
    return day.isValid() ? QStringLiteral("%1-%2-%3").arg(day.year()).arg(day.month()).arg(day.day()) : QString();
}

bool ReadExtendAttributes(const QString& styleId, std::vector<ExtendAttribute>* out, QString* error)
{
    out->clear();
    if (!MainConnection) {
        if (error)
            *error = Tr2("没有数据库连接。", "No database connection.");
        return false;
    }
    std::vector<ExtendAttribute> read;
    auto attribute = [&read](const QSqlQuery& q) {
        const QString column = checkedExtendColumn(Recordset::toText(q.value(1)));
        if (!column.isEmpty())
            read.push_back({Recordset::toText(q.value(0)), column});
    };
    if (!readRows(QStringLiteral("SELECT fExtendDscp, fExtendVal FROM tStyleExtendDscp WHERE fStyleId = ?"), {styleId},
                  attribute, error))
        return false;
    *out = std::move(read);
    return true;
}

namespace {

bool fillExtendsFromRow(SpreadModel& sheet, const CardRowValues& row, int first, int second, QString* error,
                        const CardRowOverlay* overlay)
{
    std::vector<ExtendAttribute> attributes;
    if (!ReadExtendAttributes(row.trimmed(QStringLiteral("fStyleID")), &attributes, error))
        return false;
    for (const ExtendMatch& m : matchExtendCells(sheet, attributes, first, second))
        sheet.setText(m.col, m.row, overlaidText(row, m.column, overlay));
    return true;
}

} // namespace

bool FillExtendCells(SpreadModel& sheet, const Recordset& rs, int first, int second, QString* error,
                     const CardRowOverlay* overlay)
{
    return fillExtendsFromRow(sheet, CardRowValues(rs), first, second, error, overlay);
}

bool SaveExtendCells(const SpreadModel& sheet, const Recordset& rs, int first, int second, CardRowOverlay* saved,
                     QString* error)
{
    std::vector<ExtendAttribute> attributes;
    if (!ReadExtendAttributes(rs.trimmed(QStringLiteral("fStyleID")), &attributes, error))
        return false;
    // One column per attribute; a later match of the same column wins, as
    // one update per match would leave it.
    QStringList columns;
    CardRowOverlay texts;
    for (const ExtendMatch& m : matchExtendCells(sheet, attributes, first, second)) {
        if (!columns.contains(m.column))
            columns << m.column;
        texts.insert(m.column.toLower(), sheet.text(m.col, m.row));
    }
    QStringList sets;
    QVariantList values;
    for (const QString& column : columns) {
        sets << column + QStringLiteral(" = ?");
        values << texts.value(column.toLower());
    }
    if (sets.isEmpty())
        return true;
    values << rs.trimmed(QStringLiteral("fAssetId"));
    Transaction tx(*MainConnection);
    if (!MainConnection->exec(QStringLiteral("UPDATE tAssetsStock SET ") + sets.join(QStringLiteral(", ")) +
                                  QStringLiteral(" WHERE fAssetId = ?"),
                              values) ||
        !tx.commit()) {
        if (error)
            *error = MainConnection->lastError();
        return false;
    }
    if (saved)
        for (auto it = texts.cbegin(); it != texts.cend(); ++it)
            saved->insert(it.key(), it.value());
    return true;
}

bool BuildStandardCard(SpreadModel& sheet, const Recordset& rs, int cardType, QString* error,
                       const CardRowOverlay* overlay)
{
    const StandardLayout* layout = layoutOfType(cardType);
    if (!layout) {
        if (error)
            *error = Tr2("该资产分类没有卡片格式。", "The asset's class has no card layout.");
        return false;
    }
    const int cols = int(layout->widths.size());
    // 1. to 6. the layout itself; a sheet that holds this layout already keeps
    // it, as every cell's text is written again below.
    const CardCells& cells = cardCellsOf(*layout);
    const QString& signature = cells.signature;
    if (sheet.maxRows() != layout->rows || sheet.maxCols() != cols || sheet.colId(1) != signature) {
        // 1. reset
        sheet.setMaxRows(0);
        sheet.setMaxRows(layout->rows);
        sheet.setMaxCols(cols);
        sheet.setRowHeadersVisible(false);
        sheet.setColHeadersVisible(false);
        for (const CellSpan& s : std::vector<CellSpan>(sheet.bodySpans()))
            sheet.removeCellSpan(s.col, s.row);
        // 2. joins
        for (const char* j : layout->joins) {
            const QString text = QString::fromLatin1(j);
            const auto [c1, r1] = cellAddress(text.section(QLatin1Char(':'), 0, 0).toLatin1().constData());
            const auto [c2, r2] = cellAddress(text.section(QLatin1Char(':'), 1, 1).toLatin1().constData());
            sheet.addCellSpan(c1, r1, c2 - c1 + 1, r2 - r1 + 1);
        }
        // 3. sizes, with room for every caption
        const StandardCardSizes sizes = StandardCardSizesOf(cardType, sheet.defaultFont());
        sheet.setRowHeight(-1, layout->height);
        for (int r = 1; r <= layout->rows; ++r)
            if (sizes.heights[size_t(r - 1)] != layout->height)
                sheet.setRowHeight(r, sizes.heights[size_t(r - 1)]);
        for (int c = 1; c <= cols; ++c)
            sheet.setColWidth(c, sizes.widths[size_t(c - 1)]);
        // 4. alignment per column: captions centred, values left
        for (int c = 1; c <= cols; ++c) {
            const bool caption = cols == 5 ? (c == 1 || c == 2 || c == 4) : (c % 2 == 1);
            CellFormat f;
            f.hAlign = caption ? HAlign::Center : HAlign::Left;
            f.vAlign = VAlign::Center;
            f.type = CellType::Edit;
            f.wrap = false;
            sheet.setFormat(c, -1, f, CellFormat::FHAlign | CellFormat::FVAlign | CellFormat::FType | CellFormat::FWrap);
        }
        // 5. wraps
        CellFormat wrap;
        wrap.wrap = true;
        for (const char* w : layout->wraps) {
            const auto [c, r] = cellAddress(w);
            sheet.setFormat(c, r, wrap, CellFormat::FWrap);
        }
        // 6. the value's numeric cell: two decimals, no grouping
        {
            const auto [c, r] = cellAddress(layout->numeric);
            CellFormat number;
            number.type = CellType::Number;
            number.decimals = 2;
            number.thousands = false;
            number.hAlign = HAlign::Left;
            number.vAlign = VAlign::Center;
            sheet.setFormat(c, r, number,
                            CellFormat::FType | CellFormat::FDecimals | CellFormat::FThousands | CellFormat::FHAlign |
                                CellFormat::FVAlign);
        }
        sheet.setColId(1, signature);
    }
    // 7, 8. captions and values
    const CardRowValues row(rs, cells.columns);
    QString code, unit;
    bool classFound = false;
    auto classRow = [&](const QSqlQuery& q) {
        if (!classFound) {
            code = Recordset::toText(q.value(0));
            unit = Recordset::toText(q.value(1));
        }
        classFound = true;
    };
    if (!readRows(QStringLiteral("SELECT fBarCodeHead, fUnit FROM tStyle WHERE fStyleID = ?"),
                  {row.trimmed(QStringLiteral("fStyleID"))}, classRow, error))
        return false;
    const QDate booked = row.date(QStringLiteral("fAccountDate"));
    int photoCol = 0, photoRow = 0;
    std::vector<std::pair<int, QString>> texts;
    texts.reserve(size_t(cols));
    for (int r = 1; r <= layout->rows; ++r) {
        const std::vector<CardCell>& line = cells.rows[size_t(r - 1)];
        texts.clear();
        for (int c = 1; c <= cols; ++c) {
            const CardCell& cell = line[size_t(c - 1)];
            switch (cell.kind) {
            case CardCell::Covered:
                break;
            case CardCell::Caption:
                texts.emplace_back(c, cell.text);
                break;
            case CardCell::Code:
                texts.emplace_back(c, code);
                break;
            case CardCell::Unit:
                texts.emplace_back(c, unit);
                break;
            case CardCell::Photo:
                photoCol = c;
                photoRow = r;
                break;
            case CardCell::Warranty: {
                // No account date: no warranty end either.
                const QDate end =
                    booked.isValid() ? booked.addDays(row.value(QStringLiteral("fService")).toLongLong()) : QDate();
                texts.emplace_back(c, StandardCardDate(end));
                break;
            }
            case CardCell::Date:
                texts.emplace_back(c, StandardCardDate(row.date(cell.text)));
                break;
            case CardCell::Value:
                texts.emplace_back(c, overlaidText(row, cell.text, overlay));
                break;
            }
        }
        sheet.setRowTexts(r, texts);
    }
    // 9. the photo of this asset only: the block is cleared first
    if (photoCol > 0) {
        sheet.setCellPicture(photoCol, photoRow, QImage());
        CellFormat plain;
        plain.type = CellType::Edit;
        sheet.setFormat(photoCol, photoRow, plain, CellFormat::FType);
        QByteArray bytes;
        bool pictureFound = false;
        auto pictureRow = [&](const QSqlQuery& q) {
            const QVariant v = q.value(0);
            if (!pictureFound && v.isValid() && !v.isNull())
                bytes = v.toByteArray();
            pictureFound = true;
        };
        if (!readRows(QStringLiteral("SELECT fPicture FROM tAssetsStock WHERE fAssetId = ?"),
                      {row.trimmed(QStringLiteral("fAssetId"))}, pictureRow, error))
            return false;
        if (bytes.size() >= 8) {
            const QString file = WritePictureCacheFile(bytes, row.trimmed(QStringLiteral("fAssetId")), 1);
            if (!file.isEmpty()) {
                const QImage image(file);
                RemoveCacheFiles({file});
                if (!image.isNull()) {
                    CellFormat picture;
                    picture.type = CellType::Picture;
                    sheet.setFormat(photoCol, photoRow, picture, CellFormat::FType);
                    sheet.setCellPicture(photoCol, photoRow, image);
                }
            }
        }
    }
    // 10. extension values
    const ExtendPair pair = ExtendPairOf(cardType);
    return fillExtendsFromRow(sheet, row, pair.first, pair.second, error, overlay);
}

} // namespace temvora
