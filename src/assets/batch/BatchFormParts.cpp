// The batch forms' shared parts.
#include "assets/batch/BatchFormParts.h"

#include "core/BoundStatement.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "grid/SpreadGrid.h"
#include "terminal/StockCheckListWidgets.h"

#include <QKeyEvent>

namespace temvora {

bool ReadAssetsByFifty(const QString& columns, const QString& source, const QStringList& ids,
                       const std::function<void(const Recordset& rs, int row)>& each)
{
    if (!MainConnection)
        return false;
    for (qsizetype from = 0; from < ids.size(); from += 50) {
        const QStringList group = ids.mid(from, 50);
        const Recordset rs = MainConnection->query(
            QStringLiteral("SELECT %1 FROM %2 WHERE fAssetId IN (%3)").arg(columns, source, InListMarks(group.size())),
            QVariantList(group.begin(), group.end()));
        if (!rs.isOpen()) {
            ShowError(rs.error());
            return false;
        }
        for (int r = 0; r < rs.recordCount(); ++r)
            each(rs, r);
    }
    return true;
}

bool RemoveActiveRow(SpreadGrid* grid)
{
    if (grid->maxRows() == 0)
        return false;
    int row = grid->activeRow();
    if ((row < 1 || row > grid->maxRows()) && grid->maxRows() == 1)
        row = 1;
    if (row < 1 || row > grid->maxRows()) {
        ShowMessage(QStringLiteral("请选择一行进行删除！"));
        return false;
    }
    grid->deleteRows(row, 1);
    return true;
}

bool ConfirmBatchUpdate(QWidget* parent)
{
    MessageRequest ask;
    ask.text = IsEnglish ? QStringLiteral("Are you sure update?") : QStringLiteral("确定要修改吗?");
    ask.buttons = MsgButtons::YesNo;
    ask.parent = parent;
    return ShowMessage(ask) == MsgResult::Yes;
}

bool HandleSaveKeys(QKeyEvent* event, const std::function<void()>& save, const std::function<void()>& close)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && (event->modifiers() & Qt::ControlModifier)) {
        save();
        return true;
    }
    return HandleFormKeys(event, close);
}

} // namespace temvora
