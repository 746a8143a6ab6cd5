// The bill editor frame.
#include "transactions/common/BillEditorFrame.h"

#include "controls/ProgressSession.h"
#include "controls/uclProgressOnlyCaption.h"
#include "controls/uclProgressWithCaption.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "core/ResText.h"
#include "formkit/FormKeys.h"
#include "formkit/GridTheme.h"
#include "formkit/KeyFilter.h"
#include "formkit/Theme.h"
#include "formkit/ToolbarMode.h"
#include "grid/SpreadGrid.h"
#include "grid/mod_SpreadGrid.h"
#include "terminal/StockCheckListWidgets.h"
#include "terminal/StockCheckWidgets.h"
#include "terminal/TerminalSettings.h"
#include "transactions/common/BillAssets.h"
#include "transactions/common/BillEditorParts.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace temvora {

// Builds the window shared by bill editors and runs its common actions, while the bill kind and
// the hooks onToolbar1, onToolbar2, assetSelect and takeAsset supply what differs. Adding runs
// from the pick dialog through AddAssetIds, which reads the assets back and passes each new one to
// takeAsset. The grid and assetIndex_ describe the same rows, so rows are added and removed
// through appendRow and removeRow, which update both. finishLoad is a separate step that the
// constructor does not run; it fills the terminal list and applies language, key filters and
// theme.
BillEditorFrame::BillEditorFrame(const BillEditorKind& kind, QWidget* parent)
    : QWidget(parent), Pravlink1(this), kind_(kind)
{
    const BillWindowTop top = MakeBillWindowTop(this, kind.formName, kind.titleZh, kind.titleEn, kind.toolbar1,
                                                [this](const QString& k) { pressToolbar1(k); }, kind.headerZh,
                                                kind.headerEn, kind.rowsZh, kind.rowsEn, kind.gridName, kind.bannerZh,
                                                kind.bannerEn);
    Toolbar1 = top.toolbar;
    Label1 = top.heading;
    Frame1 = top.frame1;
    headerGrid_ = top.fields;
    Frame2 = top.frame2;
    grid_ = top.grid;
    // Held as a replaceable function, so the add button can be driven with another source of ids
    // than the dialog.
    pickAssets = [](QWidget* owner, const QString& condition) { return PickBillAssets(owner, condition); };
    cmdAddSub = new QPushButton(IsEnglish ? QStringLiteral("Add") : QStringLiteral("添加"), Frame2);
    cmdAddSub->setObjectName(QStringLiteral("cmdAddSub"));
    cmdReduceSub = new QPushButton(IsEnglish ? QStringLiteral("Remove") : QStringLiteral("移除"), Frame2);
    cmdReduceSub->setObjectName(QStringLiteral("cmdReduceSub"));
    auto* side = new QVBoxLayout;
    side->addWidget(cmdAddSub);
    side->addWidget(cmdReduceSub);
    // cmdDetail is created and connected only for kinds that ask for it, so code using it must
    // allow for kinds without the button.
    if (kind.detailButton) {
        cmdDetail = new QPushButton(IsEnglish ? QStringLiteral("Detail") : QStringLiteral("查看"), Frame2);
        cmdDetail->setObjectName(QStringLiteral("cmdDetail"));
        side->addWidget(cmdDetail);
        connect(cmdDetail, &QPushButton::clicked, this, [this] { onDetail(); });
    }
    side->addStretch(1);
    auto* body = new QHBoxLayout;
    body->addWidget(grid_, 1);
    body->addLayout(side);
    rowsLine_ = new QHBoxLayout;
    lblTerminal = new QLabel(QStringLiteral("终端型号"), Frame2);
    lblTerminal->setObjectName(QStringLiteral("lblTerminal"));
    cmbTerminal = new QComboBox(Frame2);
    cmbTerminal->setObjectName(QStringLiteral("cmbTerminal"));
    Toolbar2 = MakeBillToolbar("Toolbar2", kind.toolbar2, false, Frame2, [this](const QString& k) { onToolbar2(k); });
    auto* terminalLine = new QHBoxLayout;
    terminalLine->addWidget(lblTerminal);
    terminalLine->addWidget(cmbTerminal);
    terminalLine->addWidget(Toolbar2, 1);
    auto* rows = new QVBoxLayout(Frame2);
    rows->addLayout(body, 1);
    rows->addLayout(rowsLine_);
    rows->addLayout(terminalLine);
    connect(cmdAddSub, &QPushButton::clicked, this, [this] { cmdAddSub_Click(); });
    connect(cmdReduceSub, &QPushButton::clicked, this, [this] { cmdReduceSub_Click(); });
    // activated fires only when the operator chooses an entry, not on setCurrentIndex, which is
    // why finishLoad calls cmbTerminal_Click itself.
    connect(cmbTerminal, &QComboBox::activated, this, [this] { cmbTerminal_Click(); });

    PreviewFormKeys(this, [this](QKeyEvent* event) { return formKey(event); });
    FocusFirstFieldWhenShown(this); // the first header field

    // Both progress controls must exist before top.stack below, which receives their pointers.
    uclProgressWithCaption1 = HiddenProgress<uclProgressWithCaption>(this, "uclProgressWithCaption1");
    uclProgressOnlyCaption1 = HiddenProgress<uclProgressOnlyCaption>(this, "uclProgressOnlyCaption1");
    top.stack(this, {uclProgressWithCaption1, uclProgressOnlyCaption1});
}

