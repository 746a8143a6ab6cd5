// The batch picker and the four batch-model bill windows (see the header).
#include "consumables/BatchBillForms.h"

#include "basedata/CodeTree.h"
#include "consumables/ConsumableCatalog.h"
#include "consumables/ExpendableBillPrintout.h"
#include "consumables/ItemBrowser.h"
#include "consumables/stock/BatchBills.h"
#include "core/Fixed.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "core/Recordset.h"
#include "formkit/EditorForm.h"
#include "formkit/FormRegistry.h"
#include "formkit/ToolbarMode.h"
#include "grid/SpreadGrid.h"
#include "grid/mod_SpreadGrid.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QToolBar>
#include <QVariant>

namespace temvora {

namespace {

void batchFormSay(QWidget* parent, const QString& text)
{
    MessageRequest r;
    r.text = text;
    r.parent = parent;
    ShowMessage(r);
}

// Appends the ids to values in list order and returns only the marks for that many parameters. The
// id texts therefore never enter the SQL, and the nth mark of the IN list binds the nth id.
QString batchIdList(const QStringList& ids, QVariantList* values)
{
    for (const QString& id : ids)
        *values << id;
    return InListMarks(int(ids.size()));
}

// The columns of the goods-in and issue line grids: header, width, right
// aligned, the line view's column (by position; the ids let the bill frame
// find them).
struct BatchGridColumn {
    const char* header;
    // A width of 0 hides the column; its cells are still filled and can be read.
    double width;
    bool right;
    // Null for the first two grid columns, whose names depend on the bill kind and come from the
    // shape.
    const char* column;
};

// The number a box starts with, 0 when none.
double batchLeadingNumber(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype end = 0;
    if (end < t.size() && (t[end] == u'-' || t[end] == u'+'))
        ++end;
    bool point = false;
    while (end < t.size() && (t[end].isDigit() || (t[end] == u'.' && !point))) {
        point = point || t[end] == u'.';
        ++end;
    }
    return t.left(end).toDouble();
}

} // namespace

// --- the batch picker ----------------------------------------------------------------------------

frm_Exp_ExpendableSelectChukuOrder::frm_Exp_ExpendableSelectChukuOrder(QWidget* parent)
    : ItemPickerBase(QStringLiteral("frm_Exp_ExpendableSelectChukuOrder"), QStringLiteral("RS05000068"), true, parent)
{
    browser()->withTotals = false;
    browser()->priceDecimals = BatchPrice::places;
}

// Starts from the stock filter, lets an item or category add its own AND with bound values, and
// puts the order last. The root adds nothing, so it lists every batch with stock. Text and values
// have to be appended together to keep the marks and parameters in step.
BoundStatement frm_Exp_ExpendableSelectChukuOrder::BatchListCondition(StyleNodeKind kind, const QString& id)
{
    BoundStatement where(QStringLiteral(" where fEQty > 0"));
    // The tree hands over the item's fEID while batches are matched on fENo, so a subquery turns
    // the one into the other.
    if (kind == StyleNodeKind::Item) {
        where.append(BoundStatement(QStringLiteral(" AND fENo = (SELECT fENo FROM tExpendableOrder WHERE fEID = ?)"), {id}));
    } else if (kind == StyleNodeKind::Category) {
        // CategoryPath also answers empty for an empty id, the root key or a failed read. Together
        // with an absent connection, all of these end in the 1=2 condition below instead of in an
        // unfiltered list.
        const QString path = MainConnection ? CategoryPath(*MainConnection, id) : QString();
        // A category gone meanwhile lists nothing.
        if (path.isEmpty())
            return BoundStatement(QStringLiteral(" where 1=2"));
        const SubtreeCondition below = SubtreeMatch(QStringLiteral("fEStyleIDPath"), path);
        where.append(BoundStatement(QStringLiteral(" AND ") + below.sql, below.params));
    }
    where.append(QStringLiteral(" order by fEDate, fESID"));
    return where;
}

BoundStatement frm_Exp_ExpendableSelectChukuOrder::conditionOf(StyleNodeKind kind, const QString& id)
{
    return BatchListCondition(kind, id);
}

// --- the bill windows ------------------------------------------------------------------------------

BatchBillForm::BatchBillForm(StockBillKind kind, QWidget* parent) : StockBillForm(BatchBillShape(kind), parent)
{
    // Only goods-in gets this button; for the other kinds unpostButton_ stays null, which
    // fitPrintButton tests.
    if (kind == StockBillKind::GoodsIn) {
        // Posting is final: the un-post button exists, hidden and disabled, and nothing shows it.
        QAction* print = ToolbarButton(Toolbar1, QStringLiteral("print"));
        unpostButton_ = AddToolbarButton(Toolbar1, QStringLiteral("uncheckin"), QStringLiteral("反登帐"));
        // removeAction only detaches the action and does not delete it, so the same one can be
        // inserted again in front of "print".
        Toolbar1->removeAction(unpostButton_);
        Toolbar1->insertAction(print, unpostButton_);
        unpostButton_->setToolTip(QStringLiteral("此功能暂不可用"));
        unpostButton_->setVisible(false);
        unpostButton_->setEnabled(false);
    }
    // The 1=2 condition makes layOutLines set up the columns and return before any query, so the
    // window opens with an empty grid.
    if (linesInCode())
        layOutLines(BoundStatement(QStringLiteral(" where 1=2")));
    // textChanged also fires on setText, so filling the box from code runs the editingFinished
    // handlers as well.
    if (kind == StockBillKind::Count)
        // The row follows every keystroke of the counted quantity, not only the leaving of the box.
        connect(txtfEQty, &QLineEdit::textChanged, this, [this] { emit txtfEQty->editingFinished(); });
    // The button states are applied once here and again after each mode change, so a new mode does
    // not leave them in another state.
    connect(kit(), &EditorForm::modeChanged, this, [this](int) { fitPrintButton(); });
    fitPrintButton();
}

// Decides who handles the lines. Where this is true, the layout, the line amount and the printout
// are done in this class; scrap and count are passed on to StockBillForm.
bool BatchBillForm::linesInCode() const
{
    return shape().kind == StockBillKind::GoodsIn || shape().kind == StockBillKind::Issue;
}

// Only ever hides or disables. Enabling "print" is left to others, so calling this repeatedly does
// no harm.
void BatchBillForm::fitPrintButton()
{
    if (unpostButton_) {
        unpostButton_->setVisible(false);
        unpostButton_->setEnabled(false);
    }
    // The formal printout is a form of its own; until one is registered "print" stays disabled.
    if (linesInCode())
        if (QAction* print = ToolbarButton(Toolbar1, QStringLiteral("print")))
            if (!FormRegistry::instance().contains(PrintoutFormName()))
                print->setEnabled(false);
}

void BatchBillForm::LayoutBatchBillLineGrid()
{
    // Positions matter here: layOutLines formats columns 7, 8 and 9 by number,
    // CheckReceiptLinePrices reads 4, 7 and 8, and the saved flags below are set by number too.
    // Moving or inserting a column means changing all of these and the SELECT order.
    static const BatchGridColumn columns[] = {
        {"系统ID", 0, false, nullptr}, {"单据编号", 0, false, nullptr}, {"物品编号", 15, false, "fENo"},
        {"物品名称", 15, false, "fEName"}, {"规格型号", 15, false, "fESpecMod"}, {"单位", 10, false, "fEUnit"},
        {"单价", 10, true, "fEPrice"}, {"数量", 8, true, "fEQty"}, {"金额", 10, true, "fEMoney"},
        {"ID", 0, false, "fESID"},
    };
    // The tenth column holds the batch's fESID. An issue line names the batch it draws from; a
    // goods-in line has none to name.
    const int count = shape().kind == StockBillKind::Issue ? 10 : 9;
    fpSpread2->setMaxRows(0);
    fpSpread2->setMaxCols(count);
    for (int c = 1; c <= count; ++c) {
        const BatchGridColumn& col = columns[c - 1];
        const QString field = c == 1   ? shape().lineIdColumn
                              : c == 2 ? shape().idColumn
                                       : QString::fromLatin1(col.column);
        fpSpread2->setHeaderText(c, QString::fromUtf8(col.header));
        fpSpread2->setColId(c, StockBillShape::gridId(field));
        fpSpread2->setColWidth(c, col.width);
        fpSpread2->setColHidden(c, col.width == 0);
        fpSpread2->setHAlign(c, -1, col.right ? HAlign::Right : HAlign::Left);
        // The columns the save writes into the line table.
        const bool saved = c <= 3 || c == 7 || c == 8 || c == 10;
        // Columns 4, 5, 6 and 9 get 0: name, specification, unit and amount are read back from the
        // view.
        fpSpread2->setHeaderFlag(c, saved ? 1 : 0);
    }
}

void BatchBillForm::layOutLines(const BoundStatement& condition)
{
    if (!linesInCode()) {
        StockBillForm::layOutLines(condition);
        // Has to follow the base call, because the price column is looked up by its id and the
        // base lays the columns out.
        fpSpread2->setShownDecimals(fpSpread2->findColById(QStringLiteral("dfEPrice")), BatchPrice::places);
        return;
    }
    LayoutBatchBillLineGrid();
    // The literal text 1=2 is the agreed sign for "columns only", so any condition containing it
    // leaves the grid without rows.
    if (!MainConnection || condition.text.contains(QLatin1String("1=2")))
        return;
    const bool issue = shape().kind == StockBillKind::Issue;
    const QString view = issue ? QStringLiteral("v_ExpendableChukuDetOrder") : QStringLiteral("v_ExpendableRukuDetOrder");
    // The SELECT order mirrors the grid: grid column c shows result field c - 1. fESID comes last,
    // so a goods-in grid with nine columns simply never reaches it.
    const Recordset rs = MainConnection->query(
        QStringLiteral("SELECT %1, %2, fENo, fEName, fESpecMod, fEUnit, fEPrice, fEQty, fEMoney, fESID FROM %3")
                .arg(shape().lineIdColumn, shape().idColumn, view)
            + condition.text,
        condition.values);
    if (!rs.isOpen()) {
        ShowError(rs.error(), QString(), this);
        return;
    }
    const int cols = fpSpread2->maxCols();
    fpSpread2->setMaxRows(0);
    // Each line packed once, the view told of all of them at once.
    SpreadModel::RowWriter lines(fpSpread2->sheet(), rs.recordCount());
    for (int i = 0; i < rs.recordCount(); ++i) {
        for (int c = 1; c <= cols; ++c) {
            // A null price becomes an empty cell rather than a zero, so CheckReceiptLinePrices
            // still reports it as missing.
            if (c == 7)
                lines.set(c, rs.valueAt(i, 6).isNull() ? QString()
                                                       : BatchPrice::fromValue(rs.valueAt(i, 6)).toString());
            else if (c == 8)
                lines.set(c, Quantity::fromValue(rs.valueAt(i, 7)).toPlainString());
            else if (c == 9)
                lines.set(c, Money::fromValue(rs.valueAt(i, 8)).toString());
            else
                lines.set(c, rs.textAt(i, c - 1));
        }
        lines.endRow();
    }
}

// Returns nullopt when the picker set no result. A result with no entries gives an empty list
// instead, so the two cases stay distinct.
std::optional<QStringList> BatchBillForm::pickIds()
{
    cls_Comm_Result chosen;
    bool picked = false;
    if (shape().kind == StockBillKind::GoodsIn) {
        frm_Exp_ExpendableSelectOrder picker(this);
        picker.inPPIsMultiSelect = true;
        picker.inPPIsClassRtn = true;
        picker.exec();
        if ((picked = picker.OutPPIDClass.has_value()))
            chosen = *picker.OutPPIDClass;
    } else {
        frm_Exp_ExpendableSelectChukuOrder picker(this);
        picker.inPPIsMultiSelect = true;
        picker.inPPIsClassRtn = true;
        picker.SelectNoZero = shape().kind != StockBillKind::Count;
        picker.exec();
        if ((picked = picker.OutPPIDClass.has_value()))
            chosen = *picker.OutPPIDClass;
    }
    if (!picked)
        return std::nullopt;
    QStringList ids;
    for (const auto& e : chosen)
        ids << e.IDString;
    return ids;
}

// The ids mean different things by kind: item fEIDs for goods-in, batch fESIDs otherwise. Batches
// come back oldest first whatever order they were ticked in. FillExpendableBillLine finds these
// columns by name, so a renamed or dropped one must be changed there too.
BoundStatement BatchBillForm::pickedRows(const QStringList& ids)
{
    QVariantList values;
    const QString marks = batchIdList(ids, &values);
    if (shape().kind == StockBillKind::GoodsIn)
        return BoundStatement(QStringLiteral("SELECT fEID, fENo, fEName, fESpecMod, fEUnit FROM v_ExpendableOrder "
                                             "WHERE fEID IN (%1)")
                                  .arg(marks),
                              values);
    return BoundStatement(QStringLiteral("SELECT fESID, fENo, fEName, fESpecMod, fEUnit, fEPrice, fEQty FROM "
                                         "v_ExpendableStockOrder WHERE fESID IN (%1) ORDER BY fEDate, fESID")
                              .arg(marks),
                          values);
}

QString BatchBillForm::duplicateColumn() const
{
    // An item already on a goods-in bill is skipped; a batch picked again gives another line.
    return shape().kind == StockBillKind::GoodsIn ? QStringLiteral("dfENo") : QString();
}

// Writes one record of the pickedRows result into an existing grid row. The descriptive cells are
// common to all kinds; the quantities then depend on the kind.
void BatchBillForm::FillExpendableBillLine(const Recordset& row, int rowIndex, int gridRow)
{
    const auto v = [&](const char* column) { return row.textAt(rowIndex, row.indexOf(QString::fromLatin1(column))); };
    setCell(fpSpread2, QStringLiteral("dfENo"), gridRow, v("fENo"));
    setCell(fpSpread2, QStringLiteral("dfEName"), gridRow, v("fEName"));
    setCell(fpSpread2, QStringLiteral("dfESpecMod"), gridRow, v("fESpecMod"));
    setCell(fpSpread2, QStringLiteral("dfEUnit"), gridRow, v("fEUnit"));
    // The goods-in query selects no price, quantity or batch id, so the lookups below must not run
    // for it.
    if (shape().kind == StockBillKind::GoodsIn)
        return; // price and quantity are typed
    const QString price =
        BatchPrice::fromValue(row.valueAt(rowIndex, row.indexOf(QStringLiteral("fEPrice")))).toPlainString();
    const QString rest =
        Quantity::fromValue(row.valueAt(rowIndex, row.indexOf(QStringLiteral("fEQty")))).toPlainString();
    setCell(fpSpread2, QStringLiteral("dfEPrice"), gridRow, price);
    setCell(fpSpread2, QStringLiteral("dfESID"), gridRow, v("fESID"));
    switch (shape().kind) {
    case StockBillKind::Issue:
        setCell(fpSpread2, QStringLiteral("dfEQty"), gridRow, rest);
        break;
    case StockBillKind::Scrap:
        setCell(fpSpread2, QStringLiteral("dfEQty"), gridRow, QStringLiteral("1"));
        break;
    case StockBillKind::Count:
        setCell(fpSpread2, QStringLiteral("dfEOldQty"), gridRow, rest);
        setCell(fpSpread2, QStringLiteral("dfENewQty"), gridRow, rest);
        setCell(fpSpread2, QStringLiteral("dfEDifQty"), gridRow, QStringLiteral("0"));
        setCell(fpSpread2, QStringLiteral("dfEDifMoney"), gridRow, QStringLiteral("0"));
        break;
    case StockBillKind::GoodsIn:
        break;
    }
}

// Stops at the first incomplete line and names its item in the message. Only emptiness is tested,
// so a typed 0 passes.
bool BatchBillForm::CheckReceiptLinePrices()
{
    for (int r = 1; r <= fpSpread2->maxRows(); ++r) {
        // Hidden rows are not part of the check and may lack a price or quantity.
        if (fpSpread2->rowHidden(r))
            continue;
        const QString name = fpSpread2->getText(4, r);
        if (fpSpread2->getText(7, r).isEmpty()) {
            batchFormSay(this, name + QStringLiteral(",请输入入库单价！"));
            return false;
        }
        if (fpSpread2->getText(8, r).isEmpty()) {
            batchFormSay(this, name + QStringLiteral(",请输入入库数量！"));
            return false;
        }
    }
    return true;
}

// The price check comes first and can stop a goods-in save by itself; otherwise the base class's
// checks still have the last word.
bool BatchBillForm::CheckExpendableBillAction(int action)
{
    if (action == ModeSave && shape().kind == StockBillKind::GoodsIn && !CheckReceiptLinePrices())
        return false;
    return StockBillForm::CheckExpendableBillAction(action);
}

void BatchBillForm::RecalcExpendableLineMoney()
{
    if (!linesInCode()) {
        StockBillForm::RecalcExpendableLineMoney();
        return;
    }
    const std::optional<BatchPrice> price = BatchPrice::parse(txtfEPrice->text());
    const std::optional<Quantity> qty = Quantity::parse(txtfEQty->text());
    if (price && qty) {
        // Exact: the product rounded once to the cent, halves away from zero.
        txtfEMoney->setText(price->timesTo<Money::places>(*qty).toString());
    } else {
        // If either box does not parse, both are read by their leading numbers, so an empty or
        // half-typed box counts as 0 and the amount still shows two decimals.
        txtfEMoney->setText(
            QString::number(batchLeadingNumber(txtfEPrice->text()) * batchLeadingNumber(txtfEQty->text()), 'f', 2));
    }
}

// Dereferences MainConnection, so a connection must exist before posting.
PostResult BatchBillForm::postBill(const QString& billId)
{
    return PostBatchBill(*MainConnection, shape(), billId, CurrentUserId);
}

void BatchBillForm::UnpostBatchReceipt()
{
    // The qualifier is needed: inside this method the plain name would find the member itself, not
    // the free function.
    const PostResult r = temvora::UnpostBatchReceipt(*MainConnection, txtBillNo->text());
    // The choice of box depends on the wording: a failure whose message contains this text is
    // shown as a plain notice, any other failure as an error. Rewording that message changes the
    // branch.
    if (r.outcome == PostOutcome::Failed && !r.message.contains(QLatin1String("旧版本")))
        ShowError(r.message, QString(), this);
    else if (!r.message.isEmpty())
        batchFormSay(this, r.message);
    // Runs whatever the outcome was, also after a failure.
    imgSearch_Click();
}

void BatchBillForm::printBill()
{
    if (!linesInCode()) {
        StockBillForm::printBill();
        return;
    }
    const bool issue = shape().kind == StockBillKind::Issue;
    if (txtBillNo->text().trimmed().isEmpty()) {
        batchFormSay(this, issue ? QStringLiteral("请选择要打印的出库单") : QStringLiteral("请选择要打印的入库单"));
        return;
    }
    QWidget* w = FormRegistry::instance().create(PrintoutFormName(), this);
    if (!w)
        return;
    // The values are passed as properties by name, so this code needs no knowledge of the
    // printout's class. They must be set before exec, which blocks until the dialog closes.
    w->setProperty("inPPRptTitle", issue ? QStringLiteral("出库单") : QStringLiteral("入库单"));
    w->setProperty("inBillId", txtBillNo->text().trimmed());
    w->setProperty("inBillStyle", issue ? 2 : 1);
    w->setProperty("inIsOrder", true);
    if (auto* dialog = qobject_cast<QDialog*>(w))
        dialog->exec();
    // The form has this window as parent and would otherwise stay alive until the window closes,
    // one more for each print. A widget that is no dialog is deleted without being shown.
    delete w;
}

void RegisterBatchStockBills()
{
    // Comes first because each window's constructor asks BatchBillShape for its shape.
    AddBatchBillShapes();
    FormRegistry& forms = FormRegistry::instance();
    forms.add(QStringLiteral("frm_Exp_ExpendableRukuOrder"), FormKind::MdiChild,
              [](QWidget* parent) { return new frm_Exp_ExpendableRukuOrder(parent); });
    forms.add(QStringLiteral("frm_Exp_ExpendableChukuOrder"), FormKind::MdiChild,
              [](QWidget* parent) { return new frm_Exp_ExpendableChukuOrder(parent); });
    forms.add(QStringLiteral("frm_Exp_ExpendableBaofeiOrder"), FormKind::MdiChild,
              [](QWidget* parent) { return new frm_Exp_ExpendableBaofeiOrder(parent); });
    forms.add(QStringLiteral("frm_Exp_ExpendablePanDianOrder"), FormKind::MdiChild,
              [](QWidget* parent) { return new frm_Exp_ExpendablePanDianOrder(parent); });
    forms.add(QStringLiteral("frm_Exp_ExpendableSelectChukuOrder"), FormKind::Modal,
              [](QWidget* parent) { return new frm_Exp_ExpendableSelectChukuOrder(parent); });
    RegisterExpendableBillPrintout();
}

} // namespace temvora
