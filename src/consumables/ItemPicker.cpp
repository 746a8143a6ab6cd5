// The consumables pickers.
#include "consumables/ItemPicker.h"

#include "basedata/CodeTreeView.h"
#include "consumables/ItemBrowser.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "formkit/FormKeys.h"
#include "formkit/EditorForm.h"
#include "formkit/GridTheme.h"
#include "formkit/WindowFit.h"
#include "formkit/ToolbarMode.h"
#include "grid/SpreadGrid.h"
#include "grid/TickColumn.h"

#include <QAction>
#include <QCheckBox>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace temvora {

// A modal dialog that lets the operator choose one or several items from an ItemBrowser and hands
// their ids back. The caller sets the options first and then calls exec(), which prepares the tree
// and the first listing once through opening(). Each node click refills the grid with the
// condition supplied by conditionOf(). The select button and Enter on a row both end in confirm(),
// which writes the results before accepting, so they are ready when exec() returns.
ItemPickerBase::ItemPickerBase(const QString& formName, const QString& reportKey, bool batchItems, QWidget* parent)
    : QDialog(parent), batchItems_(batchItems)
{
    setObjectName(formName);
    setWindowTitle(QStringLiteral("选择低值易耗品"));
    setModal(true);
    browser_ = new ItemBrowser(reportKey, this);
    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setProperty("Tag", QStringLiteral("#top#left"));
    AddToolbarButton(Toolbar1, QStringLiteral("select"), QStringLiteral("确认"));
    AddStandardButtons(Toolbar1, {QStringLiteral("exit")});
    DecorateTreeToolbar(Toolbar1);
    auto* bar = new QHBoxLayout;
    bar->addStretch(1);
    bar->addWidget(Toolbar1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(browser_, 1);
    layout->addLayout(bar);
    resize(900, 560);
    FitWindowToGridsWhenShown(this);

    connect(browser_, &ItemBrowser::nodeClicked, this, &ItemPickerBase::listNode);
    connect(Toolbar1, &QToolBar::actionTriggered, this, [this](QAction* button) {
        const QString key = ToolbarKeyOf(button).toLower();
        if (key == QLatin1String("select"))
            confirm();
        else if (key == QLatin1String("exit"))
            reject();
    });
}

ItemPickerBase::~ItemPickerBase() = default;

SpreadGrid* ItemPickerBase::grid() const
{
    return browser_->fpSpread1;
}

void ItemPickerBase::opening()
{
    // Runs once, however often the dialog is executed. It cannot move into the constructor: the
    // caller's options are not set by then, and a base constructor would not reach the derived
    // class's conditionOf().
    if (opened_)
        return;
    opened_ = true;
    browser_->layOutEmpty();
    PrepareForm(this);
    // By keyboard: Tab reaches the two buttons (after the captions took the run's
    // language), Enter on a row confirms.
    PutToolbarInTabChain(Toolbar1, {{QStringLiteral("select"), QLatin1Char('O')}, {QStringLiteral("exit"), QLatin1Char('X')}});
    ChooseOnEnter(browser_->fpSpread1, [this] { confirm(); });
    QString error;
    if (!MainConnection
        || !LoadExpendableStyleTree(browser_->TreeView1, *MainConnection, StyleOrder::ById, false, batchItems_, &error))
        ShowError(MainConnection ? error : QStringLiteral("No database connection"), QString(), this);
    // Starts with the list for the root, before the tick column comes in.
    listNode(browser_->TreeView1->rootNode());
    browser_->chkMultiSelectMode->setVisible(inPPIsMultiSelect);
    // click() rather than setChecked(), because only a click emits the signal on which the browser
    // inserts the tick column and shows the box 全选.
    if (inPPIsMultiSelect)
        browser_->chkMultiSelectMode->click();
    SetGridTheme(browser_->fpSpread1);
}

int ItemPickerBase::exec()
{
    opening();
    return QDialog::exec();
}

void ItemPickerBase::listNode(QTreeWidgetItem* node)
{
    if (!node)
        return;
    const StyleNodeKind kind = StyleNodeKindOf(node);
    // Refilling leaves every row unticked, so only ticks made in the present listing count; those
    // of a category left behind are lost.
    browser_->fill(conditionOf(kind, StyleNodeIdOf(node)));
}

bool ItemPickerBase::hasChosenItems() const
{
    // Single selection always passes, since returnChosenItems() falls back to the first row and
    // deals with an empty grid itself.
    if (!browser_->chkMultiSelectMode->isChecked())
        return true;
    const SpreadGrid& g = *browser_->fpSpread1;
    for (int row = 1; row <= g.maxRows(); ++row)
        if (IsTicked(g, ItemBrowser::TickCol, row))
            return true;
    return false;
}

void ItemPickerBase::returnChosenItems()
{
    const SpreadGrid& g = *browser_->fpSpread1;
    // A fresh result each time, so ids from an earlier confirmation do not linger.
    OutPPIDClass = cls_Comm_Result();
    // With no row to choose, the id the caller passed in must not come back as if it had been
    // chosen.
    if (g.maxRows() == 0)
        inOutPPRtnID.clear();
    if (browser_->multiSelect()) {
        for (int row = 1; row <= g.maxRows(); ++row) {
            if (!IsTicked(g, ItemBrowser::TickCol, row))
                continue;
            // Column 1 holds the id and keeps its place, as the tick column is inserted behind it
            // as column 2.
            const QString id = g.getText(1, row);
            if (id.trimmed().isEmpty()) // the totals row
                continue;
            // The ids go either into the result object or into one text joined by commas. Starting
            // from an empty text, ticked rows with the ids 7 and 9 give "7,9"; a text that is
            // already filled is kept and added to.
            if (inPPIsClassRtn)
                OutPPIDClass->Add_text(id);
            else
                inOutPPRtnID = inOutPPRtnID.isEmpty() ? id : inOutPPRtnID + u',' + id;
        }
    } else if (g.maxRows() > 0) {
        // Without an active row the first one is returned, and here the id replaces the caller's
        // text.
        const int row = g.activeRow() > 0 ? g.activeRow() : 1;
        inOutPPRtnID = g.getText(1, row);
    }
}

void ItemPickerBase::confirm()
{
    // Nothing ticked ends the dialog as a cancel after the message, and the caller's values stay
    // untouched.
    if (!hasChosenItems()) {
        MessageRequest r;
        r.text = IsEnglish ? QStringLiteral("You select nothing!") : QStringLiteral("你没有选中任何数据！");
        r.parent = this;
        ShowMessage(r);
        reject();
        return;
    }
    returnChosenItems();
    accept();
}

// --- the item pickers ---------------------------------------------------------------------------

ItemPicker::ItemPicker(StockModel model, QWidget* parent)
    : ItemPickerBase(model == StockModel::Batch ? QStringLiteral("frm_Exp_ExpendableSelectOrder")
                                                : QStringLiteral("frm_Exp_ExpendableSelect"),
                     ItemModelOf(model).reportKey, false, parent),
      model_(model)
{
}

BoundStatement ItemPicker::conditionOf(StyleNodeKind kind, const QString& id)
{
    // The stock filter applies only when the caller asked for it and the model keeps a stock
    // quantity; for the other model the option has no effect.
    const bool inStock = SelectNoZero && ItemModelOf(model_).hasStock;
    if (kind == StyleNodeKind::Root)
        return ItemListCondition(QString(), inStock);
    // Without a connection the path stays empty as well, which leads to the empty list below.
    const QString path = MainConnection ? CategoryPath(*MainConnection, id) : QString();
    // A category gone meanwhile lists nothing.
    if (path.isEmpty())
        return BoundStatement(QStringLiteral(" where 1=2"));
    return ItemListCondition(path, inStock);
}

} // namespace temvora
