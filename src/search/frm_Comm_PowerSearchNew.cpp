// The search-and-pick dialog.
#include "search/frm_Comm_PowerSearchNew.h"

#include "controls/uclProgressWithCaption.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "formkit/FormKeys.h"
#include "formkit/GridTheme.h"
#include "formkit/Theme.h"
#include "grid/ExcelExport.h"
#include "grid/SpreadGrid.h"
#include "reportdef/ReportScope.h"
#include "reportdef/RptSetGrid.h"
#include "search/uclQorCommSearch.h"
#include "shell/startup/StartupWidgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace temvora {

namespace {

// Lets the user search a definition's rows and return the ids of those picked. The first showing
// runs load, which prepares the builder and starts a timer; the timer then runs FirstLoad, while
// later searches go through Refresh. Both join their conditions in composeCondition and hand them
// to fill, which rebuilds the grid from nothing. That drops the tick column, so ApplyMultiSelect
// has to follow a fill. SelectClicked reads ids from column 1 and ticks from column 2, the latter
// recognised by this column id.
const QString CheckColumnId = QStringLiteral("sn");

} // namespace

frm_Comm_PowerSearchNew::frm_Comm_PowerSearchNew(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_Comm_PowerSearchNew"));
    auto* root = new QVBoxLayout(this);
    uclQorCommSearch1 = new uclQorCommSearch(this);
    uclQorCommSearch1->setObjectName(QStringLiteral("uclQorCommSearch1"));
    uclQorCommSearch1->setProperty("Tag", QStringLiteral("#width"));
    uclQorCommSearch1->setMaximumHeight(190);
    root->addWidget(uclQorCommSearch1);

    Frame2 = new QGroupBox(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setProperty("Tag", QStringLiteral("#height#width"));
    auto* frameLayout = new QVBoxLayout(Frame2);
    fpSpread1 = new SpreadGrid(Frame2);
    fpSpread1->setObjectName(QStringLiteral("fpSpread1"));
    fpSpread1->setProperty("Tag", QStringLiteral("#height#width"));
    fpSpread1->setUserColActionSort(true);
    frameLayout->addWidget(fpSpread1);
    root->addWidget(Frame2, 1);
    uclProgressWithCaption1 = new uclProgressWithCaption(this);
    uclProgressWithCaption1->setObjectName(QStringLiteral("uclProgressWithCaption1"));
    uclProgressWithCaption1->hide();

    auto* bottom = new QHBoxLayout;
    chkMultiSelectMode = new QCheckBox(this);
    chkMultiSelectMode->setObjectName(QStringLiteral("chkMultiSelectMode"));
    chkMultiSelectMode->setVisible(false);
    chkSelectAll = new QCheckBox(this);
    chkSelectAll->setObjectName(QStringLiteral("chkSelectAll"));
    chkSelectAll->setVisible(false);
    bottom->addWidget(chkMultiSelectMode);
    bottom->addWidget(chkSelectAll);
    bottom->addStretch();
    imgSelect = MakeImageButton(this, QStringLiteral("imgSelect"), QStringLiteral("选择"));
    imgFlash = MakeImageButton(this, QStringLiteral("imgFlash"), QStringLiteral("刷新"));
    imgCancel = MakeImageButton(this, QStringLiteral("imgCancel"), QStringLiteral("取消"));
    imgExcel = MakeImageButton(this, QStringLiteral("imgExcel"), QStringLiteral("导出Excel"));
    imgNoSelect = MakeImageButton(this, QStringLiteral("imgNoSelect"), QStringLiteral("不选"));
    for (const auto& [b, letter] : {std::pair{imgSelect, 'S'}, std::pair{imgFlash, 'R'}, std::pair{imgCancel, 'C'},
                                    std::pair{imgExcel, 'E'}, std::pair{imgNoSelect, 'N'}}) {
        GiveAccessKey(b, QLatin1Char(letter));
        bottom->addWidget(b);
    }
    // Enter on a row chooses it; Space keeps ticking rows in the multi-select mode.
    ChooseOnEnter(fpSpread1, [this] { SelectClicked(); });
    root->addLayout(bottom);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // A single short delay lets the window appear before the first query blocks the event loop.
    Timer1->setInterval(100);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &frm_Comm_PowerSearchNew::FirstLoad);
    connect(imgSelect, &QPushButton::clicked, this, [this] { SelectClicked(); });
    connect(imgFlash, &QPushButton::clicked, this, &frm_Comm_PowerSearchNew::Refresh);
    connect(imgCancel, &QPushButton::clicked, this, &frm_Comm_PowerSearchNew::CancelClicked);
    connect(imgExcel, &QPushButton::clicked, this, &frm_Comm_PowerSearchNew::ExportClicked);
    connect(imgNoSelect, &QPushButton::clicked, this, &frm_Comm_PowerSearchNew::NoSelectClicked);
    // Both boxes use clicked, which setChecked does not emit. Code can therefore set them without
    // running these slots, and load calls ApplyMultiSelect itself after ticking the box.
    connect(chkMultiSelectMode, &QCheckBox::clicked, this, &frm_Comm_PowerSearchNew::ApplyMultiSelect);
    connect(chkSelectAll, &QCheckBox::clicked, this, &frm_Comm_PowerSearchNew::SelectAll);
    // Repaints the previously sorted column white before the new one turns yellow. Columns count
    // from 1, so sortedCol_ 0 means nothing is highlighted.
    connect(fpSpread1, &SpreadGrid::beforeUserSort, this, [this](int col, bool*) {
        if (sortedCol_ > 0)
            for (int r = 1; r <= fpSpread1->maxRows(); ++r)
                fpSpread1->setBackColor(sortedCol_, r, QColor(255, 255, 255));
        (void)col;
    });
    connect(fpSpread1, &SpreadGrid::afterUserSort, this, [this](int col) {
        if (col <= 0)
            return;
        sortedCol_ = col;
        for (int r = 1; r <= fpSpread1->maxRows(); ++r)
            fpSpread1->setBackColor(col, r, QColor(255, 255, 0));
    });
    resize(900, 600);
}

