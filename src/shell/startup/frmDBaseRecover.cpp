// The restore dialog.
#include "shell/startup/frmDBaseRecover.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "formkit/Theme.h"
#include "shell/startup/DatabaseFiles.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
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
const QString FailedText = QStringLiteral("数据错误,可能是数据格式有误,数据恢复失败!");

RestoreFileChooser& chooserSlot()
{
    static RestoreFileChooser chooser;
    return chooser;
}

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

RestoreFileChooser SetRestoreFileChooser(RestoreFileChooser chooser)
{
    RestoreFileChooser old = std::move(chooserSlot());
    chooserSlot() = std::move(chooser);
    return old;
}

frmDBaseRecover::frmDBaseRecover(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDBaseRecover"));
    setWindowTitle(QStringLiteral("数据恢复"));
    setModal(true);

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* caption = new QLabel(QStringLiteral("恢复文件："), Frame1);
    txtPath = new QLineEdit(Frame1);
    txtPath->setObjectName(QStringLiteral("txtPath"));
    txtPath->setMinimumWidth(360);
    cmdSelPath = new QPushButton(QStringLiteral("..."), Frame1);
    cmdSelPath->setObjectName(QStringLiteral("cmdSelPath"));
    lblmsg = new QLabel(QStringLiteral("数据恢复中,请等待........."), Frame1);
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

    ApplyFormTheme(this);
    connect(cmdSelPath, &QPushButton::clicked, this, &frmDBaseRecover::cmdSelPath_Click);
    connect(imgOK, &QPushButton::clicked, this, &frmDBaseRecover::imgOK_Click);
    connect(imgCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmDBaseRecover::cmdSelPath_Click()
{
    const QString start = BackupFolder();
    const QString filter = QStringLiteral("(*.dat)");
    const QString chosen = chooserSlot() ? chooserSlot()(this, start, filter)
                                         : QFileDialog::getOpenFileName(this, windowTitle(), start, filter);
    if (!chosen.isEmpty())
        txtPath->setText(QDir::toNativeSeparators(chosen));
}

bool frmDBaseRecover::subReStart()
{
    // SQLite opens any file, so the restored database must also answer a query of
    // its own tables before it counts as open.
    if (OpenMainConnection() && MainConnection->scalar(QStringLiteral("SELECT count(*) FROM T_SystemSet")).isValid())
        return true;
    CloseMainConnection();
    MainConnection.reset();
    say(this, FailedText, MsgIcon::Exclamation);
    return false;
}

void frmDBaseRecover::imgOK_Click()
{
    const QString chosen = QDir::fromNativeSeparators(txtPath->text().trimmed());
    if (chosen.isEmpty()) {
        say(this, QStringLiteral("请选择恢复文件!"));
        return;
    }
    if (!QFileInfo(chosen).isFile()) {
        say(this, QStringLiteral("你指定的文件不存在!"));
        return;
    }
    // Only a database of this system replaces the working one; anything else is
    // refused before the working file is touched.
    QString reason;
    if (!IsSystemDatabaseFile(chosen, &reason)) {
        say(this, (IsEnglish ? QStringLiteral("The file is not a database of this system and cannot be restored: ")
                             : QStringLiteral("你指定的文件不是本系统的数据库文件，不能恢复！\n")) + reason,
            MsgIcon::Exclamation);
        return;
    }

    const QString database = DatabaseFilePath();
    const QString safety = SafetyCopyPath();
    CloseMainConnection();
    lblmsg->setText(QStringLiteral("数据恢复中,请等待........."));
    lblmsg->show();
    QString error;
    bool safetyMade = false;
    auto putBack = [&] {
        QString again;
        if (safetyMade && !CopyFileReplacing(safety, database, &again))
            ShowMessage(again, AppTitle);
    };
    if (!CopyFileReplacing(database, safety, &error)) {
        ShowMessage(error, AppTitle);
        if (!subReStart())
            ReopenMainConnection(this, FailedText);
        return;
    }
    safetyMade = true;
    if (!CopyFileReplacing(chosen, database, &error)) {
        ShowMessage(error, AppTitle);
        putBack();
        if (!subReStart())
            ReopenMainConnection(this, FailedText);
        return;
    }
    if (subReStart()) {
        lblmsg->setText(QStringLiteral("数据已成功恢复!"));
        say(this, QStringLiteral("数据已成功恢复！"));
        accept();
        return;
    }
    lblmsg->setText(QStringLiteral("数据恢复失败!"));
    putBack();
    if (!subReStart())
        ReopenMainConnection(this, FailedText);
}

} // namespace temvora
