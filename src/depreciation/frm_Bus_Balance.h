// The depreciation run form "资产折旧": the operator picks a month, calculates it
// for the whole register, looks at or prints the grid, and posts the month. The
// form is a view on DepreciationRun: the grid shows the run's lines and the
// posting writes the run, never what the cells say.
#pragma once

#include "depreciation/DepreciationRun.h"

#include <QWidget>
#include <memory>

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolBar;

namespace temvora {

class SpreadGrid;
class uclProgressWithCaption;

class frm_Bus_Balance : public QWidget {
    Q_OBJECT
public:
    explicit frm_Bus_Balance(QWidget* parent = nullptr);
    ~frm_Bus_Balance() override;

    // --- controls ------------------------------------------------------------------
    QFrame* Frame1 = nullptr;
    QLabel* Label1 = nullptr;                // "折旧年月"
    QComboBox* cmbYear = nullptr;            // 1930 .. 2100
    QComboBox* cmbMonth = nullptr;           // 01 .. 12
    QLabel* Label2 = nullptr;                // "上次折旧年月"
    QLineEdit* txtLastBalanceDate = nullptr; // the last posted month
    QLabel* lblCaption = nullptr;            // "录入人"
    QLineEdit* txtfUserName = nullptr;
    QLineEdit* txtfUserID = nullptr;         // hidden
    QToolBar* Toolbar1 = nullptr;            // "balance", "save", "print", "exit"
    QTabWidget* SSTab1 = nullptr;            // one tab "折旧列表"
    SpreadGrid* fpSpread1 = nullptr;         // laid out by "RS05000019"
    uclProgressWithCaption* uclProgressWithCaption1 = nullptr;

    QAction* toolbarButton(const QString& key) const;

    // --- state ---------------------------------------------------------------------
    // The chosen month "yyyy-mm".
    const QString& period() const { return period_; }
    // While a calculation or a posting runs.
    bool isRunning() const { return running_; }
    // The last calculation (nullptr before the first).
    const DepreciationRun* run() const { return run_.get(); }

    // --- procedures -------------------------------------------------------------------
    // A toolbar key, compared in lower case.
    void Toolbar1_ButtonClick(const QString& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildUi();
    void monthChosen();
    void showLastBalanceMonth();
    void balance();
    void save();
    void print();
    // The calculation and the posting; true when the grid holds the month / the
    // month was posted or there was nothing to post.
    bool CalculateDepreciation();
    bool SaveDepreciation();
    void setButtons(bool balanceOn, bool saveOn);
    void centreProgress();

    QString period_;
    bool running_ = false;
    std::unique_ptr<DepreciationRun> run_;
};

} // namespace temvora