frm_Comm_PowerSearchNew::~frm_Comm_PowerSearchNew() = default;

void frm_Comm_PowerSearchNew::showEvent(QShowEvent* event)
{
    if (!loaded_)
        load();
    QDialog::showEvent(event);
}

// Reads the inputs, so they must be set before the dialog is shown or this is called; loaded_
// stops a later showing from resetting the builder.
void frm_Comm_PowerSearchNew::load()
{
    loaded_ = true;
    setWindowTitle(Tr2("查询", "Search Result"));
    chkSelectAll->setText(Tr2("全选", "Select All"));
    chkMultiSelectMode->setText(Tr2("多选模式", "Multi Select"));
    Frame2->setTitle(Tr2("结果", "Result"));
    uclQorCommSearch1->outFFInitMe(inPPrptSetID);
    if (inPPIsMultiSelect) {
        chkMultiSelectMode->setVisible(true);
        chkMultiSelectMode->setChecked(true);
        ApplyMultiSelect();
    }
    SetFrameBackColor(Frame2);
    SetGridTheme(fpSpread1);
    SetFormBackColor(this);
    SetCheckBoxBackColor(chkMultiSelectMode);
    SetCheckBoxBackColor(chkSelectAll);
    Timer1->start();
}

// Joins the caller's fixed condition with the builder's, then adds the data scope. With fixed
// "a=?" and builder " where b=? or c=?" the result is " where (b=? or c=?) and (a=?)". If
// inPPNotAddWhere is set and the fixed part is "Where a=?", it is "Where a=? and (b=? or c=?)".
// When one part is empty the other is used alone.
BoundStatement frm_Comm_PowerSearchNew::composeCondition(const BoundStatement& builder) const
{
    const QString fixed = inPPOtherCondition.trimmed();
    BoundStatement out;
    if (fixed.isEmpty()) {
        out = builder;
    } else if (builder.isEmpty()) {
        out = inPPNotAddWhere ? BoundStatement(fixed, inPPOtherValues)
                              : BoundStatement(QStringLiteral(" where ") + fixed, inPPOtherValues);
    } else {
        // The builder's conditions after their "where", kept together so that an
        // "or" among them cannot reach past the fixed condition.
        QString body = builder.text;
        // Finds the first "where", the builder's own keyword, and keeps what follows its 5
        // letters; text without one is taken whole.
        const int where = body.indexOf(QStringLiteral("where"));
        if (where >= 0)
            body = body.mid(where + 5);
        if (inPPNotAddWhere) {
            out = BoundStatement(fixed + QStringLiteral(" and (") + body.trimmed() + QStringLiteral(")"), inPPOtherValues);
            // Values bind to the "?" marks by position, so they are appended in the order the text
            // places them: fixed first here, builder first in the other branch.
            out.values += builder.values;
        } else {
            out = BoundStatement(QStringLiteral(" where (") + body.trimmed() + QStringLiteral(") and (") + fixed
                                     + QStringLiteral(")"),
                                 builder.values);
            out.values += inPPOtherValues;
        }
    }
    // The scope lookup below dereferences the connection.
    if (!MainConnection)
        return out;
    // How the definition's rows take the group's data scope is read once for
    // the dialog's loads; the scope's terms are the session's.
    if (!dataScope_ || dataScopeKey_ != inPPrptSetID) {
        dataScopeKey_ = inPPrptSetID;
        dataScope_ = DefinitionDataScope(*MainConnection, inPPrptSetID);
    }
    // Applied after the join, so with a connection each branch above passes through here,
    // including the one where both parts are empty.
    return WithDataScope(out, DataScopeTerms(*dataScope_));
}