void BillEditorFrame::onDetail()
{
    // Grid rows count from 1. With no valid active row an empty id is passed on, and ShowRowAsset
    // deals with that case.
    const int row = grid_->activeRow();
    ShowRowAsset(this, row >= 1 && row <= grid_->maxRows() ? grid_->getText(assetIdCol(), row) : QString());
}

void BillEditorFrame::closeConfirmed()
{
    if (ConfirmExit(this))
        close();
}

void BillEditorFrame::exportRows()
{
    // The session is a local variable so that it lasts for the whole export.
    ProgressSession run(this, uclProgressOnlyCaption1, Tr2("正在导出数据，请稍候...", "Now is Exporting data,please wait..."));
    ExportSpreadToExcel(*grid_, true);
}

void BillEditorFrame::pressToolbar1(const QString& key)
{
    // Kinds with confirmedExit have their exit handled here, whatever the key's letter case; every
    // other key, and the exit of the remaining kinds, goes to onToolbar1. Ctrl+End comes through
    // here too, so keyboard and button leave the window the same way.
    if (kind_.confirmedExit && key.compare(QLatin1String("exit"), Qt::CaseInsensitive) == 0)
        closeConfirmed();
    else
        onToolbar1(key);
}

void BillEditorFrame::finishLoad()
{
    ApplyLanguage(this);
    ShowKeysInToolTips(Toolbar1, {{QStringLiteral("save"), CtrlKey(Qt::Key_Return)},
                                  {QStringLiteral("exit"), CtrlKey(Qt::Key_End)}});
    // Cleared first so that a second call does not double the entries.
    cmbTerminal->clear();
    cmbTerminal->addItems({QStringLiteral("HT470"), QStringLiteral("WinCE")});
    // Any terminal model other than HT470 selects WinCE.
    cmbTerminal->setCurrentIndex(TerminalModel == QStringLiteral("HT470") ? 0 : 1);
    cmbTerminal_Click();
    InstallKeyFilters(this);
    ApplyFormTheme(this);
    SetFrameBackColor(Frame1);
    SetFrameBackColor(Frame2);
    SetGridTheme(grid_);
    resize(1000, 680);
}

QAction* BillEditorFrame::toolbarAction(const QString& key) const { return ToolbarButton(Toolbar1, key); }
QAction* BillEditorFrame::terminalAction(const QString& key) const { return ToolbarButton(Toolbar2, key); }
// Compares the displayed text, so it depends on the exact entry finishLoad adds; renaming that
// entry there would make this false for it.
bool BillEditorFrame::isWinCe() const { return cmbTerminal->currentText() == QStringLiteral("WinCE"); }

void BillEditorFrame::cmbTerminal_Click()
{
    // A kind whose second toolbar has no clear button gives null here, and nothing is changed.
    if (QAction* clear = terminalAction(QStringLiteral("clear")))
        clear->setVisible(!isWinCe());
}

