// "数据导入": the asset template import window on the import frame. It holds the
// three options (kept in BarCode.INI, section IMPORTSET), runs the month test and
// the check pass of the template, and imports a checked workbook whole or not at
// all. The texts are Chinese in both languages, as the import forms are.
#pragma once

#include "import/AssetTemplate.h"
#include "import/ImportFrame.h"

class QCheckBox;
class QLabel;

namespace temvora {

class frmImportData : public ImportFrame {
    Q_OBJECT
public:
    explicit frmImportData(QWidget* parent = nullptr);

    static ImportFormTraits Traits();

    QLabel* Label5 = nullptr;
    QCheckBox* chkIndex1 = nullptr;
    QCheckBox* chkIndex2 = nullptr;
    QCheckBox* chkSplit = nullptr;

    // The state the check pass leaves for the import.
    QString TemplateVersion;
    bool HasDepartmentCode = false;
    bool HasStoreSiteCode = false;
    bool HasComputerColumns = false;
    std::array<int, TemplateColumnCount> ColumnMap{};

    void LoadImportSettings();
    // False (and the operator told) when BarCode.INI cannot be written.
    bool SaveImportSettings();
    bool CheckTemplateFile();
    void ImportButtonClick() { imgImport_Click(); }
    TemplateOptions options() const;

protected:
    bool runCheck() override { return CheckTemplateFile(); }
    void runImport() override;
    void afterImport() override { SaveImportSettings(); }

private:
    void indexClicked(QCheckBox* clicked);
    TemplateLayout layout_;
};

} // namespace temvora
