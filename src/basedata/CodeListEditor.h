// The flat code-list editors: keepers and users, purchase modes, disposal modes,
// asset uses and asset statuses. One frame (the list on the left, number, name and
// id boxes on the right, the six-button toolbar and the editor keys of the form
// kit); what differs between the five lists is data (CodeListKind).
//
// Behaviour common to all:
//  - a click on the list shows the row only while browsing; while adding or editing
//    the list is locked, so a save can never overwrite the row clicked last;
//  - a failed save keeps the editing mode with everything typed;
//  - numbers (and names, where the list wants them unique) are compared without
//    regard to case; the boxes hold at most 20 and 50 bytes of GBK text;
//  - a new row's id is drawn in the insert's transaction; a missing counter is an
//    error the operator sees, never an empty id;
//  - a row still named elsewhere is not deleted.
#pragma once

#include <QString>
#include <initializer_list>
#include <QWidget>

class QLineEdit;
class QTableWidget;
class QToolBar;

namespace temvora {

class EditorForm;
class Connection;
class FormRegistry;

// Registers the five list forms and the supplier form.
void RegisterCodeListForms(FormRegistry& forms);

struct CodeListLabel {
    QString chinese;
    QString english;   // "" keeps the Chinese in the English interface
};

struct CodeListKind {
    QString formName;         // "frm_Bas_Keeper"
    QString table;            // also the counter key of T_SysNo
    QString idColumn, noColumn, nameColumn;
    QString menuKey;          // operation rights
    QString caption;          // window caption, both languages
    CodeListLabel title, numberLabel, nameLabel, idLabel;
    QStringList englishHeadings;   // id, number, name
    bool nameUnique = true;
    bool orderByKeeperSort = false;
    bool newNumberTrimmedTest = false;  // keepers: the trimmed number must be new
    int referenceKind = 0;
};

const CodeListKind& KeeperListKind();
const CodeListKind& PurchaseModeListKind();
const CodeListKind& QuitModeListKind();
const CodeListKind& UseOfAssetListKind();
const CodeListKind& AssetStatusListKind();

class Recordset;

// The read-only list of a code-list form ("MSHFlexGrid1"): one line per row, the
// id column hidden, whole rows selected.
QTableWidget* MakeCodeListView(QWidget* parent);
// Replaces the list's lines by the rows of rs (id, number, name) under headings.
void FillCodeListView(QTableWidget* list, const Recordset& rs, const QStringList& headings);
// The id in the hidden column of a line ("" for none).
QString CodeListIdAt(const QTableWidget* list, int row);
// Makes the line of id current without signalling; false when no line holds it.
bool SelectCodeListId(QTableWidget* list, const QString& id);

// The guard and the delete of a list row: refused with its message when id is
// empty or named anywhere under one of the reference kinds; asked; then deleted.
// True when the row is gone.
bool DeleteListRow(const QString& table, const QString& idColumn, const QString& id,
                   std::initializer_list<int> referenceKinds, QWidget* parent);
// Whether the value of box is free in column (the row id left out when given);
// a taken value is told with the number's or the name's message and the box gets
// the focus. False also when the test could not be made (its error shown).
bool ListValueFree(const QString& table, const QString& column, const QString& idColumn, const QString& id,
                   QLineEdit* box, bool isName, QWidget* parent);

// The list query in the current language.
QString CodeListQuery(const CodeListKind& desc);

// Writes a row: a new one when *id is empty (*id then takes the drawn id).
enum class ListWrite { Done, NotFound, Failed };
ListWrite WriteCodeListRow(Connection& conn, const CodeListKind& desc, QString* id, const QString& number,
                           const QString& name, QString* error);

class CodeListEditor : public QWidget {
    Q_OBJECT
public:
    explicit CodeListEditor(const CodeListKind& desc, QWidget* parent = nullptr);
    ~CodeListEditor() override;

    const CodeListKind& desc() const { return desc_; }
    EditorForm* kit() const { return kit_; }
    QToolBar* toolbar() const { return toolbar_; }
    QTableWidget* list() const { return list_; }
    QLineEdit* numberBox() const { return no_; }
    QLineEdit* nameBox() const { return name_; }
    QString shownId() const;

    // Reads the list again; false (the error shown) when it cannot be read.
    bool loadList();

private:
    void showListRow(int row);
    void clearInputs();
    bool edit();
    bool save();
    bool cancel();
    bool remove();
    void selectId(const QString& id);

    const CodeListKind& desc_;
    QTableWidget* list_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QLineEdit* id_ = nullptr;
    QLineEdit* no_ = nullptr;
    QLineEdit* name_ = nullptr;
    EditorForm* kit_ = nullptr;
};

class frm_Bas_Keeper : public CodeListEditor {
    Q_OBJECT
public:
    explicit frm_Bas_Keeper(QWidget* parent = nullptr) : CodeListEditor(KeeperListKind(), parent) {}
};
class frm_Bas_PurchaseMode : public CodeListEditor {
    Q_OBJECT
public:
    explicit frm_Bas_PurchaseMode(QWidget* parent = nullptr) : CodeListEditor(PurchaseModeListKind(), parent) {}
};
class frm_Bas_QuitMode : public CodeListEditor {
    Q_OBJECT
public:
    explicit frm_Bas_QuitMode(QWidget* parent = nullptr) : CodeListEditor(QuitModeListKind(), parent) {}
};
class frm_Bas_UseOfAsset : public CodeListEditor {
    Q_OBJECT
public:
    explicit frm_Bas_UseOfAsset(QWidget* parent = nullptr) : CodeListEditor(UseOfAssetListKind(), parent) {}
};
class frm_Bas_AssetStatus : public CodeListEditor {
    Q_OBJECT
public:
    explicit frm_Bas_AssetStatus(QWidget* parent = nullptr) : CodeListEditor(AssetStatusListKind(), parent) {}
};

} // namespace temvora
