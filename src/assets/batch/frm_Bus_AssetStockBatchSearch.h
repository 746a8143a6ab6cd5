// The batch-number picker of the add-batch editor: every add-batch number, newest
// first, narrowed by a typed part of the number.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace temvora {

class SpreadGrid;

class frm_Bus_AssetStockBatchSearch : public QDialog {
    Q_OBJECT
public:
    explicit frm_Bus_AssetStockBatchSearch(QWidget* parent = nullptr);

    // After the dialog closes: the chosen number, "" when closed without a choice.
    QString inPPSearchString;

    QLineEdit* txtSearch = nullptr;
    SpreadGrid* fpSpread1 = nullptr;
    QPushButton* imgQuery = nullptr;
    QPushButton* imgSelect = nullptr;
    QPushButton* imgCancel = nullptr;

    void Query();
    void Select();

private:
    void list(const QString& part);
};

} // namespace temvora
