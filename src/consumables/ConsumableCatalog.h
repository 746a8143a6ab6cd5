// The consumables catalogue without windows: the two stock models and their item
// tables, the category tree loader every consumables window fills its tree with,
// the listing conditions by category path, item number proposals, the item store
// and delete, and the store of the consumables settings. The forms of this area
// and the stock bills call these.
//
// Category paths end with the category's own id ("A.X.Y"), so a category's path
// alone selects its subtree of categories and, through fEStyleIDPath of the item
// views, of items.
#pragma once

#include "basedata/CodeTree.h"
#include "consumables/stock/StockModel.h"
#include "core/BoundStatement.h"
#include "core/Connection.h"

#include <QString>
#include <QStringList>

class QTreeWidgetItem;

namespace temvora {

class CodeTreeView;

// --- the stock models ----------------------------------------------------------------

struct ItemModelShape {
    StockModel model;
    QString table;        // "tExpendable"
    QString view;         // "v_Expendable"
    QString serialKey;    // T_SysNo counter of new ids
    QString reportKey;    // grid definition of lists and pickers
    int referenceKind;    // IsIdReferenced kind guarding the item number
    bool hasStock;        // price and quantity on the item
};

const ItemModelShape& ItemModelOf(StockModel model);
// The model the settings choose now: "1" the batch model, anything else general.
StockModel CurrentStockModel();
// The consumables' category tree.
const CodeTreeShape& ConsumableTreeShape();

// --- the category tree -------------------------------------------------------------------
enum class StyleOrder { ByNumber, ById };

// What a node of a consumables tree stands for: the root, a category or (in the
// batch trees) a batch-model item. Category and item ids come from counters of one
// shape, so an item node's key is not its id; read both through these.
enum class StyleNodeKind { Root, Category, Item };
StyleNodeKind StyleNodeKindOf(const QTreeWidgetItem* node);
QString StyleNodeIdOf(const QTreeWidgetItem* node);

// Fills the tree with the root "A" ("所有分类" / "All Style") and every category,
// each under its stored parent whatever the order (a category whose parent is
// missing hangs under the root), siblings by number or by id; with numbered
// captions a category shows "[number]name". With batchItems every batch-model item
// hangs below its category, after the sub-categories, in the order the table
// gives them (a tree of many items is read once and never sorted). Every node
// is expanded. False with *error when a table cannot be read (the tree then holds
// the root alone).
bool LoadExpendableStyleTree(CodeTreeView* tree, Connection& conn, StyleOrder order, bool numbered,
                             bool batchItems, QString* error);

// --- listing ---------------------------------------------------------------------------------
// The stored path of a category; "" for the root, an unknown id or a failed read.
QString CategoryPath(Connection& conn, const QString& styleId);
// The rows of an item view under a category path: " where <subtree> order by fENo";
// an empty path (the root) lists every item whose category path is set. With
// inStockOnly only items whose fEQty is above 0 (general model).
BoundStatement ItemListCondition(const QString& path, bool inStockOnly = false);

// --- item numbers --------------------------------------------------------------------------------
// A category's proposal: its number followed by its sequence, at least six digits.
QString ProposedItemNo(const QString& styleNo, qint64 maxId);
// The proposal of a category read from the table; "" when there is no such row.
bool ReadCategoryProposal(Connection& conn, const QString& styleId, QString* styleName, QString* proposal,
                          QString* error);
// The number after a stored one: its trailing run of digits plus one, as wide as
// it was at least ("007" 008, "099" 100, "A-09" A-10); fallback when it ends in no
// digit.
QString NextItemNo(const QString& stored, const QString& fallback);

// A decimal of a price or quantity box: blanks around it allowed, empty is 0, no
// sign, at most places decimals. False when the text is no such number.
bool ParseBoxDecimal(const QString& text, int places, QString* normalized);

// --- storing an item -------------------------------------------------------------------------------
struct ItemInput {
    QString id;          // "" for a new item
    QString no;
    QString name;
    QString styleId;
    QString styleName;   // the category box, as shown
    QString specMod;
    QString unit;
    QString supply;
    QString price;       // general model, new items only
    QString qty;
    QString remark;
};

enum class ItemSave { Saved, Refused, NotFound, Failed };

struct ItemSaveResult {
    ItemSave outcome = ItemSave::Failed;
    QString message;     // what the operator is told when not saved
    QString focusBox;    // the box the refusal concerns ("txtEName"); "" none
    QString id;          // the stored item's id
    QString nextNo;      // after a new item: the proposal for the next one
};

// Checks and stores one item in one transaction. A new item draws its id and
// raises its category's sequence; price and quantity are written only then, so a
// posting made while an editor was open is never overwritten. A number another
// item of the model bears is refused, and so is a new number or category for an
// item that bills or batches already name.
ItemSaveResult SaveExpendableItem(Connection& conn, StockModel model, const ItemInput& input);

// --- deleting items ---------------------------------------------------------------------------------
enum class ItemDelete { Deleted, InUse, Failed };
// Deletes one item unless bills or batches name its number (the model's kind).
ItemDelete DeleteExpendableItem(Connection& conn, StockModel model, const QString& id, const QString& no,
                                QString* error);

// --- settings -------------------------------------------------------------------------------------------
// Writes ExpendableDspName and ExpendableMode into T_SystemSet in one transaction;
// on success SystemSettings takes the values, on failure nothing changes.
bool SaveExpendableSettings(Connection& conn, const QString& displayWord, const QString& mode, QString* error);

} // namespace temvora
