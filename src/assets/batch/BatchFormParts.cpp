// The batch forms' shared parts.
#include "assets/batch/BatchFormParts.h"

#include "core/BoundStatement.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "formkit/FormKeys.h"
#include "formkit/Theme.h"
#include "grid/SpreadGrid.h"
#include "search/frm_Comm_PowerSearchNew.h"
#include "security/FormParts.h"
#include "terminal/StockCheckListWidgets.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace temvora {

QPushButton* MakeSideButton(const char* name, const QString& caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // In a dialog Qt lets Enter press an auto-default button; switching this off keeps a plain
    // Enter in the form from setting off a side button.
    b->setAutoDefault(false);
    return b;
}

// Frame and grid are owned through Qt's parent chain, so the caller must not delete the grid it
// receives through the pointer.
QGroupBox* MakeGridFrame(QWidget* form, const char* name, const QString& caption, SpreadGrid** grid,
                         const char* gridName)
{
    auto* box = new QGroupBox(caption, form);
    box->setObjectName(QLatin1String(name));
    // AddButtonColumn casts this layout to QBoxLayout, so it has to stay a box layout.
    auto* row = new QHBoxLayout(box);
    *grid = new SpreadGrid(box);
    (*grid)->setObjectName(QLatin1String(gridName));
    row->addWidget(*grid, 1);
    SetFrameBackColor(box);
    return box;
}

// The frame must come from MakeGridFrame or have a box layout of its own, since the cast below is
// not checked. The buttons become children of the frame and are deleted with it.
void AddButtonColumn(QGroupBox* frame, const std::vector<QPushButton*>& buttons)
{
    auto* column = new QVBoxLayout;
    for (QPushButton* b : buttons) {
        b->setParent(frame);
        column->addWidget(b);
    }
    // The stretch takes up the spare height, which keeps the buttons together at the top beside
    // the grid.
    column->addStretch(1);
    static_cast<QBoxLayout*>(frame->layout())->addLayout(column);
}

// The keys "update" and "exit" are the link to RunUpdateToolKey and PreviewSaveKeys; renaming one
// here means renaming it there too.
QToolBar* MakeUpdateToolbar(QWidget* form, const std::function<void(const QString& key)>& click)
{
    return MakeKeyedToolbar("Toolbar1",
                            {KeyedButton{"update", security::Tr2("保存", "Modify"), QString(), QStyle::SP_DialogSaveButton},
                             KeyedButton{"exit", security::Tr2("退出", "Exit"), QString(), QStyle::SP_DialogCloseButton}},
                            click, form);
}

void RunUpdateToolKey(const QString& key, const std::function<void()>& save, QWidget* form)
{
    const QString k = key.toLower();
    if (k == QLatin1String("update"))
        save();
    else if (k == QLatin1String("exit"))
        form->close();
}

QStringList PickListedAssets(QWidget* parent, const QString& condition, bool notAddWhere)
{
    frm_Comm_PowerSearchNew picker(parent);
    picker.inPPrptSetID = QStringLiteral("RS05000010");
    picker.inPPIsMultiSelect = true;
    picker.inPPIsClassRtn = true;
    picker.inPPNotAddWhere = notAddWhere;
    picker.inPPOtherCondition = condition;
    picker.exec();
    QStringList ids;
    // When the picker leaves no result object the list stays empty, so callers need only test for
    // an empty list.
    if (picker.OutPPIDClass)
        for (const cls_Comm_ResultPro& item : *picker.OutPPIDClass)
            ids << item.IDString;
    return ids;
}

// Hands rows to the callback group by group: 120 ids are read as 50, 50 and 20. If a later group
// fails, earlier rows have already been delivered, so a false result can leave the caller with
// part of the data. Within a group the order is the database's, and an id without a row brings no
// call.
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
    // Grid rows count from 1. With a single row there is nothing to choose, so it is taken even
    // when no valid row is active.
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

void PreviewSaveKeys(QWidget* form, QToolBar* toolbar, std::function<void()> save, std::function<void()> close)
{
    ShowKeysInToolTips(toolbar, {{QStringLiteral("update"), CtrlKey(Qt::Key_Return)},
                                 {QStringLiteral("exit"), CtrlKey(Qt::Key_End)}});
    // The callbacks are moved into the handler because it runs on later key presses, after this
    // function has returned. Its result tells whether the key was used: true for the two
    // shortcuts, false for the rest.
    PreviewFormKeys(form, [save = std::move(save), close = std::move(close)](QKeyEvent* event) {
        if (CtrlKey(Qt::Key_Return).matches(event))
            save();
        else if (CtrlKey(Qt::Key_End).matches(event))
            close();
        else
            return false;
        return true;
    });
}

} // namespace temvora
