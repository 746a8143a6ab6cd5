// The restore dialog.
#include "shell/startup/frmDBaseRecover.h"

#include "core/Database.h"
#include "core/FileDialogs.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "shell/startup/DatabaseFiles.h"
#include "shell/startup/StartupWidgets.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace temvora {

namespace {

// Shown by subReStart and also passed to ReopenMainConnection, so both report a failed reopen in
// the same words.
const QString FailedText = QStringLiteral("数据错误,可能是数据格式有误,数据恢复失败!");

// The slot is built on first use, so it exists whenever a chooser is set or read, in whatever
// order static objects are built.
RestoreFileChooser& chooserSlot()
{
    static RestoreFileChooser chooser;
    return chooser;
}

} // namespace

// Hands back the chooser that was in place, so a caller can restore it later. Setting an empty
// function brings the normal file dialog back, because cmdSelPath_Click tests the slot before
// calling it.
RestoreFileChooser SetRestoreFileChooser(RestoreFileChooser chooser)
{
    RestoreFileChooser old = std::move(chooserSlot());
    chooserSlot() = std::move(chooser);
    return old;
}

frmDBaseRecover::frmDBaseRecover(QWidget* parent)
    : DatabaseFileDialog(parent, QStringLiteral("frmDBaseRecover"), QStringLiteral("数据恢复"),
                         QStringLiteral("恢复文件："), QStringLiteral("数据恢复中,请等待........."))
{
    connect(cmdSelPath, &QPushButton::clicked, this, &frmDBaseRecover::cmdSelPath_Click);
    connect(imgOK, &QPushButton::clicked, this, &frmDBaseRecover::imgOK_Click);
}

void frmDBaseRecover::cmdSelPath_Click()
{
    const QString start = BackupFolder();
    const QString filter = QStringLiteral("(*.dat)");
    const QString chosen = chooserSlot() ? chooserSlot()(this, start, filter)
                                         : ChooseOpenFile(this, windowTitle(), start, filter);
    if (!chosen.isEmpty())
        txtPath->setText(QDir::toNativeSeparators(chosen));
}

bool frmDBaseRecover::subReStart()
{
    // SQLite opens any file, so the restored database must also answer a query of
    // its own tables before it counts as open.
    if (OpenMainConnection() && MainConnection->scalar(QStringLiteral("SELECT count(*) FROM T_SystemSet")).isValid())
        return true;
    // A connection that opened but failed the query is closed too, so that imgOK_Click can copy
    // the old file back over this one.
    CloseMainConnection();
    MainConnection.reset();
    ShowHint(this, FailedText, MsgIcon::Exclamation);
    return false;
}

void frmDBaseRecover::imgOK_Click()
{
    const QString chosen = QDir::fromNativeSeparators(txtPath->text().trimmed());
    if (chosen.isEmpty()) {
        ShowHint(this, QStringLiteral("请选择恢复文件!"));
        return;
    }
    if (!QFileInfo(chosen).isFile()) {
        ShowHint(this, QStringLiteral("你指定的文件不存在!"));
        return;
    }
    // Only a database of this system replaces the working one; anything else is
    // refused before the working file is touched.
    QString reason;
    if (!IsSystemDatabaseFile(chosen, &reason)) {
        ShowHint(this,
                 (IsEnglish ? QStringLiteral("The file is not a database of this system and cannot be restored: ")
                            : QStringLiteral("你指定的文件不是本系统的数据库文件，不能恢复！\n")) + reason,
                 MsgIcon::Exclamation);
        return;
    }

    const QString database = DatabaseFilePath();
    const QString safety = SafetyCopyPath(QStringLiteral("restore"));
    lastSafetyCopy_ = safety;
    // The connection is closed before any copying, so the program does not use the file while it
    // is read or replaced. From here on, each return must come after reopen or a successful
    // subReStart.
    CloseMainConnection();
    showProgress();
    bool safetyMade = false;
    // Every way out opens the connection again, on the restored file or the old one.
    const auto reopen = [this] {
        if (!subReStart())
            ReopenMainConnection(this, FailedText);
    };
    // safetyMade is captured by reference and read at the time of the call, so a safety copy that
    // was not completed cannot overwrite the working file.
    const auto putBack = [&] {
        QString again;
        if (safetyMade && !CopyDatabaseFile(safety, database, &again))
            ShowMessage(again, AppTitle);
    };
    QString error;
    // Until this copy succeeds the working file is untouched, so a failure needs only the reopen.
    if (!CopyDatabaseFile(database, safety, &error)) {
        ShowMessage(error, AppTitle);
        reopen();
        return;
    }
    safetyMade = true;
    if (!CopyDatabaseFile(chosen, database, &error)) {
        ShowMessage(error, AppTitle);
        // The failed copy may have left the working file incomplete, so the old one goes back
        // before the connection opens.
        putBack();
        reopen();
        return;
    }
    if (subReStart()) {
        lblmsg->setText(QStringLiteral("数据已成功恢复!"));
        ShowHint(this, QStringLiteral("数据已成功恢复！"));
        accept();
        return;
    }
    lblmsg->setText(QStringLiteral("数据恢复失败!"));
    // The failed subReStart has already closed the connection, so the old file can be copied back
    // and then opened. The dialog stays open for another file.
    putBack();
    reopen();
}

} // namespace temvora
