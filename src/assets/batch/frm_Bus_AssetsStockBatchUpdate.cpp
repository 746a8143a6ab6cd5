// The batch field update's window: lists, pickers and the save.
#include "assets/batch/frm_Bus_AssetsStockBatchUpdate.h"

#include "security/FormParts.h"
#include "assets/batch/AssetOperationForm.h"
#include "assets/batch/BatchFormParts.h"
#include "assets/forms/AssetListForm.h"
#include "controls/ProgressSession.h"
#include "controls/uclProgressWithCaption.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "core/ResText.h"
#include "formkit/GridTheme.h"
#include "formkit/Theme.h"
#include "grid/SpreadGrid.h"
#include "core/NumberText.h"
#include "search/frm_Comm_QorCommSelect.h"
#include "terminal/StockCheckListWidgets.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace temvora {

namespace {

// Builds the window that sets chosen attributes over a list of assets. Asset ids are read from
// v_AssetsStock in batches and appended to fpSpread1, while each accepted change becomes a row of
// fpSpread2 and an entry in changes_ at the same index. Removing a row in either grid hides it, so
// row numbers and changes_ stay in step. Saving gathers the visible ids and changes, asks for
// confirmation, and hands both to SaveFieldChanges. Without MainConnection, adding and saving
// return early.
struct Column {
    const char* header;
    const char* source;
    double width;
    int decimals = -1; // a money column shows two
};

// The order here is both the select list and the grid order, so record field c lands in grid
// column c + 1: fMoney is field 7 and column 8. fAssetId must stay first, because the duplicate
// check, the detail button and visibleAssetIds read the id from column 1.
constexpr Column kAssetColumns[] = {
    {"资产ID", "fAssetId", 0},        {"资产条码", "fBarCode", 12},   {"资产名称", "fModSpec", 20},
    {"资产分类", "fStyleName", 16},   {"规格型号", "fSpecMod", 20},   {"使用部门", "fDepartName", 10},
    {"存放地", "fStoreSiteName", 10}, {"原值", "fMoney", 8, 2},       {"入帐日期", "fAccountDate", 10},
    {"购入日期", "fOrderDate", 10},
};
// These rows come from addChange and not from a query, hence no source names. The order must match
// the six texts written there; the zero widths keep the field names and the value to be saved out
// of sight.
constexpr Column kChangeColumns[] = {
    {"字段名称", nullptr, 0},     {"资产属性", nullptr, 15},     {"修改内容", nullptr, 20},
    {"实际字段名称", nullptr, 0}, {"实际资产属性", nullptr, 0}, {"实际修改值", nullptr, 0},
};

// N is taken from the array itself, so adding a column to a table widens its grid without another
// edit. Grid columns count from 1 and the array from 0, which is why column c reads entry c - 1.
template <size_t N>
void layOut(SpreadGrid* grid, const Column (&columns)[N])
{
    grid->setMaxRows(0);
    grid->setMaxCols(int(N));
    for (int c = 1; c <= int(N); ++c) {
        grid->setHeaderText(c, QString::fromUtf8(columns[c - 1].header));
        grid->setColWidth(c, columns[c - 1].width);
        // A hidden column still holds its text, so code can go on reading the asset id from column
        // 1.
        if (columns[c - 1].width == 0)
            grid->setColHidden(c, true);
        grid->setShownDecimals(c, columns[c - 1].decimals);
    }
    grid->setLocked(-1, -1, true);
    grid->setOperationMode(OperationMode::SingleSelect);
    SetGridTheme(grid);
}

// Decides whether a new value is stored as a number or as text. The comparison ignores case and
// outer spaces, so " Long " counts as numeric; boolean is treated as a number too, and an empty or
// unlisted type means text.
bool numericType(const QString& type)
{
    const QString t = type.trimmed().toLower();
    return t == QLatin1String("integer") || t == QLatin1String("byte") || t == QLatin1String("long")
           || t == QLatin1String("double") || t == QLatin1String("boolean");
}

} // namespace

