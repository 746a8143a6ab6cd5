// The frame of every bill list (scrapping, transfer, lending, return, repair and
// application bills): a toolbar of keyed buttons, a title banner, a condition
// frame the member fills with its fields, a result frame with the grid, and the
// waiting panel of the export. The members' differences are data (BillListKind):
// title, rights key, buttons, the shortcuts that stand for buttons and the
// button a double click stands for. The frame applies the operation rights of
// the kind's key when the member calls finishLoad(), and a shortcut or double
// click acts only while its button is shown and enabled.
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
#include <functional>
#include <vector>

class QAction;
class QGridLayout;
class QGroupBox;
class QLabel;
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
    // Language, rights, key filters and theme; the member calls it last.
    void finishLoad();
    virtual void onButton(const QString& key) = 0;
    void keyPressEvent(QKeyEvent* event) override;

private:
    const BillListKind& kind_;
    SpreadGrid* grid_;
    QGridLayout* conditionGrid_;
};

} // namespace temvora
