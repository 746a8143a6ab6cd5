// "基础资料导入－供应商数据": the supplier template import on the import frame,
// opened from the firm editor's "import" key. Chinese texts in both languages.
#pragma once

#include "import/ImportFrame.h"
#include "import/SupplierTemplate.h"

namespace temvora {

class SheetData;

class frmImportBaseData : public ImportFrame {
    Q_OBJECT
public:
    explicit frmImportBaseData(QWidget* parent = nullptr);
    static ImportFormTraits Traits();

    bool CheckSupplierTemplate();
    void ImportSupplierTemplate();

protected:
    bool runCheck() override { return CheckSupplierTemplate(); }
    void runImport() override { ImportSupplierTemplate(); }

private:
    SupplierColumns columns_{};
};

} // namespace temvora
