// The code-tree editor frame and the department, property-right and
// storage-site editors.
#include "basedata/CodeTreeEditor.h"

#include "basedata/CodeEditorParts.h"
#include "basedata/CodeTreeView.h"
#include "controls/ComboPicker.h"
#include "controls/ControlSupport.h"
#include "core/DuplicateTest.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/ResText.h"
#include "core/SerialNumbers.h"
#include "formkit/FormRegistry.h"
#include "formkit/ToolbarMode.h"
#include "register/ReferenceChecks.h"
#include "security/FormParts.h"
#include "security/Rights.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>
#include <memory>

namespace temvora {

namespace {

// The storage-site label window of the label printing.
const QString kSiteLabelWindow = QStringLiteral("frm_PrintLocation");

// Tag of the field boxes that buildDetail() makes. The hidden id and parent boxes and the parent's
// name box carry "|temp|" alone, without the enabled part.
const QString DetailTag = QStringLiteral("|enabled|temp|");

// An empty English text falls back to the Chinese one even in an English run, so an option may
// leave its English out: the department field "部门编号" has none and keeps that label in both
// languages.
QString byLanguage(const QString& chinese, const QString& english)
{
    return IsEnglish && !english.isEmpty() ? english : chinese;
}

// Number "01" and name "Stores" give "[01]Stores". loadCodeTree() and nodeCaption() both build
// captions here, so a node saved in place reads the same as one loaded from the table.
QString NumberedCaption(const QString& no, const QString& name)
{
    return u'[' + no + u']' + name;
}

void say(QWidget* parent, const QString& text)
{
    MessageRequest r;
    r.text = text;
    r.parent = parent;
    ShowMessage(r);
}

} // namespace

// Keeps the options and names the window; the controls do not exist until open() has run.
// shownId(), parentKey() and isEditing() allow for that by testing their pointers first.
CodeTreeEditor::CodeTreeEditor(CodeTreeEditorOptions options, QWidget* parent)
    : QWidget(parent), options_(std::move(options))
{
    setObjectName(options_.formName);
}

CodeTreeEditor::~CodeTreeEditor() = default;

// Builds the window, loads the tree and starts the browse mode; to be called once, from the
// constructor of the concrete editor. The order matters: the fields and the expand box must exist
// before loadCodeTree(), the toolbar must be filled before it goes to the EditorForm, and the
// tree's signals are connected last, so that loading the tree does not run showNode().
void CodeTreeEditor::open()
{
    setWindowTitle(byLanguage(options_.captionChinese, options_.captionEnglish));

    QLabel* title =
        MakeEditorTitle(this, byLanguage(options_.titleChinese, options_.titleEnglish), options_.titleObjectName);

    tree_ = new CodeTreeView(this);
    tree_->setProperty("Tag", QStringLiteral("#height"));
    tree_->setToolTip(byLanguage(options_.tipChinese, options_.tipEnglish));
    tree_->setMinimumWidth(240);

    auto* divider = new QFrame(this);
    divider->setObjectName(QStringLiteral("Frame1"));
    divider->setFrameShape(QFrame::VLine);
    divider->setProperty("Tag", QStringLiteral("#height"));

    auto* column = new QVBoxLayout;
    buildDetail(column);

    // The record's state is held in two hidden boxes: the id (empty for a new record or the root)
    // and the key of the parent. save(), remove() and writeNode() work from them, not from the
    // node selected in the tree.
    id_ = new QLineEdit(this);
    id_->setObjectName(options_.idBoxName);
    id_->setProperty("Tag", QStringLiteral("|temp|"));
    id_->hide();
    parentNo_ = new QLineEdit(this);
    parentNo_->setObjectName(options_.parentNoBoxName);
    parentNo_->setProperty("Tag", QStringLiteral("|temp|"));
    parentNo_->hide();

    // Without a caption there is no check box and expand_ stays null, which is why loadCodeTree()
    // and the connection below test it.
    if (!options_.expandCaption.isEmpty()) {
        expand_ = new QCheckBox(options_.expandCaption, this);
        expand_->setObjectName(QStringLiteral("chkExpandTree"));
        if (options_.expandResourceId)
            expand_->setProperty("Tag", QStringLiteral("[%1]").arg(options_.expandResourceId));
        // Ticked before toggled is connected, so this does not touch the tree; loadCodeTree()
        // reads the tick itself.
        expand_->setChecked(options_.expandTicked);
        column->addWidget(expand_);
    }
    column->addStretch(1);

    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("Toolbar1"));
    toolbar_->setProperty("Tag", QStringLiteral("#top"));
    QStringList keys{QStringLiteral("add"), QStringLiteral("update"), QStringLiteral("save"),
                     QStringLiteral("cancel"), QStringLiteral("delete")};
    if (options_.hasPrint)
        keys << QStringLiteral("print");
    keys << QStringLiteral("exit");
    AddStandardButtons(toolbar_, keys);
    DecorateTreeToolbar(toolbar_);
    column->addWidget(toolbar_, 0, Qt::AlignLeft);

