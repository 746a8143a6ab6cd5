// The main window's menu tree and toolbar as data: every item with its control
// name, its design caption (a "[id]" at its end makes it a string-table text), its
// English caption where the caption has no id, and whether it is shown; and what
// each item and button opens. mFrmMain builds its menus and toolbar from here.
#pragma once

#include "shell/mainwindow/mFrmMain.h"

#include <QString>
#include <vector>

namespace temvora {

struct MainMenuItem {
    int level;             // 1: a menu of the menu bar; 2, 3, 4: the levels below
    const char* name;      // control name
    const char* caption;   // design caption; "-" for a separator
    const char* english;   // caption in English when the design caption has no id
    bool shown = true;
};
// The whole tree in menu order.
const std::vector<MainMenuItem>& MainMenuTree();

struct MainToolbarItem {
    const char* key;
    const char* caption;   // design caption ("" for a separator)
    const char* tag;       // the button's Tag: its string-table id
    bool separator;
    bool shown;
};
// The thirteen buttons, by position.
const std::vector<MainToolbarItem>& MainToolbarButtons();

// Which form an item opens when it depends on a setting read at the click.
enum class FormChoice {
    Fixed,          // always form
    AdvancedSearch, // form when AdvancedSearch is 1, else other
    StockModel,     // other when ExpendableMode is exactly "1", else form
    StandardScheme, // other when AssetStyleStandard is exactly "STANDARD", else form
};

struct MainFormAction {
    const char* name;      // menu item or toolbar key
    OpenKind kind;
    const char* form;
    const char* other = "";
    FormChoice choice = FormChoice::Fixed;
};
// The items and buttons that open a form, with how they open it.
const std::vector<MainFormAction>& MainFormActions();
// The action of an item or button; nullptr for those that open no form.
const MainFormAction* FindFormAction(const QString& name);
// The form an action opens now, by the settings of this moment.
QString ChosenForm(const MainFormAction& action);

} // namespace temvora
