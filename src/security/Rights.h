// Menu rights, operation rights and data restrictions of the signed-in user's
// group, and where they are enforced.
//
// - SetEnabled, once after the login: the group's menu-rights string against the
//   rights catalogue gives the state of every governed menu item and of the main
//   toolbar; the group's excluded departments and categories give the two clauses
//   DepartRestrictSql and StyleRestrictSql that asset queries append.
// - ApplyOperateAuth, whenever a working form loads: the group's eight operation
//   rights for the form's catalogue name enable its command buttons and images and
//   show its toolbar buttons.
//
// Rights fail closed: a governed item without a granting position, a form without
// its rights row, or a read that failed leaves the item disabled or hidden.
#pragma once

#include "core/Connection.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>

class QObject;
class QWidget;

namespace temvora {

// --- data restriction clauses (set by SetEnabled) --------------------------------
// "" (no restriction) or terms such as " tAssetsStock.fDepartId<>'7'  And
// tAssetsStock.fDepartId<>'9' ". A caller joins a clause that is not empty to its
// WHERE part with " And "; a query on another table or view first replaces
// "tAssetsStock." by its own alias (RestrictClauseFor).
inline QString DepartRestrictSql;
inline QString StyleRestrictSql;
// What the clauses hold after a failed SetEnabled: no asset passes.
inline const QString RestrictDenyAll = QStringLiteral(" 1=0 ");

// The clause with "tAssetsStock." replaced by qualifier ("" for the asset view,
// "a." for an alias).
QString RestrictClauseFor(const QString& clause, const QString& qualifier);
// " And <depart> And <style>" for the non-empty clauses, qualified as above: the
// text an asset query appends after its own conditions.
QString RestrictConditions(const QString& qualifier);

enum class RestrictKind { Department, Category };
// The clause for a stored restriction list ("{name}{name}..."): one term per
// department (category) whose name is listed, every row of that name. Names not
// found add nothing. Empty text with *error set when a read failed.
QString BuildRestrictClause(Connection& conn, const QString& stored, RestrictKind kind, QString* error);
// The names of a stored list, as the clause builder reads it.
QStringList RestrictNames(const QString& stored);

// --- menu rights ------------------------------------------------------------------
// The 73 catalogue names (dscpmnu) that govern main-window menu items.
const QStringList& GovernedMenuNames();
// The menu item a governed name acts on (its own, or the submenu of a telling row).
QString GovernedMenuItem(const QString& dscpmnu);
// The 1-based main-toolbar button tied to a governed name; 0 when none.
int TiedToolbarButton(const QString& dscpmnu);
inline constexpr int MainToolbarButtons = 13;

struct CatalogueEntry {
    int id = 0;
    QString dscpmnu;
};

struct MenuRightsPlan {
    QMap<QString, bool> menus;                 // every governed menu item -> enabled
    std::array<bool, MainToolbarButtons> toolbar{}; // index 0 = button 1
    bool setToolsCaption = false;              // the mnuTools position was applied
};

// Works out the state of every governed item from a menu-rights string and the
// catalogue. Items start disabled; a "1" at a position whose catalogue row names a
// governed item enables it, a "0" keeps it disabled. A character other than "0"
// and "1" is bad data: false with *error, and the plan stays all disabled.
bool PlanMenuRights(const QString& authFlg, const QVector<CatalogueEntry>& catalogue, MenuRightsPlan* plan,
                    QString* error);

// What SetEnabled acts on: the main window's menu items by name, its toolbar
// buttons by position, and the caption of the tools item.
class MenuRightsTarget {
public:
    virtual ~MenuRightsTarget() = default;
    virtual void setMenuEnabled(const QString& name, bool enabled) = 0;
    // Every item of states (name -> enabled); a target that can apply them in one
    // pass overrides it.
    virtual void setMenusEnabled(const QMap<QString, bool>& states)
    {
        for (auto it = states.constBegin(); it != states.constEnd(); ++it)
            setMenuEnabled(it.key(), it.value());
    }
    virtual void setToolbarButtonEnabled(int index, bool enabled) = 0; // 1-based
    virtual int toolbarButtonCount() const = 0;
    virtual void setMenuCaption(const QString& name, const QString& caption) = 0;
    virtual QString tools1Caption() const = 0;
};

// A target over a window's object tree: menu items are the QMenu (submenus) or
// QAction objects with the item's name as objectName; the toolbar is the QToolBar
// named "Toolbar1", its buttons its actions in order; the tools caption is the
// window's "Tools1Caption" property.
class ObjectMenuRightsTarget : public MenuRightsTarget {
public:
    explicit ObjectMenuRightsTarget(QObject* window) : window_(window) {}
    void setMenuEnabled(const QString& name, bool enabled) override;
    void setToolbarButtonEnabled(int index, bool enabled) override;
    int toolbarButtonCount() const override;
    void setMenuCaption(const QString& name, const QString& caption) override;
    QString tools1Caption() const override;

private:
    QObject* window_;
};

void ApplyMenuRights(const MenuRightsPlan& plan, MenuRightsTarget& target);

// Applies the menu rights and builds the two restriction clauses for userId on
// conn. Any failure (no user or group row, a failed read, bad rights data) leaves
// every governed item and toolbar button disabled and both clauses denying every
// asset, and gives false with *error.
bool SetEnabled(Connection& conn, const QString& userId, MenuRightsTarget& target, QString* error);
// The same for CurrentUserId on MainConnection; a failure is shown to the operator.
bool SetEnabled(MenuRightsTarget& target);
// ... over a main window's object tree.
bool SetEnabled(QObject* mainWindow);

// --- operation rights -------------------------------------------------------------
// The position (1..8) in an operation-rights string that a control key governs;
// 0 for a key that governs nothing ("exit", "save", ...).
int OperationPosition(const QString& key);
// The group's operation-rights string for a catalogue name; empty when the group
// has no row for it. *ok false when the read failed.
QString ReadOperateAuth(Connection& conn, const QString& userId, const QString& catalogueName, bool* ok);
// Gives the form's controls the state of a rights string: command buttons and
// images (key = name without its three-letter prefix) enabled, toolbar buttons
// (key = the button's "Key" property, else its objectName) shown exactly where the
// governing character is "1".
void ApplyOperateAuthString(QWidget* form, const QString& rights);
// Reads the rights of CurrentUserId for catalogueName on MainConnection and
// applies them; "admin" (exact spelling) is exempt. Without a row, or when the
// read fails, every governed control is disabled or hidden.
void ApplyOperateAuth(QWidget* form, const QString& catalogueName);
// Whether the signed-in user may do operation position (1..8) in the form of
// catalogueName (the same reading as ApplyOperateAuth), for shortcuts and menus.
bool HasOperateRight(const QString& catalogueName, int position);

} // namespace temvora
