// The code-tree editor frame shared by the department, property-right,
// storage-site and asset-category editors: the tree on the left, the detail of
// the shown node on the right, a toolbar along the bottom, and the editor modes
// of the form kit (add, edit, save, cancel, delete, exit; Ctrl+Insert, F2,
// Ctrl+Enter, Esc, Ctrl+Delete, Ctrl+End; a double click edits). What differs
// between the editors is given as options; the category editor, whose detail is
// a form of its own, overrides the detail steps.
//
// Behaviour common to all:
//  - a node is shown when it becomes the tree's current node (click or keys),
//    never while adding or editing, when the tree is locked;
//  - a failed save keeps the editor in its editing mode with everything typed;
//  - a new node's path comes from its parent's stored row, never from the view;
//  - deleting removes the node with its subtree in one transaction, refused while
//    any node of the subtree is still referenced;
//  - where allowed, a right-button drag moves a node with its subtree (one
//    transaction, paths rewritten from the table).
#pragma once

#include "basedata/CodeTree.h"

#include <QWidget>
#include <vector>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QToolBar;
class QTreeWidgetItem;
class QVBoxLayout;

namespace temvora {

class CodeTreeView;
class Recordset;
class EditorForm;

// One text field of the detail column.
struct TreeField {
    QString objectName;   // "txtfDepartNo"
    QString column;       // "fDepartNo"
    QString chinese;      // label
    QString english;      // label in English ("" keeps the Chinese)
    int resourceId = 0;   // label's string-table id (0: none)
    int maxBytes = 0;     // 0: no limit
};

// A column that must stay unique among the table's rows.
struct UniqueRule {
    QString column;
    QString fieldName;    // the field holding the value
    QString chinese;
    QString englishAdding;
    QString englishEditing;
    bool skipEmpty = false;   // an empty value is never a duplicate
};

struct CodeTreeEditorOptions {
    TreeKind kind = TreeKind::Department;
    QString formName;                       // "frm_Bas_Department"
    QString captionChinese, captionEnglish; // window caption
    QString titleChinese, titleEnglish;     // the title strip
    QString tipChinese, tipEnglish;         // the tree's tooltip
    QString expandCaption;                  // chkExpandTree
    int expandResourceId = 0;
    bool expandTicked = true;               // the check box's state when the form opens
    bool expandIncludesRoot = true;
    QString parentLabelChinese = QStringLiteral("上级部门");
    QString parentLabelEnglish;
    int parentLabelResourceId = 0;
    QString menuKey;                        // operation rights ("mnuDepart")
    bool allowDrag = true;
    bool hasPrint = false;                  // a "print" button (kept disabled)
    bool reloadAfterSave = false;           // sites: the tree is read again after a save
    bool cancelShowsSelected = true;        // cancel shows the selected node again
    bool numberRequired = true;
    // The consumable categories: the name is checked before the number, whose
    // refusal has its own words; nodes show "[number]name"; deleting a node that
    // is gone meanwhile says so instead of dropping the node silently.
    bool nameCheckedFirst = false;
    QString numberMissingText;              // "" : resource text 30602
    bool numberedCaptions = false;
    bool reportVanishedDelete = false;
    QString titleObjectName = QStringLiteral("labTitle");
    QString idBoxName = QStringLiteral("txtID");             // hidden: the shown node's id
    QString parentNoBoxName = QStringLiteral("txtFatherNo"); // hidden: the parent's key
    QString parentNameBoxName = QStringLiteral("txtFatherName");
    std::vector<TreeField> fields;          // the first is the number, the second the name
    std::vector<UniqueRule> unique;
};

class CodeTreeEditor : public QWidget {
    Q_OBJECT
public:
    explicit CodeTreeEditor(CodeTreeEditorOptions options, QWidget* parent = nullptr);
    ~CodeTreeEditor() override;

    const CodeTreeEditorOptions& options() const { return options_; }
    const CodeTreeShape& desc() const { return TreeShapeOf(options_.kind); }
    EditorForm* kit() const { return kit_; }
    CodeTreeView* tree() const { return tree_; }
    QToolBar* toolbar() const { return toolbar_; }
    QCheckBox* expandBox() const { return expand_; }
    QLineEdit* field(const QString& objectName) const;
    // The id of the shown node ("" for none) and the parent fields.
    QString shownId() const;
    QString parentKey() const;

    // Reads the whole tree again; false (the error shown) when it cannot be read.
    bool loadCodeTree();

protected:
    // Builds the controls and runs the opening steps; subclasses that build a
    // detail of their own call it from their constructor after the base one.
    void open();

    // --- the detail (overridden by the category editor) ----------------------------
    // Puts the detail's controls into the column.
    virtual void buildDetail(QVBoxLayout* column);
    // Empties the detail and takes the bold mark off the shown node.
    virtual void clearDetail();
    // Fills the detail from the row of id; false when there is no such row.
    virtual bool showRow(const QString& id, QString* error);
    // Whether the query of a shown row found it; false with *error when the
    // query failed, false alone when the row is gone.
    static bool HoldsRow(const Recordset& rs, QString* error);
    // The save checks (after the required number and name); false refuses.
    virtual bool checkSave();
    // Writes the detail: a new row when id is empty (*id then takes the new id).
    virtual TreeWrite writeNode(QString* id, QString* error);
    // The caption a node takes from the detail.
    virtual QString nodeCaption() const;
    // The root's values in the detail when the root is shown.
    virtual void showRoot();

    // The parent-name box (locked), for a detail of its own.
    QLineEdit* makeParentNameBox();
    void setShownId(const QString& id);
    void setParent(const QString& key, const QString& caption);
    QTreeWidgetItem* shownNode() const;
    // The text of a field of the generic detail.
    QString text(const QString& objectName) const;
    bool isEditing() const;
    void showNode(QTreeWidgetItem* node);

private:
    bool add();
    bool edit();
    bool save();
    bool cancel();
    bool remove();
    void dropped(const QString& key, const QString& targetKey);
    bool dragAllowed() const;
    void modeChanged(int mode);

    CodeTreeEditorOptions options_;
    CodeTreeView* tree_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QCheckBox* expand_ = nullptr;
    QLineEdit* id_ = nullptr;
    QLineEdit* parentNo_ = nullptr;
    QLineEdit* parentName_ = nullptr;
    EditorForm* kit_ = nullptr;
};

// The three editors that are the frame with their own options.
CodeTreeEditorOptions DepartmentEditorOptions();
CodeTreeEditorOptions PropertyRightEditorOptions();
CodeTreeEditorOptions StoreSiteEditorOptions();

class frm_Bas_Department : public CodeTreeEditor {
    Q_OBJECT
public:
    explicit frm_Bas_Department(QWidget* parent = nullptr);
};

class frm_Bas_PropertyRight : public CodeTreeEditor {
    Q_OBJECT
public:
    explicit frm_Bas_PropertyRight(QWidget* parent = nullptr);
};

class frm_Bas_StoreSite : public CodeTreeEditor {
    Q_OBJECT
public:
    explicit frm_Bas_StoreSite(QWidget* parent = nullptr);
};

} // namespace temvora
