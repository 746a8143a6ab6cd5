// The asset detail report "资产分类明细报表" and the will-quit browse
// "待报废固定资产浏览" on the report tree frame, and the will-quit list
// "待报废固定资产明细表" around its query panel. The three read only, fill their
// grids from bound statements on the report views, print, export, and (the
// list) hand the rows it shows to label printing.
#pragma once

#include "core/BoundStatement.h"
#include "depreciation/ReportTreeFrame.h"

#include <QDate>
#include <functional>

class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;

namespace temvora {

class TAVIXuclWillQuitSearch;
class frm_Comm_AdvanceSearch;
namespace labels {
class frmPrint;
}

class frm_Rpt_AssetDetail : public ReportTreeFrame {
    Q_OBJECT
public:
    explicit frm_Rpt_AssetDetail(QWidget* parent = nullptr);
    QDateEdit* DTPicker1 = nullptr; // start (included)
    QDateEdit* DTPicker2 = nullptr; // end (not included)
    QLabel* Label3 = nullptr;

    BoundStatement BuildAssetDetailWhere(const QString& nodePath) const;
    // Runs the statement into the grid; a failure is shown and leaves the grid empty.
    bool FillAssetDetailGrid(const BoundStatement& where);
    void SetAssetDetailCaptions();

protected:
    void nodeClicked(const QString& key, const QString& idPath) override;
    void toolbarClicked(const QString& key) override;
};

// Print and export shared by the list and the browse.
struct WillQuitState {
    BoundStatement WhereText;   // the last search's where part, order included
    BoundStatement LastQuery;   // the statement that filled the grid
    int SortColumn = 0;
    int SortType = 0;
};

class frm_Rpt_WillQuitBrowse : public ReportTreeFrame {
    Q_OBJECT
public:
    explicit frm_Rpt_WillQuitBrowse(QWidget* parent = nullptr);
    QDateEdit* DTPicker1 = nullptr;
    QDateEdit* DTPicker2 = nullptr;
    QGroupBox* GridFrame = nullptr; // "资产信息" around the grid
    const WillQuitState& state() const { return state_; }
    // "统计年月：" / "YearMonth" + the months the rows were searched with + 83 spaces.
    QString printHeaderMiddle() const;

protected:
    void nodeClicked(const QString& key, const QString& idPath) override;
    void toolbarClicked(const QString& key) override;

private:
    WillQuitState state_;
    QDate searchedFirst_, searchedLast_;
};

class frm_Rpt_WillQuit : public QWidget {
    Q_OBJECT
public:
    explicit frm_Rpt_WillQuit(QWidget* parent = nullptr);

    QToolBar* Toolbar1 = nullptr;
    QToolBar* Toolbar2 = nullptr;
    QLabel* lblTitle = nullptr;
    QGroupBox* Frame2 = nullptr;
    QPushButton* imgSearch = nullptr;
    QPushButton* imgAdvance = nullptr;
    TAVIXuclWillQuitSearch* TAVIXuclWillQuitSearch1 = nullptr;
    QGroupBox* Frame1 = nullptr;
    SpreadGrid* fpSpread1 = nullptr;

    const WillQuitState& state() const { return state_; }
    bool searched() const { return searched_; }
    void imgSearch_Click();
    void imgAdvance_Click();
    void Toolbar1_ButtonClick(const QString& key);
    void Toolbar2_ButtonClick(const QString& key);
    void PrintWillQuitLabels();
    QString printHeaderMiddle() const;

    // Shown modally; tests replace them.
    std::function<void(frm_Prt_PrintView&)> showPreview;
    std::function<bool(frm_Comm_AdvanceSearch&)> runAdvanced; // true on OK
    std::function<void(labels::frmPrint&)> showLabels;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill(const BoundStatement& where);
    WillQuitState state_;
    bool searched_ = false;
};

} // namespace temvora