    auto* body = new QHBoxLayout;
    body->addWidget(tree_, 2);
    body->addWidget(divider);
    body->addLayout(column, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(body, 1);
    resize(720, 480);

    // Opening: the tree, the browse mode, the language, the rights.
    loadCodeTree();
    kit_ = new EditorForm(this, toolbar_);
    kit_->onAdd = [this] { return add(); };
    BindEditorSteps(kit_, this, &CodeTreeEditor::edit, &CodeTreeEditor::save, &CodeTreeEditor::cancel,
                    &CodeTreeEditor::remove);
    // Buttons other than print are ignored here; add, update, save, cancel and delete have their
    // own steps above.
    kit_->onButton = [this](const QString& key) {
        if (key.compare(QLatin1String("print"), Qt::CaseInsensitive) != 0 || !options_.hasPrint)
            return;
        // A new site label window each time, shown modal; nothing is passed.
        std::unique_ptr<QWidget> window(FormRegistry::instance().create(kSiteLabelWindow, this));
        // exec() returns when the dialog is closed, and the unique_ptr then deletes it, which also
        // takes it off this window's list of children. A created window that is no QDialog is
        // deleted without being shown.
        if (auto* dialog = qobject_cast<QDialog*>(window.get()))
            dialog->exec();
    };
    // Connected before the first setMode(), so that modeChanged() also sets the tree and the print
    // button for the initial mode.
    connect(kit_, &EditorForm::modeChanged, this, &CodeTreeEditor::modeChanged);
    kit_->setMode(ModeInitial);
    if (MainConnection)
        ApplyOperateAuth(this, options_.menuKey);

    // While a record is edited the boxes hold unsaved input, so a change of the current node must
    // not load another row over it.
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) {
        if (!isEditing())
            showNode(node);
    });
    // A double click starts editing under the same conditions as the update button: it does
    // nothing when that button is missing, hidden or disabled, so it cannot get round the rights
    // applied above.
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*) {
        QAction* update = ToolbarButton(toolbar_, QStringLiteral("update"));
        if (!isEditing() && update && update->isVisible() && update->isEnabled())
            kit_->setMode(ModeEditing);
    });
    if (expand_)
        connect(expand_, &QCheckBox::toggled, this,
                [this](bool on) { tree_->setAllExpanded(on, options_.expandIncludesRoot); });
    // Asked through a callback, not stored as a flag, because the answer changes with the mode and
    // with the visibility of the update button.
    tree_->canDrag = [this] { return dragAllowed(); };
    connect(tree_, &CodeTreeView::nodeDropped, this, &CodeTreeEditor::dropped);

    if (QTreeWidgetItem* root = tree_->rootNode())
        tree_->setCurrentItem(root);
    // Called directly because setCurrentItem() emits nothing when the root is already current. If
    // the signal did fire, the root is simply shown twice.
    showNode(tree_->currentItem());
}

// Lays out one row per entry of options_.fields, in their order, and the parent's name as the last
// row. The boxes get the object names by which field() finds them later, so these must be unique
// within the window.
void CodeTreeEditor::buildDetail(QVBoxLayout* column)
{
    auto* grid = new QGridLayout;
    int row = 0;
    const auto addRow = [&](QLabel* caption, QLineEdit* box) {
        caption->setBuddy(box);
        grid->addWidget(caption, row, 0);
        grid->addWidget(box, row, 1);
        ++row;
    };
    for (const TreeField& f : options_.fields) {
        auto* caption = new QLabel(byLanguage(f.chinese, f.english), this);
        // The label takes the box's name with its first three characters replaced: "txtfDepartNo"
        // gives "lblfDepartNo", "txtNo" gives "lblNo".
        caption->setObjectName(QStringLiteral("lbl") + f.objectName.mid(3));
        if (f.resourceId)
            caption->setProperty("Tag", QStringLiteral("[%1]").arg(f.resourceId));
        auto* box = new QLineEdit(this);
        box->setObjectName(f.objectName);
        box->setProperty("Tag", DetailTag);
        // A limit of 0 sets no MaxLength property, as for the remark of a storage site.
        if (f.maxBytes > 0)
            box->setProperty("MaxLength", f.maxBytes);
        addRow(caption, box);
    }
    auto* parentCaption = new QLabel(byLanguage(options_.parentLabelChinese, options_.parentLabelEnglish), this);
    parentCaption->setObjectName(QStringLiteral("lblFatherName"));
    if (options_.parentLabelResourceId)
        parentCaption->setProperty("Tag", QStringLiteral("[%1]").arg(options_.parentLabelResourceId));
    addRow(parentCaption, makeParentNameBox());
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);
}