// Rebuilds columns as well as rows, so column changes made since the last fill are lost.
void frm_Comm_PowerSearchNew::fill(const BoundStatement& condition, bool top100)
{
    fpSpread1->setMaxRows(0);
    fpSpread1->setMaxCols(0);
    ReportFillOptions options;
    options.top100 = top100;
    // The definition is read once for the dialog's fills: each search then costs
    // its own statement, not the definition's again.
    if (!definition_ || definitionKey_ != inPPrptSetID) {
        definitionKey_ = inPPrptSetID;
        definition_ = LoadReportSet(inPPrptSetID);
    }
    options.definition = definition_;
    const ReportFillResult r = FillGridFromReportSet(*fpSpread1, inPPrptSetID, condition, options);
    // A failed load keeps the previous statement, so lastLoad_ is the last one that succeeded.
    if (r.ok)
        lastLoad_ = r.bound();
    // The new grid has no highlighted column, so the next sort must not repaint the old one.
    sortedCol_ = 0;
}

void frm_Comm_PowerSearchNew::FirstLoad()
{
    Timer1->stop();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The processEvents call below delivers waiting clicks; with these buttons disabled, a click
    // cannot start a refresh or close the dialog halfway through the load.
    for (QPushButton* b : {imgFlash, imgSelect, imgCancel})
        b->setEnabled(false);
    uclProgressWithCaption1->show();
    // A fixed condition already narrows the rows, so they are loaded without the limit; otherwise
    // the title tells the user that the list is cut at 100.
    if (!inPPOtherCondition.trimmed().isEmpty()) {
        fill(composeCondition(BoundStatement()), false);
    } else {
        fill(composeCondition(BoundStatement()), true);
        Frame2->setTitle(Tr2("结果", "Result") + QStringLiteral("(Top 100)"));
    }
    QApplication::processEvents();
    if (chkMultiSelectMode->isChecked())
        ApplyMultiSelect();
    for (QPushButton* b : {imgFlash, imgSelect, imgCancel})
        b->setEnabled(true);
    uclProgressWithCaption1->hide();
    QApplication::restoreOverrideCursor();
}

void frm_Comm_PowerSearchNew::RunSearch(bool top100)
{
    const BoundStatement builder =
        MainConnection ? uclQorCommSearch1->conditionStatement(MainConnection->dialect()) : BoundStatement();
    fill(composeCondition(builder), top100);
}

// Searches again with the builder's present rows and no limit, and replaces the "(Top 100)" in the
// title with the number of rows found.
void frm_Comm_PowerSearchNew::Refresh()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    imgFlash->setEnabled(false);
    RunSearch(false);
    imgFlash->setEnabled(true);
    Frame2->setTitle(Tr2("结果", "Result") + QStringLiteral("(%1)").arg(fpSpread1->maxRows()));
    QApplication::restoreOverrideCursor();
    // ApplyMultiSelect looks at the check box itself, so if the user has switched the mode off,
    // the fresh grid gets no tick column.
    if (inPPIsMultiSelect)
        ApplyMultiSelect();
}

