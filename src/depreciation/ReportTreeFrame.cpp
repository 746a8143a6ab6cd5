// The report tree frame shared by the node reports.
#include "depreciation/ReportTreeFrame.h"

#include "basedata/CodeTree.h"
#include "basedata/CodeTreeFilter.h"
#include "basedata/CodeTreeView.h"
#include "controls/ProgressSession.h"
#include "controls/uclProgressWithCaption.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "formkit/CommandIcons.h"
#include "formkit/FormResize.h"
#include "formkit/GridTheme.h"
#include "formkit/KeyFilter.h"
#include "formkit/Theme.h"
#include "formkit/ToolbarMode.h"
#include "grid/SpreadGrid.h"
#include "reportdef/frm_Prt_PrintView.h"
#include "security/Rights.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

namespace temvora {

namespace {

// Shows the tree of one dimension, lets the user narrow the report by the other dimensions and
// passes clicks on to the particular report. OptClick loads a tree and sets dimension_;
// TreeView1_NodeClick turns the clicked key into an id path for nodeClicked; engine() combines the
// current dimension and filters into a query engine. runBusy wraps a long build with progress, and
// fillGrid writes the finished table. The flag busy_ is shared by the input handlers, because
// events can still arrive while a build runs. finishLoad relies on the controls made by buildUi,
// which the constructor calls.
const QString FrameRoot = QStringLiteral("A");

// Design size; the anchors and the proportional scaling grow from it.
constexpr int DesignW = 1000;
constexpr int DesignH = 640;
// The tree, the two columns of option buttons and the left edge of everything to the right are all
// placed from this width.
constexpr int TreeW = 250;

QString optionCaption(ReportDimension d)
{
    switch (d) {
    case ReportDimension::Category: return QStringLiteral("资产分类");
    case ReportDimension::Department: return QStringLiteral("部门");
    case ReportDimension::StoreSite: return QStringLiteral("存放地");
    case ReportDimension::Use: return QStringLiteral("资产用途");
    case ReportDimension::None: break;
    }
    return QString();
}

// Uses have no code tree; LoadUseTree and idPathOf treat them on their own.
TreeKind frameTreeKind(ReportDimension d)
{
    switch (d) {
    case ReportDimension::Category: return TreeKind::Category;
    case ReportDimension::Department: return TreeKind::Department;
    case ReportDimension::StoreSite: return TreeKind::StoreSite;
    default: return TreeKind::None;
    }
}

// Read-only, because a filter's id, name and path have to change together, which pickFilter does.
// A width of 0 leaves the box free to grow with its column.
QLineEdit* filterBox(const char* name, QWidget* parent, int width)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setReadOnly(true);
    if (width > 0)
        box->setMaximumWidth(width);
    return box;
}

// runBusy does not look at what a step returns, so a build would never learn of a cancel; none is
// offered.
ProgressSession::Options buildOptions()
{
    ProgressSession::Options o;
    o.cancellable = false;
    o.confirmCancel = false;
    return o;
}

} // namespace

ReportTreeFrame::ReportTreeFrame(ReportTreeMember member, QWidget* parent)
    : QWidget(parent), member_(std::move(member))
{
    // From here on only member_ may be read, since the parameter has been moved from.
    setObjectName(member_.formName);
    setWindowTitle(IsEnglish && !member_.englishCaption.isEmpty() ? member_.englishCaption : member_.caption);
    // Both dialogs are called through function members, so that a caller can replace them.
    // pickFilter takes an empty pickNode as a pick without a result.
    pickNode = [](TreeKind kind, const QString& preset, QWidget* p) { return PickTreeNode(kind, preset, p); };
    showPreview = [](frm_Prt_PrintView& view) { view.exec(); };
    buildUi();
}

ReportTreeFrame::~ReportTreeFrame() = default;

