// The item editors of the two stock models, frm_Exp_ExpendableAddOrEdit (general,
// with the opening price and stock) and frm_Exp_ExpendableAddOrEditOrder (batch):
// a window of its own beside the list. A new-item editor proposes the number from
// the category and, after each store, the number after the stored one, so a
// series of items of one category is entered in a row. Price and stock are typed
// only for a new item; afterwards the postings keep them. Texts are Chinese in
// both languages.
#pragma once

#include "consumables/ConsumableCatalog.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace temvora {

class ItemEditor : public QDialog {
    Q_OBJECT
public:
    // itemId: the item to edit ("" for a new item); styleId: a new item's category.
    ItemEditor(StockModel model, const QString& itemId, const QString& styleId, QWidget* parent = nullptr);

    QString inEId;
    QString inEStyleID;

    // --- controls ------------------------------------------------------------------------
    QLabel* Label1 = nullptr;
    QLineEdit* txtENo = nullptr;
    QLineEdit* txtEName = nullptr;
    QLineEdit* txtEStyleName = nullptr;
    QLineEdit* txtEStyleID = nullptr;
    QLineEdit* txtESpecMod = nullptr;
    QLineEdit* txtEUnit = nullptr;
    QLineEdit* txtESupply = nullptr;
    QLineEdit* txtEPrice = nullptr;   // general model only
    QLineEdit* txtEQty = nullptr;     // general model only
    QPlainTextEdit* txtRemark = nullptr;
    QPushButton* imgSearchClass = nullptr;
    QPushButton* imgSave = nullptr;
    QPushButton* imgQuit = nullptr;

    // --- operations -------------------------------------------------------------------------
    void ProposeExpendableItemNo(const QString& styleId);
    void LoadExpendableItem();
    bool SaveExpendableItem();
    void ClearExpendableItemInputs();
    void chooseCategory();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    StockModel model_;
};

} // namespace temvora
