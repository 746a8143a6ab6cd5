// The stock-check execution form: one check carried through its count with the
// handheld terminal. It writes Assets.txt and CheckBase.txt and sends them,
// fetches Inventory.txt and compares it with the check's rows (found, missing,
// surplus), proposes a disposal per row, saves, and processes: found assets are
// transferred to their found sites, missing ones scrapped as lost on one bill per
// run. The comparison, the files and the stored side are plain classes beside it
// (StockCheckCompare, StockCheckFiles, StockCheckStore); the form binds them to
// its grid by the column ids of the execution grid "RS05000032".
#pragma once

#include "core/BoundStatement.h"
#include "linkctl/Pravlink.h"
#include "terminal/StockCheckCompare.h"
#include "terminal/StockCheckWidgets.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

namespace temvora {

class TAVIXuclDataSelect;
class uclProgressOnlyCaption;
class uclProgressWithCaption;

class frm_Bus_StockCheckExec : public QWidget, public StockCheckHeaderControls {
    Q_OBJECT
    Q_PROPERTY(int inPPFormOprClass MEMBER inPPFormOprClass)

public:
    explicit frm_Bus_StockCheckExec(QWidget* parent = nullptr);

    int inPPFormOprClass = 0;
    QString inPPID;

    Q_INVOKABLE bool LoadMe(const QString& checkId);
    void OprationIt(int state);

    // The terminal exchange.
    bool ExportCheckFiles(const QString& checkId, QString folder);
    void SendCheckFiles();
    bool FetchInventoryFile();
    bool ClearTerminalScans();
    // The comparison and disposal.
    bool LoadInventoryFile(QString folder);
    void ProposeDisposal();
    bool SaveStockCheck();
    void ApplyDisposal();
    bool HasCheckResults();
    bool ClearCheckResults();

    void Toolbar2_ButtonClick(const QString& key);
    void Toolbar3_ButtonClick(const QString& key);
    void chkMultiSelectMode_Click();
    void chkSelectAll_Click();
    void cmbTerminal_Click();

    // The grid's rows as the comparison sees them, and back.
    std::vector<StockCheckRow> gridRows() const;
    void setGridRows(const std::vector<StockCheckRow>& rows);
    // Tests: the disposal's failure seam, handed to every run.
    std::function<bool(size_t row)> disposalFaultHook;

    QAction* toolbarButton(QToolBar* bar, const QString& key) const;

    QLabel* Label1;
    QLabel* lblCaption[5];
    QComboBox* cmbTerminal;
    QCheckBox* chkMultiSelectMode;
    QCheckBox* chkSelectAll;
    uclProgressWithCaption* uclProgressWithCaption1;
    uclProgressOnlyCaption* uclProgressOnlyCaption1;
    QToolBar* Toolbar2;
    QToolBar* Toolbar3;
    QTimer* Timer1;
    Pravlink Pravlink1;

protected:
    bool formKey(QKeyEvent* event);
    void showEvent(QShowEvent* event) override;

private:
    void showWait(const QString& text);
    void hideWait();
    bool isWinCe() const;
    void setEnabledFields(bool on);
    // Writes rows into the grid; with shown (what the grid holds now, as
    // gridRows() read it) only the cells that differ are written.
    void writeGridRows(const std::vector<StockCheckRow>& rows, const std::vector<StockCheckRow>* shown);

    bool shownOnce_ = false;
    int selCol_ = 0;             // the position of the selection column "sn"
    BoundStatement lastFill_;
};

} // namespace temvora
