// The asset category editor: the category tree with the barcode head and counter,
// service years and residual rate, default department, site and keeper of each
// category, and the labels of up to 30 extension attributes ("fextend01" to
// "fextend30") on a second page. A label removed with the minus button stays in
// the grid, hidden, until the category is saved, which deletes it.
#pragma once

#include "basedata/CodeTreeEditor.h"

class QPushButton;
class QTabWidget;

namespace temvora {

class SpreadGrid;
class uclDepartmentSelect;
class uclKeeperSelect;
class uclStorageSite;

class frm_Bas_tStyle : public CodeTreeEditor {
    Q_OBJECT
public:
    explicit frm_Bas_tStyle(QWidget* parent = nullptr);

    SpreadGrid* labelGrid() const { return grid_; }
    uclDepartmentSelect* departmentPicker() const { return department_; }
    uclStorageSite* sitePicker() const { return site_; }
    uclKeeperSelect* keeperPicker() const { return keeper_; }
    QTabWidget* tabs() const { return tabs_; }

    // The label buttons: a new label row after the last slot, hiding the active
    // row, and the row count.
    void AddExtendRow();
    void ReduceExtendRow();
    void ShowExtendRowCount();

protected:
    void buildDetail(QVBoxLayout* column) override;
    void clearDetail() override;
    bool showRow(const QString& id, QString* error) override;
    bool checkSave() override;
    TreeWrite writeNode(QString* id, QString* error) override;
    void showRoot() override;

private:
    void resetGrid();

    QTabWidget* tabs_ = nullptr;
    SpreadGrid* grid_ = nullptr;
    uclDepartmentSelect* department_ = nullptr;
    uclStorageSite* site_ = nullptr;
    uclKeeperSelect* keeper_ = nullptr;
};

CodeTreeEditorOptions CategoryEditorOptions();

} // namespace temvora
