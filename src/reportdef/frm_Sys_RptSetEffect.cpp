// The definition effect preview.
#include "reportdef/frm_Sys_RptSetEffect.h"

#include "core/MessageHook.h"
#include "core/Messages.h"
#include "formkit/GridTheme.h"
#include "formkit/Theme.h"
#include "grid/SpreadGrid.h"
#include "reportdef/RptSetGrid.h"
#include "reportdef/frm_Sys_RptSet.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace temvora {

// Shows a definition filled from the database and writes the column widths dragged there back into
// it. The caller sets inPPrptSetID and calls Refresh, since the constructor only builds the window
// and leaves the grid unfilled. SaveWidths loads the definition again, finds the record for each
// grid column by the column's id, and afterwards has the editor reload. Closing by button or by
// window frame passes through closeEvent, which brings the editor back.
frm_Sys_RptSetEffect::frm_Sys_RptSetEffect(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frm_Sys_RptSetEffect"));
    setWindowTitle(QStringLiteral("查询效果"));
    auto* root = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    auto button = [this, bar](const char* name, const char* caption) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setProperty("Tag", QStringLiteral("#top"));
        bar->addWidget(b);
        return b;
    };
    cmdRefrash = button("cmdRefrash", "刷新(&R)");
    cmdSaveWidth = button("cmdSaveWidth", "保存列宽(&S)");
    Command1 = button("Command1", "tag值");
    cmdExit = button("cmdExit", "退出(&X)");
    bar->addStretch();
    root->addLayout(bar);
    fpSpread1 = new SpreadGrid(this);
    fpSpread1->setObjectName(QStringLiteral("fpSpread1"));
    fpSpread1->setProperty("Tag", QStringLiteral("#width#height"));
    root->addWidget(fpSpread1, 1);
    resize(900, 560);

    connect(cmdRefrash, &QPushButton::clicked, this, &frm_Sys_RptSetEffect::Refresh);
    connect(cmdSaveWidth, &QPushButton::clicked, this, &frm_Sys_RptSetEffect::SaveWidths);
    connect(Command1, &QPushButton::clicked, this, [this] { ShowMessage(TagValue()); });
    connect(cmdExit, &QPushButton::clicked, this, &QWidget::close);
    SetGridTheme(fpSpread1);
    SetFormBackColor(this);
}

frm_Sys_RptSetEffect::~frm_Sys_RptSetEffect() = default;

void frm_Sys_RptSetEffect::Refresh()
{
    FillGridFromReportSet(*fpSpread1, inPPrptSetID, QString(), false, false, QString(), nullptr);
}

bool frm_Sys_RptSetEffect::SaveWidths()
{
    QString error;
    // A null result with no error text ends without a message; only a reported error is shown.
    const RptSetPtr definition = cls_Sys_RptSet().LoadMe(inPPrptSetID, &error);
    if (!definition) {
        if (!error.isEmpty())
            ShowError(error, QString(), this);
        return false;
    }
    const cls_Sys_RptSetDet& columns = definition->columns();
    Connection* conn = columns.connection();
    if (!conn)
        return false;
    // The widths are stored together: a failure keeps every stored width as it was.
    Transaction tx(*conn, Transaction::Immediate);
    // A transaction that did not start leaves ok false, so the loop and the commit are both passed
    // over and the connection's error is shown below.
    bool ok = tx.isActive();
    if (!ok)
        error = conn->lastError();
    for (int col = 1; ok && col <= fpSpread1->maxCols(); ++col) {
        // The column id is the class name that keys the definition's records, so the match does
        // not depend on the position of the column in the grid.
        const RptSetDetPtr c = columns.Item(fpSpread1->colId(col));
        if (!c)
            continue;
        c->dRsd_Width = fpSpread1->colWidth(col);
        // A failed store ends the loop, because ok is tested before the next column.
        ok = columns.SaveMe(*c, &error);
    }
    if (ok && !tx.commit()) {
        ok = false;
        error = conn->lastError();
    }
    if (!ok) {
        ShowError(error, QString(), this);
        return false;
    }
    // The pointer is a QPointer and turns null if the editor is destroyed first. The reload keeps
    // the editor from going on showing the former widths.
    if (inPPMotherForm)
        inPPMotherForm->LoadMe(inPPrptSetID);
    return true;
}

QString frm_Sys_RptSetEffect::TagValue()
{
    fpSpread1->setRow(SpreadHeader);
    // With no active column the first one is taken, as grid columns count from 1.
    fpSpread1->setCol(std::max(1, fpSpread1->activeCol()));
    return fpSpread1->colId();
}

void frm_Sys_RptSetEffect::closeEvent(QCloseEvent* event)
{
    if (inPPMotherForm) {
        inPPMotherForm->show();
        inPPMotherForm->raise();
    }
    QWidget::closeEvent(event);
}

void frm_Sys_RptSetEffect::keyPressEvent(QKeyEvent* event)
{
    // Return and the keypad's Enter go to SendTab and no further; other keys keep the default
    // handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        SendTab();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace temvora
