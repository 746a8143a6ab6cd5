// The new-repair picker: assets that are not scrapped, within the group's data
// scope, found by site, barcode, department, category and serial number; the
// active row opens the repair editor for a new record, and "load" hands over to
// the send scans.
#pragma once

#include "transactions/common/BillListFrame.h"

#include <functional>

class QLabel;
class QLineEdit;
class QToolButton;

namespace temvora {

class uclDepartmentSelect;
class uclStorageSite;

class frm_Bas_Repair : public BillListFrame {
    Q_OBJECT
    Q_PROPERTY(QString strSql MEMBER strSql)
public:
    explicit frm_Bas_Repair(QWidget* parent = nullptr);

    QString strSql;   // "A" (set by the openers): the new-repair action acts

    SpreadGrid* fpSpread1;
    uclDepartmentSelect* uclDepartmentSelect1;
    uclStorageSite* uclStorageSite1;
    QLineEdit *txtSequece, *txtBarcode, *txtfStyleName, *txtfStyleID;
    QToolButton *imgSearchClass, *imgQuery;
    QLabel *labRepair, *labLend;

    // The query's statement with its values (for the tests and the benchmark).
    QString querySql(QVariantList* values) const;
    bool RunQuery();
    void NewRepair();

    // Seam: the editor for a new record of the asset.
    std::function<void(const QString& assetId)> openEditor;

protected:
    void onButton(const QString& key) override;
};

} // namespace temvora
