// The code-list editor frame and its five lists.
#include "basedata/CodeListEditor.h"

#include "basedata/CodeEditorParts.h"
#include "basedata/CodeTreeView.h"
#include "basedata/frm_Bas_Manufacturer.h"
#include "controls/ControlSupport.h"
#include "core/Connection.h"
#include "core/DuplicateTest.h"
#include "core/Globals.h"
#include "core/Recordset.h"
#include "core/ResText.h"
#include "core/SerialNumbers.h"
#include "core/SystemSettings.h"
#include "formkit/FormRegistry.h"
#include "formkit/ToolbarMode.h"
#include "register/ReferenceChecks.h"
#include "security/FormParts.h"
#include "security/Rights.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace temvora {

namespace {

// Carried by the number and name boxes. The id box has only the "temp" part, since it is never
// typed into.
const QString InputTag = QStringLiteral("|enabled|temp|");

// A label without an English text appears in Chinese in an English run too, so a list may leave
// the English part empty.
QString byLanguage(const CodeListLabel& label)
{
    return IsEnglish && !label.english.isEmpty() ? label.english : label.chinese;
}

// Fills in what the lists have in common; each list then overrides what differs. The title starts
// without an English text, and the labels and English headings get general ones.
CodeListKind makeDesc(const char* form, const char* table, const char* id, const char* no, const char* name,
                      const char* menu, const QString& caption)
{
    CodeListKind s;
    s.formName = QString::fromLatin1(form);
    s.table = QString::fromLatin1(table);
    s.idColumn = QString::fromLatin1(id);
    s.noColumn = QString::fromLatin1(no);
    s.nameColumn = QString::fromLatin1(name);
    s.menuKey = QString::fromLatin1(menu);
    s.caption = caption;
    s.title = {caption, QString()};
    s.numberLabel = {QStringLiteral("编号"), QStringLiteral("Number")};
    s.nameLabel = {QStringLiteral("名称"), QStringLiteral("Name")};
    s.idLabel = {QStringLiteral("系统ID"), QStringLiteral("System ID")};
    s.englishHeadings = {QStringLiteral("SystemID"), QStringLiteral("No"), QStringLiteral("Name")};
    return s;
}

} // namespace

// Names may repeat, as two people can share one, so only the number is tested for duplicates. This
// list also has its own sort order and a second, trimmed test of new numbers.
const CodeListKind& KeeperListKind()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The lambda allows the fields to be set one by one while the object itself is const.
    static const CodeListKind desc = [] {
        CodeListKind s = makeDesc("frm_Bas_Keeper", "tKeeper", "fKeepID", "fKeeperNo", "fKeeperName", "mnuKeeper",
                                  QStringLiteral("保管人/使用人"));
        s.englishHeadings = {QStringLiteral("SystemID"), QStringLiteral("NO"), QStringLiteral("KeeperName")};
        s.nameUnique = false;
        s.orderByKeeperSort = true;
        s.newNumberTrimmedTest = true;
        s.referenceKind = RefKeeper;
        return s;
    }();
    return desc;
}

const CodeListKind& PurchaseModeListKind()
{
    static const CodeListKind desc = [] {
        CodeListKind s = makeDesc("frm_Bas_PurchaseMode", "tPurchaseMode", "fPurchaseModeID", "fPurchaseModeNo",
                                  "fPurchaseModeName", "mnuOrderType", QStringLiteral("购置方式"));
        s.title = {QStringLiteral("购置方式"), QStringLiteral("Payment Method")};
        s.numberLabel = {QStringLiteral("购置编号"), QStringLiteral("Payment No.")};
        s.nameLabel = {QStringLiteral("购置名称"), QStringLiteral("Payment Name")};
        // The kind of reference that remove() looks for before a row of this list may be deleted.
        s.referenceKind = RefPurchaseMode;
        return s;
    }();
    return desc;
}

const CodeListKind& QuitModeListKind()
{
    static const CodeListKind desc = [] {
        CodeListKind s = makeDesc("frm_Bas_QuitMode", "tQuitMode", "fQuitID", "fQuitNo", "fQuitName", "mnuQuitType",
                                  QStringLiteral("报废方式"));
        // Only the title gets an English text of its own; the number and name labels stay those of
        // makeDesc.
        s.title = {QStringLiteral("报废方式"), QStringLiteral("Disposal Method")};
        s.referenceKind = RefDisposalMode;
        return s;
    }();
    return desc;
}

