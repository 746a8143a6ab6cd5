// The consumables pickers: one modal dialog design ("选择低值易耗品") in which the
// operator browses the category tree and ticks rows of a grid; "确认" returns
// the ids of column 1, "退出" returns nothing. ItemPickerBase holds the window,
// the modes and the way the choice is returned; a picker says what a node lists.
// The item pickers of the two stock models are frm_Exp_ExpendableSelect (general,
// optionally items in stock only) and frm_Exp_ExpendableSelectOrder (batch).
//
// Results, read after exec():
//  - OutPPIDClass: nullopt when nothing was chosen (closed, "退出", nothing
//    ticked); else the ticked rows' ids in grid order when multi-select mode and
//    inPPIsClassRtn are on, an empty collection otherwise;
//  - inOutPPRtnID: single mode the chosen row's id; multi-select mode without
//    inPPIsClassRtn the caller's text with the ticked ids appended, "," between.
#pragma once

#include "consumables/ConsumableCatalog.h"
#include "core/KeyedCollections.h"

#include <QDialog>
#include <optional>

class QToolBar;
class QTreeWidgetItem;

namespace temvora {

class ItemBrowser;
class SpreadGrid;

class ItemPickerBase : public QDialog {
    Q_OBJECT
public:
    ~ItemPickerBase() override;

    // --- inputs, set before exec() -------------------------------------------------------
    bool inPPIsMultiSelect = false;
    bool inPPIsClassRtn = false;
    QString inOutPPRtnID;
    // --- output ---------------------------------------------------------------------------------
    std::optional<cls_Comm_Result> OutPPIDClass;

    ItemBrowser* browser() const { return browser_; }
    SpreadGrid* grid() const;
    QToolBar* Toolbar1 = nullptr;

    // The listing of a node (also the root's at opening).
    void listNode(QTreeWidgetItem* node);
    // "确认": test and return the choice, then close.
    void confirm();

protected:
    // reportKey: the grid definition; batchItems: the tree shows batch-model items.
    ItemPickerBase(const QString& formName, const QString& reportKey, bool batchItems, QWidget* parent);

    // What a node lists: the condition of the grid definition's query. The root
    // is known by being the root, in either language.
    virtual BoundStatement conditionOf(StyleNodeKind kind, const QString& id) = 0;

    // Loads the tree and lists the root, then enters multi-select mode when asked;
    // called by exec().
    void opening();

public:
    int exec() override;

private:
    bool hasChosenItems() const;
    void returnChosenItems();

    ItemBrowser* browser_ = nullptr;
    bool batchItems_ = false;
    bool opened_ = false;
};

// The item pickers of the catalogue.
class ItemPicker : public ItemPickerBase {
    Q_OBJECT
public:
    ItemPicker(StockModel model, QWidget* parent = nullptr);
    // General model: only items whose stock is above 0.
    bool SelectNoZero = false;

protected:
    BoundStatement conditionOf(StyleNodeKind kind, const QString& id) override;

private:
    StockModel model_;
};

class frm_Exp_ExpendableSelect : public ItemPicker {
    Q_OBJECT
public:
    explicit frm_Exp_ExpendableSelect(QWidget* parent = nullptr) : ItemPicker(StockModel::General, parent) {}
};

class frm_Exp_ExpendableSelectOrder : public ItemPicker {
    Q_OBJECT
public:
    explicit frm_Exp_ExpendableSelectOrder(QWidget* parent = nullptr) : ItemPicker(StockModel::Batch, parent) {}
};

} // namespace temvora
