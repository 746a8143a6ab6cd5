// The main window: the one MDI parent of the program. Its menus and toolbar open
// the forms of every area by name through the form registry (an item whose form is
// not installed is shown disabled), it carries the status bar with the signed-in
// user and the database server, lends its hidden grid and file dialog to the rest
// of the program, starts the calculator, the help file and the voucher-export tool,
// and ends the program when it is closed.
//
// The start-up creates it, shows it, writes the user into the "Operator" panel,
// shows the backup items for a file database and applies the menu rights through
// menuItem / toolbarButton and setMenuItemEnabled / setToolbarButtonEnabled.
// Closing the window by any route (its close box, "系统退出(&X)", the toolbar's
// exit) goes through the one close handling of closeEvent.
#pragma once

#include <QHash>
#include <QMainWindow>
#include <QMap>
#include <QPointer>
#include <QString>
#include <functional>
#include <vector>

class QAction;
class QFileDialog;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;

namespace temvora {

class SpreadGrid;

// How a menu item or toolbar button opens its form. "The check" raises a window of
// the form that is already open (BringLoadedFormToFront) and then does nothing more.
enum class OpenKind {
    New,                // the check, else a new window, modeless
    Shared,             // the check, else the form's shared window, modeless, raised
    SharedAlways,       // the shared window, modeless, raised; no check
    NewAlways,          // a new window, modeless, raised; no check (each click one more)
    NewRaised,          // the check, else a new window, modeless, raised
    DialogNew,          // a new window, modal; no check
    DialogNewIfNotOpen, // the check, else a new window, modal
    DialogShared,       // the shared window, modal; no check
};

class mFrmMain : public QMainWindow {
    Q_OBJECT
public:
    // --- lifecycle -------------------------------------------------------------------
    // Builds the window and runs its load: relabelling, background, status panel 2,
    // MainSpread, the Tools1Name setting. Show it with show().
    explicit mFrmMain(QWidget* parent = nullptr);
    ~mFrmMain() override;

    // --- public operations of the start-up -----------------------------------------------
    void mnuAssetsBrowse_Click();
    void mnuWarrantyReminder_Click();

    // --- parts, by the names the program knows them by ---------------------------------------
    // A menu item, a submenu's item or a separator by its control name (letter case
    // counts); nullptr when there is none.
    QAction* menuItem(const QString& name) const;
    // The drop-down menu of a submenu item ("mnuSystemSetUp", "WindowsList", ...).
    QMenu* subMenu(const QString& name) const;
    // Every menu item in menu order (top-level items first of their submenus).
    std::vector<QAction*> menuItems() const;
    QToolBar* toolbar() const { return toolbar_; }
    // A toolbar button by key (exact) or by position 1..13 (separators included).
    QAction* toolbarButton(const QString& key) const;
    QAction* toolbarButton(int index) const;
    // Status panels by key: "Operator", "msg", "server", "date", "Time".
    void setPanelText(const QString& key, const QString& text);
    QString panelText(const QString& key) const;
    QMdiArea* mdiArea() const { return mdi_; }
    SpreadGrid* fpSpread1() const { return spread_; }
    // The shared file dialog, made on first use (MainCommonDialog points at it from then on).
    QFileDialog* CommonDialog1() const;
    // The setting Tools1Name as read at load ("" when it could not be read).
    QString tools1Caption() const { return tools1Caption_; }

    // --- menu states ---------------------------------------------------------------------------
    // Enables or disables a menu item or toolbar button, as the menu rights do. An
    // item whose form is not installed stays disabled; the state asked for is kept
    // and shows once the form is registered.
    void setMenuItemEnabled(const QString& name, bool enabled);
    // The same for many items at once (name -> enabled), as the rights are applied.
    void setMenuItemsEnabled(const QMap<QString, bool>& states);
    void setToolbarButtonEnabled(int index, bool enabled);
    // Checks again which forms are installed (the menus do this whenever they open).
    void refreshFormItems();

    // --- opening forms ----------------------------------------------------------------------
    // Opens the registered form as kind says. prepare runs on a newly made window
    // before it is shown (not when the check only raised an open one). The window
    // shown, or nullptr when the check raised one, the form is not installed (the
    // operator is told) or a modal window has already closed.
    QWidget* openForm(const QString& formName, OpenKind kind,
                      const std::function<void(QWidget*)>& prepare = {});
    // The form's shared window while it is open, else nullptr.
    QWidget* sharedWindow(const QString& formName) const;

    // --- windows and ending ------------------------------------------------------------------
    // Closes every window but the main window, child and separate windows alike; false
    // when one of them refused to close.
    bool closeOtherWindows();
    // "系统退出(&X)": closes the main window, which asks "是否退出Ardentis?" before
    // any window closes; "no" leaves every window as it was, "yes" closes the
    // child windows (each may still refuse over its unsaved work), the separate
    // windows and then the program.
    void endProgram();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void buildMenus();
    void buildToolbar();
    void buildStatusBar();
    void load();
    void applyEnglishCaptions();
    void applyBarThemes();
    void loadTools1Caption();
    void toolbarClicked(QAction* button);
    void menuClicked(const QString& name);
    void fillWindowList();
    bool closeChildWindows();
    bool closeSeparateWindows();
    bool confirmDestructivePreparation(const QString& first, const QString& second);
    QString formOfItem(const QString& name) const;
    void updateItemState(QAction* item);
    void updateSubmenuStates();

    QMdiArea* mdi_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QWidget* picture1_ = nullptr;
    SpreadGrid* spread_ = nullptr;
    mutable QFileDialog* dialog_ = nullptr;
    QHash<QString, QAction*> items_;
    QHash<QString, QMenu*> menus_;
    std::vector<QAction*> itemOrder_;
    std::vector<QAction*> buttons_;
    QHash<QString, QLabel*> panels_;
    QHash<QString, QPointer<QWidget>> shared_;  // by form name in lower case
    QHash<QAction*, bool> asked_;               // the state the rights asked for
    QString tools1Caption_;
    bool exitConfirmed_ = false;
};

} // namespace temvora
