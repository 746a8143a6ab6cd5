// The merge form over SaveMerge.
#include "assets/batch/frm_Bus_AssetsMerge.h"

#include "assets/batch/AssetOperations.h"
#include "assets/batch/BatchFormParts.h"
#include "core/Fixed.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "grid/SpreadGrid.h"

#include <QPushButton>

namespace temvora {


// Keeps the sources of a merge in the upper grid and a single preview row in the lower one, whose
// column 7 is a running total. Picked ids pass through addAssetIds to LoadMe, which adds a source
// row and its amount; reduceSubClicked takes both away again. Validation asks for at least two
// sources and a preview without an id. Saving hands over just the ids and writes the new id and
// barcode into the preview, and that id is what stops a second merge of the same rows.
frm_Bus_AssetsMerge::frm_Bus_AssetsMerge(QWidget* parent)
    : AssetOperationForm({.name = "frm_Bus_AssetsMerge",
                          .caption = "多个资产合并",
                          .upper = "合并前资产",
                          .lower = "合并后资产",
                          .operation = "合并",
                          .note = "合并后的资产，条码会自动产生，原值、折旧会合并，其他信息参照合并前（即上表）第一个资产，"
                                  "如需修改，请在合并后进入资产浏览模块自行修改。",
                          .note2 = "合并后，原来的资产会设为报废状态。在其备注中会注明“资产合并后报废，合并后资产条码为XXX”。",
                          .lowerButtons = false,
                          .success = "合并成功",
                          .pick = "fUseStatus<>'3'",
                          .closesAfterSave = false},
                         parent)
{
    InitEightColumnGrid(fpSpread1);
    InitEightColumnGrid(fpSpread2);
    cmdDetail->setEnabled(false);
}

void frm_Bus_AssetsMerge::LoadMe(const QString& assetId)
{
    QStringList values;
    if (!AppendEightColumnRow(fpSpread1, assetId, &values))
        return;
    cmdDetail->setEnabled(true);
    // values counts from 0 and the grid from 1, so values(6) is column 7, the amount.
    const Money added = Money::fromText(values.value(6));
    // From the second source on only the total changes: 100.00 in the preview and 50.50 added give
    // 150.50. The other columns stay those of the first source.
    if (fpSpread2->maxRows() > 0) {
        fpSpread2->setText(7, 1, (Money::fromText(fpSpread2->getText(7, 1)) + added).toString());
        return;
    }
    fpSpread2->setMaxRows(1);
    // Columns 1 and 2, id and barcode, stay blank until save fills them; validate takes an id here
    // as the sign of a finished merge.
    const QStringList preview{QString(), QString(), values.value(2), values.value(3), values.value(4), values.value(5),
                              added.toString(), values.value(7)};
    for (int c = 1; c <= 8; ++c)
        fpSpread2->setText(c, 1, preview[c - 1]);
}

void frm_Bus_AssetsMerge::addAssetIds(const QStringList& ids)
{
    // The look-up drops ids the view does not hold and sets the loading order, which is the
    // database's and not the order of picking. The first asset loaded supplies the preview's text
    // columns.
    QStringList found;
    ReadAssetsByFifty(QStringLiteral("fAssetId"), QStringLiteral("v_AssetsStockBase"), ids,
                      [&](const Recordset& rs, int r) { found << rs.textAt(r, 0); });
    for (const QString& id : found) {
        // Searched afresh for each id, since LoadMe may just have added a row; an id that comes
        // twice is therefore listed once.
        bool listed = false;
        for (int row = 1; row <= fpSpread1->maxRows() && !listed; ++row)
            listed = fpSpread1->getText(1, row) == id;
        if (!listed)
            LoadMe(id);
    }
}

void frm_Bus_AssetsMerge::reduceSubClicked()
{
    const int row = activeDataRow(fpSpread1);
    // Read before the deletion, because afterwards the same row number would belong to another
    // asset or to none.
    const Money removed = row > 0 ? Money::fromText(fpSpread1->getText(7, row)) : Money();
    if (!RemoveActiveRow(fpSpread1))
        return;
    if (fpSpread1->maxRows() == 0) {
        // Dropping the row, instead of counting down to zero, makes the next LoadMe build the
        // preview from its new first source.
        fpSpread2->setMaxRows(0);
        cmdDetail->setEnabled(false);
        return;
    }
    fpSpread2->setText(7, 1, (Money::fromText(fpSpread2->getText(7, 1)) - removed).toString());
}

bool frm_Bus_AssetsMerge::validate(int)
{
    if (fpSpread1->maxRows() < 2) {
        ShowMessage(QStringLiteral("请选择要合并的资产"));
        return false;
    }
    if (!fpSpread2->getText(1, 1).isEmpty()) {
        ShowMessage(QStringLiteral("已经合并完成，不可重复合并！"));
        return false;
    }
    MessageRequest ask;
    ask.text = QStringLiteral("合并后无法撤销，请记得先备份数据库！确认要合并吗？");
    ask.buttons = MsgButtons::YesNo;
    ask.defaultButton = 1;
    ask.parent = this;
    return ShowMessage(ask) == MsgResult::Yes;
}

bool frm_Bus_AssetsMerge::save()
{
    if (!MainConnection)
        return false;
    QStringList ids;
    // The ids go in grid order, as the form's note tells the operator that the other details come
    // from the first asset above.
    for (int r = 1; r <= fpSpread1->maxRows(); ++r)
        ids << fpSpread1->getText(1, r);
    assetbatch::OperationResult made;
    QString error;
    if (!assetbatch::SaveMerge(*MainConnection, ids, &made, &error)) {
        ShowError(error);
        return false;
    }
    fpSpread2->setText(1, 1, made.newIds.value(0));
    fpSpread2->setText(2, 1, made.newBarcodes.value(0));
    return true;
}

} // namespace temvora