// Serves both the pick dialog and the read-back in AddAssetIds, so its columns must exist in the
// dialog's view and in the one assetSelect names.
QString BillEditorFrame::pickCondition() const
{
    return BillPickCondition();
}

// Brings the index in line with the grid as it stands, including rows that were not added through
// appendRow.
void BillEditorFrame::rebuildIndex()
{
    assetIndex_.build(*grid_, assetIdCol());
}

int BillEditorFrame::appendRow(const QString& assetId)
{
    const int row = AppendBillRow(*grid_);
    grid_->setText(assetIdCol(), row, assetId);
    assetIndex_.add(assetId, row);
    return row;
}

void BillEditorFrame::removeRow(int row)
{
    // The id is read from the grid, so the index entry has to go before the row does.
    assetIndex_.remove(grid_->getText(assetIdCol(), row), row);
    RemoveBillRow(*grid_, row);
}

void BillEditorFrame::cmdAddSub_Click()
{
    const std::optional<QStringList> ids = pickAssets(this, pickCondition());
    if (ids)
        AddAssetIds(*ids);
}

// Returns the number of queries run, not of assets added: 60 ids give 2, even if all of them were
// already in the bill. 0 means that nothing was looked up.
int BillEditorFrame::AddAssetIds(const QStringList& ids)
{
    if (!MainConnection || ids.isEmpty())
        return 0;
    ProgressSession run(this, uclProgressWithCaption1, int(ids.size()));
    if (!run.started())
        return 0;
    // Must be noted before the read, because takeAsset may add rows while it runs.
    const bool hadRows = grid_->maxRows() > 0;
    rebuildIndex();
    // The pick condition is applied again here, so an id passed in directly is subject to the same
    // data scope as one chosen in the dialog.
    const BillAssetRead read = ReadBillAssets(
        *MainConnection, assetSelect() + QLatin1Char(' ') + pickCondition() + QStringLiteral(" AND"), ids,
        [&](const Recordset& rs) {
            for (int r = 0; r < rs.recordCount(); ++r) {
                // Assets already in the bill are passed over without a message. A grid that
                // started empty has no earlier rows to clash with, so the look-up is skipped.
                if (hadRows && assetIndex_.find(rs.textAt(r, rs.indexOf(QStringLiteral("fAssetId")))) > 0)
                    continue;
                takeAsset(rs, r);
            }
        },
        &run);
    // Only a failed query is reported; a cancel ends quietly. In both cases the assets taken from
    // earlier groups are not withdrawn.
    if (!read.error.isEmpty())
        ShowError(read.error, QString(), this);
    return read.queries;
}

void BillEditorFrame::cmdReduceSub_Click()
{
    if (grid_->maxRows() < 1)
        return;
    const int row = grid_->activeRow();
    // A hidden row can still be the active one, so it is refused like a row out of range;
    // otherwise the operator would remove something not on screen.
    if (row < 1 || row > grid_->maxRows() || grid_->rowHidden(row)) {
        ShowMessage(QStringLiteral("请选择一行进行删除！"));
        return;
    }
    // A refusal ends the removal without a message from here.
    if (!canRemoveRow(row))
        return;
    removeRow(row);
}

bool BillEditorFrame::formKey(QKeyEvent* event)
{
    if (CtrlKey(Qt::Key_Return).matches(event)) {
        const QAction* save = toolbarAction(QStringLiteral("save"));
        // The shortcut works only while the save button itself could be pressed. The key is
        // reported as handled either way.
        if (save && save->isVisible() && save->isEnabled())
            onToolbar1(QStringLiteral("save"));
        return true;
    }
    if (CtrlKey(Qt::Key_End).matches(event)) {
        pressToolbar1(QStringLiteral("exit"));
        return true;
    }
    return false;
}

void BillEditorFrame::keyPressEvent(QKeyEvent* event)
{
    // The form's own keys came first (formKey); Enter, which no field took, moves on.
    if (!HandleFormKeys(event, [this] { pressToolbar1(QStringLiteral("exit")); }))
        QWidget::keyPressEvent(event);
}

} // namespace temvora
