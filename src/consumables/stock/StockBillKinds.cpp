// The four general-model stock bills as shapes for the one bill form.
#include "consumables/stock/StockBillKinds.h"

#include <map>
#include <utility>

namespace temvora {

namespace {

// Model, the batch columns, the price places and every behaviour flag keep the defaults of
// StockBillShape, so a changed default there changes this bill too. overStockMessage stays empty.
StockBillShape goodsInShape()
{
    StockBillShape s;
    s.kind = StockBillKind::GoodsIn;
    s.formName = QStringLiteral("frm_Exp_ExpendableRuku");
    s.caption = QStringLiteral("采购入库管理");
    s.rightsMenu = QStringLiteral("mnuExpendableRuku");
    s.listFrame = QStringLiteral("framRuku");
    s.listFrameCaption = QStringLiteral("采购入库单");
    s.billFrame = QStringLiteral("framRukuList");
    s.linesFrame = QStringLiteral("framRukuDet");
    s.linesFrameCaption = QStringLiteral("入库物品明细");
    s.dateLabel = QStringLiteral("入库日期");
    s.qtyLabel = QStringLiteral("入库数量");
    s.moneyLabel = QStringLiteral("入库金额");
    s.billNoBox = QStringLiteral("txtfERukuID");
    s.dateBox = QStringLiteral("dstfERukuDate");
    s.headerTable = QStringLiteral("tExpendableRuku");
    s.headerView = QStringLiteral("v_ExpendableRuku");
    s.lineTable = QStringLiteral("tExpendableRukuDet");
    s.idColumn = QStringLiteral("fERukuID");
    s.lineIdColumn = QStringLiteral("fERukuDetID");
    s.dateColumn = QStringLiteral("fERukuDate");
    // Each entry is filled by position: column, name column of the view, control, label, picker.
    // The first four are all strings, so a swapped pair still compiles. SaveStockBill writes the
    // columns in the order of this list.
    s.people = {
        {QStringLiteral("fEBuyerId"), QStringLiteral("fEBuyerName"), QStringLiteral("dftfEBuyerId"), QStringLiteral("采购员"),
         StockBillPerson::Picker::Keeper},
        {QStringLiteral("fSupplierId"), QStringLiteral("fManufName"), QStringLiteral("uclSupplierSelect"), QStringLiteral("供应商"),
         StockBillPerson::Picker::Supplier},
    };
    s.listKey = QStringLiteral("RS05000058");
    s.linesKey = QStringLiteral("RS05000059");
    s.noDateMessage = QStringLiteral("请选择入库日期！");
    return s;
}

// scrapShape starts from a copy of this shape, so whatever is changed here reaches the scrap bill
// as well, unless it sets the same field again.
StockBillShape issueShape()
{
    StockBillShape s;
    s.kind = StockBillKind::Issue;
    s.formName = QStringLiteral("frm_Exp_ExpendableChuku");
    s.caption = QStringLiteral("领用出库管理");
    s.rightsMenu = QStringLiteral("mnuExpendableChuku");
    s.listFrame = QStringLiteral("framChuku");
    s.listFrameCaption = QStringLiteral("领用出库单");
    s.billFrame = QStringLiteral("framChukuList");
    s.linesFrame = QStringLiteral("framChukuDet");
    s.linesFrameCaption = QStringLiteral("出库物品明细");
    s.dateLabel = QStringLiteral("出库日期");
    s.qtyLabel = QStringLiteral("出库数量");
    s.moneyLabel = QStringLiteral("出库金额");
    s.billNoBox = QStringLiteral("txtfEChukuID");
    s.dateBox = QStringLiteral("dstfEChukuDate");
    s.headerTable = QStringLiteral("tExpendableChuku");
    s.headerView = QStringLiteral("v_ExpendableChuku");
    s.lineTable = QStringLiteral("tExpendableChukuDet");
    s.idColumn = QStringLiteral("fEChukuID");
    s.lineIdColumn = QStringLiteral("fEChukuDetID");
    s.dateColumn = QStringLiteral("fEChukuDate");
    s.people = {
        {QStringLiteral("fEReceiverId"), QStringLiteral("fEReceiverName"), QStringLiteral("cboEReceiverId"), QStringLiteral("领用人"),
         StockBillPerson::Picker::Keeper},
        {QStringLiteral("fEDepartId"), QStringLiteral("fEDepartName"), QStringLiteral("uclDepart"),
         QStringLiteral("领用部门"), StockBillPerson::Picker::Department},
    };
    s.listKey = QStringLiteral("RS05000060");
    s.linesKey = QStringLiteral("RS05000061");
    // These five flags are the opposite of the defaults, and the goods-in shape has none of them;
    // scrap inherits all five.
    s.searchAfterFailedPost = false;
    s.escCancels = false;
    s.priceSelectsAll = false;
    s.pickInStockOnly = true;
    s.moneyOnNewLine = false;
    s.noDateMessage = QStringLiteral("请选择出库日期！");
    // The message is only the tail of a sentence, because the item name is put in front of it. Its
    // text has to read on from a name.
    s.overStockMessage = QStringLiteral("的出库数量超过库存数量！");
    return s;
}

// Built on the issue shape and then renamed field by field. A name not set again here would still
// point at the issue bill's tables or controls, so a new naming field in issueShape needs its
// counterpart here.
StockBillShape scrapShape()
{
    StockBillShape s = issueShape();
    s.kind = StockBillKind::Scrap;
    s.formName = QStringLiteral("frm_Exp_ExpendableBaofei");
    s.caption = QStringLiteral("报废管理");
    s.rightsMenu = QStringLiteral("mnuExpendableBaofei");
    s.listFrame = QStringLiteral("framBaofei");
    s.listFrameCaption = QStringLiteral("报废单");
    s.billFrame = QStringLiteral("framBaofeiList");
    s.linesFrame = QStringLiteral("framBaofeiDet");
    s.linesFrameCaption = QStringLiteral("报废物品明细");
    s.dateLabel = QStringLiteral("报废日期");
    s.qtyLabel = QStringLiteral("报废数量");
    s.moneyLabel = QStringLiteral("报废金额");
    s.billNoBox = QStringLiteral("txtfEBaofeiID");
    s.dateBox = QStringLiteral("dstfEBaofeiDate");
    s.headerTable = QStringLiteral("tExpendableBaofei");
    s.headerView = QStringLiteral("v_ExpendableBaofei");
    s.lineTable = QStringLiteral("tExpendableBaofeiDet");
    s.idColumn = QStringLiteral("fEBaofeiID");
    s.lineIdColumn = QStringLiteral("fEBaofeiDetID");
    s.dateColumn = QStringLiteral("fEBaofeiDate");
    // The assignment replaces the copied list as a whole, so the receiver and department columns
    // of the issue bill are gone and one person column remains. The control keeps the same object
    // name as on the issue window.
    s.people = {
        {QStringLiteral("fETransactor"), QStringLiteral("fETransactorName"), QStringLiteral("cboEReceiverId"), QStringLiteral("经办人"),
         StockBillPerson::Picker::Keeper},
    };
    s.listKey = QStringLiteral("RS05000062");
    s.linesKey = QStringLiteral("RS05000063");
    // With this off, StockBillListOrder sorts by date and bill number ascending, where issue bills
    // come newest first.
    s.listNewestFirst = false;
    s.noDateMessage = QStringLiteral("请选择报废日期！");
    s.overStockMessage = QStringLiteral("的报废数量超过库存数量！");
    return s;
}

// Starts from the defaults and not from the issue shape, so Esc cancels, the price box selects its
// text and the item picker also offers items without stock. The kind makes isCount() true, which
// switches the lines to book, counted and difference columns.
StockBillShape countShape()
{
    StockBillShape s;
    s.kind = StockBillKind::Count;
    // The window and its controls spell "PanDian", while the menu, tables and columns spell
    // "Pandian". StockBillShapeByForm compares with case, so the two spellings are not
    // interchangeable.
    s.formName = QStringLiteral("frm_Exp_ExpendablePanDian");
    s.caption = QStringLiteral("库存盘点管理");
    s.rightsMenu = QStringLiteral("mnuExpendablePandian");
    s.listFrame = QStringLiteral("framPanDian");
    s.listFrameCaption = QStringLiteral("库存盘点单");
    s.billFrame = QStringLiteral("framPanDianList");
    s.linesFrame = QStringLiteral("framPanDianDet");
    s.linesFrameCaption = QStringLiteral("盘点物品明细");
    s.dateLabel = QStringLiteral("盘点日期");
    s.qtyLabel = QStringLiteral("盘点数量");
    // For a count this caption names the gain or loss in quantity, where the other bills caption
    // an amount of money.
    s.moneyLabel = QStringLiteral("盈亏数量");
    s.billNoBox = QStringLiteral("txtfEPanDianID");
    s.dateBox = QStringLiteral("dstfEPanDianDate");
    s.headerTable = QStringLiteral("tExpendablePandian");
    s.headerView = QStringLiteral("v_ExpendablePandian");
    s.lineTable = QStringLiteral("tExpendablePandianDet");
    s.idColumn = QStringLiteral("fEPandianID");
    s.lineIdColumn = QStringLiteral("fEPandianDetID");
    s.dateColumn = QStringLiteral("fEPandianDate");
    s.people = {
        {QStringLiteral("fETransactor"), QStringLiteral("fETransactorName"), QStringLiteral("dftfETransactor"), QStringLiteral("经办人"),
         StockBillPerson::Picker::Keeper},
    };
    s.listKey = QStringLiteral("RS05000064");
    s.linesKey = QStringLiteral("RS05000065");
    s.listNewestFirst = false;
    s.searchAfterFailedPost = false;
    s.noDateMessage = QStringLiteral("请选择盘点日期！");
    s.overStockMessage = QStringLiteral("的盘亏数量超过库存数量！");
    return s;
}

using ShapeKey = std::pair<int, int>;

// The map is filled on first use, so it does not depend on the order in which static objects of
// other source files are set up. Adding to a std::map leaves its existing elements in place, so
// shapes handed out by reference stay valid when the batch shapes are added.
std::map<ShapeKey, StockBillShape>& billShapes()
{
    static std::map<ShapeKey, StockBillShape> shapes = [] {
        std::map<ShapeKey, StockBillShape> m;
        // All four shapes leave the model at its default, so they land under StockModel::General,
        // which is where StockBillShapeOf falls back to.
        for (const StockBillShape& s : {goodsInShape(), issueShape(), scrapShape(), countShape()})
            m[{int(s.kind), int(s.model)}] = s;
        return m;
    }();
    return shapes;
}

} // namespace

// The fallback always finds an entry, because the four general shapes are there from the first
// call and nothing removes any. A batch shape that has not been added yet therefore shows up as
// the general shape, not as an error.
const StockBillShape& StockBillShapeOf(StockBillKind kind, StockModel model)
{
    auto& shapes = billShapes();
    auto it = shapes.find({int(kind), int(model)});
    if (it == shapes.end())
        it = shapes.find({int(kind), int(StockModel::General)});
    return it->second;
}

// If two shapes carry the same form name, the first in key order wins, by kind and then by model.
// The pointer leads into the shared map and must not be deleted.
const StockBillShape* StockBillShapeByForm(const QString& formName)
{
    for (const auto& [key, shape] : billShapes())
        if (shape.formName == formName)
            return &shape;
    return nullptr;
}

// Replacing assigns into the existing element, so a caller that already holds a reference to that
// shape sees the new contents.
void AddStockBillShape(const StockBillShape& shape)
{
    billShapes()[{int(shape.kind), int(shape.model)}] = shape;
}

} // namespace temvora