// The box shows the parent's caption and stays disabled; the key that is written to the table sits
// in parentNo_. A parent is chosen by the selected node when adding, or by dragging.
QLineEdit* CodeTreeEditor::makeParentNameBox()
{
    parentName_ = new QLineEdit(this);
    parentName_->setObjectName(options_.parentNameBoxName);
    parentName_->setProperty("Tag", QStringLiteral("|temp|"));
    parentName_->setEnabled(false);
    PaintBoxBackground(parentName_, false);
    return parentName_;
}

// Searches all children of the window by object name; null when no such box exists, so callers
// that cannot be sure of the name test the result.
QLineEdit* CodeTreeEditor::field(const QString& objectName) const
{
    return findChild<QLineEdit*>(objectName);
}

QString CodeTreeEditor::text(const QString& objectName) const
{
    const QLineEdit* box = field(objectName);
    return box ? box->text() : QString();
}

// An empty result means that no stored row is shown: the root, a record being added, or a node
// whose row was gone when it was read. save() then inserts, while edit() and remove() decline.
QString CodeTreeEditor::shownId() const
{
    return id_ ? id_->text().trimmed() : QString();
}

void CodeTreeEditor::setShownId(const QString& id)
{
    id_->setText(id);
}

QString CodeTreeEditor::parentKey() const
{
    return parentNo_ ? parentNo_->text().trimmed() : QString();
}

// Key and caption are set together so that the name on screen matches the parent that writeNode()
// stores. parentName_ is tested because it exists only after makeParentNameBox() has run.
void CodeTreeEditor::setParent(const QString& key, const QString& caption)
{
    parentNo_->setText(key);
    if (parentName_)
        parentName_->setText(caption);
}

// Null for an empty id as well as for an id the tree does not hold.
QTreeWidgetItem* CodeTreeEditor::shownNode() const
{
    const QString id = shownId();
    return id.isEmpty() ? nullptr : tree_->findNode(id);
}

bool CodeTreeEditor::isEditing() const
{
    return kit_ && kit_->isEditing();
}

// Reads the whole table and rebuilds the tree from it. Returns false after showing the error; the
// tree then has its root alone, so code that relies on rootNode() still finds one.
bool CodeTreeEditor::loadCodeTree()
{
    const bool standard = options_.kind == TreeKind::Category && AssetStyleStandard == QLatin1String("STANDARD");
    std::vector<CodeTreeRow> rows;
    QString error;
    // The missing connection is tested first, since ReadCodeTreeRows() takes a reference. In that
    // case error is still empty and a fixed text is shown.
    if (!MainConnection || !ReadCodeTreeRows(*MainConnection, desc(), &rows, &error)) {
        tree_->loadRootOnly(RootCaption(desc()));
        ShowError(MainConnection ? error : QStringLiteral("No database connection"), QString(), this);
        return false;
    }
    if (options_.numberedCaptions) {
        for (CodeTreeRow& row : rows)
            row.name = NumberedCaption(row.no, row.name);
    }
    tree_->load(rows, LayOutCodeTree(rows, SiblingOrderOf(options_.kind)), RootCaption(desc()), !standard);
    // Applies an unticked expand box to the freshly loaded tree; a ticked one, or none, leaves the
    // tree as load() made it.
    if (expand_ && !expand_->isChecked())
        tree_->setAllExpanded(false, options_.expandIncludesRoot);
    return true;
}

// --- showing ------------------------------------------------------------------------------

void CodeTreeEditor::clearDetail()
{
    tree_->setBoldNode(nullptr);
    for (const TreeField& f : options_.fields) {
        if (QLineEdit* box = field(f.objectName))
            box->clear();
    }
    id_->clear();
    // A storage site keeps the parent last shown. This is visible after a cancel or a delete,
    // where the site editor does not show the selected node again; showNode() and add() set the
    // parent anew right after clearing.
    if (options_.kind != TreeKind::StoreSite)
        setParent(QString(), QString());
}

