// The record-paged print frame: navigation over the opener's recordset, the page
// label and printing one record or all of them.
#include "bills/RecordPagedFrame.h"

#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "grid/SpreadGrid.h"
#include "grid/SpreadPageRenderer.h"
#include "grid/SpreadPreview.h"
#include "reportdef/PrinterDialog.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QToolBar>

namespace temvora {

namespace {

struct PagedToolKey {
    const char* key;
    const char* caption;
    QStyle::StandardPixmap icon;
};
// Each entry is inserted before "exit" in turn, so the buttons stand on the toolbar in the order
// given here.
const PagedToolKey kPagedToolKeys[] = {
    {"rptset", "表头设置", QStyle::SP_FileDialogDetailedView},
    {"start", "起始", QStyle::SP_MediaSkipBackward},
    {"previous", "上一条", QStyle::SP_ArrowBack},
    {"next", "下一条", QStyle::SP_ArrowForward},
    {"end", "最末", QStyle::SP_MediaSkipForward},
};

} // namespace

RecordPagedFrame::RecordPagedFrame(const QString& formName, QWidget* parent) : PrintFormFrame(formName, parent)
{
    // The frame's keys and its tick reach this frame's Toolbar1_ButtonClick and
    // Timer1_Timer, so that "print" prints records.
    for (const PagedToolKey& k : kPagedToolKeys)
        addToolKey(QString::fromLatin1(k.key), QString::fromUtf8(k.caption), k.icon, QStringLiteral("exit"));

    auto* box = new QHBoxLayout(Picture1);
    box->setContentsMargins(6, 0, 10, 0);
    Label1 = new QLabel(QStringLiteral("Page:"), Picture1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setMinimumWidth(110);
    box->addWidget(Label1);
    Picture1->setMinimumWidth(130);
    // PrintDataSource is still null here, so the four navigation buttons start disabled; buildNow
    // runs this again once the opener has set its inputs.
    UpdatePageButtons();
}

RecordPagedFrame::~RecordPagedFrame() = default;

// The key is lower-cased because Toolbar1_ButtonClick compares in lower case. That method is
// virtual, so a click reaches the override of the printout's own class.
QAction* RecordPagedFrame::addToolKey(const QString& key, const QString& caption, QStyle::StandardPixmap icon,
                                      const QString& beforeKey)
{
    auto* a = new QAction(style()->standardIcon(icon), caption, Toolbar1);
    const QString k = key.toLower();
    a->setObjectName(k);
    connect(a, &QAction::triggered, this, [this, k] { Toolbar1_ButtonClick(k); });
    Toolbar1->insertAction(toolbarAction(beforeKey), a);
    return a;
}

bool RecordPagedFrame::hasRecords() const
{
    return PrintDataSource && PrintDataSource->isOpen() && PrintDataSource->recordCount() > 0;
}

// PrintFormFrame::buildNow is not virtual, so the inherited tick would run it directly and skip
// the record check; this override calls the buildNow of this class.
void RecordPagedFrame::Timer1_Timer()
{
    Timer1->stop();
    buildNow();
}

void RecordPagedFrame::buildNow()
{
    // The base class's built_ stays false when there are no records, and showing the window again
    // would then restart the timer. This separate flag keeps the no-data message from appearing
    // twice.
    if (firstTickDone_)
        return;
    firstTickDone_ = true;
    if (!hasRecords()) {
        // Nothing to show: say so rather than leave an empty preview.
        toolbarAction(QStringLiteral("print"))->setEnabled(false);
        ShowMessage(MessageRequest{QStringLiteral("无数据！"), AppTitle, MsgIcon::Information, MsgButtons::Ok, 0,
                                   this, {}});
        return;
    }
    // Past either end there is no current record to lay out, and buildRecord gets the recordset as
    // const, so the position is settled here.
    if (PrintDataSource->eof() || PrintDataSource->bof())
        PrintDataSource->moveFirst();
    PrintFormFrame::buildNow();
    UpdatePageButtons();
    ShowPageNumber();
}

PrintBuild RecordPagedFrame::buildSheet(SpreadModel& sheet)
{
    return buildRecord(sheet, *PrintDataSource);
}

// Goes round PrintFormFrame::buildNow, which works once, and can therefore run for record after
// record. It shows no message but hands the error back, and a record that builds enables "print"
// again after one that failed.
QString RecordPagedFrame::rebuild()
{
    if (!hasRecords())
        return QStringLiteral("无数据！");
    const PrintBuild b = buildRecord(fpSpread1->sheet(), *PrintDataSource);
    fspview1->setGrid(fpSpread1);
    toolbarAction(QStringLiteral("print"))->setEnabled(b.error.isEmpty());
    return b.error;
}

// position() counts from 0 and pos from 1. With three records, position 0 gives pos 1 and enables
// just next and end, while position 2 gives pos 3 and enables just start and previous. In
// single-record mode or without records, paged is false and all four are off.
void RecordPagedFrame::UpdatePageButtons()
{
    const bool paged = inPrintMode == 1 && hasRecords();
    const int pos = paged ? PrintDataSource->position() + 1 : 1;
    const int count = paged ? PrintDataSource->recordCount() : 1;
    toolbarAction(QStringLiteral("start"))->setEnabled(paged && pos != 1);
    toolbarAction(QStringLiteral("previous"))->setEnabled(paged && pos > 1);
    toolbarAction(QStringLiteral("next"))->setEnabled(paged && pos < count);
    toolbarAction(QStringLiteral("end"))->setEnabled(paged && pos != count);
}

void RecordPagedFrame::ShowPageNumber()
{
    if (inPrintMode == 1 && hasRecords())
        Label1->setText(QStringLiteral("页：%1/%2").arg(PrintDataSource->position() + 1).arg(PrintDataSource->recordCount()));
    else
        Label1->setText(QStringLiteral("页：1/1"));
}

bool RecordPagedFrame::handleToolKey(const QString&)
{
    return false;
}

void RecordPagedFrame::move(const QString& key)
{
    if (!hasRecords()) {
        UpdatePageButtons();
        return;
    }
    Recordset& rs = *PrintDataSource;
    const int pos = rs.position() + 1;
    const int count = rs.recordCount();
    if (key == QLatin1String("start"))
        rs.moveFirst();
    else if (key == QLatin1String("end"))
        rs.moveLast();
    else if (key == QLatin1String("previous") && pos > 1)
        rs.movePrevious();
    else if (key == QLatin1String("next") && pos < count)
        rs.moveNext();
    else {
        UpdatePageButtons();
        return;
    }
    // The recordset has already moved and is not moved back on an error, so label and buttons are
    // brought in line with it before the message opens.
    const QString error = rebuild();
    ShowPageNumber();
    UpdatePageButtons();
    if (!error.isEmpty())
        ShowError(error, QStringLiteral("Toolbar1"), this);
}

void RecordPagedFrame::Toolbar1_ButtonClick(const QString& keyText)
{
    const QString key = keyText.toLower();
    // The printout's own handler comes first and may take over a key of the frame, "print" and
    // "exit" included.
    if (handleToolKey(key))
        return;
    if (key == QLatin1String("print")) {
        if (hasRecords())
            printRecords();
    } else if (key == QLatin1String("printsetup")) {
        RunPrinterDialog(printer(), this);
        UpdatePageButtons();
    } else if (key == QLatin1String("start") || key == QLatin1String("previous") || key == QLatin1String("next")
               || key == QLatin1String("end")) {
        move(key);
    } else if (key == QLatin1String("exit")) {
        Timer1->stop();
        close();
    } else {
        UpdatePageButtons();
    }
}

void RecordPagedFrame::printRecords()
{
    pagesPrinted_ = 0;
    QPrinter& p = printer();
    if (!RunPrinterDialog(p, this))
        return; // a cancelled dialog prints nothing and says nothing
    Recordset& rs = *PrintDataSource;
    // Read after the dialog, where the operator may have changed it; the lower bound of 1 keeps
    // the copy loop from being skipped.
    const int copies = std::max(1, p.copyCount());
    int records = 1;
    if (inPrintMode == 1) {
        rs.moveFirst();
        records = rs.recordCount();
    }
    // Every record and every copy is pages of one job, in order: many jobs would
    // crowd a printer's queue, and to a PDF file each would replace the last.
    SheetPrintJob job(p);
    int recordsSent = 0;
    QString failure;
    // Copies of the current record that have joined the job, back to 0 once the record is
    // complete. With 3 records and 2 copies, a failure on the second copy of record 2 leaves
    // copiesOfFailed 1, recordsSent 1 and pagesPrinted_ 3.
    int copiesOfFailed = 0;
    for (int r = 0; r < records && failure.isEmpty(); ++r) {
        failure = rebuild();
        for (int copy = 1; copy <= copies && failure.isEmpty(); ++copy) {
            if (!job.add(fpSpread1->sheet(), 1, &failure))
                break;
            ++pagesPrinted_;
            copiesOfFailed = copy;
            emit copyPrinted(copy);
        }
        if (!failure.isEmpty())
            break;
        copiesOfFailed = 0;
        ++recordsSent;
        // No move after the last record, so the recordset ends on it rather than at eof and the
        // page label can still show its number.
        if (r + 1 < records)
            rs.moveNext();
    }
    // What was laid out before a failure still goes out; a job that cannot be
    // finished took nothing to the printer.
    QString unfinished;
    if (!job.finish(&unfinished)) {
        // An earlier failure keeps its text, being the first cause; the counts go back to 0 either
        // way.
        if (failure.isEmpty())
            failure = unfinished;
        recordsSent = 0;
        copiesOfFailed = 0;
        pagesPrinted_ = 0;
    }
    ShowPageNumber();
    UpdatePageButtons();
    if (!failure.isEmpty()) {
        // The record being printed stays current; the operator learns how far it got.
        ShowError(Tr2("%1（已完整发送 %2 条记录，共 %3 条；当前记录已发送 %4 份，共 %5 份）",
                      "%1 (%2 of %3 records sent completely; %4 of %5 copies of the current record sent)")
                      .arg(failure)
                      .arg(recordsSent)
                      .arg(records)
                      .arg(copiesOfFailed)
                      .arg(copies),
                  QStringLiteral("Toolbar1"), this);
        return;
    }
    MessageRequest m;
    m.text = PrintDoneMessage(p);
    m.title.clear();
    m.parent = this;
    ShowMessage(m);
}

} // namespace temvora
