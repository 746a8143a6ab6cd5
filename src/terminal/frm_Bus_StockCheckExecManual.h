// Manual stock counting ("手工盘点操作"): the detail rows of one check, each marked
// by hand as found ("正常") at a site picked from the site tree, or as missing
// ("缺失"); marking a row also proposes its disposal (transfer when found at another
// site, scrapping when missing). The save writes the header and every row in one
// transaction, with the save of the execution form. No terminal, no disposal.
#pragma once

#include "basedata/TreePickResult.h"
#include "core/BoundStatement.h"
#include "terminal/StockCheckWidgets.h"

#include <QString>
#include <QWidget>
#include <functional>

namespace temvora {

class TAVIXuclDataSelect;
class uclProgressWithCaption;

class frm_Bus_StockCheckExecManual : public QWidget, public StockCheckHeaderControls {
    Q_OBJECT
    Q_PROPERTY(int inPPFormOprClass MEMBER inPPFormOprClass)
    Q_PROPERTY(QString inPPID MEMBER inPPID)
public:
    explicit frm_Bus_StockCheckExecManual(QWidget* parent = nullptr);

    int inPPFormOprClass = 0;
    QString inPPID;

    // --- controls ------------------------------------------------------------------------------
    QLabel* lblTitle;
    QComboBox* cmbResults;
    QLineEdit* txtfStoreSiteID;
    QLineEdit* txtfStoreSiteNo;
    QLineEdit* txtfStoreSiteName;
    QToolButton* imgSearchStoreSite;
    QToolButton* imgOK;
    uclProgressWithCaption* uclProgressWithCaption1;
    QToolBar* Toolbar3;
    QTimer* Timer1;
    QAction* toolbarAction(const QString& key) const;

    // The site picker (tests replace it): opens the storage-site tree with the
    // preset id and tells how it ended.
    std::function<TreePickResult(const QString& presetId, QWidget* parent)> pickSite;

    // --- operations ------------------------------------------------------------------------------
    Q_INVOKABLE void LoadMe(const QString& checkId);
    void OprationIt(int op);
    // Shows the active row's result and site in the entry fields.
    void GridRowClicked();
    void SearchStoreSite();
    // Applies the entry fields to the active row and moves to the next row.
    void ApplyEntry();
    void Toolbar3_ButtonClick(const QString& key);
    // The statement the grid was last filled with (for the export).
    const BoundStatement& gridStatement() const { return gridStatement_; }

protected:
    bool formKey(QKeyEvent* event);

private:
    int col(const char* id) const;
    QString cell(int row, const char* id) const;
    void setCell(int row, const char* id, const QString& text);
    bool save();
    void setTempAndEnabled(bool clear, bool enabled);

    BoundStatement gridStatement_;
};

} // namespace temvora