// Tells two failures apart: a query that failed fills *error, an empty result leaves it as it was.
// showNode() relies on this to report the first and pass over the second.
bool CodeTreeEditor::HoldsRow(const Recordset& rs, QString* error)
{
    if (!rs.isOpen()) {
        *error = rs.error();
        return false;
    }
    return rs.recordCount() > 0;
}

// Loads the row with that id into the boxes. They are written only once a row is known to be
// there, and the id last, so on false neither the boxes nor the shown id have changed.
bool CodeTreeEditor::showRow(const QString& id, QString* error)
{
    QStringList columns;
    for (const TreeField& f : options_.fields)
        columns << f.column;
    // Table and column names come from the editor's options and the tree's shape and are put into
    // the text; the id is bound as a value.
    const Recordset rs = MainConnection->query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                                   .arg(columns.join(QStringLiteral(", ")), desc().table,
                                                        desc().idColumn),
                                               {id});
    if (!HoldsRow(rs, error))
        return false;
    for (const TreeField& f : options_.fields) {
        if (QLineEdit* box = field(f.objectName))
            box->setText(rs.text(f.column));
    }
    setShownId(id);
    return true;
}

// Does nothing here: for the root the boxes stay as clearDetail() left them, with the parent set
// by showNode().
void CodeTreeEditor::showRoot()
{
}

// Fills the detail from a tree node, reading the row from the table again instead of using the
// loaded caption. The old detail is cleared first, so a failed read cannot leave the previous
// node's id in place, where a later save would write to it.
void CodeTreeEditor::showNode(QTreeWidgetItem* node)
{
    if (!node)
        return;
    clearDetail();
    if (tree_->isRoot(node)) {
        // The root has no row and no parent, so it is shown as its own parent with the key "A".
        // The id stays empty, which makes edit() and remove() decline on it.
        setParent(CodeTreeRootKey, node->text(0));
        showRoot();
        return;
    }
    QString error;
    if (!MainConnection)
        return;
    if (!showRow(CodeTreeView::keyOf(node), &error)) {
        clearDetail();
        if (!error.isEmpty()) {
            ShowError(error, QString(), this);
            return;
        }
        // Deleted at another workstation: shown as the root is.
    }
    // Also reached when the row was not found: the parent is then filled in, but the id stays
    // empty.
    QTreeWidgetItem* parent = node->parent();
    setParent(CodeTreeView::keyOf(parent), parent ? parent->text(0) : QString());
}

// --- modes ------------------------------------------------------------------------------------

void CodeTreeEditor::modeChanged(int mode)
{
    // The tree is locked during an edit so that the selected node stays the one being worked on.
    // The node being edited is shown bold; with an empty id, as add() leaves it, shownNode() is
    // null and no node is bold.
    const bool editing = IsEditingMode(mode);
    tree_->setEnabled(!editing);
    tree_->setBoldNode(editing ? shownNode() : nullptr);
    // Site labels are printed by the label printing's site window, when the
    // program carries it.
    if (QAction* print = ToolbarButton(toolbar_, QStringLiteral("print")))
        print->setEnabled(!editing && FormRegistry::instance().contains(kSiteLabelWindow));
}

// Prepares a new record under the node selected in the tree, or under the root when none is
// selected. Nothing is written yet; the empty id is what later makes writeNode() insert.
bool CodeTreeEditor::add()
{
    clearDetail();
    QTreeWidgetItem* parent = tree_->currentItem();
    if (!parent)
        parent = tree_->rootNode();
    if (parent)
        setParent(CodeTreeView::keyOf(parent), parent->text(0));
    else
        setParent(CodeTreeRootKey, ComboPicker::blankEntryText());
    id_->clear();
    if (!options_.fields.empty()) {
        if (QLineEdit* first = field(options_.fields.front().objectName))
            first->setFocus();
    }
    return true;
}

// Declines when no stored row is shown, as for the root; returning false reports to the EditorForm
// that the step did not succeed.
bool CodeTreeEditor::edit()
{
    if (shownId().isEmpty()) {
        security::Inform(this, ResString(30601));
        return false;
    }
    if (!options_.fields.empty()) {
        if (QLineEdit* first = field(options_.fields.front().objectName))
            first->setFocus();
    }
    return true;
}

