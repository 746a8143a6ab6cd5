// The attached-asset dialog: one attached asset or component of a main asset,
// entered or changed in the basic fields, the extended attributes, the remark and
// up to five pictures. The opener hands it a record; confirming writes the
// controls back into that record, cancelling (the button or the close box)
// leaves the record as it was. The dialog reads code lists and lookups only; it
// never stores an asset.
//
//   frm_Bus_AssetsStock dialog(parent);
//   dialog.inoutPPclsPro = record;
//   dialog.inPPIsMultiAdd = copies > 1;
//   dialog.inPPMultiAddNum = copies;
//   dialog.exec();
//   if (!dialog.outPPIsCancel) ... take the record ...
#pragma once

#include "register/AssetRecord.h"

#include <QDialog>
#include <utility>
#include <vector>

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace temvora {

class AssetPicturesTab;
class SpreadGrid;

class frm_Bus_AssetsStock : public QDialog {
    Q_OBJECT
public:
    explicit frm_Bus_AssetsStock(QWidget* parent = nullptr);
    ~frm_Bus_AssetsStock() override;

    // --- set by the opener before the dialog is shown, read after it closed -----
    AssetRecordPtr inoutPPclsPro;  // the record shown, changed in place on confirming
    bool inPPIsMultiAdd = false;   // the entry adds a batch of several copies
    qint16 inPPMultiAddNum = 0;    // the number of copies of that batch (shown only)
    bool outPPIsCancel = true;     // false only after a confirm

    // Loads the lists and shows the record (done on the first show; callable
    // before it, e.g. to look at the controls). Runs once.
    void loadDialog();

    // --- the buttons -------------------------------------------------------------
    // imgEnter: tests the entry (the first failure shown, the dialog stays open),
    // copies the controls into the record and closes. False when refused.
    bool confirm();
    // imgCancel: closes without touching the record.
    void cancel();
    // The pickers of category, storage site, department and property-right unit.
    // The tree pickers of the picked fields, narrowed by findText when there is one.
    void pickCategory(const QString& findText = QString());
    void pickStoreSite(const QString& findText = QString());
    void pickDepartment(const QString& findText = QString());
    void pickPropertyRight(const QString& findText = QString());

    // --- controls (every one also reachable by its objectName) ---------------------
    QRadioButton* optAssetClass(int index) const { return index == 0 ? optAttached_ : optComponent_; }
    SpreadGrid* fpSpread1() const { return fpSpread1_; }
    AssetPicturesTab* Frame6() const { return pictures_; }
    QPushButton* imgEnter() const { return enter_; }
    QPushButton* imgCancel() const { return cancel_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void buildControls();
    void recalculate(int changed);
    QLineEdit* box(const char* name) const;
    // Lays the fields that may be hidden out after the others, the shown ones only.
    void placeShownTail();

    QGridLayout* frameGrid_ = nullptr;
    int tailStart_ = -1; // grid cell (three label-field pairs a line) of the first such field
    std::vector<std::pair<QWidget*, QWidget*>> tail_;
    QCheckBox* check_ = nullptr;
    bool loaded_ = false;
    bool loading_ = false;
    QRadioButton* optAttached_ = nullptr;
    QRadioButton* optComponent_ = nullptr;
    SpreadGrid* fpSpread1_ = nullptr;
    AssetPicturesTab* pictures_ = nullptr;
    QPushButton* enter_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

} // namespace temvora
