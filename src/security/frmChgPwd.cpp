// The password change form.
#include "security/frmChgPwd.h"

#include "core/Globals.h"
#include "core/Messages.h"
#include "core/ResText.h"
#include "formkit/KeyFilter.h"
#include "formkit/Theme.h"
#include "security/FormParts.h"
#include "security/UserStore.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace temvora {

using security::MakeImageButton;

namespace {

// Lets the signed-in user replace the password. The constructor lays out the four rows, shows
// CurrentUserName and installs the key filters; imgOK_Click checks the boxes from top to bottom,
// then hands CurrentUserId and both passwords to ChangePassword and turns its result into a
// message. A successful write closes the dialog as accepted, a confirmed exit as rejected.
// CurrentUserId and CurrentUserName must be set before the dialog is built.
QLineEdit* passwordBox(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setEchoMode(QLineEdit::Password);
    e->setProperty("MaxLength", 40); // counted in GBK bytes by the key filter
    return e;
}

// The Tag holds the number of the caption's text resource in brackets, [30501] for Label1; text is
// the caption until ApplyLanguage runs.
QLabel* caption(QWidget* parent, const char* name, const QString& text, int resId)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setProperty("Tag", QStringLiteral("[%1]").arg(resId));
    return l;
}

} // namespace

frmChgPwd::frmChgPwd(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmChgPwd"));
    setWindowTitle(QStringLiteral("修改密码"));
    Label1 = caption(this, "Label1", QStringLiteral("用 户 名"), 30501);
    Label2 = caption(this, "Label2", QStringLiteral("用户旧密码"), 30502);
    Label3 = caption(this, "Label3", QStringLiteral("用户新密码"), 30503);
    Label4 = caption(this, "Label4", QStringLiteral("确认新密码"), 30504);
    TxtUserid = new QLineEdit(this);
    TxtUserid->setObjectName(QStringLiteral("TxtUserid"));
    TxtUserid->setEnabled(false);
    TxtPassword = passwordBox(this, "TxtPassword");
    TxtPw1 = passwordBox(this, "TxtPw1");
    TxtPw2 = passwordBox(this, "TxtPw2");
    imgOK = MakeImageButton(this, QStringLiteral("imgOK"), QStringLiteral("确定"), QStringLiteral("确定.gif"), 30417);
    imgExit = MakeImageButton(this, QStringLiteral("imgExit"), QStringLiteral("退出"), QStringLiteral("退出.gif"), 30406);

    auto* grid = new QGridLayout(this);
    QLabel* labels[] = {Label1, Label2, Label3, Label4};
    QLineEdit* boxes[] = {TxtUserid, TxtPassword, TxtPw1, TxtPw2};
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(labels[i], i, 0);
        grid->addWidget(boxes[i], i, 1);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(imgOK);
    buttons->addWidget(imgExit);
    grid->addLayout(buttons, 4, 0, 1, 2);

    // Enter moves on: old password -> new -> confirmation; in the last box it saves.
    connect(TxtPassword, &QLineEdit::returnPressed, TxtPw1, [this] { TxtPw1->setFocus(); });
    connect(TxtPw1, &QLineEdit::returnPressed, TxtPw2, [this] { TxtPw2->setFocus(); });
    connect(TxtPw2, &QLineEdit::returnPressed, this, [] { SendTab(); });
    connect(imgOK, &QPushButton::clicked, this, &frmChgPwd::imgOK_Click);
    connect(imgExit, &QPushButton::clicked, this, &frmChgPwd::imgExit_Click);

    // Load.
    TxtUserid->setText(CurrentUserName);
    ApplyLanguage(this);
    SetFormBackColor(this);
    InstallKeyFilters(this);
}

void frmChgPwd::imgExit_Click()
{
    if (ConfirmExit(this))
        reject();
}

// A refused input returns before the database is touched, so the boxes can be corrected and OK
// pressed again. The order matters: blank boxes are sorted out before the two new entries are
// compared, so two empty entries do not count as a match.
void frmChgPwd::imgOK_Click()
{
    if (TxtUserid->text().trimmed().isEmpty()) {
        security::Inform(this, ResString(30652));
        return;
    }
    if (TxtPassword->text().trimmed().isEmpty()) {
        security::Inform(this, ResString(30645));
        TxtPassword->setFocus();
        return;
    }
    // The box is cleared because blanks show as dots here and would otherwise stay unnoticed in
    // front of the next entry.
    if (TxtPw1->text().trimmed().isEmpty()) {
        security::Inform(this, ResString(30647));
        TxtPw1->clear();
        TxtPw1->setFocus();
        return;
    }
    if (TxtPw2->text().trimmed().isEmpty()) {
        security::Inform(this, ResString(30648));
        TxtPw2->clear();
        TxtPw2->setFocus();
        return;
    }
    // Compared without outer blanks, the same form that is saved below: "abc " and "abc" agree,
    // and "abc" is stored.
    if (TxtPw1->text().trimmed() != TxtPw2->text().trimmed()) {
        security::Inform(this, ResString(30648));
        TxtPw1->clear();
        TxtPw2->clear();
        TxtPw1->setFocus();
        return;
    }
    if (!MainConnection) {
        ShowError(security::Tr2("数据库连接未打开！", "The database connection is not open!"), QStringLiteral("frmChgPwd"), this);
        return;
    }
    QString error;
    // The old password goes on exactly as typed, since the users page of the rights form hashes
    // passwords with their outer blanks; the new one goes on trimmed.
    switch (ChangePassword(*MainConnection, CurrentUserId, TxtPassword->text(), TxtPw1->text().trimmed(), &error)) {
    // The new entries are cleared too, so the input starts over; the dialog stays open for it.
    case PasswordChange::OldPasswordWrong:
        security::Inform(this, ResString(30646));
        TxtPassword->clear();
        TxtPw1->clear();
        TxtPw2->clear();
        return;
    // Possible when the row was deleted after the login. Nothing was changed, and the dialog stays
    // open until the user leaves it.
    case PasswordChange::NoSuchUser:
        ShowError(security::Tr2("当前用户已不存在，密码未能修改！", "The signed-in user no longer exists; the password was not changed!"),
                  QStringLiteral("frmChgPwd"), this);
        return;
    case PasswordChange::Failed:
        ShowError(error, QStringLiteral("frmChgPwd"), this);
        return;
    case PasswordChange::Done:
        security::Inform(this, ResString(30649));
        accept();
        return;
    }
}

} // namespace temvora