const CodeListKind& UseOfAssetListKind()
{
    static const CodeListKind desc = [] {
        CodeListKind s = makeDesc("frm_Bas_UseOfAsset", "tUseOfAsset", "fUseOfAssetId", "fUseOfAssetNo",
                                  "fUseOfAssetName", "mnuUseOfAsset", QStringLiteral("资产用途"));
        // The empty English texts replace those of makeDesc, so byLanguage shows the Chinese
        // labels in both languages.
        s.numberLabel = {QStringLiteral("编号"), QString()};
        s.nameLabel = {QStringLiteral("名称"), QString()};
        s.referenceKind = RefUseOfAsset;
        return s;
    }();
    return desc;
}

const CodeListKind& AssetStatusListKind()
{
    static const CodeListKind desc = [] {
        CodeListKind s = makeDesc("frm_Bas_AssetStatus", "tAssetStatus", "fAssetStatusId", "fAssetStatusNo",
                                  "fAssetStatusName", "mnuAssetStatus", QStringLiteral("资产当前状态"));
        // As with the asset uses, the labels are Chinese in both languages.
        s.numberLabel = {QStringLiteral("编号"), QString()};
        s.nameLabel = {QStringLiteral("名称"), QString()};
        s.referenceKind = RefAssetStatus;
        return s;
    }();
    return desc;
}

// The columns come in the order id, number, name, which FillCodeListView relies on because it
// reads them by position. Table and column names are put into the text directly; they come from
// the list's description, not from input.
QString CodeListQuery(const CodeListKind& desc)
{
    // No stored order exists without ORDER BY on every engine: lists without an
    // order of their own follow their key, the order rows were added in.
    QString order = desc.idColumn;
    // A KeeperSort of 1 orders by number, any other value by name.
    if (desc.orderByKeeperSort)
        order = SystemSettings.KeeperSort == 1 ? desc.noColumn : desc.nameColumn;
    // For the purchase modes this gives SELECT fPurchaseModeID, fPurchaseModeNo, fPurchaseModeName
    // FROM tPurchaseMode ORDER BY fPurchaseModeID.
    return QStringLiteral("SELECT %1, %2, %3 FROM %4 ORDER BY %5")
        .arg(desc.idColumn, desc.noColumn, desc.nameColumn, desc.table, order);
}

// An empty *id inserts a row, any other updates the row with that id. *id receives the new id only
// after the commit, so a caller whose insert failed still holds an empty one. Number and name are
// bound as parameters and stored as given, without trimming.
ListWrite WriteCodeListRow(Connection& conn, const CodeListKind& desc, QString* id, const QString& number,
                           const QString& name, QString* error)
{
    if (id->isEmpty()) {
        // The id is drawn inside the insert's transaction: a failed insert gives
        // the number back.
        Transaction tx(conn, Transaction::Immediate);
        if (!tx.isActive()) {
            *error = conn.lastError();
            return ListWrite::Failed;
        }
        const QString newId = GetNextSerialNo(conn, desc.table, true, error);
        if (newId.isEmpty())
            return ListWrite::Failed;
        // The commit is attempted only when the insert succeeded; a failure of either ends in the
        // same error path.
        if (!conn.exec(QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (?, ?, ?)")
                           .arg(desc.table, desc.idColumn, desc.noColumn, desc.nameColumn),
                       {newId, number, name})
            || !tx.commit()) {
            *error = conn.lastError();
            return ListWrite::Failed;
        }
        *id = newId;
        return ListWrite::Done;
    }
    int affected = 0;
    if (!conn.exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ? WHERE %4 = ?")
                       .arg(desc.table, desc.noColumn, desc.nameColumn, desc.idColumn),
                   {number, name, *id}, &affected)) {
        *error = conn.lastError();
        return ListWrite::Failed;
    }
    // An update that ran without error but met no row means that the id is no longer in the table,
    // for instance because someone else deleted it.
    return affected > 0 ? ListWrite::Done : ListWrite::NotFound;
}

// The grid is for choosing only: cells cannot be edited, and a click selects one whole row.
QTableWidget* MakeCodeListView(QWidget* parent)
{
    auto* list = new QTableWidget(parent);
    list->setObjectName(QStringLiteral("MSHFlexGrid1"));
    list->setProperty("Tag", QStringLiteral("#height"));
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 8);
    list->verticalHeader()->setFixedWidth(20);
    list->horizontalHeader()->setStretchLastSection(true);
    list->setMinimumWidth(300);
    return list;
}

