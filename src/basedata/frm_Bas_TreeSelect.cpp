// The tree pickers.
#include "basedata/frm_Bas_TreeSelect.h"

#include "basedata/CodeTree.h"
#include "basedata/CodeTreeView.h"
#include "core/Globals.h"
#include "controls/PinyinInitials.h"
#include "core/Messages.h"
#include "formkit/EditorForm.h"
#include "formkit/ToolbarMode.h"

#include <QAction>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <functional>

namespace temvora {

namespace {

// Lets the operator pick one node from a code tree in a modal dialog and hands back its id and
// name with the way the dialog ended. A table of faces gives each tree kind its captions and box
// names, so one class serves them all. Typing in the find box narrows the tree and moves the
// current node; each change of node reads its row into the boxes and decides whether "select" is
// enabled. That button state is what choose() obeys, whether it is reached by button, key or
// double click. The result starts out as the preset choice, so leaving without choosing changes
// nothing.
struct PickerFace {
    const char* formName;
    const char* caption;      // the same in both languages
    const char* numberBox;
    const char* nameBox;
    const char* thirdBox;     // "" for none
    const char* thirdColumn;
    const char* labels[3][2]; // Chinese, English
};

// Indexed by int(kind), so the entries must stand in the order of TreeKind's values; one put in
// the middle would shift the faces after it. thirdBox and thirdColumn are filled or empty
// together, because the constructor tests the one and showNode() the other.
const PickerFace kFaces[] = {
    {"frm_Bas_DepartmentSelect", "使用部门选择", "txtfDepartNo", "txtfDepartName", "txtfShortName", "fShortName",
     {{"部门编号", "Department No."}, {"部门名称", "Department Name"}, {"部门简称", "Short Name"}}},
    {"frm_Bas_StoreSiteSelect", "存放地点选择", "txtfStoreSiteNo", "txtfStoreSiteName", "", "",
     {{"存放地点编号", "Location No."}, {"存放地点名称", "Location Name"}, {"", ""}}},
    {"frm_Bas_StyleSelect", "资产类型选择", "txtfStyleNo", "txtfStyleName", "txtfBarCodeHead", "fBarCodeHead",
     {{"编号", "Number"}, {"分类名称", "Category"}, {"名称缩写", "Name Abbreviation"}}},
    {"frm_Bas_PropertyRightSelect", "产权单位选择", "txtfPropertyRightNo", "txtfPropertyRightName", "txtfShortName",
     "fShortName",
     {{"产权单位编号", "Property Right No."}, {"产权单位名称", "Property Right Name"},
      {"产权单位缩写", "Abbreviation"}}},
    {"frm_Exp_ExpendableStyleSelect", "低值易耗品分类选择", "txtfStyleNo", "txtfStyleName", "", "",
     {{"编号", "Number"}, {"分类名称", "Category"}, {"", ""}}},
};

// The find box. Opened with what the operator typed into a field, it keeps that
// text unselected when the dialog first gives it the focus (a dialog selects the
// text of the box it starts in), so the next key typed goes on after it.
class FindBox : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    // Good for one focus event: set by the constructor, dropped at the first focus. Later visits
    // to the box behave like those of a plain QLineEdit.
    bool goOnTyping = false;

protected:
    // The base class goes first because it may select the text itself; the selection is undone
    // after that. With "ab" handed in, the next key "c" gives "abc" instead of replacing it.
    void focusInEvent(QFocusEvent* event) override
    {
        QLineEdit::focusInEvent(event);
        if (goOnTyping) {
            goOnTyping = false;
            deselect();
            end(false);
        }
    }
};

// Index 0 is the Chinese text, 1 the English one, as in PickerFace::labels.
QString label(const char* const text[2])
{
    return QString::fromUtf8(IsEnglish ? text[1] : text[0]);
}

} // namespace

