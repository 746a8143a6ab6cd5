/*
 * Shows the attached assets of one main asset in a grid and lets the operator add, edit, delete
 * and label them. Grid row r stands for record r + 1 of the host's collection, and each confirmed
 * change goes into that collection first, then the grid is refilled from it and changed() is
 * emitted. Adding and editing run the same modal dialog, adding on a new record prefilled from the
 * main asset. Deleting queues the ids of the record's copies, and the host's save works the queue
 * off through applyPendingDeletes and empties it after the commit. Labels are printed from the
 * database, not from the collection.
 */
#include "assets/forms/AttachedAssetsTab.h"

#include "assets/forms/frm_Bus_AssetsStock.h"
#include "core/Database.h"
#include "core/Fixed.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "core/NumberText.h"
#include "formkit/CommandButton.h"
#include "formkit/GridTheme.h"
#include "grid/SpreadGrid.h"
#include "labels/LabelPrintWindow.h"
#include "register/AssetCollection.h"
#include "register/DepreciationMonths.h"
#include "register/ReferenceChecks.h"
#include "register/TagBinding.h"
#include "reportdef/RptHeader.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace temvora {

namespace {

// These positions count from 1 and depend on the order in which InitAssectRpt supplies the
// headers. If that order changes, the hidden column, the total caption and the sum land in the
// wrong places.
constexpr int kIdCol = 1;
constexpr int kTotalCaptionCol = 2;
constexpr int kMoneyCol = 5;

// The fields a new attached asset takes from the main asset as it stands.
const char* const kInheritedFields[] = {
    "dfDepartId",    "dfDepartName",  "dfStoreSiteId", "dfStoreSiteName",    "dfOrderDate",
    "dfRemain",      "dfFixYears",    "dfService",     "dfCycDays",          "dfKeeperId",
    "dfInvoice",     "dfPurchaseId",  "dfAccountDate", "dfPropertyRightID", "dfPropertyRightName",
};

QString totalCaption() { return QStringLiteral("合计"); }

QString labelsNeedSavedMainText()
{
    return IsEnglish ? QStringLiteral("Please save the main asset first; its attached assets have no labels yet.")
                     : QStringLiteral("请先保存主资产，其附资产尚无条码可打印。");
}

QString inUseText(const QString& id)
{
    return IsEnglish ? QStringLiteral("The attached asset %1 is already used by the system and cannot be deleted.").arg(id)
                     : QStringLiteral("附资产%1已经被系统使用，不能删除。").arg(id);
}

// Every copy's row id of a record, in copy order, without blanks.
QStringList copyIds(const cls_Bus_AssetsStockPro& record)
{
    QStringList ids;
    // Only copies with an id of their own count, each id once. Blank ids are tested trimmed, but
    // the id is kept exactly as the record holds it.
    for (const AssetCopyPtr& copy : record.dClsSubProperty)
        if (copy && !copy->dfAssetId.trimmed().isEmpty() && !ids.contains(copy->dfAssetId))
            ids.append(copy->dfAssetId);
    // A record whose copies carry no ids falls back to its own id. If that is blank too, the list
    // stays empty and a delete has nothing to queue for the database.
    if (ids.isEmpty() && !record.dfAssetId.trimmed().isEmpty())
        ids.append(record.dfAssetId);
    return ids;
}

} // namespace