// Replaces the whole content of the grid. loadList also passes an empty Recordset, which leaves
// the headings without rows.
void FillCodeListView(QTableWidget* list, const Recordset& rs, const QStringList& headings)
{
    // Without this, changes of the current cell during the filling would make the editor load rows
    // into its boxes. The signals come back when the function returns.
    const QSignalBlocker quiet(list);
    list->clear();
    // The column count has to be set before the labels, which are applied only to columns that
    // exist; clear() above has removed the old headings.
    list->setColumnCount(3);
    list->setHorizontalHeaderLabels(headings);
    list->setRowCount(rs.recordCount());
    // One empty label for each row, since the vertical header would otherwise show row numbers.
    QStringList blanks;
    for (int r = 0; r < rs.recordCount(); ++r) {
        for (int c = 0; c < 3; ++c)
            list->setItem(r, c, new QTableWidgetItem(rs.textAt(r, c)));
        blanks << QString();
    }
    list->setVerticalHeaderLabels(blanks);
    // The id column is hidden but keeps its items, from which CodeListIdAt reads the key of a row.
    list->setColumnHidden(0, true);
    list->setColumnWidth(1, 110);
}

QString CodeListIdAt(const QTableWidget* list, int row)
{
    // The row is -1 when nothing is current; that and a missing item both give an empty id.
    const QTableWidgetItem* item = row >= 0 ? list->item(row, 0) : nullptr;
    return item ? item->text() : QString();
}

// Moves the grid to the row with this id, and returns false with nothing selected when there is
// none.
bool SelectCodeListId(QTableWidget* list, const QString& id)
{
    // The row is selected quietly, so the boxes are not loaded again from the grid.
    const QSignalBlocker quiet(list);
    for (int r = 0; r < list->rowCount(); ++r) {
        if (CodeListIdAt(list, r) == id) {
            // Column 1 is the first visible one, as column 0 holds the hidden id.
            list->setCurrentCell(r, 1);
            list->scrollToItem(list->item(r, 1));
            return true;
        }
    }
    list->clearSelection();
    return false;
}

// The registry makes a form when one is asked for, under the parent given then. The names equal
// the form names in the list descriptions as far as those lists are described here.
void RegisterCodeListForms(FormRegistry& forms)
{
    forms.add(QStringLiteral("frm_Bas_Keeper"), FormKind::MdiChild,
              [](QWidget* parent) { return new frm_Bas_Keeper(parent); });
    forms.add(QStringLiteral("frm_Bas_PurchaseMode"), FormKind::MdiChild,
              [](QWidget* parent) { return new frm_Bas_PurchaseMode(parent); });
    forms.add(QStringLiteral("frm_Bas_QuitMode"), FormKind::MdiChild,
              [](QWidget* parent) { return new frm_Bas_QuitMode(parent); });
    forms.add(QStringLiteral("frm_Bas_UseOfAsset"), FormKind::MdiChild,
              [](QWidget* parent) { return new frm_Bas_UseOfAsset(parent); });
    forms.add(QStringLiteral("frm_Bas_AssetStatus"), FormKind::MdiChild,
              [](QWidget* parent) { return new frm_Bas_AssetStatus(parent); });
    forms.add(QStringLiteral("frm_Bas_Manufacturer"), FormKind::MdiChild,
              [](QWidget* parent) { return new frm_Bas_Manufacturer(parent); });
}

// The checks run from the cheapest to the final one: an id must be there, nothing may refer to it,
// and only then is the operator asked. True is returned only when the row was really deleted.
bool DeleteListRow(const QString& table, const QString& idColumn, const QString& id,
                   std::initializer_list<int> referenceKinds, QWidget* parent)
{
    if (id.isEmpty()) {
        ShowNoDataToDelete(parent);
        return false;
    }
    // A failed check counts as in use (its error has been shown).
    for (const int kind : referenceKinds) {
        if (IsIdReferenced(id, kind)) {
            ShowDataInUse(QString(), parent);
            return false;
        }
    }
    // A refused confirmation ends the expression, so DeleteWhere does not run.
    return ConfirmDelete(parent) && DeleteWhere(table, idColumn, id);
}

// Tells whether the text of the box may be stored in the column. The row's own id is passed along
// for an edit, so that keeping a value unchanged can be told from repeating another row's. isName
// only chooses the message.
bool ListValueFree(const QString& table, const QString& column, const QString& idColumn, const QString& id,
                   QLineEdit* box, bool isName, QWidget* parent)
{
    const std::optional<bool> taken =
        IsDuplicate(table, column, box->text(), true, idColumn, id, true, id.isEmpty() ? 0 : 1);
    // No answer means that the test could not be made; the value then counts as not free, and the
    // save stops.
    if (!taken)
        return false;
    if (*taken) {
        if (isName)
            security::Inform(parent, IsEnglish ? QStringLiteral("The name already exist in database!") : QStringLiteral("名称已存在!"));
        else
            security::Inform(parent, IsEnglish ? QStringLiteral("This No. already exist in database!") : QStringLiteral("编号已存在!"));
        // The operator is put back into the box whose value has to change.
        box->setFocus();
        return false;
    }
    return true;
}

