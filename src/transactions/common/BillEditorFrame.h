// The frame of every bill editor (scrapping, transfer, lending, return, repair):
// Toolbar1 with the bill's operations, a title banner, the header frame the
// member fills with its fields, the rows frame with the grid and the add, remove
// (and view) buttons, the terminal line (terminal type box and Toolbar2), the
// two progress panels and the terminal link control Pravlink1. Differences are
// data (BillEditorKind): captions, the buttons of both toolbars, the grid's name.
//
// What the frame does for every member:
// - Ctrl+Enter presses "save" while that button is shown and enabled; Ctrl+End
//   presses "exit"; both reach the frame before the focused field, whichever it
//   is (FormKeys.h), and show in their buttons' tool tips. Enter moves to the
//   next field.
// - The terminal box offers "HT470" and "WinCE", preset from TerminalModel;
//   "clear" of Toolbar2 is hidden for "WinCE".
// - cmdAddSub picks assets (BillPickCondition, 50 ids a query under a progress
//   session) and hands each result to the member's takeAsset(); assets whose id
//   is already on a visible row are skipped when the grid had rows.
// - cmdReduceSub hides the current row when canRemoveRow() allows it.
//
//   class frm_X : public BillEditorFrame {
//       frm_X(QWidget* p) : BillEditorFrame(kind(), p) { ...header into headerGrid()...; finishLoad(); }
//       void onToolbar1(const QString& key) override;   // "save", "print", "exit", ...
//       void onToolbar2(const QString& key) override;   // "loadin", "clear", ...
//       QString assetSelect() const override;           // "SELECT ... FROM v_X WHERE"
//       int assetIdCol() const override;                // grid column of the asset id
//       void takeAsset(const Recordset& rs, int r) override;  // append one row
//   };
#pragma once

#include "core/Recordset.h"
#include "linkctl/Pravlink.h"
#include "transactions/common/BillGrid.h"
#include "transactions/common/BillWindows.h"

#include <QStringList>
#include <QStyle>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QAction;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolBar;

namespace temvora {

class SpreadGrid;
class uclProgressOnlyCaption;
class uclProgressWithCaption;

using BillEditorButton = BillButton;

struct BillEditorKind {
    const char* formName;
    const char* titleZh;
    const char* titleEn;
    const char* headerZh;
    const char* headerEn;
    const char* rowsZh;
    const char* rowsEn;
    const char* gridName;
    std::vector<BillEditorButton> toolbar1;
    std::vector<BillEditorButton> toolbar2;
    bool detailButton = false; // cmdDetail: shows the current row's asset
    // The title banner where it differs from the window caption (nullptr: the caption).
    const char* bannerZh = nullptr;
    const char* bannerEn = nullptr;
    // The frame answers Toolbar1's "exit" (and Ctrl+End) itself: it closes the
    // window once the operator confirms; the member's onToolbar1 never sees it.
    bool confirmedExit = false;
};

class BillEditorFrame : public QWidget {
    Q_OBJECT
public:
    BillEditorFrame(const BillEditorKind& kind, QWidget* parent);

    // --- controls -------------------------------------------------------------------------
    QToolBar* Toolbar1;
    QToolBar* Toolbar2;
    QLabel* Label1;
    QGroupBox* Frame1;
    QGroupBox* Frame2;
    QPushButton* cmdAddSub;
    QPushButton* cmdReduceSub;
    QPushButton* cmdDetail = nullptr;
    QLabel* lblTerminal;
    QComboBox* cmbTerminal;
    uclProgressWithCaption* uclProgressWithCaption1;
    uclProgressOnlyCaption* uclProgressOnlyCaption1;
    Pravlink Pravlink1;
    SpreadGrid& grid() const { return *grid_; }
    QAction* toolbarAction(const QString& key) const;   // Toolbar1
    QAction* terminalAction(const QString& key) const;  // Toolbar2
    bool isWinCe() const;

    // --- seams ---------------------------------------------------------------------------------
    // The asset picker: the chosen ids, or nothing when cancelled.
    std::function<std::optional<QStringList>(QWidget*, const QString& condition)> pickAssets;

    // --- operations ------------------------------------------------------------------------------
    void cmdAddSub_Click();
    void cmdReduceSub_Click();
    // Adds the assets of these ids (50 to a query); the number of queries run.
    int AddAssetIds(const QStringList& ids);
    void cmbTerminal_Click();
    // The rows' index by asset id, kept in step by appendRow/removeRow.
    BillRowIndex& assetIndex() { return assetIndex_; }
    int appendRow(const QString& assetId);
    void removeRow(int row);

protected:
    QGridLayout* headerGrid() const { return headerGrid_; }
    // Beside the add and remove buttons, for a barcode line and such.
    QHBoxLayout* rowsLine() const { return rowsLine_; }
    // Language, theme, key filters and the terminal choice; the member calls it last.
    void finishLoad();
    void rebuildIndex();

    virtual void onToolbar1(const QString& key) = 0;
    virtual void onToolbar2(const QString& key) = 0;
    // cmdDetail: the read-only card of the active row's asset (assetIdCol()),
    // or "no data" without one.
    virtual void onDetail();
    // Closes the window once the operator confirms.
    void closeConfirmed();
    // The rows to .xlsx with their headings, under the waiting panel.
    void exportRows();
    virtual QString pickCondition() const;
    virtual QString assetSelect() const = 0;
    virtual int assetIdCol() const = 0;
    virtual void takeAsset(const Recordset& rs, int r) = 0;
    // Whether the row may be removed; a refusal shows its own message.
    virtual bool canRemoveRow(int row) { return true; }

    // Ctrl+Enter and Ctrl+End, seen before the focused field: true for a key of
    // the form, whether its button is live or not. A member adds its own keys.
    virtual bool formKey(QKeyEvent* event);
    void keyPressEvent(QKeyEvent* event) override;

private:
    void pressToolbar1(const QString& key);
    const BillEditorKind& kind_;
    SpreadGrid* grid_;
    QGridLayout* headerGrid_;
    QHBoxLayout* rowsLine_;
    BillRowIndex assetIndex_;
};

} // namespace temvora
