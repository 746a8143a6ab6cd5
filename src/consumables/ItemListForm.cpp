// The consumables item lists.
#include "consumables/ItemListForm.h"

#include "security/FormParts.h"
#include "basedata/CodeTreeView.h"
#include "consumables/ItemBrowser.h"
#include "consumables/ItemEditor.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "formkit/EditorForm.h"
#include "formkit/FormKeys.h"
#include "formkit/GridTheme.h"
#include "formkit/ToolbarMode.h"
#include "grid/ExcelExport.h"
#include "grid/SpreadGrid.h"
#include "grid/TickColumn.h"
#include "reportdef/frm_Prt_PrintView.h"
#include "security/Rights.h"

#include <QAction>
#include <QCheckBox>
#include <QKeyEvent>
#include <QToolBar>
#include <QVBoxLayout>

namespace temvora {

namespace {

} // namespace

// Joins an ItemBrowser with a toolbar to list the items of a category and to add, change, delete,
// print and export them. Buttons and keys end in Toolbar1_ButtonClick, and a double click goes
// straight to updateItem; keys and double clicks are first checked against the state of the
// button. Clicking a node runs listNode, which stores the condition for the print and the executed
// statement for the export. Adding and changing happen in separate ItemEditor windows, and the
// list is not refilled when one of them stores.
ItemListForm::ItemListForm(StockModel model, QWidget* parent) : QWidget(parent), model_(model)
{
    const ItemModelShape& shape = ItemModelOf(model);
    setObjectName(model == StockModel::Batch ? QStringLiteral("frm_Exp_ExpendableOrder")
                                             : QStringLiteral("frm_Exp_Expendable"));
    setWindowTitle(QStringLiteral("低值易耗品清单"));
    browser_ = new ItemBrowser(shape.reportKey, this);

    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    AddStandardButtons(Toolbar1, {QStringLiteral("add"), QStringLiteral("update"), QStringLiteral("save"),
                                  QStringLiteral("cancel"), QStringLiteral("delete"), QStringLiteral("print")});
    AddToolbarButton(Toolbar1, QStringLiteral("export"), QStringLiteral("导出"));
    AddStandardButtons(Toolbar1, {QStringLiteral("exit")});
    // These two come with the standard buttons but have no branch in Toolbar1_ButtonClick, so they
    // stay hidden.
    ToolbarButton(Toolbar1, QStringLiteral("save"))->setVisible(false);
    ToolbarButton(Toolbar1, QStringLiteral("cancel"))->setVisible(false);
    DecorateTreeToolbar(Toolbar1);
    if (QAction* e = ToolbarButton(Toolbar1, QStringLiteral("export")))
        e->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Toolbar1);
    layout->addWidget(browser_, 1);
    resize(980, 600);

    // 1. the columns without rows; 2. language; 3. the tree; 4. rights; 5. theme
    browser_->layOutEmpty();
    PrepareForm(this);
    QString error;
    // The connection is tested first, so it is dereferenced only when it exists; without one,
    // error is still empty and the fixed text is shown instead.
    if (!MainConnection
        || !LoadExpendableStyleTree(browser_->TreeView1, *MainConnection, StyleOrder::ByNumber, false, false, &error))
        ShowError(MainConnection ? error : QStringLiteral("No database connection"), QString(), this);
    if (MainConnection)
        ApplyOperateAuth(this, QStringLiteral("mnuExpendable"));
    // These keys are only the hints; handleKey() holds the ones that act, so a change to one must
    // be made in both.
    ShowKeysInToolTips(Toolbar1, {{QStringLiteral("add"), CtrlKey(Qt::Key_Insert)},
                                  {QStringLiteral("update"), PlainKey(Qt::Key_F2)},
                                  {QStringLiteral("delete"), CtrlKey(Qt::Key_Delete)},
                                  {QStringLiteral("exit"), CtrlKey(Qt::Key_End)}});
    SetGridTheme(browser_->fpSpread1);

