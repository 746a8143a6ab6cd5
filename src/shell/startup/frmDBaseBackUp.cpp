// The backup dialog.
#include "shell/startup/frmDBaseBackUp.h"

#include "core/Database.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "formkit/Theme.h"
#include "shell/startup/DatabaseFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace temvora {

namespace {

const QString Hint = QStringLiteral("提示");

void say(QWidget* parent, const QString& text, MsgIcon icon = MsgIcon::Information)
{
    MessageRequest r;
    r.text = text;
    r.title = Hint;
    r.icon = icon;
    r.parent = parent;
    ShowMessage(r);
}

} // namespace

frmDBaseBackUp::frmDBaseBackUp(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDBaseBackUp"));
    setWindowTitle(QStringLiteral("数据备份"));
    setModal(true);

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* caption = new QLabel(QStringLiteral("备份路径："), Frame1);
    txtPath = new QLineEdit(Frame1);
    txtPath->setObjectName(QStringLiteral("txtPath"));
    txtPath->setMinimumWidth(360);
    cmdSelPath = new QPushButton(QStringLiteral("..."), Frame1);
    cmdSelPath->setObjectName(QStringLiteral("cmdSelPath"));
    lblmsg = new QLabel(QStringLiteral("数据备份中,请等待........."), Frame1);
    lblmsg->setObjectName(QStringLiteral("lblmsg"));
    lblmsg->hide();
    auto* grid = new QGridLayout(Frame1);
    grid->addWidget(caption, 0, 0);
    grid->addWidget(txtPath, 0, 1);
    grid->addWidget(cmdSelPath, 0, 2);
    grid->addWidget(lblmsg, 1, 0, 1, 3);

    imgOK = new QPushButton(QStringLiteral("确定"), this);
    imgOK->setObjectName(QStringLiteral("imgOK"));
    imgCancel = new QPushButton(QStringLiteral("取消"), this);
    imgCancel->setObjectName(QStringLiteral("imgCancel"));
    for (QPushButton* b : {imgOK, imgCancel}) {
        b->setCursor(Qt::PointingHandCursor);
        b->setAutoDefault(false);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(imgOK);
    buttons->addWidget(imgCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addLayout(buttons);

    txtPath->setText(QDir::toNativeSeparators(BackupFolder() + QLatin1Char('/') +
                                              BackupFileName(QDateTime::currentDateTime())));
    ApplyFormTheme(this);
    connect(cmdSelPath, &QPushButton::clicked, this, &frmDBaseBackUp::cmdSelPath_Click);
    connect(imgOK, &QPushButton::clicked, this, &frmDBaseBackUp::imgOK_Click);
    connect(imgCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmDBaseBackUp::cmdSelPath_Click()
{
    const QString folder = BrowseForFolder(this, QStringLiteral("请选择文件夹路径"));
    if (folder.isEmpty()) {
        say(this, QStringLiteral("您未选中任何文件夹！"));
        return;
    }
    chosenFolder_ = folder;
    QString joined = folder;
    if (!joined.endsWith(QLatin1Char('/')))
        joined += QLatin1Char('/');
    txtPath->setText(joined + BackupFileName(QDateTime::currentDateTime()));
}

void frmDBaseBackUp::imgOK_Click()
{
    const QString target = QDir::fromNativeSeparators(txtPath->text().trimmed());
    if (target.isEmpty()) {
        say(this, QStringLiteral("请选择备份目录!"));
        return;
    }
    // The folder the file goes into (the one chosen, the backup folder, or the one
    // typed into the path).
    const QString folder = QFileInfo(target).absolutePath();
    if (!QFileInfo(folder).isDir()) {
        MessageRequest ask;
        ask.text = QStringLiteral("目录不存在,你确定要建立么?");
        ask.title = Hint;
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
    lblmsg->setText(QStringLiteral("数据备份中,请等待........."));
    lblmsg->show();
    QString error;
    if (!CopyFileReplacing(source, target, &error)) {
        ShowMessage(error, AppTitle);
        ReopenMainConnection(this, QStringLiteral("数据错误,可能是数据格式有误！"));
        imgOK->setEnabled(true);
        imgCancel->setEnabled(false);
        lblmsg->hide();
        return;
    }
    lblmsg->setText(QStringLiteral("数据已成功备份!"));
    say(this, QStringLiteral("数据已备份到") + QDir::toNativeSeparators(target) + QLatin1Char('!'));
    // A failed reopen is offered again rather than ending the program.
    ReopenMainConnection(this, QStringLiteral("数据错误,可能是数据格式有误！"));
    accept();
}

} // namespace temvora
