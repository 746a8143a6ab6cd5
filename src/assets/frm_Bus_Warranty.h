// The warranty reminder lists: assets whose warranty ends soon, which the operator
// ticks and confirms so that they are no longer reminded of, and the confirmed
// ones, where a confirmation is taken back. Both share the grid, the select-all box
// and the write loop; each writes the reminder flag of the ticked rows in one
// transaction, so a failure leaves the register as it was.
#pragma once

#include "formkit/FormWidgetClasses.h"

#include <QString>
#include <QWidget>

namespace temvora {

class uclProgressOnlyCaption;
class uclProgressWithCaption;

class WarrantyListForm : public QWidget {
    Q_OBJECT
public:
    ~WarrantyListForm() override;

    // --- controls ------------------------------------------------------------------
    QLabel* lblTitle = nullptr;
    QGroupBox* Frame2 = nullptr;                // "资产明细"
    QCheckBox* chkSelectAll = nullptr;
    SpreadGrid* fpSpread1 = nullptr;
    uclProgressWithCaption* uclProgressWithCaption1 = nullptr;
    QToolBar* Toolbar1 = nullptr;

    QAction* toolbarAction(const QString& key) const;

    // --- procedures ------------------------------------------------------------------
    // Lays the grid out without rows, then fills it from the list's query.
    void InitGrid();
    void LoadList();
    void chkSelectAll_Click();
    // A toolbar key, compared in lower case.
    void Toolbar1_ButtonClick(const QString& key);

    // Barcodes of the ticked rows, in grid order.
    QStringList tickedBarcodes() const;

protected:
    WarrantyListForm(QWidget* parent, const QString& name, const QString& heading, const QString& tickHeader);
    // The query of the list, run when the form loads.
    virtual QString listSql() const = 0;
    // Keys other than "save" and "exit"; false for a key the form does not know.
    virtual bool otherKey(const QString& key);
    // "save": the flag value written for the ticked rows and the box shown after.
    virtual int flagValue() const = 0;
    virtual QString savedMessage() const = 0;

    QAction* addToolbarButton(const QString& caption, const QString& key);
    void finishUi();      // exit button, theme, language; call at the end of the constructor

    QVBoxLayout* root_ = nullptr;

private:
    void saveFlags();
    QString tickHeader_;
};

// "即将过保资产列表": the assets of the login's reminder query.
class frm_Bus_WarrantyReminder : public WarrantyListForm {
    Q_OBJECT
public:
    explicit frm_Bus_WarrantyReminder(QWidget* parent = nullptr);

    QGroupBox* Frame1 = nullptr;                // "说明"
    QLineEdit* txtWarrantyReminderDay = nullptr;
    QLabel* lblDay = nullptr;
    uclProgressOnlyCaption* uclProgressOnlyCaption1 = nullptr;

protected:
    QString listSql() const override;
    bool otherKey(const QString& key) override;
    int flagValue() const override { return 1; }
    QString savedMessage() const override;
};

// "过保提醒已确认列表": every confirmed asset not scrapped, within the data scope.
class frm_Bus_WarrantyCheck : public WarrantyListForm {
    Q_OBJECT
public:
    explicit frm_Bus_WarrantyCheck(QWidget* parent = nullptr);

protected:
    QString listSql() const override;
    int flagValue() const override { return 0; }
    QString savedMessage() const override;
};

// The confirmed-reminders query for the given restriction clauses (as the group's
// rights give them, qualified with "tAssetsStock.").
QString BuildWarrantyConfirmedSql(const QString& departRestrict, const QString& styleRestrict);

// Sets the reminder flag of the assets with these barcodes, in one transaction.
// False with *error (and nothing changed) when a statement fails.
bool WriteWarrantyReminderFlags(const QStringList& barcodes, int flag, QString* error);

// Registers both lists and the printout with the form registry.
void RegisterWarrantyForms();

} // namespace temvora