// Relies on the order of options_.fields: the number is first, the name second. It reads the
// boxes, so after a save it gives the caption of the values just written.
QString CodeTreeEditor::nodeCaption() const
{
    if (options_.fields.size() < 2)
        return QString();
    const QString name = text(options_.fields[1].objectName);
    return options_.numberedCaptions ? NumberedCaption(text(options_.fields[0].objectName), name) : name;
}

// Runs the unique rules in their order and stops at the first value that is taken, putting the
// focus in its box. For departments the name is tested before the short name.
bool CodeTreeEditor::checkSave()
{
    const bool editing = !shownId().isEmpty();
    for (const UniqueRule& rule : options_.unique) {
        // Under a rule with skipEmpty, several records may leave the field blank; without it a
        // blank value is looked up like any other.
        if (rule.skipEmpty && text(rule.fieldName).trimmed().isEmpty())
            continue;
        const std::optional<bool> taken = IsDuplicate(desc().table, rule.column, text(rule.fieldName), true,
                                                      desc().idColumn, shownId(), true, editing ? 1 : 0);
        // No answer means that the test itself failed. The save is stopped then too, since the
        // value cannot be shown to be unique.
        if (!taken)
            return false;
        if (*taken) {
            // The Chinese text is the same in both cases; the English one differs between adding
            // and editing.
            security::Inform(this, IsEnglish ? (editing ? rule.englishEditing : rule.englishAdding) : rule.chinese);
            if (QLineEdit* box = field(rule.fieldName))
                box->setFocus();
            return false;
        }
    }
    return true;
}

// Inserts when *id is empty, otherwise updates that row. A new id is handed back only after the
// commit, so after a failure *id is still empty and the next attempt is again an insert.
TreeWrite CodeTreeEditor::writeNode(QString* id, QString* error)
{
    Connection& conn = *MainConnection;
    QStringList columns;
    QVariantList values;
    for (const TreeField& f : options_.fields) {
        columns << f.column;
        values << text(f.objectName);
    }
    // An empty parent key stands for the root, so a top-level node is stored with the parent "A".
    const QString parent = parentKey().isEmpty() ? CodeTreeRootKey : parentKey();
    if (id->isEmpty()) {
        // The id is drawn inside the insert's transaction.
        Transaction tx(conn, Transaction::Immediate);
        if (!tx.isActive()) {
            *error = conn.lastError();
            return TreeWrite::Failed;
        }
        QString parentPath;
        // Read inside the transaction, not taken from the tree, which may be out of date. If the
        // parent has been deleted meanwhile, NotFound goes back to save() and no row is added
        // below a missing node.
        if (const TreeWrite read = ReadParentPath(conn, desc(), parent, &parentPath, error); read != TreeWrite::Done)
            return read;
        const QString newId = GetNextSerialNo(conn, desc().table, true, error);
        if (newId.isEmpty())
            return TreeWrite::Failed;
        QStringList marks;
        // One mark per field and three for the id, the parent and the path: the four department
        // fields give seven. The values below follow the column list: id, fields, parent, path.
        // For a new department Y under a top-level X, whose own path is "A.", the stored path is
        // "A.X.".
        for (int i = 0; i < columns.size() + 3; ++i)
            marks << QStringLiteral("?");
        if (!conn.exec(QStringLiteral("INSERT INTO %1 (%2, %3, fParentID, fParentIDPath) VALUES (%4)")
                           .arg(desc().table, desc().idColumn, columns.join(QStringLiteral(", ")),
                                marks.join(QStringLiteral(", "))),
                       QVariantList{newId} + values + QVariantList{parent, ChildPath(desc(), parent, parentPath, newId)})) {
            *error = conn.lastError();
            return TreeWrite::Failed;
        }
        if (!tx.commit()) {
            *error = conn.lastError();
            return TreeWrite::Failed;
        }
        *id = newId;
        return TreeWrite::Done;
    }
    QStringList sets;
    for (const QString& c : columns)
        sets << c + QStringLiteral(" = ?");
    int affected = 0;
    if (!conn.exec(QStringLiteral("UPDATE %1 SET %2, fParentID = ? WHERE %3 = ?")
                       .arg(desc().table, sets.join(QStringLiteral(", ")), desc().idColumn),
                   values + QVariantList{parent, *id}, &affected)) {
        *error = conn.lastError();
        return TreeWrite::Failed;
    }
    // No affected row means that the node is no longer in the table, for example deleted at
    // another workstation.
    return affected > 0 ? TreeWrite::Done : TreeWrite::NotFound;
}

