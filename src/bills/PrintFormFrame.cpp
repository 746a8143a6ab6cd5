// The print-preview frame of the single-document printouts.
#include "bills/PrintFormFrame.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "formkit/CommandIcons.h"
#include "formkit/GridTheme.h"
#include "formkit/Theme.h"
#include "grid/SpreadGrid.h"
#include "grid/SpreadPageRenderer.h"
#include "grid/SpreadPreview.h"
#include "reportdef/PrinterDialog.h"

#include <QAction>
#include <QLabel>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace temvora {

namespace {

struct FrameToolKey {
    const char* key;
    const char* caption;
    QStyle::StandardPixmap icon;
    const char* themeIcon;
};
const FrameToolKey kFrameToolKeys[] = {
    {"print", "打印", PrinterPicture, "document-print"},
    {"printsetup", "打印设置", PrinterPicture, "document-print"},
    {"exit", "退出", QStyle::SP_DialogCloseButton, "application-exit"},
};

QString frameText(const char* zh, const char* en)
{
    return QString::fromUtf8(IsEnglish ? en : zh);
}

} // namespace

PrintFormFrame::PrintFormFrame(const QString& formName, QWidget* parent)
    : QDialog(parent), printer_(QPrinter::HighResolution)
{
    setObjectName(formName);
    setWindowTitle(PrintPreviewTitle());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    SetButtonToolbarLook(Toolbar1);
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    Toolbar1->setIconSize(QSize(20, 20));
    for (const FrameToolKey& k : kFrameToolKeys) {
        const QIcon icon = QIcon::fromTheme(QString::fromLatin1(k.themeIcon), CommandPicture(style(), k.icon));
        QAction* a = Toolbar1->addAction(icon, QString::fromUtf8(k.caption));
        const QString key = QString::fromLatin1(k.key);
        a->setObjectName(key);
        connect(a, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
    }
    auto* spacer = new QWidget(Toolbar1);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    Toolbar1->addWidget(spacer);
    Picture1 = new QLabel(Toolbar1);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setProperty("Tag", QStringLiteral("#left"));
    Toolbar1->addWidget(Picture1);
    layout->addWidget(Toolbar1);

    fspview1 = new SpreadPreview(this);
    fspview1->setObjectName(QStringLiteral("fspview1"));
    fspview1->setProperty("Tag", QStringLiteral("#width#height"));
    layout->addWidget(fspview1, 1);

    fpSpread1 = new SpreadGrid(this);
    fpSpread1->setObjectName(QStringLiteral("fpSpread1"));
    fpSpread1->setProperty("Tag", QStringLiteral("#left"));
    fpSpread1->hide();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(200);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &PrintFormFrame::Timer1_Timer);

    // Nothing to print until the sheet is built.
    toolbarAction(QStringLiteral("print"))->setEnabled(false);
    SetGridTheme(fpSpread1);
    SetFormBackColor(this);
    resize(900, 640);
}

PrintFormFrame::~PrintFormFrame() = default;

QAction* PrintFormFrame::toolbarAction(const QString& key) const
{
    return Toolbar1->findChild<QAction*>(key.toLower());
}

QString PrintFormFrame::organisationName()
{
    return LookupField(QStringLiteral("tStatus"), QStringLiteral("fStatusType"), QStringLiteral("fStatusChsName"),
                       QStringLiteral("公司名称"), MainConnection);
}

void PrintFormFrame::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!built_ && !Timer1->isActive())
        Timer1->start();
}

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
    built_ = true;
    result_ = buildSheet(fpSpread1->sheet());
    fspview1->setGrid(fpSpread1);
    toolbarAction(QStringLiteral("print"))->setEnabled(result_.error.isEmpty());

    const QString name = inPPRptTitle.isEmpty() ? objectName() : inPPRptTitle;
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
        if (built_ && result_.error.isEmpty())
            printCopies();
    } else if (key == QLatin1String("printsetup")) {
        RunPrinterDialog(printer_, this);
    } else if (key == QLatin1String("exit")) {
        Timer1->stop();
        close();
    }
}

void PrintFormFrame::printCopies()
{
    if (!RunPrinterDialog(printer_, this)) {
        ShowError(frameText("打印已取消，未打印任何份数。", "Printing was cancelled; no copy was printed."),
                  QStringLiteral("Toolbar1"), this);
        return;
    }
    const int copies = std::max(1, printer_.copyCount());
    const SpreadPageRenderer::CopiesPrinted done = SpreadPageRenderer::printCopies(
        fpSpread1->sheet(), printer_, copies, [this](int copy) { emit copyPrinted(copy); });
    if (!done.error.isEmpty()) {
        ShowError(frameText("%1（已发送 %2 份，共 %3 份）", "%1 (%2 of %3 copies were sent)")
                      .arg(done.error)
                      .arg(done.sent)
                      .arg(copies),
                  QStringLiteral("Toolbar1"), this);
        return;
    }
    MessageRequest r;
    r.text = PrintDoneMessage(printer_);
    r.title.clear();
    r.parent = this;
    ShowMessage(r);
}

} // namespace temvora
