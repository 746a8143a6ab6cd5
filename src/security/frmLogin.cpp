// The login dialog.
#include "security/frmLogin.h"

#include "core/ConfigFiles.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/IniFile.h"
#include "core/Messages.h"
#include "core/ResText.h"
#include "formkit/Theme.h"
#include "security/FormParts.h"
#include "security/UserStore.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QVersionNumber>

#ifndef TEMVORA_VERSION
#define TEMVORA_VERSION "1.0.0"
#endif

namespace temvora {

using security::MakeImageButton;
using security::Tr2;

namespace {

QString versionText()
{
    QString v = QCoreApplication::applicationVersion();
    if (v.isEmpty())
        v = QStringLiteral(TEMVORA_VERSION);
    const QVersionNumber n = QVersionNumber::fromString(v);
    return QStringLiteral("(Ver:%1.%2.%3)").arg(n.majorVersion()).arg(n.minorVersion()).arg(n.microVersion());
}

QLabel* captionLabel(QWidget* parent, const char* name, const QString& text, int resId)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setProperty("Tag", QStringLiteral("[%1]").arg(resId));
    return l;
}

} // namespace

frmLogin::frmLogin(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("登录"));

    lblNo = captionLabel(this, "lblNo", QStringLiteral("用户编号"), 30507);
    Label1 = captionLabel(this, "Label1", QStringLiteral("用 户 名"), 30501);
    Label4 = captionLabel(this, "Label4", QStringLiteral("密    码"), 30505);

    txtEmployeeNo = new QLineEdit(this);
    txtEmployeeNo->setObjectName(QStringLiteral("txtEmployeeNo"));
    txtEmployeeNo->setMaxLength(15);
    txtEmployeeName = new QLineEdit(this);
    txtEmployeeName->setObjectName(QStringLiteral("txtEmployeeName"));
    txtEmployeeName->setMaxLength(20);
    txtEmployeeName->setEnabled(false);
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setMaxLength(20);
    txtPassword->setEchoMode(QLineEdit::Password);

    imgLogin = MakeImageButton(this, QStringLiteral("imgLogin"), QStringLiteral("登录"), QStringLiteral("登录.gif"));
    imgExit = MakeImageButton(this, QStringLiteral("imgExit"), QStringLiteral("退出"), QStringLiteral("退出.gif"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(lblNo, 0, 0);
    grid->addWidget(txtEmployeeNo, 0, 1);
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(txtEmployeeName, 1, 1);
    grid->addWidget(Label4, 2, 0);
    grid->addWidget(txtPassword, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(imgLogin);
    buttons->addWidget(imgExit);
    grid->addLayout(buttons, 3, 0, 1, 2);
    setTabOrder(txtEmployeeNo, txtPassword);
    setTabOrder(txtPassword, imgLogin);
    setTabOrder(imgLogin, imgExit);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &frmLogin::Timer1_Timer);

    connect(txtEmployeeNo, &QLineEdit::returnPressed, this, [this] { txtPassword->setFocus(); });
    connect(txtPassword, &QLineEdit::returnPressed, this, &frmLogin::imgLogin_Click);
    connect(imgLogin, &QToolButton::clicked, this, &frmLogin::imgLogin_Click);
    connect(imgExit, &QToolButton::clicked, this, &frmLogin::imgExit_Click);
    txtEmployeeNo->installEventFilter(this);

    // Load.
    success_ = false;
    ApplyLanguage(this);
    setWindowTitle(windowTitle() + versionText());
    SetFormBackColor(this);
    const QString remembered = ReadIniString(IniLogin::Section, IniLogin::UserId, IniFilePath);
    if (!remembered.isEmpty())
        txtEmployeeNo->setText(remembered);
    txtEmployeeNo->setFocus();
    Timer1->start();
}

void frmLogin::Timer1_Timer()
{
    Timer1->stop();
    if (!txtEmployeeNo->text().isEmpty())
        txtPassword->setFocus();
}

bool frmLogin::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtEmployeeNo && event->type() == QEvent::FocusOut)
        showName();
    return QDialog::eventFilter(watched, event);
}

void frmLogin::showName()
{
    txtEmployeeName->setText(LookupField(QStringLiteral("userid"), QStringLiteral("userid"), QStringLiteral("name"),
                                         txtEmployeeNo->text().trimmed(), MainConnection));
}

void frmLogin::imgLogin_Click()
{
    if (!MainConnection) {
        ShowError(Tr2("数据库连接未打开！", "The database connection is not open!"), QStringLiteral("frmLogin"), this);
        return;
    }
    const LoginMatch match = CheckLogin(*MainConnection, txtEmployeeNo->text(), txtPassword->text());
    if (!match.error.isEmpty()) {
        // The check itself could not run: no attempt is counted.
        ShowError(match.error, QStringLiteral("frmLogin"), this);
        return;
    }
    if (!match.matched) {
        if (failures_ >= 3) {
            reject(); // the fourth wrong attempt ends the program without a word
            return;
        }
        security::Inform(this, Tr2("用户名密码不正确，请重新输入！", "The password error,please input again!"),
                         MsgIcon::Critical);
        ++failures_;
        txtEmployeeNo->setFocus();
        return;
    }
    CurrentUserId = match.userId;
    CurrentUserName = match.name;
    txtEmployeeName->setText(match.name);
    success_ = true;
    // Remembered exactly as typed, blanks included.
    WriteIniString(IniLogin::Section, IniLogin::UserId, IniFilePath, txtEmployeeNo->text());
    accept();
}

void frmLogin::imgExit_Click()
{
    reject();
}

bool RunLogin(QWidget* parent)
{
    frmLogin dialog(parent);
    return dialog.exec() == QDialog::Accepted && dialog.succeeded();
}

} // namespace temvora