frm_Bus_AssetsStockBatchUpdate::frm_Bus_AssetsStockBatchUpdate(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frm_Bus_AssetsStockBatchUpdate"));
    setWindowTitle(QStringLiteral("批量修改资产"));
    auto* root = new QVBoxLayout(this);
    Toolbar1 = MakeUpdateToolbar(this, [this](const QString& key) { Toolbar1_ButtonClick(key); });
    // Saving by key passes false and leaves the window open for further changes, whereas the
    // toolbar's save passes true and closes it after success.
    PreviewSaveKeys(this, Toolbar1, [this] { saveChanges(false); }, [this] { close(); });
    root->addWidget(Toolbar1);
    Label2 = new QLabel(QStringLiteral("部分属性勿随意修改，部门、存放地等变动请做资产转移。资产分类修改后条码不会重新产生。"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    root->addWidget(Label2);

    cmdAddSub = MakeSideButton("cmdAddSub", security::Tr2("添加", "Add"), this);
    cmdReduceSub = MakeSideButton("cmdReduceSub", security::Tr2("移除", "Remove"), this);
    cmdDetail = MakeSideButton("cmdDetail", security::Tr2("查看", "View"), this);
    cmdAddSub2 = MakeSideButton("cmdAddSub2", security::Tr2("添加", "Add"), this);
    cmdReduceSub2 = MakeSideButton("cmdReduceSub2", security::Tr2("移除", "Remove"), this);
    Frame1 = MakeGridFrame(this, "Frame1", QStringLiteral("修改资产清单"), &fpSpread1, "fpSpread1");
    AddButtonColumn(Frame1, {cmdAddSub, cmdReduceSub, cmdDetail});
    root->addWidget(Frame1, 3);
    Frame2 = MakeGridFrame(this, "Frame2", QStringLiteral("修改项目"), &fpSpread2, "fpSpread2");
    AddButtonColumn(Frame2, {cmdAddSub2, cmdReduceSub2});
    root->addWidget(Frame2, 2);
    layOut(fpSpread1, kAssetColumns);
    layOut(fpSpread2, kChangeColumns);

    uclProgressWithCaption1 = new uclProgressWithCaption(this);
    uclProgressWithCaption1->setObjectName(QStringLiteral("uclProgressWithCaption1"));
    uclProgressWithCaption1->hide();

    connect(cmdAddSub, &QPushButton::clicked, this, [this] {
        addAssetIds(PickListedAssets(this, AssetOperationForm::PickCondition(QStringLiteral("fUseStatus<>'3'"))));
    });
    connect(cmdReduceSub, &QPushButton::clicked, this, [this] { removeRow(fpSpread1); });
    connect(cmdReduceSub2, &QPushButton::clicked, this, [this] { removeRow(fpSpread2); });
    connect(cmdDetail, &QPushButton::clicked, this, [this] {
        // The active row can lie outside the list, so it is checked before the id is read; an
        // empty list or an empty id ends in the no-data message.
        const int row = fpSpread1->activeRow();
        const QString id = row >= 1 && row <= fpSpread1->maxRows() ? fpSpread1->getText(1, row) : QString();
        if (fpSpread1->maxRows() == 0 || id.isEmpty()) {
            ShowNoDataToDisplay(this);
            return;
        }
        OpenAssetEntryForm(this, id, [](QWidget* form) { form->setProperty("inPPIsReadOnly", true); });
    });
    connect(cmdAddSub2, &QPushButton::clicked, this, [this] {
        frm_Comm_QorCommSelect dialog(this);
        dialog.inPPrptSetID = QStringLiteral("RS05000010");
        dialog.exec();
        // Without a result from the dialog there is nothing to add, and it must be tested before
        // the reference below is taken.
        if (!dialog.outclsUpdatePro)
            return;
        const cls_Comm_UpdatePro& u = *dialog.outclsUpdatePro;
        // The type of the field to be updated decides the conversion; when that is empty, the type
        // of the displayed field stands in for it.
        const QVariant value = numericType(u.dU_UpdateFieldType.isEmpty() ? u.dU_DispFieldType : u.dU_UpdateFieldType)
                                   ? QVariant(LeadingNumber(u.dU_UpdateValue))
                                   : QVariant(u.dU_UpdateValue);
        addChange({u.dU_DispFieldName, u.dU_DispChineseName, u.dU_DispValue, u.dU_UpdateFieldName, value});
    });

    SetLabelBackColor(Label2);
    SetFormBackColor(this);
    resize(900, 620);
}

void frm_Bus_AssetsStockBatchUpdate::addAssetIds(const QStringList& ids)
{
    if (!MainConnection || ids.isEmpty())
        return;
    // Taken before rows are appended, so a list that starts empty skips the search for ids already
    // present.
    const bool hadRows = fpSpread1->maxRows() > 0;
    ProgressSession run(this, uclProgressWithCaption1, int(ids.size()), QStringLiteral("正在添加，请稍候..."),
                        ProgressSession::Options{false, QString(), false});
    if (!run.started())
        return;
    QStringList columns;
    for (const Column& c : kAssetColumns)
        columns << QLatin1String(c.source);
    ReadAssetsByFifty(columns.join(QLatin1Char(',')), QStringLiteral("v_AssetsStock"), ids, [&](const Recordset& rs, int r) {
        const QString id = rs.textAt(r, 0);
        bool listed = false;
        // Hidden rows do not count as listed, so an asset that was removed can be added again and
        // gets a new visible row at the end.
        for (int row = 1; hadRows && row <= fpSpread1->maxRows() && !listed; ++row)
            listed = !fpSpread1->rowHidden(row) && fpSpread1->getText(1, row) == id;
        if (!listed) {
            const int row = fpSpread1->maxRows() + 1;
            fpSpread1->setMaxRows(row);
            for (int c = 0; c < rs.fieldCount(); ++c)
                fpSpread1->setText(c + 1, row, rs.textAt(r, c));
        }
        // Steps for passed-over assets as well, since the progress total is the number of ids
        // asked for.
        run.step();
    });
}

bool frm_Bus_AssetsStockBatchUpdate::addChange(assetbatch::FieldChange change)
{
    if (!MainConnection)
        return false;
    // The check comes before the grid and changes_ are touched, so a refused change leaves both as
    // they were.
    const QString refusal = assetbatch::ResolveFieldChange(*MainConnection, change);
    if (!refusal.isEmpty()) {
        ShowMessage(refusal);
        return false;
    }
    const int row = fpSpread2->maxRows() + 1;
    fpSpread2->setMaxRows(row);
    const QStringList texts{change.dispFieldName, change.dispChineseName, change.dispValue, change.updateFieldName,
                            QString(), change.updateValue.toString()};
    for (int c = 1; c <= 6; ++c)
        fpSpread2->setText(c, row, texts[c - 1]);
    // Row r of fpSpread2 belongs to changes_[r - 1]. Whatever appends a row must append here as
    // well, or later rows would save the wrong change.
    changes_.push_back(change);
    return true;
}

void frm_Bus_AssetsStockBatchUpdate::removeRow(SpreadGrid* grid)
{
    if (grid->maxRows() == 0)
        return;
    const int row = grid->activeRow();
    if (row < 1 || row > grid->maxRows()) {
        ShowMessage(QStringLiteral("请选择一行进行删除！"));
        return;
    }
    // Deleting the row would shift those below it away from their entries in changes_. Hiding
    // keeps the numbering, and the visible lists skip the row when saving.
    grid->setRowHidden(row, true);
}

QStringList frm_Bus_AssetsStockBatchUpdate::visibleAssetIds() const
{
    QStringList ids;
    for (int r = 1; r <= fpSpread1->maxRows(); ++r)
        if (!fpSpread1->rowHidden(r))
            ids << fpSpread1->getText(1, r);
    return ids;
}

std::vector<assetbatch::FieldChange> frm_Bus_AssetsStockBatchUpdate::visibleChanges() const
{
    std::vector<assetbatch::FieldChange> out;
    // With three changes and row 2 hidden, this returns changes_[0] and changes_[2]. The second
    // bound keeps the index inside changes_ if the grid has more rows.
    for (int r = 1; r <= fpSpread2->maxRows() && r <= int(changes_.size()); ++r)
        if (!fpSpread2->rowHidden(r))
            out.push_back(changes_[size_t(r - 1)]);
    return out;
}

bool frm_Bus_AssetsStockBatchUpdate::saveChanges(bool closeAfter)
{
    if (!MainConnection)
        return false;
    // Hidden rows are removed rows: nothing to save when no visible row is left.
    const QStringList ids = visibleAssetIds();
    const std::vector<assetbatch::FieldChange> changes = visibleChanges();
    if (ids.isEmpty() || changes.empty()) {
        ShowNoDataToSave(this);
        return false;
    }
    if (!ConfirmBatchUpdate(this))
        return false;
    QString error;
    bool ok = false;
    {
        // The inner block ends the progress session before a message is shown, so the error or
        // success notice does not appear while it is still running.
        ProgressSession run(this, uclProgressWithCaption1, 0, QStringLiteral("正在保存，请稍候..."),
                            ProgressSession::Options{false, QString(), false});
        if (!run.started())
            return false;
        ok = assetbatch::SaveFieldChanges(*MainConnection, ids, changes, &error);
    }
    if (!ok) {
        // The form stays open so the operator can mend the lists.
        ShowError(error);
        return false;
    }
    ShowSaved(this);
    if (closeAfter)
        close();
    return true;
}

void frm_Bus_AssetsStockBatchUpdate::Toolbar1_ButtonClick(const QString& key)
{
    RunUpdateToolKey(key, [this] { saveChanges(true); }, this);
}

void frm_Bus_AssetsStockBatchUpdate::keyPressEvent(QKeyEvent* event)
{
    // The form's own keys came first (PreviewSaveKeys); Enter, which no field took, moves on.
    if (HandleFormKeys(event, [this] { close(); }))
        return;
    QWidget::keyPressEvent(event);
}

} // namespace temvora