// Checks, writes, then brings the tree into line. The tree is touched only after the write is
// done, so after a failed save it still shows the stored state. False stands for a save that did
// not go through.
bool CodeTreeEditor::save()
{
    // True when the number is required but blank; the message is then already shown and the focus
    // set. It is called before or after the name check, as nameCheckedFirst says, so the user
    // meets the messages in the order the editor wants.
    const auto numberMissing = [this] {
        if (!options_.numberRequired || options_.fields.empty()
            || !text(options_.fields[0].objectName).trimmed().isEmpty())
            return false;
        say(this, options_.numberMissingText.isEmpty() ? ResString(30602) : options_.numberMissingText);
        field(options_.fields[0].objectName)->setFocus();
        return true;
    };
    if (!options_.nameCheckedFirst && numberMissing())
        return false;
    // The name must hold more than blanks wherever the editor has a second field. The test trims,
    // but the text is stored as typed.
    if (options_.fields.size() > 1 && text(options_.fields[1].objectName).trimmed().isEmpty()) {
        security::Inform(this, ResString(30603));
        field(options_.fields[1].objectName)->setFocus();
        return false;
    }
    if (options_.nameCheckedFirst && numberMissing())
        return false;
    if (!checkSave())
        return false;

    QString id = shownId();
    const bool isNew = id.isEmpty();
    QString error;
    switch (writeNode(&id, &error)) {
    case TreeWrite::Done:
        break;
    case TreeWrite::NotFound:
        ShowRecordNotFound(this);
        return false;
    case TreeWrite::Refused:
    case TreeWrite::Failed:
        security::Inform(this, error);
        return false;
    }
    // Set at once, so that a further save of the same record updates it instead of inserting a
    // second one.
    setShownId(id);
    const QString caption = nodeCaption();
    // Storage sites load the whole tree again, which also puts the siblings in order; the other
    // editors change just the node concerned. The result of the reload is not used: the row is
    // already stored, so the save counts as done even if the tree could not be read.
    if (options_.reloadAfterSave) {
        loadCodeTree();
    } else if (isNew) {
        tree_->addNode(parentKey(), id, caption);
    } else {
        tree_->setCaption(id, caption);
    }
    if (QTreeWidgetItem* node = tree_->findNode(id)) {
        // Still editing: the detail keeps the saved values and is not read again.
        const QSignalBlocker quiet(tree_);
        tree_->selectNode(node);
    }
    return true;
}

bool CodeTreeEditor::cancel()
{
    if (!ConfirmCancel(this))
        return false;
    clearDetail();
    // Called directly because the selected node has not changed and the tree therefore sends no
    // signal.
    if (options_.cancelShowsSelected)
        showNode(tree_->currentItem());
    return true;
}

// Deletes the shown node with all nodes below it. The order is: read the subtree, check the
// references, ask the user, delete in the table, and only then take the node out of the tree.
bool CodeTreeEditor::remove()
{
    const QString id = shownId();
    if (id.isEmpty()) {
        ShowNoDataToDelete(this);
        return false;
    }
    // The whole subtree is checked because all of it is deleted: one referenced node far below is
    // enough to refuse the delete. The ids come from the table, so nodes added at another
    // workstation since the tree was loaded count too.
    QStringList ids;
    QString error;
    if (!ReadSubtreeIds(*MainConnection, desc(), id, &ids, &error)) {
        ShowError(error, QString(), this);
        return false;
    }
    // A failed check counts as in use (its error has been shown).
    for (const QString& node : ids) {
        if (IsIdReferenced(node, desc().referenceKind)) {
            ShowDataInUse(QString(), this);
            return false;
        }
    }
    if (!ConfirmDelete(this))
        return false;
    if (tree_->isRoot(tree_->currentItem())) {
        security::Inform(this, ResString(30604));
        return false;
    }
    switch (DeleteCodeTreeSubtree(*MainConnection, desc(), id, &error)) {
    case TreeWrite::Done:
        break;
    case TreeWrite::NotFound: // gone already: the node goes too
        if (options_.reportVanishedDelete) {
            ShowRecordNotFound(this);
            return false;
        }
        break;
    case TreeWrite::Refused:
    case TreeWrite::Failed:
        ShowError(error, QString(), this);
        return false;
    }
    {
        // Removing the current node makes another one current. Unblocked, that signal could run
        // showNode() and read a neighbour's row, which clearDetail() would throw away at once.
        const QSignalBlocker quiet(tree_);
        tree_->removeNode(id);
    }
    clearDetail();
    return true;
}

