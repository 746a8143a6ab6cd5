// The settings form: sort orders of the base-data trees, the warranty reminder,
// which asset values the browse may change, the advanced search and whether the
// asset browse opens after the login. Saving checks every value first, writes all
// eleven rows in one transaction and changes SystemSettings only after the commit.
#pragma once

#include "core/SystemSettings.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class QPushButton;

namespace temvora {

class Connection;

class frmSystemSet : public QDialog {
    Q_OBJECT
public:
    explicit frmSystemSet(QWidget* parent = nullptr);

    QTabWidget* SSTab1;
    QComboBox* cmbDepartmentSort;
    QComboBox* cmbStoreSiteSort;
    QComboBox* cmbKeeperSort;
    QRadioButton* optWarrantyReminderYes;
    QRadioButton* optWarrantyReminderNo;
    QComboBox* cmbWarrantyReminderMode;
    QLineEdit* txtWarrantyReminderDay;
    QLineEdit* txtWarrantyReminderMonth;
    QCheckBox* chkMoneyModify;
    QCheckBox* chkDateModify;
    QRadioButton* optOldAdvancedSearch;
    QRadioButton* optNewAdvancedSearch;
    QCheckBox* chkRunAssetsBrowse;
    QPushButton* imgOK;
    QPushButton* imgExit;

    void imgOK_Click();
    void imgExit_Click();

private:
    void showValues();
    void applyEnabling();
};

// The settings as the form shows them, validated; false with *error naming the
// first value that is not a whole number in the 16-bit range.
bool ReadSettingsForm(const frmSystemSet& form, SystemSettingsRecord* out, QString* error);
// Writes the eleven edited rows in one transaction (a missing row is not created).
bool SaveSystemSettings(Connection& conn, const SystemSettingsRecord& values, QString* error);

} // namespace temvora