// The order of the numbered steps matters: the tree is loaded before the preset is looked up, the
// signals are connected before a node is made current, and the find text comes last because it may
// move the current node again.
frm_Bas_TreeSelect::frm_Bas_TreeSelect(TreeKind kind, const QString& presetId, QWidget* parent,
                                       const QString& findText)
    : QDialog(parent), kind_(kind)
{
    const PickerFace& face = kFaces[int(kind)];
    const CodeTreeShape& desc = TreeShapeOf(kind);
    setObjectName(QString::fromUtf8(face.formName));
    setWindowTitle(QString::fromUtf8(face.caption));
    setModal(true);

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setProperty("Tag", QStringLiteral("#height"));
    auto* findCaption = new QLabel(IsEnglish ? QStringLiteral("&Find") : QStringLiteral("查找(&F)"), frame);
    find_ = new FindBox(frame);
    find_->setObjectName(QStringLiteral("txtFind"));
    find_->setPlaceholderText(IsEnglish ? QStringLiteral("name or initials") : QStringLiteral("名称或拼音首字母"));
    find_->setClearButtonEnabled(true);
    findCaption->setBuddy(find_);
    tree_ = new CodeTreeView(frame);
    auto* findLine = new QHBoxLayout;
    findLine->addWidget(findCaption);
    findLine->addWidget(find_, 1);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(2, 2, 2, 2);
    frameLayout->addLayout(findLine);
    frameLayout->addWidget(tree_);

    auto* boxes = new QGridLayout;
    const auto addBox = [&](int row, const char* name, const char* const text[2]) {
        auto* caption = new QLabel(label(text), this);
        auto* box = new QLineEdit(this);
        box->setObjectName(QString::fromUtf8(name));
        box->setProperty("Tag", QStringLiteral("#width"));
        caption->setBuddy(box);
        boxes->addWidget(caption, row, 0);
        boxes->addWidget(box, row, 1);
        return box;
    };
    number_ = addBox(0, face.numberBox, face.labels[0]);
    name_ = addBox(1, face.nameBox, face.labels[1]);
    // third_ stays null for kinds without a third box, which showNode() checks before using it.
    if (*face.thirdBox)
        third_ = addBox(2, face.thirdBox, face.labels[2]);
    boxes->setRowStretch(3, 1);
    boxes->setColumnStretch(1, 1);

    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("Toolbar1"));
    toolbar_->setProperty("Tag", QStringLiteral("#top#left"));
    AddToolbarButton(toolbar_, QStringLiteral("select"), QStringLiteral("选择"));
    AddToolbarButton(toolbar_, QStringLiteral("cancel"), QStringLiteral("不选"));
    AddToolbarButton(toolbar_, QStringLiteral("exit"), QStringLiteral("退出"));
    DecorateTreeToolbar(toolbar_);
    if (QAction* none = ToolbarButton(toolbar_, QStringLiteral("cancel")))
        none->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));

    auto* right = new QVBoxLayout;
    right->addLayout(boxes, 1);
    auto* bar = new QHBoxLayout;
    bar->addStretch(1);
    bar->addWidget(toolbar_);
    right->addLayout(bar);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(frame, 1);
    layout->addLayout(right, 1);
    resize(560, 400);

    // 1. the tree
    std::vector<CodeTreeRow> rows;
    QString error;
    const bool standard = kind == TreeKind::Category && AssetStyleStandard == QLatin1String("STANDARD");
    if (MainConnection && ReadCodeTreeRows(*MainConnection, desc, &rows, &error)) {
        tree_->load(rows, LayOutCodeTree(rows, SiblingOrderOf(kind)), RootCaption(desc), !standard);
    } else {
        // The dialog still opens when the tree can't be read. It then has just the root, which
        // can't be chosen, so the operator can only leave it.
        tree_->loadRootOnly(RootCaption(desc));
        ShowError(MainConnection ? error : QStringLiteral("No database connection"), QString(), this);
    }
    // 2. language (the box labels were set by language above), theme, key filter
    PrepareForm(this);
    PutToolbarInTabChain(toolbar_, {{QStringLiteral("select"), QLatin1Char('S')},
                                    {QStringLiteral("cancel"), QLatin1Char('N')},
                                    {QStringLiteral("exit"), QLatin1Char('X')}});
    // 3. nothing chosen yet
    setSelectEnabled(false);

    connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) { showNode(node); });
    // The first click of the pair has already made the node current and run showNode(), so
    // selectEnabled() speaks of the node that was clicked.
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* node) {
        if (node && !tree_->isRoot(node) && selectEnabled()) {
            tree_->setCurrentItem(node);
            choose();
        }
    });
    connect(toolbar_, &QToolBar::actionTriggered, this, [this](QAction* button) {
        const QString key = ToolbarKeyOf(button);
        if (key == QLatin1String("select"))
            choose();
        else if (key == QLatin1String("cancel"))
            finish(TreePickEnd::Cancelled);
        else if (key == QLatin1String("exit"))
            finish(TreePickEnd::Exited);
    });

    // 4. the preset node
    result_.id = presetId;
    // Escape calls reject() without passing through finish(), so the result must already be
    // complete here: the preset id, ended as Exited. The id stays in the result even when the tree
    // has no such node; its name is then not filled in.
    result_.end = TreePickEnd::Exited;
    QTreeWidgetItem* preset = presetId.isEmpty() ? nullptr : tree_->findNode(presetId);
    if (preset && !tree_->isRoot(preset)) {
        // showNode() reads the row at once, so name_ holds the preset's name when it is copied on
        // the line after. It is called directly because currentItemChanged isn't raised for a node
        // that is already current.
        tree_->selectNode(preset);
        showNode(preset);
        result_.name = name_->text();
    } else {
        tree_->setCurrentItem(tree_->rootNode());
    }

    // 5. the keyboard: the find box narrows, Enter and Space choose
    connect(find_, &QLineEdit::textChanged, this, &frm_Bas_TreeSelect::narrow);
    find_->installEventFilter(this);
    tree_->installEventFilter(this);
    // setText() runs narrow() at once, as the signal is already connected, so the dialog opens
    // narrowed with the first match current in place of the preset. goOnTyping has to be set
    // before the focus arrives, since the focus event is what uses it up.
    if (findText.isEmpty()) {
        tree_->setFocus();
    } else {
        find_->setText(findText);
        static_cast<FindBox*>(find_)->goOnTyping = true;
        find_->setFocus();
    }
}

