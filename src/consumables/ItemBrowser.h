// What the consumables item lists and pickers share: the category tree on the
// left, the frame "资产信息" with the item grid laid out from the model's grid
// definition, and below them the check boxes "多选模式" (the tick column as column
// 2) and "全选". The windows place it and add their toolbar; a click on a node
// asks them to list it.
#pragma once

#include "core/BoundStatement.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QGroupBox;
class QTreeWidgetItem;

namespace temvora {

class CodeTreeView;
class SpreadGrid;

class ItemBrowser : public QWidget {
    Q_OBJECT
public:
    // The position of the tick column in multi-select mode.
    static constexpr int TickCol = 2;

    explicit ItemBrowser(const QString& reportKey, QWidget* parent = nullptr);

    // --- controls (the names of the forms' design) -------------------------------------
    CodeTreeView* TreeView1 = nullptr;
    QGroupBox* Frame1 = nullptr;
    SpreadGrid* fpSpread1 = nullptr;
    QCheckBox* chkMultiSelectMode = nullptr;
    QCheckBox* chkSelectAll = nullptr;

    const QString& reportKey() const { return reportKey_; }

    // --- the grid ---------------------------------------------------------------------------
    // Lays the grid out from the definition with no rows.
    void layOutEmpty();
    // Fills the grid from the definition with the condition and the totals row;
    // the tick column comes back when multi-select mode is on, every row unticked.
    // Returns what ran (empty on failure).
    BoundStatement fill(const BoundStatement& condition);
    // The totals row under the list (the batch picker lists without one).
    bool withTotals = true;
    // The decimals of the price column ("dfEPrice"); -1: as its definition shows
    // money. The batch picker shows a batch's price with its three.
    int priceDecimals = -1;
    // Multi-select mode is on and the tick column is in place.
    bool multiSelect() const;
    // A row's cell of the column with that id ("dfEID"); "" when there is none.
    QString cellById(const QString& id, int row) const;

signals:
    // The operator clicked a node of the tree.
    void nodeClicked(QTreeWidgetItem* node);
    // Multi-select mode was switched by the operator.
    void multiSelectSwitched(bool on);

private:
    void multiSelectClicked();
    void showPriceDecimals();

    QString reportKey_;
};

} // namespace temvora
