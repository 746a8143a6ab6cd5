// The login dialog.
#include "security/frmLogin.h"

#include "core/ConfigFiles.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/IniFile.h"
#include "core/Messages.h"
#include "core/ResText.h"
#include "formkit/ScreenFit.h"
#include "formkit/Theme.h"
#include "security/FormParts.h"
#include "security/frmChgPwd.h"
#include "security/UserStore.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QPushButton>
#include <QVersionNumber>

#ifndef TEMVORA_VERSION
// Runs the modal login and, on success, publishes the user in CurrentUserId and CurrentUserName.
// The constructor restores the remembered number and starts a short timer that moves the focus to
// the password; leaving the number box looks up the name for display. imgLogin_Click lets
// CheckLogin decide, counts wrong attempts in failures_ and sets success_ before accepting.
// RunLogin turns the outcome into one bool. MainConnection has to be open beforehand, or an
// attempt ends with a message.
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
    // For display: showName fills it when the number box loses the focus, and a successful login
    // overwrites it with the name of the matched row.
    txtEmployeeName->setEnabled(false);
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setMaxLength(20);
    txtPassword->setEchoMode(QLineEdit::Password);

    imgLogin = MakeImageButton(this, QStringLiteral("imgLogin"), Tr2("登录", "Log In"), QStringLiteral("登录.gif"));
    imgExit = MakeImageButton(this, QStringLiteral("imgExit"), QStringLiteral("退出"), QStringLiteral("退出.gif"), 30406);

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
    // The disabled name box is left out of the chain, so Tab leads from the number to the password
    // and on to the two buttons.
    setTabOrder(txtEmployeeNo, txtPassword);
    setTabOrder(txtPassword, imgLogin);
    setTabOrder(imgLogin, imgExit);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &frmLogin::Timer1_Timer);

    connect(txtEmployeeNo, &QLineEdit::returnPressed, this, [this] { txtPassword->setFocus(); });
    connect(txtPassword, &QLineEdit::returnPressed, this, &frmLogin::imgLogin_Click);
    connect(imgLogin, &QPushButton::clicked, this, &frmLogin::imgLogin_Click);
    connect(imgExit, &QPushButton::clicked, this, &frmLogin::imgExit_Click);
    txtEmployeeNo->installEventFilter(this);

    // Load.
    success_ = false;
    ApplyLanguage(this);
    // Added after ApplyLanguage, so the version follows whichever title that leaves.
    setWindowTitle(windowTitle() + versionText());
    SetFormBackColor(this);
    const QString remembered = ReadIniString(IniLogin::Section, IniLogin::UserId, IniFilePath);
    if (!remembered.isEmpty())
        txtEmployeeNo->setText(remembered);
    txtEmployeeNo->setFocus();
    Timer1->start();
}

// Runs once, because it stops the timer first. With a number already in the box the focus goes to
// the password; if the number box had the focus, the event filter sees it leave and shows the
// name.
void frmLogin::Timer1_Timer()
{
    Timer1->stop();
    if (!txtEmployeeNo->text().isEmpty())
        txtPassword->setFocus();
}

void frmLogin::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CentreWindowInRoom(this, ScreenWorkArea(this));
}

// Watches for the focus leaving the number box and passes the event on, so the box still handles
// it itself.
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
    // An error says nothing about the password, so it is sorted out before matched is looked at.
    if (!match.error.isEmpty()) {
        // The check itself could not run: no attempt is counted.
        ShowError(match.error, QStringLiteral("frmLogin"), this);
        return;
    }
    if (!match.matched) {
        txtPassword->clear(); // the wrong password is not left for the next try
        // failures_ counts the wrong attempts answered so far: 0, 1 and 2 lead to the message
        // below, the last of these with the added warning, and with 3 the next wrong attempt ends
        // here.
        if (failures_ >= 3) {
            // The fourth wrong attempt ends the program; the operator is told why.
            security::Inform(this, Tr2("用户名密码不正确，已连续输错四次，程序将退出！",
                                       "The password error, four wrong attempts: the program ends."),
                             MsgIcon::Critical);
            reject();
            return;
        }
        ++failures_;
        QString text = Tr2("用户名密码不正确，请重新输入！", "The password error,please input again!");
        if (failures_ == 3)
            text += Tr2("\n再输错一次，程序将退出！", "\nOne more wrong attempt ends the program.");
        security::Inform(this, text, MsgIcon::Critical);
        txtEmployeeNo->setFocus();
        return;
    }
    // Set before askForNewPassword runs, because frmChgPwd takes the name to show and the id to
    // change from these globals. The id is the stored spelling, not the typed one.
    CurrentUserId = match.userId;
    CurrentUserName = match.name;
    txtEmployeeName->setText(match.name);
    success_ = true;
    // Remembered exactly as typed, blanks included.
    if (!WriteIniString(IniLogin::Section, IniLogin::UserId, IniFilePath, txtEmployeeNo->text()))
        ShowError(Tr2("无法保存登录编号：", "The login number could not be saved: ") + IniFilePath, QString(), this);
    // Comes after the sign-in is recorded and does not decide it: accept follows whether or not a
    // new password was set.
    if (match.legacyDigest)
        askForNewPassword(txtPassword->text());
    accept();
}

void frmLogin::askForNewPassword(const QString& typedPassword)
{
    // The stored value is an earlier program's digest, which other passwords match
    // as well: the operator sets a new password now, and only its hash is stored.
    // Declining keeps the digest (and this question comes again at the next login).
    security::Inform(this, Tr2("您的密码仍以旧的、不安全的方式保存，请现在设置新密码。",
                               "Your password is still stored in an old, unsafe form. Please set a new password now."));
    // The typed password is filled in as the old one, so the user enters just the new one, twice.
    frmChgPwd change(this);
    change.TxtPassword->setText(typedPassword);
    change.TxtPw1->setFocus();
    change.exec();
}

void frmLogin::imgExit_Click()
{
    reject();
}

bool RunLogin(QWidget* parent)
{
    frmLogin dialog(parent);
    // Both must hold: an accepted dialog and success_, which is set to true in a single place,
    // after CheckLogin matched.
    return dialog.exec() == QDialog::Accepted && dialog.succeeded();
}

} // namespace temvora
