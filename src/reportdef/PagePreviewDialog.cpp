// The print previews' frame: toolbar, pages, page grid, timer and the print of copies.
#include "reportdef/PagePreviewDialog.h"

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
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace temvora {

namespace {

// The language is looked up at each call, so a message follows the setting in force when it is
// shown.
QString frameText(const char* zh, const char* en)
{
    return QString::fromUtf8(IsEnglish ? en : zh);
}

} // namespace

PagePreviewDialog::Look PagePreviewDialog::PrintoutLook(bool resizeTags)
{
    // The entries are filled by position, so they depend on the member order of ToolKey and Look.
    // Keys stay in lower case because toolbarAction lowers the key it looks for.
    return {{{"print", "打印", nullptr, PrinterPicture, "document-print"},
             {"printsetup", "打印设置", nullptr, PrinterPicture, "document-print"},
             {"exit", "退出", nullptr, QStyle::SP_DialogCloseButton, "application-exit"}},
            true,
            resizeTags};
}

// Builds the controls as children of the dialog, which deletes them with itself. Timer1_Timer and
// Toolbar1_ButtonClick are pure virtual and the derived preview doesn't exist yet, so they are
// only connected here, through lambdas, and must not be called from this constructor.
PagePreviewDialog::PagePreviewDialog(const QString& formName, const Look& look, QWidget* parent)
    : QDialog(parent), printer_(QPrinter::HighResolution)
{
    setObjectName(formName);
    setWindowTitle(PrintPreviewTitle());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    if (look.iconsBeside) {
        SetButtonToolbarLook(Toolbar1);
        Toolbar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        Toolbar1->setIconSize(QSize(20, 20));
    } else {
        Toolbar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    for (const ToolKey& k : look.keys) {
        const QString caption = QString::fromUtf8(IsEnglish && k.english ? k.english : k.chinese);
        // The desktop theme's icon is used when there is one, else the picture CommandPicture
        // makes from the style.
        QAction* a = look.iconsBeside
                         ? Toolbar1->addAction(QIcon::fromTheme(QString::fromLatin1(k.themeIcon),
                                                                CommandPicture(style(), k.icon)),
                                               caption)
                         : Toolbar1->addAction(caption);
        // The lambda outlives the loop, so it captures its own copy of the key. The same text
        // becomes the object name that toolbarAction searches by.
        const QString key = QString::fromLatin1(k.key);
        a->setObjectName(key);
        a->setData(key);
        connect(a, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
    }
    layout->addWidget(Toolbar1);

    fspview1 = new SpreadPreview(this);
    fspview1->setObjectName(QStringLiteral("fspview1"));
    layout->addWidget(fspview1, 1);

    fpSpread1 = new SpreadGrid(this);
    fpSpread1->setObjectName(QStringLiteral("fpSpread1"));
    // The grid is in no layout. Without this call Qt would show it together with the dialog, on
    // top of the other controls.
    fpSpread1->hide();
    if (look.resizeTags) {
        fspview1->setProperty("Tag", QStringLiteral("#width#height"));
        fpSpread1->setProperty("Tag", QStringLiteral("#left"));
    }

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(200);
    // Each start gives one call; a preview that wants another must start the timer again.
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });

    SetGridTheme(fpSpread1);
    SetFormBackColor(this);
    resize(900, 640);
}

PagePreviewDialog::~PagePreviewDialog() = default;

QAction* PagePreviewDialog::toolbarAction(const QString& key) const
{
    // Gives nullptr when the look has no such key, so callers need to check.
    return Toolbar1->findChild<QAction*>(key.toLower());
}

// Runs dialog, count, print and message in that order and leaves at the first step that ends the
// job. The dialog works on printer_ itself, so its choices carry over to the next print. While the
// job runs, each copy is passed on as copyPrinted.
void PagePreviewDialog::printSheetCopies(const CopyRules& rules)
{
    if (!RunPrinterDialog(printer_, this)) {
        if (rules.reportCancel)
            ShowError(frameText("打印已取消，未打印任何份数。", "Printing was cancelled; no copy was printed."),
                      QStringLiteral("Toolbar1"), this);
        return;
    }
    // Read after the dialog, which may change the count. A count of 0 becomes 1 with atLeastOne;
    // without it 0 stays and the method returns below.
    const int copies = rules.atLeastOne ? std::max(1, printer_.copyCount()) : printer_.copyCount();
    // No copies asked for: nothing is sent, so nothing is confirmed either.
    if (copies <= 0)
        return;
    // Every copy is the whole sheet again, all of them one print job.
    const SpreadPageRenderer::CopiesPrinted done = SpreadPageRenderer::printCopies(
        fpSpread1->sheet(), printer_, copies, [this](int copy) { emit copyPrinted(copy); });
    if (!done.error.isEmpty()) {
        // A job can fail partway: if it stops after 2 of 5 copies, countSent adds "(2 of 5 copies
        // were sent)" to the error, so the user knows what is left to print.
        ShowError(rules.countSent ? frameText("%1（已发送 %2 份，共 %3 份）", "%1 (%2 of %3 copies were sent)")
                                        .arg(done.error)
                                        .arg(done.sent)
                                        .arg(copies)
                                  : done.error,
                  QStringLiteral("Toolbar1"), this);
        return;
    }
    if (!rules.doneOverForm) {
        ShowMessage(PrintDoneMessage(printer_));
        return;
    }
    MessageRequest r;
    r.text = PrintDoneMessage(printer_);
    r.title.clear();
    r.parent = this;
    ShowMessage(r);
}

} // namespace temvora
