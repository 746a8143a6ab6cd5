// The consumables stock bills as data: every difference between the goods-in,
// issue, scrap and stock-count bills of both stock models (tables, ids, keys,
// captions, messages, list order, what follows posting, keys) in one table of
// shapes, so one bill form, one store and one posting serve all of them.
//
// The batch stock model adds its four bills by filling the same shape:
// model = StockModel::Batch, tables ending in "Order", batchColumn "fESID", its
// own picker (pickerBatches) and the batch posting (the posting routine for the
// batch model is its own; the store and the form take the shape as they find it).
#pragma once

#include "consumables/stock/StockModel.h"

#include <QString>
#include <QStringList>

namespace temvora {

enum class StockBillKind { GoodsIn, Issue, Scrap, Count };

// A header column filled from a person or supplier picker.
struct StockBillPerson {
    QString column;       // "fEBuyerId"
    QString nameColumn;   // the view's name of it ("fEDepartName"), shown also where the picker does not list it
    QString control;      // the picker's objectName ("dftfEBuyerId")
    QString label;        // "采购员"
    enum class Picker { Keeper, Supplier, Department } picker = Picker::Keeper;
};

struct StockBillShape {
    StockBillKind kind = StockBillKind::GoodsIn;
    StockModel model = StockModel::General;

    // --- the window --------------------------------------------------------------------
    QString formName;        // "frm_Exp_ExpendableRuku"
    QString caption;         // "采购入库管理"
    QString rightsMenu;      // "mnuExpendableRuku"
    QString listFrame;       // "framRuku" / caption "采购入库单"
    QString listFrameCaption;
    QString billFrame;       // "framRukuList"
    QString linesFrame;      // "framRukuDet" / caption "入库物品明细"
    QString linesFrameCaption;
    QString dateLabel;       // "入库日期" (search frame and header)
    QString qtyLabel;        // "入库数量"
    QString moneyLabel;      // "入库金额"
    QString billNoBox;       // "txtfERukuID"
    QString dateBox;         // "dstfERukuDate"

    // --- the tables ----------------------------------------------------------------------
    QString headerTable;     // "tExpendableRuku"
    QString headerView;      // "v_ExpendableRuku"
    QString lineTable;       // "tExpendableRukuDet"
    QString idColumn;        // "fERukuID"
    QString lineIdColumn;    // "fERukuDetID"
    QString dateColumn;      // "fERukuDate"
    QString batchColumn;     // "" in the general model; "fESID" for batch lines
    QString postedBatchColumn; // batch goods-in: "fESID", which only posting and its
                               // undoing write; a save keeps each line's as stored
    QList<StockBillPerson> people; // the bill's own header columns, in saving order
    QString listKey;         // "RS05000058"
    QString linesKey;        // "RS05000059"; "" where the lines are laid out in code

    // --- behaviour -------------------------------------------------------------------------
    bool listNewestFirst = true;     // the search orders by the bill date, newest first
    bool searchAfterFailedPost = true; // goods-in searches after every posting attempt
    bool escCancels = true;          // Esc cancels while adding or editing
    bool priceSelectsAll = true;     // focus on the price box selects its text
    bool pickInStockOnly = false;    // the item picker offers items with stock only
    bool moneyOnNewLine = true;      // a new line's money cell gets the price
    bool printShownAtStart = false;  // batch goods-in and issue show "print" at once
    QString noDateMessage;           // "请选择入库日期！"
    QString overStockMessage;        // "的出库数量超过库存数量！" (after the item name); "" for goods-in
    int pricePlaces = 2;             // decimals a line price may carry (batch prices keep three)

    bool isCount() const { return kind == StockBillKind::Count; }
    bool lowersStock() const { return kind == StockBillKind::Issue || kind == StockBillKind::Scrap; }
    // The grid column id of a table column ("fERukuID" -> "dfERukuID").
    static QString gridId(const QString& column) { return QStringLiteral("d") + column; }
};

// The shape of a bill kind in a model. The four general shapes are built in; the
// batch bills add theirs with AddStockBillShape before their windows open. A kind
// and model without a shape gives the general shape of the kind.
const StockBillShape& StockBillShapeOf(StockBillKind kind, StockModel model = StockModel::General);
// The shape whose window is formName; nullptr when none.
const StockBillShape* StockBillShapeByForm(const QString& formName);
// Adds (or replaces) the shape of shape.kind in shape.model.
void AddStockBillShape(const StockBillShape& shape);

} // namespace temvora