AttachedAssetsTab::AttachedAssetsTab(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AttachedAssetsTab"));
    grid_ = new SpreadGrid(this);
    grid_->setObjectName(QStringLiteral("fpsAttach"));
    grid_->setProperty("Tag", QStringLiteral("#width#height"));

    add_ = MakeCommandButton(this, QStringLiteral("imgAssetAdd"), IsEnglish ? QStringLiteral("Add") : QStringLiteral("新增"),
                             QStringLiteral("add.png"));
    edit_ = MakeCommandButton(this, QStringLiteral("imgAssetEdit"), IsEnglish ? QStringLiteral("Edit") : QStringLiteral("修改"),
                              QStringLiteral("edit.png"));
    delete_ = MakeCommandButton(this, QStringLiteral("imgAssetDelete"),
                                IsEnglish ? QStringLiteral("Delete") : QStringLiteral("删除"), QStringLiteral("delete.png"));
    print_ = MakeCommandButton(this, QStringLiteral("imgBarcodePrint"),
                               IsEnglish ? QStringLiteral("Print Labels") : QStringLiteral("打印条码"),
                               QStringLiteral("print.png"));

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    for (QPushButton* b : {add_, edit_, delete_, print_}) {
        b->setMinimumSize(96, 24);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(buttons);
    layout->addWidget(grid_, 1);

    InitAttachGrid();

    connect(add_, &QPushButton::clicked, this, &AttachedAssetsTab::addAttached);
    connect(edit_, &QPushButton::clicked, this, &AttachedAssetsTab::editAttached);
    connect(delete_, &QPushButton::clicked, this, &AttachedAssetsTab::deleteAttached);
    connect(print_, &QPushButton::clicked, this, &AttachedAssetsTab::printLabels);
}

AttachedAssetsTab::~AttachedAssetsTab() = default;

void AttachedAssetsTab::InitAttachGrid()
{
    cls_Rpt_Header headers;
    headers.InitAssectRpt();
    grid_->setMaxRows(0);
    grid_->setMaxCols(headers.Count());
    // The names are kept parallel to the columns: entry i - 1 belongs to grid column i.
    // FillAttachRow relies on this to fill a row.
    fieldNames_.clear();
    for (int i = 1; i <= headers.Count(); ++i) {
        const auto header = headers.Item(i);
        grid_->setHeaderText(i, header->caption(IsEnglish));
        grid_->setColWidth(i, 20);
        grid_->setColId(i, header->dTag);
        fieldNames_.append(header->dFieldName);
    }
    grid_->setText(0, SpreadHeader, QStringLiteral("SN"));
    // Width 0 hides the id from the operator while the cell still holds its text.
    grid_->setColWidth(kIdCol, 0);
    grid_->setShownDecimals(kMoneyCol, Money::places); // costs and their total with cents, right-aligned
    grid_->setLocked(-1, -1, true);
    grid_->setOperationMode(OperationMode::SingleSelect);
    grid_->setUserColActionSort(false); // the total row stands for no record and stays last
    SetGridTheme(grid_);
}

void AttachedAssetsTab::setCollection(cls_Bus_AssetsStock* collection)
{
    // A null collection is accepted: attachedCount() then gives 0 and the refill leaves the grid
    // empty.
    collection_ = collection;
    FillAttachGrid();
}

void AttachedAssetsTab::setCopyCount(int copies) { copies_ = copies < 1 ? 1 : copies; }

void AttachedAssetsTab::setCopySizer(CopySizer sizer) { sizer_ = std::move(sizer); }

void AttachedAssetsTab::setViewerMode(bool viewer)
{
    // The flag is stored as well as the buttons disabled, because the add, edit and delete methods
    // are public and test it themselves when called directly.
    viewer_ = viewer;
    for (QPushButton* b : {add_, edit_, delete_})
        b->setEnabled(!viewer);
}

int AttachedAssetsTab::attachedCount() const
{
    // Record 1 is the main asset and is not counted. The lower bound makes an empty collection
    // give 0 instead of -1.
    return collection_ ? std::max(0, collection_->Count() - 1) : 0;
}

void AttachedAssetsTab::FillAttachRow(const cls_Bus_AssetsStockPro& record, int row)
{
    for (int i = 0; i < fieldNames_.size(); ++i)
        grid_->setText(i + 1, row, RecordFieldText(record, fieldNames_[i]));
}

void AttachedAssetsTab::FillAttachGrid()
{
    // The rows are cleared before the count is looked at, so an entry without attached assets
    // shows an empty grid with no total row.
    grid_->setMaxRows(0);
    const int count = attachedCount();
    if (count == 0)
        return;
    Money sum;
    // One row more than there are records, for the total. With three records in the collection the
    // count is 2: records 2 and 3 fill rows 1 and 2, and the total stands in row 3.
    grid_->setMaxRows(count + 1);
    for (int r = 2; r <= collection_->Count(); ++r) {
        const AssetRecordPtr record = collection_->Item(r);
        FillAttachRow(*record, r - 1);
        sum += record->dfMoney;
    }
    const int totalRow = count + 1;
    grid_->setText(kTotalCaptionCol, totalRow, totalCaption());
    // Costs carry cents: added as money, so no binary fraction reaches the total,
    // written with its cents as the rows are.
    grid_->setText(kMoneyCol, totalRow, sum.toString());
}

AssetRecordPtr AttachedAssetsTab::recordOfRow(int row) const
{
    // The upper bound also shuts out the total row, which sits at attachedCount() + 1 and has no
    // record.
    if (row < 1 || row > attachedCount())
        return nullptr;
    return collection_->Item(row + 1);
}

int AttachedAssetsTab::activeDataRow() const
{
    const int row = grid_->activeRow();
    return row >= 1 && row <= attachedCount() ? row : 0;
}

bool AttachedAssetsTab::runDialog(const AssetRecordPtr& record)
{
    // The dialog works directly on the record passed in, and exec() blocks until it is closed, so
    // the cancel flag is read only afterwards.
    frm_Bus_AssetsStock dialog(window());
    dialog.inoutPPclsPro = record;
    dialog.inPPIsMultiAdd = copies_ > 1;
    // The dialog takes the count as a 16-bit number, so it is capped at the largest one that fits.
    // Without the cap, 40000 copies would arrive as a negative number.
    dialog.inPPMultiAddNum = qint16(std::min(copies_, 32767));
    dialog.exec();
    return !dialog.outPPIsCancel;
}

void AttachedAssetsTab::addAttached()
{
    if (viewer_ || !collection_ || collection_->Count() < 1)
        return;
    const AssetRecordPtr main = collection_->Item(1);
    // The new record stays outside the collection until the dialog is confirmed, so a failed field
    // copy or a cancel leaves the collection as it was.
    AssetRecordPtr record = NewAssetRecord();
    for (const char* field : kInheritedFields) {
        QString error;
        if (!record->SetValue(QLatin1String(field), main->Value(QLatin1String(field)), &error)) {
            ShowError(error, QStringLiteral("imgAssetAdd"), this);
            FillAttachGrid();
            return;
        }
    }
    record->dfAssetType = QStringLiteral("2");
    // A new asset's remaining months follow its years of use, as the entry form
    // sets them for the main asset; the years came from the main asset above.
    AssetValueTexts values;
    // RecalculateAssetValues works on texts, so the inputs are written out as plain numbers and
    // the resulting months are read back and rounded to a whole number.
    values.money = record->dfMoney.toString();
    values.remain = PlainNumber(record->dfRemain);
    values.fixYears = PlainNumber(record->dfFixYears);
    RecalculateAssetValues(values, AssetValueChange::FixYears, true, NavText::Plain);
    record->dfRemainMonth = qRound(values.remainMonth.toDouble());

    const bool confirmed = runDialog(record);
    if (confirmed) {
        // The copies are set up before the record joins the collection, so it is never listed
        // there without them. The fallback loop tops the copies up to copies_ and leaves those
        // already present alone.
        if (sizer_) {
            sizer_(*record);
        } else {
            while (record->dClsSubProperty.Count() < copies_)
                record->dClsSubProperty.Add(std::make_shared<cls_Bus_AssetAttachPro>());
        }
        collection_->Add(record);
    }
    // The grid is refilled after a cancel too, but changed() is emitted only for a confirmed
    // record, so cancelling does not mark the entry as unsaved.
    FillAttachGrid();
    if (confirmed)
        emit changed();
}

void AttachedAssetsTab::editAttached()
{
    if (viewer_ || !collection_)
        return;
    if (attachedCount() == 0) {
        ShowNoDataToUpdate(this);
        return;
    }
    // No data row chosen (or the total row): the first attached record.
    const int row = activeDataRow() == 0 ? 1 : activeDataRow();
    // The row lies between 1 and attachedCount() at this point, so a record is found for it.
    const AssetRecordPtr target = recordOfRow(row);

    // The dialog changes the record only when confirmed, and then as a whole.
    if (!runDialog(target))
        return;
    FillAttachGrid();
    emit changed();
}

void AttachedAssetsTab::deleteAttached()
{
    if (viewer_ || !collection_)
        return;
    const int row = activeDataRow();
    if (attachedCount() == 0 || row == 0) {
        ShowNoDataToDelete(this);
        return;
    }
    if (!ConfirmDelete(this))
        return;
    const AssetRecordPtr record = recordOfRow(row);
    // The ids are collected while the record is still in the collection, since the queue needs
    // them after it has been removed.
    const QStringList ids = copyIds(*record);
    // Every copy is checked before anything is queued or removed. If the third of five copies is
    // in use, the whole record stays and no id is pending.
    for (const QString& id : ids) {
        if (IsIdReferenced(id, RefAsset)) {
            ShowDataInUse(QString(), this);
            return;
        }
    }
    for (const QString& id : ids)
        if (!pending_.contains(id))
            pending_.append(id);
    // Row r is record r + 1, because the main asset occupies the first place.
    collection_->Remove(row + 1);
    FillAttachGrid();
    emit changed();
}

bool AttachedAssetsTab::applyPendingDeletes(QString* error)
{
    cls_Bus_AssetsStock rows;
    // The loop runs over its own copy of the list, because pending_ may be changed inside it.
    const QStringList ids = pending_;
    for (const QString& id : ids) {
        // History may have been written for the row since the operator deleted it.
        if (IsIdReferenced(id, RefAsset)) {
            if (error)
                *error = inUseText(id);
            // The row stays, so the next save need not fail on it again.
            pending_.removeAll(id);
            return false;
        }
        // Any failure ends the run with false, and rows deleted earlier in the loop are then
        // undone only by the host's rollback. Success does not empty the queue either, because the
        // host's commit can still fail.
        if (!rows.DeleteIt(id, error))
            return false;
    }
    return true;
}

void AttachedAssetsTab::pendingDeletesCommitted() { pending_.clear(); }

void AttachedAssetsTab::clearPendingDeletes() { pending_.clear(); }

void AttachedAssetsTab::printLabels()
{
    if (!collection_ || collection_->Count() < 1)
        return;
    // A blank id means the main asset has not been saved, so there is nothing in the database to
    // look labels up by. Viewer mode is not tested here because printing changes nothing in the
    // entry.
    const QString mainId = collection_->Item(1)->dfAssetId.trimmed();
    if (mainId.isEmpty()) {
        ShowMessage(labelsNeedSavedMainText());
        return;
    }
    // The labels come from the stored rows whose parent is the main asset. Attached assets added
    // or edited since the last save therefore do not show up with their new state.
    Recordset rs = OpenRecordset(QStringLiteral("SELECT * FROM v_AssetsStock WHERE fParentAssetID = ?"), {mainId});
    if (!rs.isOpen())
        return; // the error was shown
    labels::frmPrint print(window());
    print.SetDataSource(rs);
    print.exec();
}

} // namespace temvora
