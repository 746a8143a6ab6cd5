// Correcting one add batch: pick the batch number, edit the common values and each
// asset's serial number and remark, save them all at once (SaveAddBatch). Serial
// numbers can also come from a sheet by barcode.
#pragma once

#include <QWidget>

#include <functional>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolBar;

namespace temvora {

class SpreadGrid;
class TAVIXuclDataSelect;
class uclDepartmentSelect;
class uclStorageSite;

class frm_Bus_AssetsStockBatch : public QWidget {
    Q_OBJECT
public:
    explicit frm_Bus_AssetsStockBatch(QWidget* parent = nullptr);

    QComboBox* cmbRegistNo = nullptr;
    QPushButton* cmdRegistsearch = nullptr;
    QGroupBox* Frame1 = nullptr;
    QLineEdit* txtfStyleID = nullptr;
    QLineEdit* txtfStyleName = nullptr;
    QPushButton* cmdSearchClass = nullptr;
    QLineEdit* txtfModSpec = nullptr;
    QLineEdit* txtfMoney = nullptr;
    QLineEdit* txtfRemain = nullptr;
    QLineEdit* txtfFixYears = nullptr;
    TAVIXuclDataSelect* udsfOrderDate = nullptr;
    uclStorageSite* uclStorageSite1 = nullptr;
    uclDepartmentSelect* uclDepartmentSelect1 = nullptr;
    SpreadGrid* fpSpread1 = nullptr;
    QPushButton* Command1 = nullptr;  // open the selected asset
    QPushButton* Command2 = nullptr;  // serial numbers from a sheet
    QToolBar* Toolbar1 = nullptr;

    // Lists the batch's main assets and fills the common values from the first.
    void chooseBatch(const QString& number);
    // Puts the serials of a sheet (barcode, serial) into the grid.
    void applySerialSheet(const std::vector<std::pair<QString, QString>>& sheet);
    // The serial numbers of the workbook at path (sheet "Sheet1", columns
    // "Barcode" and "Serial") into the grid; false with the error shown.
    bool importSerialsFrom(const QString& path);
    // Chooses the workbook to import (a file dialog unless a test sets it).
    std::function<QString(QWidget* parent)> chooseWorkbook;
    // The save as "update" and Ctrl+Enter run it.
    bool saveBatch();
    void Toolbar1_ButtonClick(const QString& key);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void loadBatch();
    void fillCommonValues();
    void importSerials();
};

} // namespace temvora
