// The ordinary printer setting.
#include "labels/FrmNormalPrinterSet.h"

#include "formkit/FormRegistry.h"
#include "formkit/Theme.h"
#include "security/FormParts.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTabWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "labels/LibCups.h"

namespace temvora::labels {

namespace {
// Lets the operator pick a printer in the print dialog and makes it the default through CUPS. The
// confirm button calls choosePrinter, which gets a queue name from the replaceable runner or, if
// none is set, from the system dialog, and hands it to SetUserDefaultPrinter. That function loads
// the CUPS library, marks the queue in the list of destinations and writes the list back. The form
// stays open afterwards.
FrmNormalPrinterSet::PrintDialogRunner& dialogRunner()
{
    // A static inside the function is built on first use, so the order in which files are
    // initialised does not matter.
    static FrmNormalPrinterSet::PrintDialogRunner r;
    return r;
}

QString runPrintDialog(QWidget* parent)
{
    // The dialog writes the choice into this printer, so its name is read only after an accepted
    // dialog.
    QPrinter printer;
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return printer.printerName();
}
} // namespace

FrmNormalPrinterSet::PrintDialogRunner FrmNormalPrinterSet::SetPrintDialogRunner(PrintDialogRunner runner)
{
    // The old runner is handed back so that a test can put it in place again when it ends.
    PrintDialogRunner previous = std::move(dialogRunner());
    dialogRunner() = std::move(runner);
    return previous;
}

FrmNormalPrinterSet::FrmNormalPrinterSet(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmNormalPrinterSet"));
    setWindowTitle(QStringLiteral("普通打印机设置"));
    auto* v = new QVBoxLayout(this);
    auto* tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("SSTab1"));
    auto* page = new QWidget(tabs);
    auto* pv = new QVBoxLayout(page);
    auto* frame = new QGroupBox(page);
    frame->setObjectName(QStringLiteral("Frame1"));
    auto* fh = new QHBoxLayout(frame);
    fh->addWidget(new QLabel(QStringLiteral("选择默认打印机"), frame));
    cboPrinterSel = new QComboBox(frame);
    cboPrinterSel->setObjectName(QStringLiteral("cboPrinterSel"));
    cboPrinterSel->setMinimumWidth(220);
    // Every installed printer; nothing reads the choice here: the print dialog
    // decides.
    cboPrinterSel->addItems(QPrinterInfo::availablePrinterNames());
    // Filling the box selects its first entry; clearing that avoids showing a printer nobody
    // chose.
    cboPrinterSel->setCurrentIndex(-1);
    fh->addWidget(cboPrinterSel, 1);
    pv->addWidget(frame);
    pv->addStretch(1);
    tabs->addTab(page, QStringLiteral("选择打印机"));
    v->addWidget(tabs, 1);
    auto* bar = new QHBoxLayout;
    bar->addStretch(1);
    imgok = security::MakeImageButton(this, QStringLiteral("imgok"), QStringLiteral("确定"));
    imgCancel = security::MakeImageButton(this, QStringLiteral("imgCancel"), QStringLiteral("取消"));
    for (QPushButton* b : {imgok, imgCancel}) {
        b->setMinimumWidth(84);
        bar->addWidget(b);
    }
    v->addLayout(bar);
    setMinimumSize(400, 200);
    connect(imgok, &QPushButton::clicked, this, &FrmNormalPrinterSet::choosePrinter);
    connect(imgCancel, &QPushButton::clicked, this, &QDialog::reject);
    ApplyFormTheme(this);
}

void FrmNormalPrinterSet::choosePrinter()
{
    const QString chosen = dialogRunner() ? dialogRunner()(this) : runPrintDialog(this);
    // Empty means cancelled: the default printer stays as it is, and no message appears.
    if (chosen.isEmpty())
        return;
    QString error;
    if (!SetUserDefaultPrinter(chosen, &error))
        security::Inform(this, error);
}

bool SetUserDefaultPrinter(const QString& queue, QString* error)
{
    QString missing;
    // The CUPS functions are reached through a library loaded at run time, so none may be called
    // before this succeeds.
    if (!cups::Load(&missing)) {
        if (error)
            *error = QStringLiteral("无法载入打印服务的程序库：%1").arg(missing);
        return false;
    }
    cups_dest_t* dests = nullptr;
    const int count = cups::cupsGetDests(&dests);
    const QByteArray name = queue.toUtf8();
    // The null instance asks for the queue itself and not for a named instance of it. The result
    // points into dests, so it must not be used once the list is freed.
    cups_dest_t* dest = cups::cupsGetDest(name.constData(), nullptr, count, dests);
    if (!dest) {
        cups::cupsFreeDests(count, dests);
        if (error)
            *error = QStringLiteral("找不到打印机“%1”。").arg(queue);
        return false;
    }
    // The old mark is cleared first, so that just one destination ends up as the default.
    for (int i = 0; i < count; ++i)
        dests[i].is_default = 0;
    dest->is_default = 1;
    const int ok = cups::cupsSetDests2(CUPS_HTTP_DEFAULT, count, dests);
    cups::cupsFreeDests(count, dests);
    // cupsSetDests2 returns 0 on success.
    if (ok != 0) {
        if (error)
            *error = QStringLiteral("无法设置默认打印机：%1").arg(QString::fromUtf8(cups::cupsLastErrorString()));
        return false;
    }
    return true;
}

void RegisterNormalPrinterSet()
{
    FormRegistry::instance().add(QStringLiteral("FrmNormalPrinterSet"), FormKind::Modal,
                                 [](QWidget* parent) { return new FrmNormalPrinterSet(parent); });
}

} // namespace temvora::labels