// Brings the grid in line with the check box and can be called repeatedly. An existing tick column
// is removed before a new one goes in, so there are never two, and earlier ticks are lost.
// Inserting at 2 leaves the ids in column 1.
void frm_Comm_PowerSearchNew::ApplyMultiSelect()
{
    // Column 2 is ordinary data when the mode is off, so its id is checked before anything is
    // deleted.
    const bool hasCheck = fpSpread1->maxCols() >= 2 && fpSpread1->colId(2) == CheckColumnId;
    if (chkMultiSelectMode->isChecked()) {
        if (hasCheck)
            fpSpread1->deleteCols(2, 1);
        fpSpread1->insertCols(2, 1);
        fpSpread1->setColId(2, CheckColumnId);
        fpSpread1->setHeaderText(2, Tr2("选", "Sel"));
        fpSpread1->setColWidth(2, 3);
        for (int r = 1; r <= fpSpread1->maxRows(); ++r) {
            fpSpread1->setCellType(2, r, CellType::CheckBox);
            fpSpread1->setHAlign(2, r, HAlign::Center);
            fpSpread1->setText(2, r, QStringLiteral("0"));
        }
    } else if (hasCheck) {
        fpSpread1->deleteCols(2, 1);
    }
    chkSelectAll->setVisible(chkMultiSelectMode->isChecked());
    // The rows start at "0", so the select-all box has to start unticked too.
    chkSelectAll->setChecked(false);
}

void frm_Comm_PowerSearchNew::SelectAll(bool ticked)
{
    // Without this check the loop would overwrite a data column with 0 and 1.
    if (fpSpread1->maxCols() < 2 || fpSpread1->colId(2) != CheckColumnId)
        return;
    for (int r = 1; r <= fpSpread1->maxRows(); ++r)
        fpSpread1->setText(2, r, ticked ? QStringLiteral("1") : QStringLiteral("0"));
}

// Any non-zero number counts as ticked; empty or non-numeric text does not.
bool frm_Comm_PowerSearchNew::isChecked(int row) const
{
    bool ok = false;
    const double v = fpSpread1->getText(2, row).toDouble(&ok);
    return ok && v != 0;
}

// Returns false and keeps the dialog open when ticks are required but none is set. An empty grid
// in single mode still accepts, with inOutPPRtnID cleared.
bool frm_Comm_PowerSearchNew::SelectClicked()
{
    const bool multi = chkMultiSelectMode->isChecked() && fpSpread1->maxCols() >= 2 &&
                       fpSpread1->colId(2) == CheckColumnId;
    if (multi) {
        bool any = false;
        for (int r = 1; r <= fpSpread1->maxRows() && !any; ++r)
            any = isChecked(r);
        if (!any) {
            ShowMessage(Tr2("你没有选中任何数据！", "You select nothing!"));
            return false;
        }
    }
    cls_Comm_Result ids;
    if (fpSpread1->maxRows() == 0)
        inOutPPRtnID.clear();
    if (multi) {
        for (int r = 1; r <= fpSpread1->maxRows(); ++r) {
            if (!isChecked(r))
                continue;
            const QString id = fpSpread1->getText(1, r);
            // Ticked ids go either into the collection or into the text, not both. The text
            // continues what inOutPPRtnID already holds: ticking 7 and 9 gives "7,9" from empty,
            // but "5,7,9" if the caller passed "5".
            if (inPPIsClassRtn)
                ids.Add_text(id);
            else
                inOutPPRtnID = inOutPPRtnID.isEmpty() ? id : inOutPPRtnID + QLatin1Char(',') + id;
        }
    } else if (fpSpread1->maxRows() > 0) {
        int row = fpSpread1->activeRow();
        // Falls back to the first row when the active row lies outside the data rows.
        if (row < 1 || row > fpSpread1->maxRows())
            row = 1;
        inOutPPRtnID = fpSpread1->getText(1, row);
        // A caller that reads the collection gets the single choice there too.
        if (inPPIsClassRtn)
            ids.Add_text(inOutPPRtnID);
    }
    // Assigned even when no ids were collected, so after a Select the optional holds a collection,
    // possibly an empty one.
    OutPPIDClass = ids;
    accept();
    return true;
}

// Wipes the id the caller passed in, whereas NoSelectClicked leaves it alone.
void frm_Comm_PowerSearchNew::CancelClicked()
{
    inOutPPRtnID.clear();
    reject();
}

void frm_Comm_PowerSearchNew::NoSelectClicked()
{
    // Both this and Cancel reject the dialog, so this flag is how the caller tells "choose none"
    // from a cancel.
    OutNoSelect = true;
    reject();
}

void frm_Comm_PowerSearchNew::ExportClicked()
{
    // Exports from the last successful statement rather than from the grid, so builder edits made
    // since then have no effect until a refresh.
    ExportToExcel(lastLoad_, inPPrptSetID);
}

} // namespace temvora