void ReportTreeFrame::buildUi()
{
    resize(DesignW, DesignH);

    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    Toolbar1->setIconSize(QSize(20, 20));
    Toolbar1->setGeometry(0, 0, DesignW, 48);
    Toolbar1->setProperty("Tag", QStringLiteral("#width"));
    const std::pair<const char*, QStyle::StandardPixmap> icons[] = {
        {"history", QStyle::SP_FileDialogDetailedView}, {"calculate", QStyle::SP_BrowserReload},
        {"save", QStyle::SP_DialogSaveButton},           {"export", QStyle::SP_DialogSaveButton},
        {"print", PrinterPicture},                  {"exit", QStyle::SP_DialogCloseButton}};
    for (const ReportTreeMember::Button& b : member_.toolbar) {
        QAction* a = AddToolbarButton(Toolbar1, b.key, IsEnglish && !b.english.isEmpty() ? b.english : b.caption);
        // The comparison is case-sensitive, and a key that is not in the table gets no picture.
        for (const auto& [key, icon] : icons)
            if (b.key == QLatin1String(key))
                a->setIcon(CommandPicture(style(), icon));
        const QString key = b.key;
        connect(a, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
    }

    Picture1 = new QFrame(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setFrameShape(QFrame::StyledPanel);
    Picture1->setGeometry(0, 50, DesignW, 36);
    Picture1->setProperty("Tag", QStringLiteral("#width"));
    auto* band = new QHBoxLayout(Picture1);
    band->setContentsMargins(8, 2, 8, 2);
    Label1 = new QLabel(IsEnglish && !member_.englishTitle.isEmpty() ? member_.englishTitle : member_.title, Picture1);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont big = Label1->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    Label1->setFont(big);
    Label1->setAlignment(Qt::AlignCenter);
    band->addWidget(Label1);

    TreeView1 = new CodeTreeView(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    // Two buttons share a row, rounded up: three options need 2 rows, so the tree area ends at 640
    // - 6 - 52 = 582. The tree then reaches from 90 to 580, and the button rows start at 584 and
    // 610, the last ending at 634.
    const int optionRows = (int(member_.options.size()) + 1) / 2;
    const int treeBottom = DesignH - 6 - 26 * optionRows;
    TreeView1->setGeometry(4, 90, TreeW, treeBottom - 92);
    TreeView1->setProperty("Tag", QStringLiteral("#height"));
    connect(TreeView1, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item, int) { if (item) TreeView1_NodeClick(CodeTreeView::keyOf(item)); });

    auto* group = new QButtonGroup(this);
    for (size_t i = 0; i < member_.options.size(); ++i) {
        auto* button = new QRadioButton(optionCaption(member_.options[i]), this);
        button->setObjectName(QStringLiteral("Opt%1").arg(i + 1));
        button->setGeometry(8 + int(i % 2) * (TreeW / 2), treeBottom + 2 + int(i / 2) * 26, TreeW / 2 - 8, 24);
        button->setProperty("Tag", QStringLiteral("#top"));
        // Ids count from 1, like the object names Opt1, Opt2 and the argument of OptClick, which
        // subtracts 1 for the index.
        group->addButton(button, int(i) + 1);
        options_.push_back(button);
    }
    // idClicked comes from a click and not from setChecked, so OptClick can check a button itself
    // without being called again.
    connect(group, &QButtonGroup::idClicked, this, [this](int n) {
        if (!busy_)
            OptClick(n);
    });

    const int right = TreeW + 10;
    // The members that relabel in English set their own caption.
    Frame1 = new QGroupBox(QStringLiteral("资产分类"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(right, 90, DesignW - right - 4, 120);
    Frame1->setProperty("Tag", QStringLiteral("#width"));
    auto* grid = new QGridLayout(Frame1);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setVerticalSpacing(4);
    struct FilterRow {
        const char* label;
        const char* idName;
        const char* nameName;
        const char* buttonName;
        QLineEdit** id;
        QLineEdit** name;
        QToolButton** button;
        ReportDimension d;
    };
    // Each row holds the addresses of the member pointers, and the loop stores the new widgets
    // through them. The enabling in OptClick and the lookups in pickFilter depend on all of them
    // being set here.
    const FilterRow rows[] = {
        {"资产分类", "txtfStyleID", "txtfStyleName", "cmdSearchClass", &txtfStyleID, &txtfStyleName, &cmdSearchClass,
         ReportDimension::Category},
        {"部门", "txtfDepartId", "txtfDepartName", "cmdSearchDepartment", &txtfDepartId, &txtfDepartName,
         &cmdSearchDepartment, ReportDimension::Department},
        {"存放地", "txtfStoreSiteID", "txtfStoreSiteName", "cmdSearchStoreSite", &txtfStoreSiteID, &txtfStoreSiteName,
         &cmdSearchStoreSite, ReportDimension::StoreSite},
    };
    for (int r = 0; r < 3; ++r) {
        const FilterRow& f = rows[r];
        grid->addWidget(new QLabel(QString::fromUtf8(f.label), Frame1), r, 0);
        *f.id = filterBox(f.idName, Frame1, 90);
        *f.name = filterBox(f.nameName, Frame1, 0);
        *f.button = new QToolButton(Frame1);
        (*f.button)->setObjectName(QString::fromLatin1(f.buttonName));
        (*f.button)->setText(QStringLiteral("..."));
        (*f.button)->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
        grid->addWidget(*f.id, r, 1);
        grid->addWidget(*f.name, r, 2);
        grid->addWidget(*f.button, r, 3);
        // Copied for the lambda, which runs long after the local rows are gone.
        const ReportDimension d = f.d;
        connect(*f.button, &QToolButton::clicked, this, [this, d] {
            if (!busy_)
                pickFilter(d);
        });
    }
    Label2 = new QLabel(Frame1);
    Label2->setObjectName(QStringLiteral("Label2"));
    grid->addWidget(Label2, 0, 4);
    // Added empty; the grid layout owns it from here on.
    periodRow_ = new QHBoxLayout;
    grid->addLayout(periodRow_, 0, 5);
    // Without the box chkTotal has to stay null, which withBelow reads as "not below".
    if (member_.totalBox) {
        chkTotal = new QCheckBox(QStringLiteral("统计子科目"), Frame1);
        chkTotal->setObjectName(QStringLiteral("chkTotal"));
        grid->addWidget(chkTotal, 1, 4, 1, 2);
    }
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(5, 1);

    fpSpread1 = new SpreadGrid(this);
    fpSpread1->setObjectName(QStringLiteral("fpSpread1"));
    fpSpread1->setGeometry(right, 214, DesignW - right - 4, DesignH - 218);
    fpSpread1->setProperty("Tag", QStringLiteral("#width#height"));
    fpSpread1->setProtect(true);
    fpSpread1->setLocked(-1, -1, true);
    fpSpread1->setUserColActionSort(false);

    // Created after the tree and the grid, so Qt stacks the panel above them. It is centred on the
    // design size: left edge 500 - 210 = 290, width 420.
    uclProgressWithCaption1 = new uclProgressWithCaption(this);
    uclProgressWithCaption1->setObjectName(QStringLiteral("uclProgressWithCaption1"));
    uclProgressWithCaption1->setGeometry(DesignW / 2 - 210, DesignH / 2 - 45, 420, 90);
    uclProgressWithCaption1->setProperty("Tag", QStringLiteral("#vcenter#hcenter"));
    uclProgressWithCaption1->hide();
}

// Runs once the controls exist. The first option is opened before rights, theme and key filters
// are applied, so the tree is already loaded when those steps run.
void ReportTreeFrame::finishLoad()
{
    // The name boxes are disabled, while the id boxes stay enabled and are only read-only.
    for (QLineEdit* box : {txtfStyleName, txtfDepartName, txtfStoreSiteName})
        box->setEnabled(false);
    if (!options_.empty()) {
        // Checking the button by code does not emit idClicked, hence the explicit OptClick that
        // loads the tree. A member without options starts with no tree loaded.
        options_.front()->setChecked(true);
        OptClick(1);
    }
    ApplyOperateAuth(this, member_.rightsKey);
    ApplyFormTheme(this);
    SetGridTheme(fpSpread1);
    // Has to come before the loop below: Qt asks the filter installed last first, so on an object
    // watched by both, the frame's own filter goes ahead. Controls created after the loop are not
    // watched by the frame.
    InstallKeyFilters(this);
    // The form sees the keys before its controls do.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    // The last installed filter runs first: anchors, then (where the member
    // scales) the proportional layout, which is what remains.
    if (member_.proportional)
        new ProportionalResizer(this);
    // Installed last on purpose; swapping it with the proportional resizer would reverse the order
    // in which the two see a resize.
    new AnchorResizer(this);
}

QAction* ReportTreeFrame::toolbarButton(const QString& key) const
{
    return ToolbarButton(Toolbar1, key);
}

bool ReportTreeFrame::withBelow() const
{
    return chkTotal && chkTotal->isChecked();
}

// Null for uses and for no dimension, so only the three code trees may be passed where the result
// is used unchecked.
QToolButton* ReportTreeFrame::pickerOf(ReportDimension d) const
{
    switch (d) {
    case ReportDimension::Category: return cmdSearchClass;
    case ReportDimension::Department: return cmdSearchDepartment;
    case ReportDimension::StoreSite: return cmdSearchStoreSite;
    default: return nullptr;
    }
}

// Called for a click and directly by finishLoad. A number outside 1 to optionCount() is ignored
// and leaves tree, dimension and filters as they are.
void ReportTreeFrame::OptClick(int n)
{
    if (n < 1 || n > optionCount())
        return;
    const ReportDimension d = member_.options[size_t(n - 1)];
    // Needed for calls that do not come from a click, so that the button shown matches the tree.
    if (!option(n)->isChecked())
        option(n)->setChecked(true);
    loadTree(d);
    // Must be set before the root is listed at the end, because engine() builds its queries from
    // it.
    dimension_ = d;
    // Uses match none of the three, so with the use tree all pickers are enabled. Filters of the
    // other dimensions survive the change: a department picked under the category tree still
    // narrows the report under the site tree.
    for (ReportDimension other : {ReportDimension::Category, ReportDimension::Department, ReportDimension::StoreSite})
        pickerOf(other)->setEnabled(other != d);
    // The tree's own dimension is never a filter; its id box keeps the last pick.
    if (d == ReportDimension::Category) {
        txtfStyleName->clear();
        StyleFilterPath.clear();
    } else if (d == ReportDimension::Department) {
        txtfDepartName->clear();
        DepartFilterPath.clear();
    } else if (d == ReportDimension::StoreSite) {
        txtfStoreSiteName->clear();
        StoreSiteFilterPath.clear();
    }
    // For other members the grid is left untouched here until a node is clicked.
    if (member_.optionClickListsRoot)
        TreeView1_NodeClick(FrameRoot);
}

void ReportTreeFrame::loadTree(ReportDimension d)
{
    switch (d) {
    case ReportDimension::Category: LoadCategoryTree(); break;
    case ReportDimension::Department: LoadDepartmentTree(); break;
    case ReportDimension::StoreSite: LoadStoreSiteTree(); break;
    case ReportDimension::Use: LoadUseTree(); break;
    case ReportDimension::None: break;
    }
}

namespace {

// On any failure the tree is reduced to its root, so nodes of the previous dimension cannot be
// clicked under the new one.
void loadCodeTree(CodeTreeView* view, TreeKind kind, bool byId, QWidget* parent)
{
    const CodeTreeShape& shape = TreeShapeOf(kind);
    std::vector<CodeTreeRow> rows;
    QString error;
    // The connection is tested first, so without one nothing is read and error stays empty; the
    // message below is chosen by the same test.
    if (!MainConnection || !ReadCodeTreeRows(*MainConnection, shape, &rows, &error)) {
        view->loadRootOnly(RootCaption(shape));
        ShowError(MainConnection ? error : QStringLiteral("No database connection"), QString(), parent);
        return;
    }
    view->load(rows, LayOutCodeTree(rows, byId ? SiblingOrder::ById : SiblingOrderOf(kind)), RootCaption(shape), false);
}

} // namespace

void ReportTreeFrame::LoadCategoryTree()
{
    // Categories are ordered by id whatever the member says; departments and sites follow its
    // siblingsById.
    loadCodeTree(TreeView1, TreeKind::Category, true, this);
}

void ReportTreeFrame::LoadDepartmentTree()
{
    loadCodeTree(TreeView1, TreeKind::Department, member_.siblingsById, this);
}

void ReportTreeFrame::LoadStoreSiteTree()
{
    loadCodeTree(TreeView1, TreeKind::StoreSite, member_.siblingsById, this);
}

void ReportTreeFrame::LoadUseTree()
{
    const QString root = IsEnglish ? QStringLiteral("All Use") : QStringLiteral("所有资产用途");
    if (!MainConnection) {
        TreeView1->loadRootOnly(root);
        return;
    }
    // No ORDER BY is needed, since LayOutCodeTree puts the rows in order by number below.
    const Recordset rs = MainConnection->query(
        QStringLiteral("SELECT fUseOfAssetId, fUseOfAssetNo, fUseOfAssetName FROM tUseOfAsset"));
    if (!rs.isOpen()) {
        TreeView1->loadRootOnly(root);
        ShowError(rs.error(), QString(), this);
        return;
    }
    // Flat: every use directly under the root, by number.
    std::vector<CodeTreeRow> rows;
    // The stored path stays empty because idPathOf uses a use's key directly and asks for no path.
    for (int r = 0; r < rs.recordCount(); ++r)
        rows.push_back({rs.textAt(r, 0), rs.textAt(r, 1), rs.textAt(r, 2), FrameRoot, QString(), QVariant()});
    TreeView1->load(rows, LayOutCodeTree(rows, SiblingOrder::ByNumber), root, false);
}

// Writes *node in either case, null when nothing is found, so the pointer passed in must not be
// null.
bool ReportTreeFrame::FindTreeNode(const QString& key, QTreeWidgetItem** node) const
{
    *node = key.isEmpty() ? nullptr : TreeView1->findNode(key);
    // The root is found by its key even when findNode does not return it.
    if (!*node && key == FrameRoot)
        *node = TreeView1->rootNode();
    return *node != nullptr;
}

// Gives the form of path that listNodes expects. A key without a usable path falls back to "A", so
// the click is then treated like one on the root.
QString ReportTreeFrame::idPathOf(const QString& key) const
{
    if (key == FrameRoot || key.isEmpty())
        return FrameRoot;
    // For a use this is the id, which listNodes binds against fUseOfAssetId; the name becomes the
    // key only in the listed node.
    if (dimension_ == ReportDimension::Use)
        return key;
    const TreeKind kind = frameTreeKind(dimension_);
    if (kind == TreeKind::None || !MainConnection)
        return FrameRoot;
    const QString path = CodeTreeFilter::FullPath(*MainConnection, kind, key);
    // A row that is gone gives the bare key for departments and sites: no such subtree.
    return path.isEmpty() ? FrameRoot : path;
}

// Needs an open MainConnection, as it is dereferenced unchecked; TreeView1_NodeClick tests it
// before calling nodeClicked. The engine keeps its own copy of dimension and filters, so a later
// pick does not change an engine already made.
NodeReportEngine ReportTreeFrame::engine() const
{
    return NodeReportEngine(*MainConnection, dimension_, filters());
}

void ReportTreeFrame::TreeView1_NodeClick(const QString& key)
{
    // A click can arrive while a build lets events run; starting a second one would write to the
    // same grid and progress panel.
    if (busy_ || ProgressSession::isBusy(this) || !MainConnection)
        return;
    nodeClicked(key, idPathOf(key));
}

// Picks one filter and stores its subtree key. Nothing is queried again for the report here: the
// new path takes effect with the next engine().
void ReportTreeFrame::pickFilter(ReportDimension d)
{
    // Anything but category and department falls through to the site boxes, so d must be one of
    // the three code trees.
    QLineEdit* id = d == ReportDimension::Category ? txtfStyleID
                  : d == ReportDimension::Department ? txtfDepartId : txtfStoreSiteID;
    QLineEdit* name = d == ReportDimension::Category ? txtfStyleName
                    : d == ReportDimension::Department ? txtfDepartName : txtfStoreSiteName;
    QString* path = d == ReportDimension::Category ? &StyleFilterPath
                  : d == ReportDimension::Department ? &DepartFilterPath : &StoreSiteFilterPath;
    // The present id is passed as the preset, which is why OptClick can leave it in the box.
    const TreePickResult r = pickNode ? pickNode(frameTreeKind(d), id->text(), this) : TreePickResult();
    id->setText(r.id);
    name->setText(r.name);
    // Cleared before the lookup, so that none of the returns below leaves the previous pick's path
    // in force beside the new texts. An empty path means the dimension is not narrowed.
    path->clear();
    if (r.name.isEmpty() || r.id.isEmpty() || !MainConnection)
        return;
    // The chosen row by its id (a name can be shared by two rows).
    QString stored;
    bool found = false;
    QString error;
    const CodeTreeShape& shape = TreeShapeOf(frameTreeKind(d));
    if (!ReadNodePath(*MainConnection, shape, r.id, &stored, &found, &error)) {
        ShowError(error, QString(), this);
        return;
    }
    // The same function forms the node keys in listNodes, so filter and tree use one notation.
    if (found)
        *path = SubtreeKey(shape, r.id, stored);
}

// For calls from code; the button itself is connected to pickFilter in buildUi. A direct call
// bypasses the button, so its enabled state has to be tested here to keep the tree's own dimension
// from becoming a filter. The two handlers below work alike.
void ReportTreeFrame::cmdSearchClass_Click()
{
    if (!busy_ && cmdSearchClass->isEnabled())
        pickFilter(ReportDimension::Category);
}

void ReportTreeFrame::cmdSearchDepartment_Click()
{
    if (!busy_ && cmdSearchDepartment->isEnabled())
        pickFilter(ReportDimension::Department);
}

void ReportTreeFrame::cmdSearchStoreSite_Click()
{
    if (!busy_ && cmdSearchStoreSite->isEnabled())
        pickFilter(ReportDimension::StoreSite);
}

void ReportTreeFrame::Toolbar1_ButtonClick(const QString& keyText)
{
    if (busy_ || ProgressSession::isBusy(this))
        return;
    // toolbarClicked receives this lower-case form, so its comparisons have to use lower-case
    // keys.
    const QString key = keyText.toLower();
    // A button the group's rights hide (or the member lacks) does nothing.
    const QAction* button = toolbarButton(key);
    if (!button || !button->isVisible() || !button->isEnabled())
        return;
    // Leaving is the one command handled for all members here; the rest goes to toolbarClicked.
    if (key == QLatin1String("exit")) {
        if (ConfirmExit(this))
            close();
        return;
    }
    toolbarClicked(key);
}

// False means that build was not called at all; true means only that it ran, so build has to
// report its own failures. It is called before this returns and may therefore refer to the
// caller's locals. It must return normally, because the cursor and busy_ are reset after it.
bool ReportTreeFrame::runBusy(int steps, const std::function<void(const RowStep& step)>& build)
{
    if (busy_ || ProgressSession::isBusy(this))
        return false;
    // Busy before the panel shows: showing it already lets pending events run.
    busy_ = true;
    // At least one step, so a report without rows does not give the progress panel an empty range.
    ProgressSession session(this, uclProgressWithCaption1, std::max(1, steps), QStringLiteral("正在查询，请稍候..."),
                            buildOptions());
    if (!session.started()) {
        // Without this reset the frame would go on refusing clicks and could not be closed.
        busy_ = false;
        return false;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    build([&](int done, int count) {
        // The caller's first number may be an estimate, so the range is set again at every step:
        // started with 1, a call of step(1, 40) makes the maximum 40. The position comes from
        // session.step(), not from done.
        uclProgressWithCaption1->setMaxValue(std::max(1, count));
        session.step();
        (void)done;
    });
    // Override cursors are stacked, so the one set above needs exactly one restore.
    QApplication::restoreOverrideCursor();
    busy_ = false;
    return true;
}

void ReportTreeFrame::fillGrid(const NodeReportTable& table)
{
    FillNodeReportGrid(*fpSpread1, table);
}

// The grid counts columns and rows from 1 and takes the column first. Column 1 holds the node's
// name, so cell c goes to column c + 2. Three nodes with totals make four rows, the totals in row
// 4; an empty table without totals gives no rows.
void FillNodeReportGrid(SpreadGrid& g, const NodeReportTable& table)
{
    const int rows = int(table.rows.size()) + (table.hasTotals ? 1 : 0);
    g.setMaxRows(rows);
    int r = 0;
    for (const NodeReportTable::Row& row : table.rows) {
        ++r;
        g.setText(1, r, row.node.name);
        for (size_t c = 0; c < row.cells.size(); ++c)
            g.setText(int(c) + 2, r, row.cells[c]);
    }
    if (!table.hasTotals)
        return;
    ++r;
    g.setText(1, r, QStringLiteral("合计"));
    // The totals arrive as finished texts; nothing is added up here.
    for (size_t c = 0; c < table.totals.size(); ++c)
        g.setText(int(c) + 2, r, table.totals[c]);
}

// True means the key is used up and must go no further.
bool ReportTreeFrame::handleFormKey(QObject* watched, QKeyEvent* key)
{
    // The keypad flag is dropped so that Enter and End on the numeric keypad count like the main
    // keys.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() == Qt::Key_End && mods == Qt::ControlModifier) {
        // During a build the key is swallowed before the question is asked, since closeEvent would
        // refuse to close anyway.
        if (busy_)
            return true;
        if (!member_.confirmCtrlEnd || ConfirmExit(this))
            close();
        return true;
    }
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Only input fields pass the focus on; QDateEdit is covered as a QAbstractSpinBox. Elsewhere,
    // as in the grid or on a button, Enter keeps its own meaning.
    if (enter && mods == Qt::NoModifier && member_.enterMovesFocus
        && (qobject_cast<QLineEdit*>(watched) || qobject_cast<QComboBox*>(watched)
            || qobject_cast<QAbstractSpinBox*>(watched))) {
        SendTab();
        return true;
    }
    return false;
}

bool ReportTreeFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && handleFormKey(watched, static_cast<QKeyEvent*>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

// Reached by keys sent to the frame itself or left unused by a child. As the frame is none of the
// input fields, only Ctrl+End can match here.
void ReportTreeFrame::keyPressEvent(QKeyEvent* event)
{
    if (!handleFormKey(this, event))
        QWidget::keyPressEvent(event);
}

void ReportTreeFrame::closeEvent(QCloseEvent* event)
{
    // A running build still works on this frame's widgets, so closing is refused until runBusy has
    // reset the flag.
    if (busy_) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

} // namespace temvora