// --- the form -------------------------------------------------------------------------

CodeListEditor::CodeListEditor(const CodeListKind& desc, QWidget* parent) : QWidget(parent), desc_(desc)
{
    setObjectName(desc_.formName);
    setWindowTitle(desc_.caption);

    QLabel* title = MakeEditorTitle(this, byLanguage(desc_.title), QStringLiteral("Label4"));

    list_ = MakeCodeListView(this);

    const auto makeBox = [this](const char* name, int maxBytes) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setProperty("Tag", InputTag);
        // Handed on as a property and not through setMaxLength, which would count characters while
        // this limit is named in bytes.
        box->setProperty("MaxLength", maxBytes);
        return box;
    };
    no_ = makeBox("txtNo", 20);
    name_ = makeBox("txtName", 50);
    id_ = new QLineEdit(this);
    id_->setObjectName(QStringLiteral("txtID"));
    id_->setProperty("Tag", QStringLiteral("|temp|"));
    id_->setMaxLength(10);
    // The id is only displayed. WriteCodeListRow draws it for a new row, and showListRow fills it
    // in for an existing one.
    id_->setEnabled(false);
    PaintBoxBackground(id_, false);

    auto* grid = new QGridLayout;
    int row = 0;
    // Captures the row counter by reference, so each call places its label and box one line
    // further down.
    const auto addRow = [&](const char* labelName, const CodeListLabel& caption, QLineEdit* box) {
        auto* label = new QLabel(byLanguage(caption), this);
        label->setObjectName(QString::fromLatin1(labelName));
        label->setBuddy(box);
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row, 1);
        ++row;
    };
    addRow("Label1", desc_.numberLabel, no_);
    addRow("Label2", desc_.nameLabel, name_);
    addRow("Label3", desc_.idLabel, id_);
    grid->setColumnStretch(1, 1);

    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName(QStringLiteral("Toolbar1"));
    toolbar_->setProperty("Tag", QStringLiteral("#top"));
    AddStandardButtons(toolbar_, {QStringLiteral("add"), QStringLiteral("update"), QStringLiteral("save"),
                                  QStringLiteral("cancel"), QStringLiteral("delete"), QStringLiteral("exit")});
    DecorateTreeToolbar(toolbar_);

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setProperty("Tag", QStringLiteral("#height"));
    auto* column = new QVBoxLayout(frame);
    column->addLayout(grid);
    column->addStretch(1);
    column->addWidget(toolbar_, 0, Qt::AlignLeft);

    auto* body = new QHBoxLayout;
    body->addWidget(list_, 1);
    body->addWidget(frame, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(body, 1);
    resize(680, 420);

    // Runs before the grid's signals are connected below, whose handlers use kit_, which does not
    // exist yet.
    loadList();
    // Made after the standard buttons are on the toolbar it is given.
    kit_ = new EditorForm(this, toolbar_);
    kit_->onAdd = [this] {
        no_->setFocus();
        return true;
    };
    BindEditorSteps(kit_, this, &CodeListEditor::edit, &CodeListEditor::save, &CodeListEditor::cancel,
                    &CodeListEditor::remove);
    // The grid is locked while a row is being added or edited. The connection precedes setMode, so
    // a change to the initial mode already reaches the grid.
    connect(kit_, &EditorForm::modeChanged, this, [this](int mode) { list_->setEnabled(!IsEditingMode(mode)); });
    kit_->setMode(ModeInitial);
    if (MainConnection)
        ApplyOperateAuth(this, desc_.menuKey);

    // While adding or editing a click must not load another row into the boxes:
    // the save that follows would write the typed values over that row.
    connect(list_, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!kit_->isEditing())
            showListRow(row);
    });
    // A click on the row that is already current changes no cell and so sends no
    // currentCellChanged. After a cancel has emptied the boxes, this is what loads that same row
    // again.
    connect(list_, &QTableWidget::cellClicked, this, [this](int row) {
        if (!kit_->isEditing())
            showListRow(row);
    });
}

CodeListEditor::~CodeListEditor() = default;

QString CodeListEditor::shownId() const
{
    // An empty result stands for "no stored row": edit() and remove() then refuse, and save()
    // inserts.
    return id_->text().trimmed();
}

