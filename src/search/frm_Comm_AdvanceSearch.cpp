// The advanced search dialogs.
#include "search/frm_Comm_AdvanceSearch.h"

#include "core/Globals.h"
#include "core/SystemSettings.h"
#include "formkit/Theme.h"
#include "search/uclQorCommSearch.h"
#include "shell/startup/StartupWidgets.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace temvora {

// Wraps a condition builder in a dialog and turns its rows into two parallel results, display text
// and a bound statement. The first showing runs load unless the caller already did, so
// inPPrptSetID has to be set before that. Enter and Cancel fill the same three outputs and then
// close the dialog, which lets the caller read them after it returns.
frm_Comm_AdvanceSearch::frm_Comm_AdvanceSearch(bool newer, QWidget* parent) : QDialog(parent)
{
    setObjectName(newer ? QStringLiteral("frm_Comm_AdvanceSearchNew") : QStringLiteral("frm_Comm_AdvanceSearch"));
    setWindowTitle(IsEnglish ? QStringLiteral("Advance Search") : QStringLiteral("高级查询"));
    auto* root = new QVBoxLayout(this);
    if (newer)
        builder = new uclQorCommSearchNew(this);
    else
        builder = new uclQorCommSearch(this);
    builder->setObjectName(newer ? QStringLiteral("uclQorCommSearchNew1") : QStringLiteral("uclQorCommSearch1"));
    root->addWidget(builder, 1);
    imgEnter = MakeImageButton(this, QStringLiteral("imgEnter"), QStringLiteral("确定"));
    imgCancel = MakeImageButton(this, QStringLiteral("imgCancel"), QStringLiteral("取消"));
    root->addLayout(ButtonRow({imgEnter, imgCancel}));
    connect(imgEnter, &QPushButton::clicked, this, &frm_Comm_AdvanceSearch::EnterClicked);
    connect(imgCancel, &QPushButton::clicked, this, &frm_Comm_AdvanceSearch::CancelClicked);
    SetFormBackColor(this);
    resize(newer ? 720 : 660, 260);
}

frm_Comm_AdvanceSearch* frm_Comm_AdvanceSearch::create(QWidget* parent)
{
    return new frm_Comm_AdvanceSearch(SystemSettings.AdvancedSearch != 1, parent);
}

void frm_Comm_AdvanceSearch::load()
{
    loaded_ = true;
    // Preset because the window's close box reaches neither button slot; only EnterClicked turns
    // this to false.
    outPPIsCancel = true;
    if (!inPPrptSetID.isEmpty())
        builder->outFFInitMe(inPPrptSetID);
}

void frm_Comm_AdvanceSearch::showEvent(QShowEvent* event)
{
    if (!loaded_)
        load();
    QDialog::showEvent(event);
}

void frm_Comm_AdvanceSearch::EnterClicked()
{
    outPPSearchString = builder->outFFRtnSqlSearchString();
    ConditionRenderOptions options;
    if (inPPIsHaving) {
        // The keyword only: values are never rewritten.
        options.keyword = QStringLiteral("having");
        // The 7 characters of " where " are swapped only at the very start, so " where a=1"
        // becomes " having a=1". Empty text stays empty, and a "where" inside a value is left
        // alone.
        if (outPPSearchString.startsWith(QStringLiteral(" where ")))
            outPPSearchString.replace(0, 7, QStringLiteral(" having "));
    }
    // The builder needs the connection's dialect to write its statement, so without a connection
    // the condition is empty.
    outPPCondition = MainConnection ? builder->conditionStatement(MainConnection->dialect(), options) : BoundStatement();
    outPPIsCancel = false;
    accept();
}

void frm_Comm_AdvanceSearch::CancelClicked()
{
    outPPSearchString = QStringLiteral(" where 1=2");
    outPPCondition = BoundStatement(outPPSearchString);
    outPPIsCancel = true;
    reject();
}

} // namespace temvora