// Hides the nodes that don't match and makes the topmost match current, which in turn runs
// showNode(). Emptying the text shows the nodes again and leaves the current one where it is.
void frm_Bas_TreeSelect::narrow(const QString& text)
{
    QTreeWidgetItem* root = tree_->rootNode();
    if (!root)
        return;
    const QString wanted = text.trimmed();
    const QString initials = wanted.toUpper();
    QTreeWidgetItem* first = nullptr;
    // Depth first in the order the tree shows its nodes, so the first match is
    // the topmost one; a node stays shown when it or a node below it matches.
    const std::function<bool(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* node) {
        const QString name = node->text(0);
        // Empty text counts as a match for each node, but doesn't set first.
        bool own = wanted.isEmpty();
        if (!own) {
            // The initials are worked out once per node and kept for later keystrokes. The cache
            // is keyed by the node's address, so it holds only while the tree keeps its nodes;
            // reloading the tree would require clearing it.
            auto known = initials_.constFind(node);
            if (known == initials_.constEnd())
                known = initials_.insert(node, PinyinInitials(name));
            // The typed text may stand anywhere in the name, but the initials must begin with it.
            // It is put in upper case for the initials, so "bg" is compared as "BG".
            own = name.contains(wanted, Qt::CaseInsensitive) || known->startsWith(initials);
            if (own && !first)
                first = node;
        }
        bool below = false;
        // walk() stands to the left of ||, so it runs for each child even after one has matched.
        // The other way round, later siblings would keep their old hidden state.
        for (int i = 0; i < node->childCount(); ++i)
            below = walk(node->child(i)) || below;
        node->setHidden(!own && !below);
        if (below && !wanted.isEmpty())
            node->setExpanded(true);
        return own || below;
    };
    for (int i = 0; i < root->childCount(); ++i)
        walk(root->child(i));
    // Without a match the root becomes current, which clears the boxes and disables "select".
    // Otherwise Enter could choose a node that is now hidden.
    if (first) {
        tree_->setCurrentItem(first);
        tree_->scrollToItem(first);
    } else if (!wanted.isEmpty()) {
        tree_->setCurrentItem(root);
    }
}

