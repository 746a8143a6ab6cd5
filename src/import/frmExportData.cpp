// The register export window: the file choice, the export with its progress and
// cancel, and the messages.
#include "import/frmExportData.h"

#include "security/FormParts.h"
#include "core/Connection.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "formkit/CommandButton.h"
#include "formkit/KeyFilter.h"
#include "formkit/Theme.h"
#include "grid/SaveFileDialog.h"
#include "import/ImportFrame.h"
#include "import/RegisterExport.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QVBoxLayout>

namespace temvora {

// Builds the export window and runs one export at a time, inside the export button's handler.
// ExportAssetsToExcel calls a lambda back, which moves the progress display, lets Qt deliver
// waiting events and returns whether to go on. Those events can reach the close button, closeEvent
// or reject while the export is still on the stack, so all three then only set cancel_, and the
// callback returns false. running_ marks that stretch and also turns away a second export or a new
// file choice. The outcome decides the closing message.
frmExportData::frmExportData(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmExportData"));
    setWindowTitle(QStringLiteral("数据导出"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 10);

    Picture1 = MakeTitleBand(this, QStringLiteral("数据导出"), &Label16);
    root->addWidget(Picture1);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 6, 10, 0);
    root->addLayout(body);
    QHBoxLayout* pathRow = MakePathRow(this, &Label1, &txtFilePath);
    cmdSelectFile = MakeCommandButton(this, QStringLiteral("cmdSelectFile"), QStringLiteral("..."));
    pathRow->addWidget(cmdSelectFile);
    body->addLayout(pathRow);

    pbar = new QProgressBar(this);
    pbar->setObjectName(QStringLiteral("pbar"));
    pbar->setTextVisible(false);
    // A range of 0 to 1 and not 0 to 0, which Qt draws as a bar that is busy without end.
    pbar->setRange(0, 1);
    pbar->setValue(0);
    body->addWidget(pbar);
    auto* counts = new QHBoxLayout;
    lblCurrentIndex = new QLabel(this);
    lblCurrentIndex->setObjectName(QStringLiteral("lblCurrentIndex"));
    lblTotalCount = new QLabel(this);
    lblTotalCount->setObjectName(QStringLiteral("lblTotalCount"));
    lblTotalCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    counts->addWidget(lblCurrentIndex, 1);
    counts->addWidget(lblTotalCount);
    body->addLayout(counts);

    auto* buttons = new QHBoxLayout;
    imgExport = MakeCommandButton(this, QStringLiteral("imgExport"), QStringLiteral("导出"));
    imgClose = MakeCommandButton(this, QStringLiteral("imgClose"), QStringLiteral("退出"));
    buttons->addStretch(1);
    buttons->addWidget(imgExport);
    buttons->addWidget(imgClose);
    body->addLayout(buttons);

    connect(cmdSelectFile, &QPushButton::clicked, this, [this] { cmdSelectFile_Click(); });
    connect(imgExport, &QPushButton::clicked, this, [this] { imgExport_Click(); });
    connect(imgClose, &QPushButton::clicked, this, [this] { imgClose_Click(); });
    SetFormBackColor(this);
    InstallKeyFilters(this);
    resize(520, 210);
}

void frmExportData::cmdSelectFile_Click()
{
    // The button is disabled during an export, but the method is public, so a direct call is
    // turned away too.
    if (running_)
        return;
    SaveFileRequest request;
    request.filters = {QStringLiteral("*.xlsx")};
    // The question comes with "导出", for a chosen and a typed path alike.
    request.confirmOverwrite = false;
    request.parent = this;
    // A cancelled dialog gives no value, and the path typed so far stays.
    if (const std::optional<QString> path = SaveFileDialog::choose(request))
        txtFilePath->setText(*path);
}

void frmExportData::imgExport_Click()
{
    if (running_)
        return;
    QString path = txtFilePath->text();
    if (path.isEmpty()) {
        security::Inform(this, QStringLiteral("请选择导出的Excel文件名！"));
        return;
    }
    // A path typed without the workbook's suffix gets it, so the file written is
    // one the import windows and a desktop take for a workbook; the question
    // below is then about that file.
    if (const QFileInfo typed(path); !typed.isDir() && typed.suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) != 0) {
        // "register" becomes "register.xlsx" and "a.xls" becomes "a.xls.xlsx"; "A.XLSX" stays, as
        // case is ignored.
        path += QStringLiteral(".xlsx");
        txtFilePath->setText(path);
    }
    if (!MainConnection) {
        security::Inform(this, QStringLiteral("数据库没有连接。"));
        return;
    }
    // Asked before running_ is set, so a No leaves nothing to undo.
    if (!ConfirmReplaceFile(path, this))
        return;
    running_ = true;
    // A cancel left over from an earlier run would stop this one at its first progress call.
    cancel_ = false;
    // imgClose stays enabled, because it is the cancel key while the export runs.
    imgExport->setEnabled(false);
    cmdSelectFile->setEnabled(false);
    txtFilePath->setEnabled(false);
    const RegisterExportResult result = ExportAssetsToExcel(*MainConnection, path, [this](int done, int total) {
        pbar->setMaximum(qMax(1, total));
        pbar->setValue(done);
        lblCurrentIndex->setText(QString::number(done));
        lblTotalCount->setText(QString::number(total));
        // The export keeps the event loop waiting, so without this call the bar would not repaint
        // and no click on the close key would arrive. cancel_ is read after it, so a click
        // delivered here counts at once.
        QCoreApplication::processEvents();
        return !cancel_;
    });
    // Cleared before the messages below; left true, it would keep the window from closing.
    running_ = false;
    imgExport->setEnabled(true);
    cmdSelectFile->setEnabled(true);
    txtFilePath->setEnabled(true);
    switch (result.outcome) {
    case RegisterExportResult::NoRows:
        security::Inform(this, QStringLiteral("无资产数据！"));
        break;
    case RegisterExportResult::Failed:
        ShowError(result.error, QString(), this);
        break;
    case RegisterExportResult::Written:
        security::Inform(this, QStringLiteral("数据已成功导出！"));
        break;
    case RegisterExportResult::Cancelled:
        // A cancel gets no message, as the operator asked for it.
        pbar->setValue(0);
        lblCurrentIndex->clear();
        break;
    }
}

void frmExportData::imgClose_Click()
{
    // During an export the close key cancels it; the window stays.
    if (running_) {
        cancel_ = true;
        return;
    }
    // Goes on to closeEvent, which finds running_ false and lets the window close.
    close();
}

void frmExportData::closeEvent(QCloseEvent* event)
{
    if (running_) {
        cancel_ = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void frmExportData::reject()
{
    // Escape comes here and not through closeEvent, so it needs the same test.
    if (running_) {
        cancel_ = true;
        return;
    }
    QDialog::reject();
}

void frmExportData::keyPressEvent(QKeyEvent* event)
{
    // Enter moves on like Tab; QDialog would press the default button instead.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        SendTab();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace temvora
