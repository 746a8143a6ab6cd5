// The print-preview frame of the single-document printouts.
#include "bills/PrintFormFrame.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "grid/SpreadGrid.h"
#include "grid/SpreadPreview.h"
#include "reportdef/PrinterDialog.h"

#include <QAction>
#include <QLabel>
#include <QTimer>
#include <QToolBar>

namespace temvora {

namespace {

QString frameText(const char* zh, const char* en)
{
    return QString::fromUtf8(IsEnglish ? en : zh);
}

} // namespace

PrintFormFrame::PrintFormFrame(const QString& formName, QWidget* parent)
    : PagePreviewDialog(formName, PrintoutLook(true), parent)
{
    // The expanding spacer takes up the toolbar's spare width and so pushes Picture1, added after
    // it, to the right end.
    auto* spacer = new QWidget(Toolbar1);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    Toolbar1->addWidget(spacer);
    Picture1 = new QLabel(Toolbar1);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setProperty("Tag", QStringLiteral("#left"));
    Toolbar1->addWidget(Picture1);

    // Nothing to print until the sheet is built.
    toolbarAction(QStringLiteral("print"))->setEnabled(false);
}

PrintFormFrame::~PrintFormFrame() = default;

QString PrintFormFrame::organisationName()
{
    return LookupField(QStringLiteral("tStatus"), QStringLiteral("fStatusType"), QStringLiteral("fStatusChsName"),
                       QStringLiteral("公司名称"), MainConnection);
}

// A window shown again after its build starts no timer, and a second show event before the tick
// leaves the running countdown alone instead of starting it afresh.
void PrintFormFrame::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!built_ && !Timer1->isActive())
        Timer1->start();
}

// Accepting, rejecting and closing a visible dialog all end here, so stopping the timer keeps a
// late tick from building a sheet for a closed window.
void PrintFormFrame::done(int result)
{
    Timer1->stop();
    QDialog::done(result);
}

void PrintFormFrame::Timer1_Timer()
{
    Timer1->stop();
    buildNow();
}

void PrintFormFrame::buildNow()
{
    if (built_)
        return;
    // Set before buildSheet runs: if the build or a message box below lets events through, a
    // second call returns at the test above instead of laying the sheet out again.
    built_ = true;
    result_ = buildSheet(fpSpread1->sheet());
    fspview1->setGrid(fpSpread1);
    toolbarAction(QStringLiteral("print"))->setEnabled(result_.error.isEmpty());

    const QString name = inPPRptTitle.isEmpty() ? objectName() : inPPRptTitle;
    // An error wins over notes: a build that returns both shows just the error, and its notes stay
    // readable through buildResult().
    if (!result_.error.isEmpty()) {
        ShowMessage(MessageRequest{
            frameText("%1未能完整生成，不能打印：%2", "%1 could not be laid out completely and cannot be printed: %2")
                .arg(name, result_.error),
            AppTitle, MsgIcon::Exclamation, MsgButtons::Ok, 0, this, {}});
    } else if (!result_.notes.isEmpty()) {
        ShowMessage(MessageRequest{
            frameText("%1：%2", "%1: %2").arg(name, result_.notes.join(QStringLiteral("；"))), AppTitle,
            MsgIcon::Information, MsgButtons::Ok, 0, this, {}});
    }
}

void PrintFormFrame::Toolbar1_ButtonClick(const QString& keyText)
{
    const QString key = keyText.toLower();
    if (key == QLatin1String("print")) {
        // The disabled button stops clicks alone, while code can call this method with "print"
        // directly, so the outcome of the build is tested here too.
        if (built_ && result_.error.isEmpty())
            printSheetCopies({.reportCancel = true, .atLeastOne = true, .countSent = true, .doneOverForm = true});
    } else if (key == QLatin1String("printsetup")) {
        RunPrinterDialog(printer(), this);
    } else if (key == QLatin1String("exit")) {
        Timer1->stop();
        close();
    }
}

} // namespace temvora