// Returns false without a message when there is no connection, and after showing the error when
// the query fails.
bool CodeListEditor::loadList()
{
    const QStringList headings = IsEnglish ? desc_.englishHeadings
                                           : QStringList{QStringLiteral("系统ID"), QStringLiteral("编号"),
                                                         QStringLiteral("名称")};
    if (!MainConnection) {
        FillCodeListView(list_, Recordset(), headings);
        return false;
    }
    const Recordset rs = MainConnection->query(CodeListQuery(desc_));
    // Filled before the query is checked, so the rows of an earlier load do not remain after a
    // failure.
    FillCodeListView(list_, rs, headings);
    if (!rs.isOpen()) {
        ShowError(rs.error(), QString(), this);
        return false;
    }
    return true;
}

void CodeListEditor::showListRow(int row)
{
    // Row -1 arrives when no cell is current; the boxes then keep what they show.
    if (row < 0 || row >= list_->rowCount())
        return;
    id_->setText(CodeListIdAt(list_, row));
    no_->setText(list_->item(row, 1) ? list_->item(row, 1)->text() : QString());
    name_->setText(list_->item(row, 2) ? list_->item(row, 2)->text() : QString());
}

void CodeListEditor::clearInputs()
{
    // Emptying the id also takes the boxes off the stored row, so that a later save cannot
    // overwrite it.
    id_->clear();
    no_->clear();
    name_->clear();
}

void CodeListEditor::selectId(const QString& id)
{
    SelectCodeListId(list_, id);
}

bool CodeListEditor::edit()
{
    // Only a row that has been loaded into the boxes can be edited.
    if (shownId().isEmpty()) {
        security::Inform(this, ResString(30601));
        return false;
    }
    no_->setFocus();
    return true;
}

// Checks first, writes once, then reloads. Each refusal returns false with the typed values left
// in the boxes, so the operator can correct them and save again.
bool CodeListEditor::save()
{
    // Blanks alone count as empty, but the text is tested and stored below as typed, surrounding
    // blanks included.
    if (no_->text().trimmed().isEmpty()) {
        security::Inform(this, ResString(30602));
        no_->setFocus();
        return false;
    }
    if (name_->text().trimmed().isEmpty()) {
        security::Inform(this, ResString(30603));
        name_->setFocus();
        return false;
    }
    // The id box decides between insert and update; the mode of the kit is not asked.
    const QString id = shownId();
    const bool editing = !id.isEmpty();
    if (!ListValueFree(desc_.table, desc_.noColumn, desc_.idColumn, id, no_, false, this))
        return false;
    // Skipped for lists whose names may repeat, such as the keepers.
    if (desc_.nameUnique && !ListValueFree(desc_.table, desc_.nameColumn, desc_.idColumn, id, name_, true, this))
        return false;
    if (!editing && desc_.newNumberTrimmedTest) {
        // A number that differs from a stored one only by surrounding blanks is
        // the same number to the operator.
        const std::optional<bool> repeat = IsDuplicate(desc_.table, desc_.noColumn, no_->text().trimmed(), true);
        if (!repeat)
            return false;
        if (*repeat) {
            security::Inform(this, ResString(30605));
            no_->setFocus();
            return false;
        }
    }
    if (!MainConnection)
        return false;
    // A copy, so the id box stays as it was unless the write succeeds.
    QString newId = id;
    QString error;
    switch (WriteCodeListRow(*MainConnection, desc_, &newId, no_->text(), name_->text(), &error)) {
    case ListWrite::Done:
        break;
    case ListWrite::NotFound:
        // The row vanished between loading and saving; it is not inserted anew.
        ShowRecordNotFound(this);
        return false;
    case ListWrite::Failed:
        ShowError(error, QString(), this);
        return false;
    }
    // The id goes into its box first, which makes the next save an update of this row. The outcome
    // of the reload is not passed on, because the row is already stored by then.
    id_->setText(newId);
    loadList();
    selectId(newId);
    return true;
}

bool CodeListEditor::cancel()
{
    // When the operator declines, nothing is cleared and typing can go on.
    if (!ConfirmCancel(this))
        return false;
    clearInputs();
    // Only the selection goes; the grid's current cell stays, which is why cellClicked is
    // connected as well.
    list_->clearSelection();
    return true;
}

bool CodeListEditor::remove()
{
    // A refused, declined or failed deletion leaves the row in the boxes.
    if (!DeleteListRow(desc_.table, desc_.idColumn, shownId(), {desc_.referenceKind}, this))
        return false;
    clearInputs();
    // The reload runs with the grid's signals blocked, so the boxes just emptied are not filled
    // with a neighbouring row.
    loadList();
    return true;
}

} // namespace temvora
