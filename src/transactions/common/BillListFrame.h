// The frame of every bill list (scrapping, transfer, lending, return, repair and
// application bills): a toolbar of keyed buttons, a title banner, a condition
// frame the member fills with its fields, a result frame with the grid, and the
// waiting panel of the export. The members' differences are data (BillListKind):
// title, rights key, buttons, the shortcuts that stand for buttons and the
// button a double click stands for, and whether the frame closes the window
// on "exit" after the operator confirms. The frame applies the operation rights of
// the kind's key when the member calls finishLoad(), and a shortcut or double
// click acts only while its button is shown and enabled. The shortcuts reach the
// frame before the focused field, whichever it is, and show in the buttons' tool tips.
//
//   class frm_X_View : public BillListFrame {
//       frm_X_View(QWidget* p) : BillListFrame(kind(), p) { ...conditions into conditionGrid()...; finishLoad(); }
//       void onButton(const QString& key) override;  // "add", "update", "delete", ...
//   };
#pragma once

#include "core/BoundStatement.h"
#include "transactions/common/BillWindows.h"

#include <QString>
#include <QStyle>
#include <QWidget>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class QAction;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolBar;

namespace temvora {

class SpreadGrid;
class uclProgressOnlyCaption;

using BillListButton = BillButton;

struct BillListShortcut {
    int key;                      // Qt::Key
    Qt::KeyboardModifiers modifiers;
    const char* button;           // the toolbar key it stands for
    bool anyModifiers = false;    // the key with any of Shift, Ctrl and Alt (modifiers ignored)
};

struct BillListKind {
    const char* formName;
    const char* titleZh;
    const char* titleEn;          // "" keeps the Chinese title
    const char* rightsKey;        // ApplyOperateAuth's catalogue name
    const char* gridName;         // objectName of the grid
    const char* conditionZh;
    const char* conditionEn;
    const char* resultZh;
    const char* resultEn;
    std::vector<BillListButton> buttons;
    std::vector<BillListShortcut> shortcuts;
    const char* doubleClickButton;
    // The title banner where it differs from the window caption (nullptr: the caption).
    const char* bannerZh = nullptr;
    const char* bannerEn = nullptr;
    // The frame answers "exit" itself: it closes the window once the operator
    // confirms (ConfirmExit); the member's onButton never sees the key.
    bool confirmedExit = false;
};

class BillListFrame : public QWidget {
    Q_OBJECT
public:
    BillListFrame(const BillListKind& kind, QWidget* parent);

    // --- controls ------------------------------------------------------------------------
    QToolBar* Toolbar1;
    QLabel* Label1;
    QGroupBox* Frame1;
    QGroupBox* Frame2;
    uclProgressOnlyCaption* uclProgressOnlyCaption1;
    SpreadGrid& grid() const { return *grid_; }
    QAction* toolbarAction(const QString& key) const;
    // Shown and enabled: only then do its shortcuts and the double click act.
    bool buttonLive(const QString& key) const;

    // --- operations --------------------------------------------------------------------------
    // A toolbar key, as a click on the button gives it.
    void press(const QString& key);
    // The grid's active row, or row 1 when there is none; 0 without rows.
    int activeRowOrFirst() const;
    // The export: the waiting panel, then the grid with its headings to .xlsx.
    void exportGrid();

protected:
    // Where the member lays out its condition fields.
    QGridLayout* conditionGrid() const { return conditionGrid_; }
    // A text box of the condition frame, named name.
    QLineEdit* conditionBox(const char* name) const;
    // Language, rights, key filters and theme; the member calls it last.
    void finishLoad();

    // The bill number in column col of the row the operations take, trimmed;
    // empty after telling the operator that there is no row or no number.
    QString chosenBillId(int col) const;
    // The saved bill's header: the first record of sql (one value, the bill
    // number) as texts. Nothing after showing the failure, or that the bill is gone.
    std::optional<QStringList> readBillHeader(const QString& sql, const QString& billId);
    // Asks whether the bill shown in column col of the row the operations take
    // is to be deleted ("确认要删除单号为<number>的<billZh>吗？"): the row and the
    // number as shown, or row 0 when there is no row, the answer is no or there
    // is no connection.
    struct DeleteChoice {
        int row = 0;
        QString shown;
    };
    DeleteChoice confirmBillDelete(int col, const QString& billZh);
    virtual void onButton(const QString& key) = 0;
    // The kind's shortcuts and Ctrl+End, seen before the focused field (FormKeys.h):
    // true for a key of the form, whether its button is live or not.
    virtual bool formKey(QKeyEvent* event);
    void keyPressEvent(QKeyEvent* event) override;

private:
    const BillListKind& kind_;
    SpreadGrid* grid_;
    QGridLayout* conditionGrid_;
};

} // namespace temvora
