// "资产浏览扫描导入导出": puts a chosen set of assets onto the terminal
// (ViewInfo.txt) so that a scan shows the asset there, and brings the terminal's
// scan log (ViewScan.txt) back into a grid for export. The database is only read.
#pragma once

#include "linkctl/Pravlink.h"

#include <QStringList>
#include <QWidget>

class QComboBox;
class QGroupBox;
class QPushButton;
class QTextEdit;
class QToolBar;

namespace temvora {

class Recordset;
class SpreadGrid;
class uclProgressOnlyCaption;
class uclProgressWithCaption;

class frm_Bus_AssetsScan : public QWidget {
    Q_OBJECT
public:
    explicit frm_Bus_AssetsScan(QWidget* parent = nullptr);

    // --- controls ----------------------------------------------------------------
    QGroupBox* Frame1 = nullptr;     // "说明"
    QTextEdit* Text1 = nullptr;
    QGroupBox* Frame2 = nullptr;     // "资产明细"
    SpreadGrid* fpSpread1 = nullptr;
    QPushButton* cmdAddSub = nullptr;
    QPushButton* cmdReduceSub = nullptr;
    QComboBox* cmbTerminal = nullptr;
    uclProgressWithCaption* uclProgressWithCaption1 = nullptr;
    uclProgressOnlyCaption* uclProgressOnlyCaption1 = nullptr;
    QToolBar* Toolbar2 = nullptr;
    QToolBar* Toolbar3 = nullptr;
    Pravlink Pravlink1;

    // --- routines -------------------------------------------------------------------
    void InitScanGrid();
    void FillScanRow(int row, const Recordset& rs);
    // The search-and-pick dialog, then AddAssets with the picked ids.
    void cmdAddSub_Click();
    // Adds the assets of these ids that the grid does not list yet, querying them
    // 50 at a time; returns the number of queries run.
    int AddAssets(const QStringList& ids);
    void cmdReduceSub_Click();
    bool WriteViewInfoFile(const QString& folder);
    bool SendViewInfoFile();
    bool FetchViewScanFile();
    bool LoadViewScanFile(const QString& folder);
    // The number of lookups the last LoadViewScanFile ran.
    int ScanQueries() const { return scanQueries_; }
    void Toolbar2_ButtonClick(const QString& key);
    void Toolbar3_ButtonClick(const QString& key);

private:
    QString fileIn(const QString& folder, const QString& name) const;
    void addRowsFrom(Recordset& rs, bool hadRows);
    int scanQueries_ = 0;
};

} // namespace temvora
