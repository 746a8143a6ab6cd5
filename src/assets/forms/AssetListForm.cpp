// The shared state, grid and commands of the asset lists.
#include "assets/forms/AssetListForm.h"

#include "assets/forms/AssetDeletion.h"
#include "assets/frm_bus_AssetNewMode.h"
#include "controls/uclProgressWithCaption.h"
#include "core/Gbk.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "core/ResText.h"
#include "core/SystemSettings.h"
#include "formkit/FormKeys.h"
#include "formkit/FormRegistry.h"
#include "formkit/GridTheme.h"
#include "formkit/Theme.h"
#include "grid/ExcelExport.h"
#include "grid/SpreadGrid.h"
#include "grid/TickColumn.h"
#include "labels/LabelPrintWindow.h"
#include "reportdef/RptSetGrid.h"
#include "reportdef/frm_Prt_PrintView.h"
#include "security/FormParts.h"
#include "security/Rights.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QEventLoop>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QToolBar>
#include <QVBoxLayout>

namespace temvora {

namespace {

// One report definition serves the grid fill, the print preview and the Excel export, so all three
// work from the same column layout.
const QString kDefinition = QStringLiteral("RS05000010");
const QString kEntryForm = QStringLiteral("frm_Bus_AssetsStockNew");
const QString kCardForm = QStringLiteral("frm_bus_AssetCard");
const QString kStandardCardForm = QStringLiteral("frm_bus_AssetCardStandard");
const QString kSheetForm = QStringLiteral("frm_Prt_AppropriationSheet");
// The tick column is inserted at this place, so whatever stood in column 2 moves to column 3 while
// multi-select mode is on. Code that reads a column by number must allow for that, as detailOfRow
// does.
constexpr int kCheckCol = 2;

// The program's title, OK only (the boxes the system shows with its default title).
void showPlain(QWidget* parent, const QString& text)
{
    MessageRequest r;
    r.text = text;
    r.parent = parent;
    ShowMessage(r);
}

// Shows a form modally and returns when it is closed.
void runModal(QWidget* form)
{
    // A dialog that carries WA_DeleteOnClose, as OpenAssetEntryForm sets it, is already destroyed
    // when exec() returns. The guard is then null and deleteLater is not called on a dead pointer.
    QPointer<QWidget> guard(form);
    if (auto* dialog = qobject_cast<QDialog*>(form)) {
        dialog->exec();
        if (guard)
            guard->deleteLater();
        return;
    }
    // The loop below ends on the destroyed signal. Without this attribute, closing the form would
    // only hide it and the loop would go on running.
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->setWindowModality(Qt::ApplicationModal);
    // A plain widget with a parent would appear inside that parent, so it is turned into a window
    // of its own first.
    if (!form->isWindow())
        form->setWindowFlag(Qt::Window);
    QEventLoop loop;
    QObject::connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
    form->show();
    // If the form was already destroyed while it was being shown, its signal has passed and quit()
    // had no running loop to end. Entering the loop then would wait for good.
    if (guard)
        loop.exec();
}

// Looks through nested children too. A form that has no widget of this name is left as it is, so
// callers may pass names that only some entry forms have.
void setChildEnabled(QWidget* form, const char* name, bool enabled)
{
    if (auto* w = form->findChild<QWidget*>(QLatin1String(name)))
        w->setEnabled(enabled);
}

void hideChild(QWidget* form, const char* name)
{
    if (auto* w = form->findChild<QWidget*>(QLatin1String(name)))
        w->setVisible(false);
}

// An action is known by its "Key" property or, where that is not set, by its object name. Case
// does not matter in either.
void disableToolbarKey(QWidget* form, const QString& key)
{
    for (QToolBar* bar : form->findChildren<QToolBar*>(QStringLiteral("Toolbar1")))
        for (QAction* a : bar->actions()) {
            const QVariant k = a->property("Key");
            if ((k.isValid() ? k.toString() : a->objectName()).compare(key, Qt::CaseInsensitive) == 0)
                a->setEnabled(false);
        }
}

// The asset type of a register row; nullopt-like empty with *found false.
QString assetTypeOf(const QString& id, bool* found)
{
    *found = false;
    // *found stays false without a connection, after a failed query and when the row is gone. Of
    // these, only the failed query is reported here; the message for the others is left to the
    // caller.
    if (!MainConnection)
        return QString();
    Recordset rs = MainConnection->query(QStringLiteral("SELECT fAssetType FROM tAssetsStock WHERE fAssetId = ?"), {id});
    if (!rs.isOpen()) {
        ShowError(rs.error());
        return QString();
    }
    if (rs.eof())
        return QString();
    *found = true;
    return rs.trimmed(QStringLiteral("fAssetType"));
}

} // namespace

// Counts in GBK bytes, where a Chinese character takes two. With width 6, "资产" is 4 bytes and gets
// two spaces. Text that is already as wide or wider comes back unchanged; it is never cut.
QString PadToGbkWidth(const QString& text, int width)
{
    const int bytes = GbkLength(text);
    return bytes >= width ? text : text + QString(width - bytes, QLatin1Char(' '));
}

// Returns false only when the registry yields no form; true means the form was shown and closed,
// not that anything was saved. The properties are set first and prepare runs after them, still
// before the form is visible, so its changes are in place when the operator first sees the form.
bool OpenAssetEntryForm(QWidget* parent, const QString& assetId, const std::function<void(QWidget*)>& prepare)
{
    QWidget* form = FormRegistry::instance().create(kEntryForm, parent);
    if (!form)
        return false;
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->setProperty("inPPFormOprClass", 2);
    form->setProperty("inPPAssetID", assetId);
    form->setProperty("Tag", QStringLiteral("2"));
    if (prepare)
        prepare(form);
    runModal(form);
    return true;
}

// ---------------------------------------------------------------------------------------
// construction
// ---------------------------------------------------------------------------------------

AssetListForm::AssetListForm(QWidget* parent, const QString& name, const QString& caption, const QString& rightsKey)
    : QWidget(parent), rightsKey_(rightsKey)
{
    // The widgets do not exist yet after construction. buildToolbars, buildGridFrame and
    // finishLoad must follow in this order, since each uses what the one before it created.
    setObjectName(name);
    setWindowTitle(caption);
}

AssetListForm::~AssetListForm() = default;

// The key is stored twice: toolbarAction finds a button by its object name, while
// disableToolbarKey reads the "Key" property first. A resource id of 0 leaves the button without a
// Tag; 30401 gives it "[30401]".
QAction* AssetListForm::addButton(QToolBar* bar, const QString& caption, const QString& key, int resourceId)
{
    QAction* a = bar->addAction(caption);
    a->setObjectName(key);
    a->setProperty("Key", key);
    if (resourceId > 0)
        a->setProperty("Tag", QStringLiteral("[%1]").arg(resourceId));
    // The bar is compared once, when the button is made, so Toolbar1 must already be assigned
    // before its first button is added. Otherwise its clicks would go to the second toolbar's
    // handler.
    const bool first = bar == Toolbar1;
    connect(a, &QAction::triggered, this, [this, key, first] {
        if (first)
            Toolbar1_ButtonClick(key);
        else
            Toolbar2_ButtonClick(key);
    });
    return a;
}

void AssetListForm::buildToolbars(QVBoxLayout* into)
{
    auto* row = new QHBoxLayout;
    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    addButton(Toolbar1, QStringLiteral("新增"), QStringLiteral("add"), 30401);
    addButton(Toolbar1, QStringLiteral("修改"), QStringLiteral("update"), 30402);
    addButton(Toolbar1, QStringLiteral("保存"), QStringLiteral("save"), 30403)->setVisible(false);
    addButton(Toolbar1, QStringLiteral("取消"), QStringLiteral("cancel"), 30404)->setVisible(false);
    addButton(Toolbar1, QStringLiteral("删除"), QStringLiteral("delete"), 30405);
    addButton(Toolbar1, QStringLiteral("打印"), QStringLiteral("print"), 30412);
    addButton(Toolbar1, QStringLiteral("导出"), QStringLiteral("export"), 0);
    addButton(Toolbar1, QStringLiteral("退出"), QStringLiteral("exit"), 30406);
    row->addWidget(Toolbar1);
    row->addStretch(1);
    Toolbar2 = new QToolBar(this);
    Toolbar2->setObjectName(QStringLiteral("Toolbar2"));
    Toolbar2->setToolButtonStyle(Qt::ToolButtonTextOnly);
    Toolbar2->setProperty("Tag", QStringLiteral("#left"));
    addButton(Toolbar2, QStringLiteral("资产卡片"), QStringLiteral("AssetCard"), 0);
    addButton(Toolbar2, QStringLiteral("条码打印"), QStringLiteral("PrintLabel"), 0);
    addButton(Toolbar2, QStringLiteral("调拨单"), QStringLiteral("AppropriationSheet"), 0);
    row->addWidget(Toolbar2);
    into->addLayout(row);
    SetButtonToolbarLook(Toolbar1);
    SetButtonToolbarLook(Toolbar2);

    // The boxes are created here but not laid out. buildGridFrame places the two selection boxes
    // above the grid, so it cannot run before this.
    chkExtend = new QCheckBox(QStringLiteral("扩展属性"), this);
    chkExtend->setObjectName(QStringLiteral("chkExtend"));
    chkExtend->setToolTip(QStringLiteral("只有在查询相同分类的资产时，才可以显示扩展属性"));
    chkMultiSelectMode = new QCheckBox(QStringLiteral("多选模式"), this);
    chkMultiSelectMode->setObjectName(QStringLiteral("chkMultiSelectMode"));
    chkSelectAll = new QCheckBox(QStringLiteral("全选"), this);
    chkSelectAll->setObjectName(QStringLiteral("chkSelectAll"));
    chkSelectAll->setVisible(false);
    // toggled also fires when code changes the box, and fillResult counts on that to leave
    // multi-select mode by unticking it.
    connect(chkMultiSelectMode, &QCheckBox::toggled, this, [this] { chkMultiSelectMode_Click(); });
    // clicked fires for the operator only. Clearing the box from chkMultiSelectMode_Click
    // therefore does not start another pass over the ticks.
    connect(chkSelectAll, &QCheckBox::clicked, this, [this] { chkSelectAll_Click(); });
}

void AssetListForm::buildGridFrame(QVBoxLayout* into)
{
    Frame1 = new QGroupBox(QStringLiteral("资产信息"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setProperty("Tag", QStringLiteral("#height#width[20229]"));
    auto* inside = new QVBoxLayout(Frame1);
    auto* checks = new QHBoxLayout;
    checks->addWidget(chkMultiSelectMode);
    checks->addWidget(chkSelectAll);
    checks->addStretch(1);
    inside->addLayout(checks);
    fpSpread1 = new SpreadGrid(Frame1);
    fpSpread1->setObjectName(QStringLiteral("fpSpread1"));
    fpSpread1->setProperty("Tag", QStringLiteral("#height#width"));
    inside->addWidget(fpSpread1, 1);
    uclProgressWithCaption1 = new uclProgressWithCaption(Frame1);
    uclProgressWithCaption1->setObjectName(QStringLiteral("uclProgressWithCaption1"));
    uclProgressWithCaption1->hide();
    inside->addWidget(uclProgressWithCaption1);
    into->addWidget(Frame1, 1);

    PreviewFormKeys(this, [this](QKeyEvent* event) { return handleKey(event); });
    // A double click above the first row opens nothing while there are rows. In an empty grid it
    // still goes through, so that ViewAsset can tell the operator there is no data.
    connect(fpSpread1, &SpreadGrid::dblClick, this, [this](int, int row) {
        if (row > 0 || fpSpread1->maxRows() == 0)
            ViewAsset();
    });
    // The operator's sort is remembered so that PrintList can hand it to the preview. fillResult
    // sets both values back to 0, because a new result starts unsorted.
    connect(fpSpread1, &SpreadGrid::afterUserSort, this, [this](int col) {
        SortCol = col;
        SortType = int(fpSpread1->sortIndicator(col));
    });
}

void AssetListForm::finishLoad()
{
    // The condition is never true, so the grid gets its columns from the definition but no rows
    // until a search is run.
    FillGridFromReportSet(*fpSpread1, kDefinition, QStringLiteral(" where 1=2"));
    fpSpread1->setOperationMode(OperationMode::SingleSelect);
    ApplyLanguage(this);
    // Set after ApplyLanguage so that this caption is the one that stays.
    if (IsEnglish)
        if (QAction* label = toolbarAction(QStringLiteral("PrintLabel")))
            label->setText(QStringLiteral("Barcode Print"));
    ApplyOperateAuth(this, rightsKey_);
    // This only writes the shortcuts into the tool tips; the keys themselves are acted on in
    // handleKey. A shortcut changed in one place must be changed in the other.
    for (const auto& [key, shortcut] : {std::pair{"add", CtrlKey(Qt::Key_Insert)}, std::pair{"update", PlainKey(Qt::Key_F2)},
                                        std::pair{"delete", CtrlKey(Qt::Key_Delete)}, std::pair{"exit", CtrlKey(Qt::Key_End)}})
        ShowKeyInToolTip(toolbarAction(QLatin1String(key)), shortcut);
    updateHandOffs();
    ApplyFormTheme(this);
    SetGridTheme(fpSpread1);
}

// A button whose target form is not registered is disabled, since a click on it could open
// nothing. The card button depends on the style: "STANDARD" looks for the standard card form, any
// other value for the ordinary one. Label printing is not listed because PrintLabels builds its
// window directly.
void AssetListForm::updateHandOffs()
{
    const FormRegistry& forms = FormRegistry::instance();
    auto enable = [this](const char* key, bool on) {
        if (QAction* a = toolbarAction(QLatin1String(key)))
            a->setEnabled(on);
    };
    enable("add", AssetEntryAvailable());
    enable("update", forms.contains(kEntryForm));
    const bool standard = AssetStyleStandard == QLatin1String("STANDARD");
    enable("AssetCard", forms.contains(standard ? kStandardCardForm : kCardForm));
    enable("AppropriationSheet", forms.contains(kSheetForm));
}

// Searches Toolbar1 before Toolbar2, ignoring case, and returns null when neither has the key.
// Callers have to test for that.
QAction* AssetListForm::toolbarAction(const QString& key) const
{
    for (QToolBar* bar : {Toolbar1, Toolbar2})
        if (bar)
            for (QAction* a : bar->actions())
                if (a->objectName().compare(key, Qt::CaseInsensitive) == 0)
                    return a;
    return nullptr;
}

// Shortcuts do not pass through the button, so handleKey asks here first. A button that is hidden
// or disabled thereby blocks its key as well.
bool AssetListForm::commandAvailable(const QString& key) const
{
    QAction* a = toolbarAction(key);
    return a && a->isVisible() && a->isEnabled();
}

// ---------------------------------------------------------------------------------------
// result, multi-select, rows
// ---------------------------------------------------------------------------------------

void AssetListForm::fillResult(const AssetListTail& tail, bool collectExtend)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The tick column leaves before the rows are replaced: the new rows fill the
    // columns by place, and the check boxes of a column left standing would cover
    // the values that land in it.
    RemoveTickColumn(*fpSpread1, kCheckCol);
    // Kept beyond the fill: PrintList and GetLabelAssetsSql work from this condition, so they
    // cover the result on screen.
    WhereText = tail;
    ExtendSelect.clear();
    ExtendColumns.reset();
    if (collectExtend && MainConnection) {
        ExtendAttributes extend = CollectExtendAttributes(*MainConnection, tail);
        if (!extend.error.isEmpty())
            ShowError(extend.error, QString(), this);
        // Extended attributes are shown only for a result of a single category. Otherwise the box
        // is unticked and the fill goes on with ExtendSelect and ExtendColumns still empty from
        // the reset above.
        if (!extend.singleCategory) {
            chkExtend->setChecked(false);
        } else {
            ExtendSelect = extend.select;
            ExtendColumns = extend.columns;
        }
    }
    ReportFillOptions options;
    options.totals = true;
    options.extraSelect = ExtendSelect;
    // A borrowed pointer, null when there are no extended columns. The member keeps ownership
    // because PrintList passes the same columns on later.
    options.extraColumns = ExtendColumns.get();
    const ReportFillResult result = FillGridFromReportSet(*fpSpread1, kDefinition, tail.full(), options);
    // After a failed fill the statement is emptied, so an export cannot pick up the statement of
    // an earlier result.
    GridSql = result.ok ? result.bound() : BoundStatement();
    SortCol = 0;
    SortType = 0;
    QApplication::restoreOverrideCursor();
    // Unticking the box ends multi-select mode through its own signal; a box not
    // ticked still has the mode's other controls set to single choice.
    if (chkMultiSelectMode->isChecked())
        chkMultiSelectMode->setChecked(false);
    else
        chkMultiSelectMode_Click();
}

// The ticked box alone is not enough. While fillResult replaces the rows, the box can still be
// ticked although the tick column is already gone, and column 2 then holds ordinary data. The
// column's id settles it.
bool AssetListForm::multiSelect() const
{
    return chkMultiSelectMode->isChecked() && fpSpread1->maxCols() >= kCheckCol
        && fpSpread1->colId(kCheckCol) == QLatin1String("sn");
}

// Also called directly by fillResult with the box unticked, when the tick column has already been
// removed. The off branch must therefore stay harmless when run twice.
void AssetListForm::chkMultiSelectMode_Click()
{
    const bool on = chkMultiSelectMode->isChecked();
    if (on) {
        InsertTickColumn(*fpSpread1, kCheckCol);
    } else {
        chkSelectAll->setChecked(false);
        RemoveTickColumn(*fpSpread1, kCheckCol);
    }
    chkSelectAll->setVisible(on);
}

void AssetListForm::chkSelectAll_Click()
{
    if (!multiSelect())
        return;
    SetAllTicks(*fpSpread1, kCheckCol, chkSelectAll->isChecked());
}

// The column is found by its id because the tick column shifts the places. Rows count from 1; a
// row out of range or a grid without this column gives an empty id, which callers treat as no
// asset.
QString AssetListForm::assetIdOfRow(int row) const
{
    if (row < 1 || row > fpSpread1->maxRows())
        return QString();
    const int col = fpSpread1->findColById(QStringLiteral("dfAssetID"));
    return col > 0 ? fpSpread1->getText(col, row).trimmed() : QString();
}

// Ids come in the grid's current row order. A ticked cell reads "1"; ticked rows without an id are
// left out, so the list can be shorter than the number of ticks.
QStringList AssetListForm::tickedIds() const
{
    QStringList ids;
    if (!multiSelect())
        return ids;
    for (int row = 1; row <= fpSpread1->maxRows(); ++row) {
        if (fpSpread1->getText(kCheckCol, row).trimmed() != QLatin1String("1"))
            continue;
        const QString id = assetIdOfRow(row);
        if (!id.isEmpty())
            ids << id;
    }
    return ids;
}

// Reads the same data column in both modes: it is column 2 normally and column 3 once the tick
// column stands before it.
QString AssetListForm::detailOfRow(int row) const
{
    return fpSpread1->getText(multiSelect() ? 3 : 2, row).trimmed();
}

// ---------------------------------------------------------------------------------------
// keys
// ---------------------------------------------------------------------------------------

bool AssetListForm::handleKey(QKeyEvent* event)
{
    // A recognised key returns true even when its command is unavailable, so it counts as handled
    // and does nothing. Edit and delete go to QuickEdit and QuickDelete, which differ from the
    // toolbar's UpdateAsset and DeleteAssets.
    if (CtrlKey(Qt::Key_Insert).matches(event)) {
        if (commandAvailable(QStringLiteral("add")))
            AddAssets();
        return true;
    }
    // Ctrl+F2 is excluded by the extra test and falls through as a key this list does not handle.
    if (FormKey{Qt::Key_F2, Qt::NoModifier, true}.matches(event) && !(event->modifiers() & Qt::ControlModifier)) {
        if (commandAvailable(QStringLiteral("update")))
            QuickEdit();
        return true;
    }
    if (CtrlKey(Qt::Key_Delete).matches(event)) {
        if (commandAvailable(QStringLiteral("delete")))
            QuickDelete();
        return true;
    }
    // Closing is not tied to the exit button, so this key works even if that button is disabled or
    // hidden.
    if (CtrlKey(Qt::Key_End).matches(event)) {
        close();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------
// toolbars
// ---------------------------------------------------------------------------------------

void AssetListForm::Toolbar1_ButtonClick(const QString& key)
{
    const QString k = key.toLower();
    if (k == QLatin1String("add"))
        AddAssets();
    else if (k == QLatin1String("update"))
        UpdateAsset();
    else if (k == QLatin1String("delete"))
        DeleteAssets();
    else if (k == QLatin1String("print"))
        PrintList();
    else if (k == QLatin1String("export"))
        ExportList();
    else if (k == QLatin1String("exit"))
        close();
}

void AssetListForm::Toolbar2_ButtonClick(const QString& key)
{
    const QString k = key.toLower();
    if (k == QLatin1String("assetcard"))
        AssetCard();
    else if (k == QLatin1String("printlabel"))
        PrintLabels();
    else if (k == QLatin1String("appropriationsheet"))
        AppropriationSheet();
}

void AssetListForm::AddAssets()
{
    if (!AssetEntryAvailable())
        return;
    frm_bus_AssetNewMode dialog(this);
    dialog.exec();
}

void AssetListForm::QuickEdit()
{
    // The active row is read only when the grid has rows. An empty grid and a row without an id
    // both end in the same message.
    const QString id = fpSpread1->maxRows() > 0 ? assetIdOfRow(fpSpread1->activeRow()) : QString();
    if (id.isEmpty()) {
        ShowNoDataToUpdate(this);
        return;
    }
    CurrentAssetId = id;
    OpenAssetEntryForm(this, id, {});
}

void AssetListForm::UpdateAsset()
{
    if (fpSpread1->maxRows() == 0) {
        ShowNoDataToUpdate(this);
        return;
    }
    CurrentAssetId = assetIdOfRow(fpSpread1->activeRow());
    if (CurrentAssetId.isEmpty()) {
        ShowNoDataToUpdate(this);
        return;
    }
    bool found = false;
    // The type is read from the database rather than the grid, so a row that was deleted since the
    // list was filled is noticed here.
    const QString type = assetTypeOf(CurrentAssetId, &found);
    if (!found) {
        ShowRecordNotFound(this);
        return;
    }
    // Only type "1", the main asset, may be edited from the list. Attached assets and components
    // are changed through the main asset they belong to.
    if (type != QLatin1String("1")) {
        security::Inform(this, QStringLiteral("附资产或部件请在其主资产中修改！"));
        return;
    }
    OpenAssetEntryForm(this, CurrentAssetId, [](QWidget* form) {
        // Outside the standard style, MoneyModify decides over all three fields: when it is false,
        // none of them can be edited. In the standard style only txtfMoney is touched, and it is
        // always enabled. The date fields below follow DateModify in both styles.
        if (AssetStyleStandard != QLatin1String("STANDARD")) {
            for (const char* name : {"txtfMoney", "txtfRemain", "txtfFixYears"})
                setChildEnabled(form, name, SystemSettings.MoneyModify);
        } else {
            setChildEnabled(form, "txtfMoney", true);
        }
        for (const char* name : {"dtpfAccountDate", "dtpfOrderDate"})
            setChildEnabled(form, name, SystemSettings.DateModify);
        form->setWindowTitle(QStringLiteral("资产信息修改"));
    });
}

void AssetListForm::ViewAsset()
{
    const QString id = fpSpread1->maxRows() > 0 ? assetIdOfRow(fpSpread1->activeRow()) : QString();
    if (id.isEmpty()) {
        ShowNoDataToUpdate(this);
        return;
    }
    bool found = false;
    const QString type = assetTypeOf(id, &found);
    if (!found) {
        ShowRecordNotFound(this);
        return;
    }
    if (type != QLatin1String("1")) {
        security::Inform(this, QStringLiteral("只可以查看主资产！"));
        return;
    }
    // Viewing uses the same form as editing, with its inputs closed. Disabling a container
    // disables everything inside it, so one call on "Frame1" covers its fields. The toolbar
    // commands and the picture buttons are named one by one.
    OpenAssetEntryForm(this, id, [](QWidget* form) {
        setChildEnabled(form, "Frame1", false);
        setChildEnabled(form, "fpSpread1", false);
        disableToolbarKey(form, QStringLiteral("save"));
        disableToolbarKey(form, QStringLiteral("barcodeprint"));
        for (const char* name : {"imgAssetAdd", "imgAssetEdit", "imgAssetDelete", "imgUpLoad", "imgPicDelete"})
            hideChild(form, name);
        form->setWindowTitle(QStringLiteral("资产信息浏览"));
    });
}

// ---------------------------------------------------------------------------------------
// delete
// ---------------------------------------------------------------------------------------

int AssetListForm::deleteRow(int row)
{
    // Returns 1 when the row was deleted, 0 when it has no asset id, and -1 when the caller should
    // stop. A caller looping over rows needs the difference, because only 1 means that the rows
    // below moved up.
    const QString id = assetIdOfRow(row);
    if (id.isEmpty())
        return 0;
    QString error;
    const QStringList family = AssetFamilyIds(id, &error);
    if (!error.isEmpty()) {
        ShowError(error, QString(), this);
        return -1;
    }
    bool force = false;
    // The history test covers the whole family, not just the asset in this row. Without history
    // the deletion runs unforced; with it, the operator must agree to lose those records too.
    if (FamilyHasHistory(family)) {
        ShowDataInUse(detailOfRow(row), this);
        MessageRequest ask;
        ask.text = QStringLiteral("需要强制删除吗？\n注意：强制删除会将该资产的转移、借用、维修、报废、盘点、折旧等记录全部删除，"
                                  "请谨慎操作，删除前务必做好备份！");
        ask.buttons = MsgButtons::YesNo;
        ask.defaultButton = 1;
        ask.parent = this;
        // Any answer other than Yes counts as a stop, so refusing one forced deletion also ends a
        // run over several ticked rows.
        if (ShowMessage(ask) != MsgResult::Yes)
            return -1;
        force = true;
    }
    if (!ArchiveAndDeleteAsset(id, force, DeletionStamp::now(), &error)) {
        ShowError(error, QString(), this);
        return -1;
    }
    // The row leaves the grid only after the database deletion succeeded; on a failure the list
    // still shows the asset.
    fpSpread1->deleteRows(row, 1);
    return 1;
}

void AssetListForm::DeleteAssets()
{
    if (fpSpread1->maxRows() == 0) {
        ShowNoDataToDelete(this);
        return;
    }
    // Asked once for the whole command, however many rows are ticked. A second question comes only
    // from deleteRow, for an asset with history.
    if (!ConfirmDelete(this))
        return;
    if (!multiSelect()) {
        const int row = fpSpread1->activeRow();
        if (row > 0)
            deleteRow(row);
        return;
    }
    // The row count is read again on each pass because it shrinks. With rows 2 and 3 ticked,
    // deleting row 2 moves the other to place 2; stepping back to 1 lets the loop reach it. A stop
    // leaves the rows after it untouched, while those already deleted stay deleted.
    for (int row = 1; row <= fpSpread1->maxRows(); ++row) {
        if (fpSpread1->getText(kCheckCol, row).trimmed() != QLatin1String("1"))
            continue;
        const int done = deleteRow(row);
        if (done < 0)
            return;
        if (done > 0)
            --row; // the next row moved up into this place
    }
}

void AssetListForm::QuickDelete()
{
    if (fpSpread1->maxRows() == 0) {
        ShowNoDataToDelete(this);
        return;
    }
    const int row = fpSpread1->activeRow();
    const QString id = assetIdOfRow(row);
    if (id.isEmpty())
        return;
    QString error;
    const QStringList family = AssetFamilyIds(id, &error);
    if (!error.isEmpty()) {
        ShowError(error, QString(), this);
        return;
    }
    // Unlike deleteRow, this path offers no forced deletion. History is checked before the
    // confirmation, so the operator is not asked about something that will be refused.
    if (FamilyHasHistory(family)) {
        ShowDataInUse(QString(), this);
        return;
    }
    if (!ConfirmDelete(this))
        return;
    // Archived like every other deletion, so no deleted asset is lost.
    if (!ArchiveAndDeleteAsset(id, false, DeletionStamp::now(), &error)) {
        ShowError(error, QString(), this);
        return;
    }
    fpSpread1->deleteRows(row, 1);
}

// ---------------------------------------------------------------------------------------
// print, export, hand-offs
// ---------------------------------------------------------------------------------------

void AssetListForm::preparePrint(frm_Prt_PrintView& view)
{
    // PrintList calls this after filling in the view and just before showing it, so what is set
    // here is what the preview gets.
    view.inPPRptTitle = QStringLiteral("Asset Infomation");
}

void AssetListForm::PrintList()
{
    frm_Prt_PrintView view(this);
    view.inPPRptSetKey = kDefinition;
    // Taken from the last fill, not from search fields that may have been edited since, so the
    // printout matches the list.
    const BoundStatement where = WhereText.full();
    view.inPPWhereString = where.text;
    view.inPPWhereValues = where.values;
    view.inPPisTotal = true;
    view.inPPSpreadGrid = fpSpread1;
    view.inSortCol = SortCol;
    view.inSortType = SortType;
    view.inPPExtendField = ExtendSelect;
    // The view only borrows the columns and the grid. That holds because exec() returns before
    // this list can fill itself again.
    view.inPPclsExtend = ExtendColumns.get();
    preparePrint(view);
    view.exec();
}

void AssetListForm::ExportList()
{
    // The panel shows while the workbook is written: not before the file is
    // chosen, not behind the result box. The write cannot be stopped half-way, so
    // it offers no cancel.
    ExportToExcel(GridSql, kDefinition, [this](bool writing) {
        // During the write the panel shows its caption without the bar; the bar is switched back
        // on when the write ends.
        uclProgressWithCaption1->SetBarVisible(!writing);
        if (!writing) {
            uclProgressWithCaption1->hide();
            return;
        }
        uclProgressWithCaption1->setCaption(IsEnglish ? QStringLiteral("Now is Exporting data,please wait...")
                                                      : QStringLiteral("正在导出数据，请稍候..."));
        uclProgressWithCaption1->setCancelButtonVisible(false);
        uclProgressWithCaption1->show();
        uclProgressWithCaption1->raise();
        // Lets the panel be painted now, since the write that follows keeps the event loop from
        // doing it.
        QApplication::processEvents();
    });
}

// An empty statement means that nothing was ticked and the operator has already been told, so
// callers simply return. In single choice the active row is the selection.
BoundStatement AssetListForm::GetSelectedAssetsSql()
{
    QStringList ids;
    if (multiSelect()) {
        ids = tickedIds();
        if (ids.isEmpty()) {
            showPlain(this, QStringLiteral("请选择资产！"));
            return {};
        }
    } else {
        ids << assetIdOfRow(fpSpread1->activeRow());
    }
    return SelectedAssetsStatement(ids, selectedOrder());
}

// Without multi-select mode, labels cover every asset of the listed result and not just the active
// row. With it, they cover the ticked assets.
BoundStatement AssetListForm::GetLabelAssetsSql()
{
    if (multiSelect())
        return GetSelectedAssetsSql();
    return ListedAssetsStatement(WhereText);
}

// The statement text and its bound values travel as separate properties, and the form needs both
// to run the query. They are set before the form is shown.
void AssetListForm::openWithSelection(const QString& formName, const BoundStatement& selection)
{
    QWidget* form = FormRegistry::instance().create(formName, this);
    if (!form)
        return;
    form->setProperty("DataSourceSql", selection.text);
    form->setProperty("DataSourceValues", selection.values);
    runModal(form);
}

void AssetListForm::AssetCard()
{
    if (fpSpread1->maxRows() == 0) {
        showPlain(this, QStringLiteral("无数据！"));
        return;
    }
    const BoundStatement sql = GetSelectedAssetsSql();
    if (sql.isEmpty())
        return;
    // The same choice as in updateHandOffs, so the form opened is the one whose presence enabled
    // the button.
    const bool standard = AssetStyleStandard == QLatin1String("STANDARD");
    openWithSelection(standard ? kStandardCardForm : kCardForm, sql);
}

void AssetListForm::PrintLabels()
{
    const BoundStatement sql = GetLabelAssetsSql();
    if (sql.isEmpty() || !MainConnection)
        return;
    labels::frmPrint window(this);
    // The query runs before the window is shown, so a failed query is reported without an empty
    // print window appearing.
    window.BarcodeRs = MainConnection->query(sql.text, sql.values);
    if (!window.BarcodeRs.isOpen()) {
        ShowError(window.BarcodeRs.error(), QString(), this);
        return;
    }
    window.exec();
}

void AssetListForm::AppropriationSheet()
{
    if (fpSpread1->maxRows() == 0) {
        showPlain(this, QStringLiteral("无数据！"));
        return;
    }
    const BoundStatement sql = GetSelectedAssetsSql();
    if (sql.isEmpty() || !MainConnection)
        return;
    // Built by the same rule as GetSelectedAssetsSql, so the department check looks at exactly the
    // assets the sheet will receive.
    const QStringList ids = multiSelect() ? tickedIds() : QStringList{assetIdOfRow(fpSpread1->activeRow())};
    const BoundStatement departments = DepartmentsOfSelection(ids);
    Recordset rs = MainConnection->query(departments.text, departments.values);
    if (!rs.isOpen()) {
        ShowError(rs.error(), QString(), this);
        return;
    }
    // The sheet is for one department. Assets from two departments give a count of 2 and are
    // turned away; a count of 0 is turned away as well.
    if (rs.recordCount() != 1) {
        security::Inform(this, QStringLiteral("只能选择同一个部门的资产！"));
        return;
    }
    openWithSelection(kSheetForm, sql);
}

} // namespace temvora
