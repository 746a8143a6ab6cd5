// The split form over SaveSplit.
#include "assets/batch/frm_Bus_AssetsSplitSingle.h"

#include "assets/batch/AssetOperations.h"
#include "assets/batch/BatchFormParts.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "grid/SpreadGrid.h"

#include <QPushButton>

namespace temvora {

namespace {

// Splits one asset into parts typed into the lower grid. LoadMe puts the source into both grids,
// so lower row 1 stands for the source itself, and addSub2Clicked appends a row for each new part.
// Columns 3, 4 and 7 are opened for typing, and requestOf reads the same three from every part.
// validate and save both build their request through it, so the values checked and the values
// saved are gathered alike. setLoaded switches the buttons between choosing a source and working
// on its parts.
const QColor kEditable(255, 255, 192);

} // namespace

frm_Bus_AssetsSplitSingle::frm_Bus_AssetsSplitSingle(QWidget* parent)
    : AssetOperationForm(
          {.name = "frm_Bus_AssetsSplitSingle",
           .caption = "单个资产拆分",
           .upper = "拆分前资产",
           .lower = "拆分后资产",
           .operation = "拆分",
           .note = "拆分后的资产，只需修改资产名称、资产分类、原值，第2个资产的条码在拆分后会根据资产分类自动生成。",
           .note2 = nullptr,
           .lowerButtons = true,
           .success = "拆分成功",
           .pick = "fUseStatus<>'3'",
           .pickOne = true},
          parent)
{
    InitEightColumnGrid(fpSpread1);
    InitEightColumnGrid(fpSpread2);
    fpSpread2->setOperationMode(OperationMode::Normal);
    // Set for whole columns, with -1 as the row, because appendPartRow unlocks and colours nothing
    // itself.
    for (int c : {3, 4, 7}) {
        fpSpread2->setLocked(c, -1, false);
        fpSpread2->setBackColor(c, -1, kEditable);
    }
    if (MainConnection) {
        const Recordset rs = MainConnection->query(QStringLiteral("SELECT fStyleName FROM tStyle"));
        QStringList names;
        for (int r = 0; r < rs.recordCount(); ++r)
            names << rs.textAt(r, 0);
        // The combo cells take their items as one tab-separated text, built once here and reused
        // for every part row. Without a connection it stays empty.
        categoryList_ = names.join(QLatin1Char('\t'));
    }
    setLoaded(false);
    // setLoaded leaves this button alone; it can stay enabled because RemoveActiveRow does nothing
    // on an empty grid.
    cmdReduceSub->setEnabled(true);
}

// While a source is loaded no second one can be chosen, which keeps lower row 1 tied to the single
// upper row.
void frm_Bus_AssetsSplitSingle::setLoaded(bool loaded)
{
    cmdAddSub->setEnabled(!loaded);
    cmdDetail->setEnabled(loaded);
    cmdAddSub2->setEnabled(loaded);
    cmdReduceSub2->setEnabled(loaded);
}

void frm_Bus_AssetsSplitSingle::appendPartRow(const QStringList& values)
{
    const int row = fpSpread2->maxRows() + 1;
    fpSpread2->setMaxRows(row);
    fpSpread2->setCellType(4, row, CellType::ComboBox);
    fpSpread2->setComboItems(4, row, categoryList_);
    // value() gives an empty text past the end of the list, so a shorter list leaves the remaining
    // columns blank.
    for (int c = 1; c <= 8; ++c)
        fpSpread2->setText(c, row, values.value(c - 1));
}

// Expects an empty lower grid, as its first row is treated as the source from here on. When the
// asset cannot be read, both the lower grid and the buttons stay as they were.
void frm_Bus_AssetsSplitSingle::LoadMe(const QString& assetId)
{
    QStringList values;
    if (!AppendEightColumnRow(fpSpread1, assetId, &values))
        return;
    appendPartRow(values);
    // The source keeps its category.
    fpSpread2->setLocked(4, 1, true);
    // The greyed text shows that this one cell is closed in a column otherwise open for typing.
    fpSpread2->setForeColor(4, 1, palette().color(QPalette::Disabled, QPalette::Text));
    setLoaded(true);
}

void frm_Bus_AssetsSplitSingle::addAssetIds(const QStringList& ids)
{
    LoadMe(ids.first());
}

void frm_Bus_AssetsSplitSingle::reduceSubClicked()
{
    if (!RemoveActiveRow(fpSpread1))
        return;
    fpSpread2->setMaxRows(0);
    setLoaded(false);
}

void frm_Bus_AssetsSplitSingle::addSub2Clicked()
{
    if (fpSpread1->maxRows() == 0 || fpSpread1->getText(1, 1).isEmpty() || fpSpread2->maxRows() == 0)
        return;
    // A new part copies columns 4 to 6 from row 1 and gets 1 in column 8. Id, barcode, name and
    // value start blank; name and value are for the operator to type.
    appendPartRow({QString(), QString(), QString(), fpSpread2->getText(4, 1), fpSpread2->getText(5, 1),
                   fpSpread2->getText(6, 1), QString(), QStringLiteral("1")});
}

void frm_Bus_AssetsSplitSingle::reduceSub2Clicked()
{
    if (fpSpread2->maxRows() <= 1)
        return;
    const int row = fpSpread2->activeRow();
    // Row 1 is the source, which must remain among the parts, so it gets its own message before
    // the general range check.
    if (row == 1) {
        ShowMessage(QStringLiteral("第一行不能删除！"));
        return;
    }
    if (row < 1 || row > fpSpread2->maxRows()) {
        ShowMessage(QStringLiteral("请选择一行进行删除！"));
        return;
    }
    fpSpread2->deleteRows(row, 1);
}

// Amounts are passed on as the text typed, not parsed here. With an empty upper grid the source
// fields keep their defaults, so validate can call this in any state of the form.
static assetbatch::SplitRequest requestOf(const SpreadGrid* upper, const SpreadGrid* lower)
{
    assetbatch::SplitRequest request;
    if (upper->maxRows() > 0) {
        request.sourceId = upper->getText(1, 1);
        request.sourceValueText = upper->getText(7, 1);
    }
    for (int r = 1; r <= lower->maxRows(); ++r)
        request.parts.push_back({lower->getText(3, r), lower->getText(4, r), lower->getText(7, r)});
    return request;
}

bool frm_Bus_AssetsSplitSingle::validate(int)
{
    const QString message = assetbatch::ValidateSplit(requestOf(fpSpread1, fpSpread2));
    if (message.isEmpty())
        return true;
    ShowMessage(message);
    return false;
}

bool frm_Bus_AssetsSplitSingle::save()
{
    if (!MainConnection)
        return false;
    assetbatch::OperationResult made;
    QString error;
    if (!assetbatch::SaveSplit(*MainConnection, requestOf(fpSpread1, fpSpread2), &made, &error)) {
        ShowError(error);
        return false;
    }
    // Reached only after a successful save, so a failed attempt leaves the ids of the split before
    // it.
    lastNewIds_ = made.newIds;
    return true;
}

} // namespace temvora
