// The item lists of the two stock models, frm_Exp_Expendable (general) and
// frm_Exp_ExpendableOrder (batch): the category tree ordered by number, the items
// of the clicked category and everything below it with the totals row, and the
// commands add (a leaf category must be selected), update, delete (refused while
// bills or batches name the item), print and export of the last listing. The list
// opens a new item editor for every add and update, beside itself.
#pragma once

#include "consumables/ConsumableCatalog.h"

#include <QPointer>
#include <QWidget>

class QToolBar;
class QTreeWidgetItem;

namespace temvora {

class ItemBrowser;
class SpreadGrid;

class ItemListForm : public QWidget {
    Q_OBJECT
public:
    ItemListForm(StockModel model, QWidget* parent = nullptr);

    StockModel model() const { return model_; }
    ItemBrowser* browser() const { return browser_; }
    SpreadGrid* grid() const;
    QToolBar* Toolbar1 = nullptr;

    // The last listing: its condition and what the fill ran (empty before).
    const BoundStatement& lastCondition() const { return condition_; }
    const BoundStatement& lastStatement() const { return statement_; }

    // --- commands -------------------------------------------------------------------------
    void listNode(QTreeWidgetItem* node);
    void addItem();
    void updateItem();
    void deleteItems();
    void printList();
    void exportList();
    void Toolbar1_ButtonClick(const QString& key);

    // The editor opened last (nullptr once it has closed).
    QWidget* lastEditor() const { return lastEditor_; }

private:
    bool handleKey(QKeyEvent* event);
    bool buttonShown(const QString& key) const;
    void openEditor(const QString& itemId, const QString& styleId);

    StockModel model_;
    ItemBrowser* browser_ = nullptr;
    BoundStatement condition_;
    BoundStatement statement_;
    QPointer<QWidget> lastEditor_;
};

class frm_Exp_Expendable : public ItemListForm {
    Q_OBJECT
public:
    explicit frm_Exp_Expendable(QWidget* parent = nullptr) : ItemListForm(StockModel::General, parent) {}
};

class frm_Exp_ExpendableOrder : public ItemListForm {
    Q_OBJECT
public:
    explicit frm_Exp_ExpendableOrder(QWidget* parent = nullptr) : ItemListForm(StockModel::Batch, parent) {}
};

} // namespace temvora
