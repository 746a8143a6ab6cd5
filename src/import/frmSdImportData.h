// "数据导入" of the national-standard classification: the national-standard asset
// template import on the import frame. The main menu opens it instead of the
// ordinary template import when the database's scheme is "STANDARD". Chinese
// texts in both languages.
#pragma once

#include "import/ImportFrame.h"

class QCheckBox;

namespace temvora {

class SheetData;

class frmSdImportData : public ImportFrame {
    Q_OBJECT
public:
    explicit frmSdImportData(QWidget* parent = nullptr);
    static ImportFormTraits Traits();

    QCheckBox* chkSplit = nullptr;

    bool CheckStandardTemplateFile();

protected:
    bool runCheck() override { return CheckStandardTemplateFile(); }
    void runImport() override;
};

} // namespace temvora