// --- dragging ---------------------------------------------------------------------------------

bool CodeTreeEditor::dragAllowed() const
{
    // Asked by the tree before a drag and again by dropped(). Under the "STANDARD" asset style the
    // two category trees are fixed and cannot be rearranged.
    if (!options_.allowDrag || isEditing())
        return false;
    if ((options_.kind == TreeKind::Category || options_.kind == TreeKind::ConsumableCategory)
        && AssetStyleStandard == QLatin1String("STANDARD"))
        return false;
    // Visibility alone counts here, while a double click also needs the button to be enabled.
    QAction* update = ToolbarButton(toolbar_, QStringLiteral("update"));
    return update && update->isVisible();
}

// Moves the node with its subtree in the table first and follows in the tree only on Done, so a
// declined or failed move leaves the node where it was. The right to drag is tested again, since
// it may have changed after the drag began.
void CodeTreeEditor::dropped(const QString& key, const QString& targetKey)
{
    if (!dragAllowed() || !MainConnection)
        return;
    if (ShowMessage(QStringLiteral("确认要拖曳到此处？"), AppTitle, MsgIcon::None, MsgButtons::YesNo) != MsgResult::Yes)
        return;
    QString error;
    switch (MoveCodeTreeNode(*MainConnection, desc(), key, targetKey, &error)) {
    case TreeWrite::Done:
        break;
    case TreeWrite::NotFound:
        ShowRecordNotFound(this);
        return;
    // Dropping a node on itself or into its own subtree is passed over without a message; nothing
    // has been written.
    case TreeWrite::Refused:
        return;
    case TreeWrite::Failed:
        security::Inform(this, error);
        return;
    }
    tree_->moveNode(key, targetKey);
    // When the moved node is the one shown, its parent boxes must follow. writeNode() stores
    // parentKey() with each update, so with the old key left in the box, a node moved from P to Q
    // would get the parent P back at the next save.
    if (shownId() == key) {
        QTreeWidgetItem* target = tree_->findNode(targetKey);
        setParent(targetKey, target ? target->text(0) : QString());
    }
}

// --- the three editors of the frame --------------------------------------------------------------

CodeTreeEditorOptions DepartmentEditorOptions()
{
    // Members not set here keep their defaults. The order of the fields is binding: nodeCaption()
    // and save() take the first as the number and the second as the name. The last two values of a
    // field are its resource id and its length limit, where 0 means none.
    CodeTreeEditorOptions o;
    o.kind = TreeKind::Department;
    o.formName = QStringLiteral("frm_Bas_Department");
    o.captionChinese = QStringLiteral("部门");
    o.captionEnglish = QStringLiteral("Department");
    o.titleChinese = QStringLiteral("部门");
    o.tipChinese = QStringLiteral("双击可编辑，右键按住可拖曳");
    o.tipEnglish = QStringLiteral("Double click can edit it!");
    o.expandCaption = QStringLiteral("展开所有部门结构");
    o.expandResourceId = 10106;
    o.parentLabelChinese = QStringLiteral("上级部门");
    o.parentLabelResourceId = 10104;
    o.menuKey = QStringLiteral("mnuDepart");
    o.fields = {
        {QStringLiteral("txtfDepartNo"), QStringLiteral("fDepartNo"), QStringLiteral("部门编号"), {}, 10101, 20},
        {QStringLiteral("txtfDepartName"), QStringLiteral("fDepartName"), QStringLiteral("部门名称"), {}, 10102, 50},
        {QStringLiteral("txtfShortName"), QStringLiteral("fShortName"), QStringLiteral("部门简称"), {}, 10103, 10},
        {QStringLiteral("txtftmp"), QStringLiteral("ftmp"), QStringLiteral("备注"), {}, 0, 10},
    };
    o.unique = {
        {QStringLiteral("fDepartName"), QStringLiteral("txtfDepartName"), QStringLiteral("名称已存在!"),
         QStringLiteral("The name already exist in database!"), QStringLiteral("The name already exist in database!")},
        {QStringLiteral("fShortName"), QStringLiteral("txtfShortName"), QStringLiteral("简写已存在!"),
         QStringLiteral("The abbreviate name already exist in database!"),
         QStringLiteral("The abbreviate name  already exist in database!")},
    };
    return o;
}

