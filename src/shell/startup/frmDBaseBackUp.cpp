// The backup dialog.
#include "shell/startup/frmDBaseBackUp.h"

#include "core/Database.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "shell/startup/DatabaseFiles.h"
#include "shell/startup/StartupWidgets.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace temvora {

namespace {
const QString ReopenFailed = QStringLiteral("数据错误,可能是数据格式有误！");
}

frmDBaseBackUp::frmDBaseBackUp(QWidget* parent)
    : DatabaseFileDialog(parent, QStringLiteral("frmDBaseBackUp"), QStringLiteral("数据备份"),
                         QStringLiteral("备份路径："), QStringLiteral("数据备份中,请等待........."))
{
    txtPath->setText(QDir::toNativeSeparators(BackupFolder() + QLatin1Char('/') +
                                              BackupFileName(QDateTime::currentDateTime())));
    connect(cmdSelPath, &QPushButton::clicked, this, &frmDBaseBackUp::cmdSelPath_Click);
    connect(imgOK, &QPushButton::clicked, this, &frmDBaseBackUp::imgOK_Click);
}

void frmDBaseBackUp::cmdSelPath_Click()
{
    // The chooser starts where the backup would go now; cancelling it keeps the
    // target as it is, without a message (the operator knows they cancelled).
    const QString current = QFileInfo(QDir::fromNativeSeparators(txtPath->text().trimmed())).absolutePath();
    const QString folder =
        BrowseForFolder(this, QStringLiteral("请选择文件夹路径"), QDir(current).exists() ? current : BackupFolder());
    if (folder.isEmpty())
        return;
    QString joined = folder;
    if (!joined.endsWith(QLatin1Char('/')))
        joined += QLatin1Char('/');
    txtPath->setText(joined + BackupFileName(QDateTime::currentDateTime()));
}

void frmDBaseBackUp::imgOK_Click()
{
    const QString target = QDir::fromNativeSeparators(txtPath->text().trimmed());
    if (target.isEmpty()) {
        ShowHint(this, QStringLiteral("请选择备份目录!"));
        return;
    }
    // The folder the file goes into: the one chosen, the backup folder, or the
    // one typed into the path.
    const QString folder = QFileInfo(target).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        MessageRequest ask;
        ask.text = QStringLiteral("目录不存在,你确定要建立么?");
        ask.title = QStringLiteral("提示");
        ask.icon = MsgIcon::Information;
        ask.buttons = MsgButtons::OkCancel;
        ask.parent = this;
        if (ShowMessage(ask) != MsgResult::Ok)
            return;
        if (!QDir().mkpath(folder)) {
            ShowMessage(QStringLiteral("无法建立目录：") + QDir::toNativeSeparators(folder), AppTitle);
            return;
        }
    }

    const QString source = DatabaseFilePath();
    CloseMainConnection();
    imgOK->setEnabled(false);
    imgCancel->setEnabled(false);
    showProgress();
    QString error;
    if (!CopyDatabaseFile(source, target, &error)) {
        ShowMessage(error, AppTitle);
        ReopenMainConnection(this, ReopenFailed);
        imgOK->setEnabled(true);
        imgCancel->setEnabled(false);
        lblmsg->hide();
        return;
    }
    lblmsg->setText(QStringLiteral("数据已成功备份!"));
    ShowHint(this, QStringLiteral("数据已备份到") + QDir::toNativeSeparators(target) + QLatin1Char('!'));
    // A failed reopen is offered again rather than ending the program.
    ReopenMainConnection(this, ReopenFailed);
    accept();
}

} // namespace temvora