    connect(Toolbar1, &QToolBar::actionTriggered, this,
            [this](QAction* button) { Toolbar1_ButtonClick(ToolbarKeyOf(button)); });
    connect(browser_, &ItemBrowser::nodeClicked, this, &ItemListForm::listNode);
    // Comes only from the operator's click on the box, as listNode() unchecks it without a signal.
    // Switching off empties the grid, while condition_ and statement_ keep the last listing for
    // print and export.
    connect(browser_, &ItemBrowser::multiSelectSwitched, this, [this](bool on) {
        if (!on)
            browser_->layOutEmpty();
    });
    // Only rows from 1 up open an editor, and only while the update button is available, so a
    // double click gives no more rights than the button.
    connect(browser_->fpSpread1, &SpreadGrid::dblClick, this, [this](int, int row) {
        if (row > 0 && buttonShown(QStringLiteral("update")))
            updateItem();
    });
    // The tree, the grid and the boxes use some of these keys themselves: the list sees them first.
    PreviewFormKeys(this, [this](QKeyEvent* event) { return handleKey(event); });
}

bool ItemListForm::handleKey(QKeyEvent* event)
{
    // Only Shift, Ctrl and Alt are compared. Qt also flags keys of the number pad, and without the
    // mask Ctrl with the pad's Delete would not count as Ctrl alone.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool ctrlAlone = mods == Qt::ControlModifier;
    QString button;
    if (event->key() == Qt::Key_F2)
        button = QStringLiteral("update");
    else if (ctrlAlone && event->key() == Qt::Key_Insert)
        button = QStringLiteral("add");
    else if (ctrlAlone && event->key() == Qt::Key_Delete)
        button = QStringLiteral("delete");
    else if (ctrlAlone && event->key() == Qt::Key_End)
        button = QStringLiteral("exit");
    // Other keys are left to the tree and the grid. A key matched above is reported as handled
    // even when its button is hidden or disabled, and then does nothing.
    if (button.isEmpty())
        return false;
    // A key acts only while its button is shown, so the rights bind it too.
    if (buttonShown(button))
        Toolbar1_ButtonClick(button);
    return true;
}

SpreadGrid* ItemListForm::grid() const
{
    return browser_->fpSpread1;
}

bool ItemListForm::buttonShown(const QString& key) const
{
    // Asks the action itself, so a button that is missing, hidden or disabled counts as not shown.
    QAction* b = ToolbarButton(Toolbar1, key);
    return b && b->isVisible() && b->isEnabled();
}

void ItemListForm::Toolbar1_ButtonClick(const QString& key)
{
    const QString k = key.toLower();
    if (k == QLatin1String("add"))
        addItem();
    else if (k == QLatin1String("update"))
        updateItem();
    else if (k == QLatin1String("delete"))
        deleteItems();
    else if (k == QLatin1String("print"))
        printList();
    else if (k == QLatin1String("export"))
        exportList();
    else if (k == QLatin1String("exit"))
        close();
}

void ItemListForm::listNode(QTreeWidgetItem* node)
{
    if (!node || !MainConnection)
        return;
    // A new listing always starts in single selection. setChecked() does not emit clicked, so the
    // browser's own handler does not run, and the steps it would take are done here: clear and
    // hide the second box and remove the column. They must precede the fill, which inserts the
    // column again while the box is checked.
    if (browser_->chkMultiSelectMode->isChecked()) {
        browser_->chkMultiSelectMode->setChecked(false);
        browser_->chkSelectAll->setChecked(false);
        browser_->chkSelectAll->hide();
        RemoveTickColumn(*browser_->fpSpread1, ItemBrowser::TickCol);
    }
    // An empty path has two meanings: for the root it stands for all categories, for a category it
    // means that none was found. The node kind must therefore be asked again below.
    const QString path = StyleNodeKindOf(node) == StyleNodeKind::Root
                             ? QString()
                             : CategoryPath(*MainConnection, StyleNodeIdOf(node));
    // A category gone meanwhile lists nothing rather than everything.
    condition_ = StyleNodeKindOf(node) != StyleNodeKind::Root && path.isEmpty()
                     ? BoundStatement(QStringLiteral(" where 1=2"))
                     : ItemListCondition(path);
    // The print needs the condition and the export the full statement that ran, so both are kept.
    statement_ = browser_->fill(condition_);
}

void ItemListForm::openEditor(const QString& itemId, const QString& styleId)
{
    // A window of its own: closing the list leaves its editors open.
    auto* editor = new ItemEditor(model_, itemId, styleId, nullptr);
    // Without a parent nobody else would delete the window, so it deletes itself on closing.
    // lastEditor_ is a QPointer and turns null when that happens.
    editor->setAttribute(Qt::WA_DeleteOnClose);
    lastEditor_ = editor;
    editor->show();
}