// Watches the keys of the tree and the find box so that the two act as one control. Returning true
// keeps a handled key from its usual receiver; other events go on as normal.
bool frm_Bas_TreeSelect::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || (watched != tree_ && watched != find_))
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // The keypad flag is dropped so that keypad Enter and digits act like the main keys. Shift is
    // let through for typing capitals; combinations with Ctrl, Alt or Meta are left to shortcuts.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::NoModifier && mods != Qt::ShiftModifier)
        return QDialog::eventFilter(watched, event);
    const int k = key->key();
    const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
    // Space chooses only in the tree; in the find box it has to remain a character.
    if ((enter || (k == Qt::Key_Space && watched == tree_)) && mods == Qt::NoModifier) {
        choose(); // nothing happens on a node that may not be chosen
        return true;
    }
    // The focus stays in the find box, so typing can go on after moving. The resent key meets this
    // filter again with the tree as its target, and having no printable text it passes on to the
    // tree.
    if (watched == find_ && (k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_PageUp || k == Qt::Key_PageDown)) {
        QCoreApplication::sendEvent(tree_, key); // the arrows move through the nodes left
        return true;
    }
    // Keys such as Backspace or Tab carry no printable character and stay with the tree. insert()
    // raises textChanged, so this one key already narrows the tree.
    if (watched == tree_ && !key->text().isEmpty() && key->text().at(0).isPrint()) {
        // Typing in the tree goes on in the find box, so it narrows as well.
        find_->setFocus();
        find_->insert(key->text());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool frm_Bas_TreeSelect::selectEnabled() const
{
    QAction* select = ToolbarButton(toolbar_, QStringLiteral("select"));
    return select && select->isEnabled();
}

void frm_Bas_TreeSelect::setSelectEnabled(bool on)
{
    if (QAction* select = ToolbarButton(toolbar_, QStringLiteral("select")))
        select->setEnabled(on);
}

// Reads the node's row from the database instead of the tree, so the boxes show its present state.
// Whenever no row can be shown, the boxes are emptied and "select" is disabled, so old values
// can't be chosen by mistake.
void frm_Bas_TreeSelect::showNode(QTreeWidgetItem* node)
{
    const auto empty = [this] {
        number_->clear();
        name_->clear();
        if (third_)
            third_->clear();
        setSelectEnabled(false);
    };
    if (!node || tree_->isRoot(node)) {
        empty();
        return;
    }
    const PickerFace& face = kFaces[int(kind_)];
    const CodeTreeShape& desc = TreeShapeOf(kind_);
    QStringList columns{desc.noColumn, desc.nameColumn};
    if (*face.thirdColumn)
        columns << QString::fromUtf8(face.thirdColumn);
    // Asked for only with asset categories, and used below to decide whether the node may be
    // chosen.
    if (kind_ == TreeKind::Category)
        columns << QStringLiteral("fStyleTip");
    // MainConnection is used without a check because nodes other than the root exist only if the
    // tree was read through it. Table and column names come from the tree's shape; the id is bound
    // as a value.
    const Recordset rs = MainConnection->query(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(columns.join(QStringLiteral(", ")), desc.table,
                                                              desc.idColumn),
        {CodeTreeView::keyOf(node)});
    if (!rs.isOpen()) {
        empty();
        ShowError(rs.error(), QString(), this);
        return;
    }
    if (rs.recordCount() == 0) {
        // Deleted at another workstation after the tree was read.
        empty();
        return;
    }
    number_->setText(rs.text(desc.noColumn));
    name_->setText(rs.text(desc.nameColumn));
    if (third_)
        third_->setText(rs.text(QString::fromUtf8(face.thirdColumn)));
    // Kinds without a rule of their own allow any node whose row was found. childCount() includes
    // hidden nodes, so narrowing the tree doesn't make a category with sub-categories look like
    // one without.
    bool allowed = true;
    // Consumable items hang only on categories without sub-categories.
    if (kind_ == TreeKind::ConsumableCategory)
        allowed = node->childCount() == 0;
    // NULL or 1 allows the choice; another value, such as 0, lets the node be looked at but not
    // chosen.
    if (kind_ == TreeKind::Category)
        allowed = rs.isNull(QStringLiteral("fStyleTip")) || rs.integer(QStringLiteral("fStyleTip")) == 1;
    setSelectEnabled(allowed);
}

// Does nothing on the root or a node that may not be chosen, and the dialog stays open. The name
// is taken from the box that showNode() filled for this same node.
void frm_Bas_TreeSelect::choose()
{
    QTreeWidgetItem* node = tree_->currentItem();
    if (!selectEnabled() || !node || tree_->isRoot(node))
        return;
    result_.id = CodeTreeView::keyOf(node);
    result_.name = name_->text();
    finish(TreePickEnd::Selected);
}

// The single exit for the buttons and choose(). Cancelled empties the result, meaning "no node",
// while Exited keeps it: with preset "12" the caller gets an empty id from the one and "12" from
// the other.
void frm_Bas_TreeSelect::finish(TreePickEnd end)
{
    if (end == TreePickEnd::Cancelled) {
        result_.id.clear();
        result_.name.clear();
    }
    result_.end = end;
    // Set before accept() or reject(), so that a close event arriving while the dialog ends
    // doesn't overwrite the recorded end with Exited.
    finished_ = true;
    if (end == TreePickEnd::Selected)
        accept();
    else
        reject();
}

void frm_Bas_TreeSelect::closeEvent(QCloseEvent* event)
{
    // The close box ends as "exit" does: the preset choice stays.
    if (!finished_)
        result_.end = TreePickEnd::Exited;
    QDialog::closeEvent(event);
}

// Blocks until the dialog ends. The return value of exec() isn't needed, as the result's own end
// value tells apart selecting, cancelling and leaving.
TreePickResult PickTreeNode(TreeKind kind, const QString& presetId, QWidget* parent, const QString& findText)
{
    frm_Bas_TreeSelect picker(kind, presetId, parent, findText);
    picker.exec();
    return picker.result();
}

// Case and outer blanks don't matter: " rs05000012 " gives Department. kind may be null when the
// caller only asks whether the key is known, and it is left untouched for an unknown key.
// ConsumableCategory has no key in this table.
bool TreeKindOfPickerKey(const QString& key, TreeKind* kind)
{
    const QString k = key.trimmed().toUpper();
    static const std::pair<const char*, TreeKind> keys[] = {
        {"RS05000012", TreeKind::Department},
        {"RS05000003", TreeKind::StoreSite},
        {"RS05000004", TreeKind::Category},
        {"RS05000042", TreeKind::PropertyRight},
    };
    for (const auto& [name, tree] : keys) {
        if (k == QLatin1String(name)) {
            if (kind)
                *kind = tree;
            return true;
        }
    }
    return false;
}

} // namespace temvora