CodeTreeEditorOptions PropertyRightEditorOptions()
{
    // Starts from the department options, so a change there reaches this editor too unless it is
    // overridden below. The parent label "上级部门" and the English tip are taken over in this way.
    CodeTreeEditorOptions o = DepartmentEditorOptions();
    o.kind = TreeKind::PropertyRight;
    o.formName = QStringLiteral("frm_Bas_PropertyRight");
    o.captionChinese = QStringLiteral("产权单位");
    o.captionEnglish = QStringLiteral("Property Right");
    o.titleChinese = QStringLiteral("产权单位");
    o.tipChinese = QStringLiteral("双击可编辑");
    o.expandCaption = QStringLiteral("展开所有产权单位结构");
    o.expandResourceId = 0;
    o.parentLabelResourceId = 0;
    o.menuKey = QStringLiteral("mnuPropertyRight");
    // dragAllowed() is false from here on, and the Chinese tip above leaves out the dragging
    // accordingly.
    o.allowDrag = false;
    // The labels keep their Chinese captions in both languages.
    o.fields = {
        {QStringLiteral("txtfPropertyRightNo"), QStringLiteral("fPropertyRightNo"), QStringLiteral("产权单位编号"), {},
         0, 20},
        {QStringLiteral("txtfPropertyRightName"), QStringLiteral("fPropertyRightName"),
         QStringLiteral("产权单位名称"), {}, 0, 50},
        {QStringLiteral("txtfShortName"), QStringLiteral("fShortName"), QStringLiteral("产权单位简称"), {}, 0, 10},
    };
    // Only the name rule is redirected. The second rule fits unchanged, because the short name has
    // the same column and box name in both editors.
    o.unique[0].column = QStringLiteral("fPropertyRightName");
    o.unique[0].fieldName = QStringLiteral("txtfPropertyRightName");
    return o;
}

CodeTreeEditorOptions StoreSiteEditorOptions()
{
    // Built from the defaults, not from the department options. No English window caption is set
    // here, while title, labels and fields have English texts.
    CodeTreeEditorOptions o;
    o.kind = TreeKind::StoreSite;
    o.formName = QStringLiteral("frm_Bas_StoreSite");
    o.captionChinese = QStringLiteral("存放地点");
    o.titleChinese = QStringLiteral("存放地点");
    o.titleEnglish = QStringLiteral("Location");
    o.tipChinese = QStringLiteral("双击可编辑，右键按住可拖曳");
    o.expandCaption = QString(); // no expand check box
    o.parentLabelChinese = QStringLiteral("上级条目");
    o.parentLabelEnglish = QStringLiteral("Father");
    o.menuKey = QStringLiteral("mnuSite");
    o.hasPrint = true;
    o.reloadAfterSave = true;
    o.cancelShowsSelected = false;
    o.fields = {
        {QStringLiteral("txtNo"), QStringLiteral("fStoreSiteNo"), QStringLiteral("地址编号"),
         QStringLiteral("Location No"), 0, 20},
        {QStringLiteral("txtName"), QStringLiteral("fStoreSiteName"), QStringLiteral("地址名称"),
         QStringLiteral("Location Name"), 0, 50},
        {QStringLiteral("txtRemark"), QStringLiteral("fRemark"), QStringLiteral("备注"), QStringLiteral("Remark"), 0, 0},
    };
    // Here the number must be unique as well as the name, and it is tested first.
    o.unique = {
        {QStringLiteral("fStoreSiteNo"), QStringLiteral("txtNo"), QStringLiteral("地址编号已存在!"),
         QStringLiteral("This No. already exist in database!"), QStringLiteral("This No. already exist in database!")},
        {QStringLiteral("fStoreSiteName"), QStringLiteral("txtName"), QStringLiteral("地址名称已存在!"),
         QStringLiteral("The name already exist in database!"), QStringLiteral("The name already exist in database!")},
    };
    return o;
}

frm_Bas_Department::frm_Bas_Department(QWidget* parent) : CodeTreeEditor(DepartmentEditorOptions(), parent)
{
    // Called in the constructor body, when the base part with its options is complete; the two
    // editors below do the same. Without this call the window would stay empty.
    open();
}

frm_Bas_PropertyRight::frm_Bas_PropertyRight(QWidget* parent) : CodeTreeEditor(PropertyRightEditorOptions(), parent)
{
    open();
}

frm_Bas_StoreSite::frm_Bas_StoreSite(QWidget* parent) : CodeTreeEditor(StoreSiteEditorOptions(), parent)
{
    open();
}

} // namespace temvora