void ItemListForm::addItem()
{
    QTreeWidgetItem* node = browser_->TreeView1->currentItem();
    // A leaf here is a named category node without children; the root, an inner category or no
    // selection at all brings the message instead of an editor.
    const bool leaf = node && StyleNodeKindOf(node) == StyleNodeKind::Category && !node->text(0).isEmpty()
                      && node->childCount() == 0;
    if (!leaf) {
        security::Inform(this, QStringLiteral("必须指定到末节点类别，才能添加产品"));
        return;
    }
    openEditor(QString(), StyleNodeIdOf(node));
}

void ItemListForm::updateItem()
{
    SpreadGrid* g = grid();
    // Without an active row the first one is taken.
    const int row = g->activeRow() > 0 ? g->activeRow() : 1;
    const QString id = browser_->cellById(QStringLiteral("dfEID"), row).trimmed();
    // The totals row and an empty grid carry no item.
    if (g->maxRows() == 0 || id.isEmpty()) {
        security::Inform(this, QStringLiteral("无数据修改！"));
        return;
    }
    openEditor(id, QString());
}

void ItemListForm::deleteItems()
{
    SpreadGrid* g = grid();
    if (g->maxRows() == 0) {
        ShowNoDataToDelete(this);
        return;
    }
    // Asked once for the whole run, not for each ticked row.
    if (!ConfirmDelete(this))
        return;
    const bool multi = browser_->multiSelect();
    int row = multi ? 1 : (g->activeRow() > 0 ? g->activeRow() : 1);
    // The number of rows is taken before any is deleted and bounds the loop, while row moves on
    // only past rows that stay. With 4 rows and rows 2 and 3 ticked: row 1 is passed, row 2 is
    // deleted, old row 3 is now row 2 and is deleted too, and old row 4, now row 2, is passed. In
    // single selection exactly one row is examined.
    const int toExamine = multi ? g->maxRows() : 1;
    for (int examined = 0; examined < toExamine && row <= g->maxRows(); ++examined) {
        const QString id = browser_->cellById(QStringLiteral("dfEID"), row).trimmed();
        const bool ticked = !multi || IsTicked(*g, ItemBrowser::TickCol, row);
        // Skips the totals row, which has no id, and in multi-select mode the rows without a tick.
        if (id.isEmpty() || !ticked) {
            ++row;
            continue;
        }
        QString error;
        switch (DeleteExpendableItem(*MainConnection, model_, id, browser_->cellById(QStringLiteral("dfENo"), row),
                                     &error)) {
        // The first item that cannot be deleted ends the run. Rows deleted before it are already
        // gone from the grid, and the ticked rows after it are left untouched.
        case ItemDelete::InUse:
            ShowDataInUse(browser_->cellById(QStringLiteral("dfEName"), row), this);
            return;
        case ItemDelete::Failed:
            ShowError(error, QString(), this);
            return;
        case ItemDelete::Deleted:
            // The row below moves up into this place and is looked at next.
            g->deleteRows(row, 1);
            break;
        }
    }
}

void ItemListForm::printList()
{
    frm_Prt_PrintView view(this);
    view.inPPRptSetKey = ItemModelOf(model_).reportKey;
    view.inPPRptTitle = QStringLiteral("Asset Infomation");
    // Text and values belong together: the values fill the placeholders of the text, so one must
    // not be passed without the other.
    view.inPPWhereString = condition_.text;
    view.inPPWhereValues = condition_.values;
    view.inPPisTotal = true;
    view.inPPSpreadGrid = grid();
    view.exec();
}

void ItemListForm::exportList()
{
    // Before any listing the export takes every item, as the print does.
    BoundStatement statement = statement_;
    if (statement.isEmpty()) {
        const ItemModelShape& shape = ItemModelOf(model_);
        // With stock the column list reads "fESupply, fEPrice, fEQty, fRemark", without it
        // "fESupply, fRemark". The inserted part brings its own leading comma, so the list stays
        // valid when it is empty.
        statement = BoundStatement(QStringLiteral("SELECT fEID, fENo, fEName, fEStyleName, fESpecMod, fEUnit, "
                                                  "fESupply%1, fRemark FROM %2 order by fENo")
                                       .arg(shape.hasStock ? QStringLiteral(", fEPrice, fEQty") : QString(), shape.view));
    }
    ExportToExcel(statement, ItemModelOf(model_).reportKey);
}

} // namespace temvora
