// The generic print preview.
#include "reportdef/frm_Prt_PrintView.h"

#include "controls/uclProgressOnlyCaption.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "grid/SpreadGrid.h"
#include "grid/SpreadPreview.h"
#include "reportdef/PrintPageTexts.h"
#include "reportdef/PrinterDialog.h"
#include "reportdef/RptSetGrid.h"
#include "reportdef/frm_prt_ReportSetNew.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QTimer>
#include <QToolBar>

namespace temvora {

namespace {

// Each entry is a key, a Chinese caption and an English caption. The keys are a contract with
// Toolbar1_ButtonClick, which compares them in lower case, and with UpdateNavigationButtons, which
// looks up "start", "previous", "next" and "end" by the same text. Renaming one here means
// renaming it there.
PagePreviewDialog::Look previewLook()
{
    return {{{"print", "打印", "Print"},
             {"printsetup", "打印设置", "Print Config"},
             {"rptset", "表头设置", "Report Set"},
             {"start", "起始", "Start"},
             {"previous", "上一条", "Prevours"},
             {"next", "下一条", "Next"},
             {"end", "最末", "End"},
             {"exit", "退出", "Exit"}},
            false,
            true};
}

} // namespace

// The inputs still hold their defaults here. Callers set them between construction and exec(), and
// the timer's tick needs a running event loop, so Timer1_Timer sees the final values. Code that
// depends on an input belongs there and not in the constructor.
frm_Prt_PrintView::frm_Prt_PrintView(QWidget* parent)
    : PagePreviewDialog(QStringLiteral("frm_Prt_PrintView"), previewLook(), parent)
{
    buildUi();
    // Load only prepares: the rows arrive in the first tick, so the form shows its
    // loading caption while the query runs.
    Timer1->start();
}

frm_Prt_PrintView::~frm_Prt_PrintView() = default;

void frm_Prt_PrintView::buildUi()
{
    Toolbar1->addSeparator();
    Label1 = new QLabel(Toolbar1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setContentsMargins(8, 0, 8, 0);
    Toolbar1->addWidget(Label1);

    // The page buttons move through the pages a screenful at a time.
    fspview1->setPagedByScreen(true);
    // Keeps the label and buttons right when the page changes by some way other than the toolbar.
    connect(fspview1, &SpreadPreview::pageChange, this, [this](int) {
        UpdatePageLabel();
        UpdateNavigationButtons();
    });

    uclProgressOnlyCaption1 = new uclProgressOnlyCaption(this);
    uclProgressOnlyCaption1->setObjectName(QStringLiteral("uclProgressOnlyCaption1"));
    uclProgressOnlyCaption1->setProperty("Tag", QStringLiteral("#HCenter#VCenter"));
    uclProgressOnlyCaption1->hide();
}

// Runs the first layout in a fixed order: rows, then the caller's widths, then page set-up, then
// buttons and label. SetupPrintPage sorts and binds what the earlier steps put on the page grid,
// so it has to follow them.
void frm_Prt_PrintView::Timer1_Timer()
{
    // Stopped before anything else, because processEvents below could otherwise deliver another
    // tick into the middle of this layout.
    Timer1->stop();
    uclProgressOnlyCaption1->showCentred(IsEnglish ? QStringLiteral("Now is loading data,please waitting....")
                                                   : QStringLiteral("正在加载数据，请稍候......"));
    // Lets the caption be painted now; the fill that follows keeps this thread busy.
    QApplication::processEvents();

    // A mode outside 0 to 2 is only reported. The steps below still run, so a given key can still
    // fill the grid.
    if (inPPGridGetMode < 0 || inPPGridGetMode > 2) {
        ShowMessage(QStringLiteral("请指定数据的获取模式，当前模式为：") + QString::number(inPPGridGetMode));
    } else if (inPPGridGetMode == 2) {
        FillGridFromReportSet(*fpSpread1, inPPRptSetKey, BoundStatement(inPPWhereString, inPPWhereValues),
                              ReportFillOptions{});
    } else if (inPPSpreadGrid) {
        fpSpread1->sheet().copyTextsFrom(inPPSpreadGrid->sheet());
    }
    uclProgressOnlyCaption1->hide();

    // Depends on the key alone, not on the mode. This fill passes the totals flag and the extra
    // columns, which the mode 2 fill above leaves at their defaults.
    if (!inPPRptSetKey.isEmpty())
        ReloadPreviewGrid();
    // Comes after the fills so that the caller's column widths have the last word.
    if (inPPSpreadGrid)
        for (int c = 1; c <= fpSpread1->maxCols(); ++c)
            fpSpread1->setColWidth(c, inPPSpreadGrid->colWidth(c));

    SetupPrintPage();
    UpdateNavigationButtons();
    UpdatePageLabel();
    firstLayoutDone_ = true;
}

void frm_Prt_PrintView::ReloadPreviewGrid()
{
    ReportFillOptions options;
    options.totals = inPPisTotal;
    options.extraSelect = inPPExtendField;
    options.extraColumns = inPPclsExtend;
    FillGridFromReportSet(*fpSpread1, inPPRptSetKey, BoundStatement(inPPWhereString, inPPWhereValues), options);
}

// Builds the header and footer, sorts, and binds the page grid to the preview. With a key the
// title is the definition's name in the current language; without one it is inPPRptTitle.
void frm_Prt_PrintView::SetupPrintPage()
{
    QString organisation;
    Recordset rs = OpenRecordset(QStringLiteral("Select fStatusChsName From tStatus where fid = ?"),
                                 {QStringLiteral("1")});
    // With no such row the organisation stays empty and the set-up goes on.
    if (rs.isOpen() && !rs.eof())
        organisation = rs.trimmed(QStringLiteral("fStatusChsName"));

    const bool landscape = fpSpread1->printOrientation() == PrintOrientation::Landscape;
    const QString left = PrintPageTexts::leftText(organisation, IsEnglish);

    QString title;
    if (!inPPRptSetKey.isEmpty()) {
        QString error;
        // The result is kept for openLayoutEditor. A definition that loads but has no columns
        // takes the early return below and still stays in definition_.
        definition_ = cls_Sys_RptSet().LoadMe(inPPRptSetKey, &error);
        if (!definition_ || definition_->columns().Count() == 0) {
            // No header, footer, sort or preview binding then; the toolbar still works.
            // The definitions are kept in the report settings (报表设置), where the key can be looked up.
            ShowMessage(QStringLiteral("你传入的ReportKey：") + inPPRptSetKey
                        + QStringLiteral(" 可能不存在(Exist)或尚未进行初始化调配！请在报表设置中查看！"));
            return;
        }
        title = definition_->name(IsEnglish);
    } else {
        title = inPPRptTitle;
    }

    fpSpread1->setPrintHeader(PrintPageTexts::header(left, title, inPPRptHeaderMiddle,
                                                     QDateTime::currentDateTime(), landscape, IsEnglish));
    fpSpread1->setPrintFooter(PrintPageTexts::footer(landscape));

    if (inSortCol > 0) {
        // Type 2 sorts descending and 1 ascending. Any other value clears the indicator and leaves
        // the rows in the order they were filled.
        const SortIndicator order = inSortType == 2 ? SortIndicator::Descending
                                  : inSortType == 1 ? SortIndicator::Ascending
                                                    : SortIndicator::None;
        fpSpread1->setUserColActionSort(true);
        fpSpread1->setSortIndicator(inSortCol, order);
        // The grid keeps a totals row last whatever the order.
        if (order != SortIndicator::None)
            fpSpread1->sortRows(inSortCol, order, 1, fpSpread1->lastDataRow());
    }
    // Bound last, when header, footer and row order are already in place.
    fspview1->setGrid(fpSpread1);
}

// Compares the current page with both ends: on page 1 of 3 "start" and "previous" are off while
// "next" and "end" are on, and with a single page all four are off.
void frm_Prt_PrintView::UpdateNavigationButtons()
{
    const int current = fspview1->pageCurrent();
    const int count = fspview1->pageCount();
    toolbarAction(QStringLiteral("start"))->setEnabled(current != 1);
    toolbarAction(QStringLiteral("previous"))->setEnabled(current != 1);
    toolbarAction(QStringLiteral("next"))->setEnabled(current != count);
    toolbarAction(QStringLiteral("end"))->setEnabled(current != count);
}

void frm_Prt_PrintView::UpdatePageLabel()
{
    Label1->setText(QStringLiteral("Page ") + QString::number(fspview1->pageCurrent()) + QStringLiteral(" of ")
                    + QString::number(fspview1->pageCount()));
}

// Every key except "exit" falls through to the refresh of buttons and label at the end; "exit"
// returns at once because the form is closing.
void frm_Prt_PrintView::Toolbar1_ButtonClick(const QString& keyText)
{
    const QString key = keyText.toLower();
    if (key == QLatin1String("print")) {
        printSheetCopies({});
    } else if (key == QLatin1String("printsetup")) {
        RunPrinterDialog(printer(), this);
    } else if (key == QLatin1String("rptset")) {
        openLayoutEditor();
    } else if (key == QLatin1String("start")) {
        fspview1->setPageCurrent(1);
    } else if (key == QLatin1String("previous")) {
        // Moves by a whole screen. With two pages per screen, page 5 goes back to page 3.
        if (fspview1->pageCurrent() >= 2)
            fspview1->setPageCurrent(fspview1->pageCurrent() - fspview1->pagesPerScreen());
    } else if (key == QLatin1String("next")) {
        if (fspview1->pageCurrent() < fspview1->pageCount())
            fspview1->setPageCurrent(fspview1->pageCurrent() + fspview1->pagesPerScreen());
    } else if (key == QLatin1String("end")) {
        fspview1->setPageCurrent(fspview1->pageCount());
    } else if (key == QLatin1String("exit")) {
        close();
        return;
    }
    UpdateNavigationButtons();
    UpdatePageLabel();
}

// Needs the definition that SetupPrintPage loaded, so a preview opened without a key gets the
// message instead of the editor.
void frm_Prt_PrintView::openLayoutEditor()
{
    if (!definition_ || definition_->dNo.isEmpty()) {
        ShowMessage(IsEnglish ? QStringLiteral("This report can't be set!Please set it from the center of report!")
                              : QStringLiteral("该报表不能设置！请从报表中心设置！"));
        return;
    }
    frm_prt_ReportSetNew editor(this);
    editor.inPPRptSetKey = definition_->dNo;
    editor.exec();
    // The grid is refilled and bound again only if the editor reports a change; otherwise the
    // pages stay as they are.
    if (editor.outPPIsUpdated) {
        ReloadPreviewGrid();
        fspview1->setGrid(fpSpread1);
    }
}

// Passes no bound values, so the condition must be complete text without "?" placeholders. Use the
// BoundStatement overload when there are values. The call returns when the preview is closed.
void ShowReportPreview(const QString& key, const QString& condition, QWidget* parent)
{
    frm_Prt_PrintView view(parent);
    view.inPPRptSetKey = key;
    view.inPPGridGetMode = 2;
    view.inPPWhereString = condition;
    view.exec();
}

// Text and values must come from the same statement, since the values fill its "?" placeholders in
// order.
void ShowReportPreview(const QString& key, const BoundStatement& condition, QWidget* parent)
{
    frm_Prt_PrintView view(parent);
    view.inPPRptSetKey = key;
    view.inPPGridGetMode = 2;
    view.inPPWhereString = condition.text;
    view.inPPWhereValues = condition.values;
    view.exec();
}

} // namespace temvora
