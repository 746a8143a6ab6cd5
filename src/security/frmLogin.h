// The login dialog: an employee number and a password checked against the user
// table. Accepted means signed in (CurrentUserId and CurrentUserName set from the
// matched user row, the number remembered in BarCode.INI); rejected means the
// program ends: the exit button, the close box, or a fourth wrong attempt after
// three that were answered with a message (the third warns that the next ends
// the program; the fourth says it). A user whose row still holds an earlier
// program's digest is asked to set a new password within the same login.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QTimer;
class QPushButton;

namespace temvora {

class frmLogin : public QDialog {
    Q_OBJECT
public:
    explicit frmLogin(QWidget* parent = nullptr);

    QLineEdit* txtEmployeeNo;
    QLineEdit* txtEmployeeName;
    QLineEdit* txtPassword;
    QPushButton* imgLogin;
    QPushButton* imgExit;
    QTimer* Timer1;
    QLabel* lblNo;
    QLabel* Label1;
    QLabel* Label4;

    int failureCount() const { return failures_; }
    bool succeeded() const { return success_; }

    void imgLogin_Click();
    void imgExit_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The box opens centred on the screen, not over the main window behind it,
    // which is still taking its maximised size as the box is shown.
    void showEvent(QShowEvent* event) override;

private:
    void Timer1_Timer();
    void showName();
    void askForNewPassword(const QString& typedPassword);

    int failures_ = 0;
    bool success_ = false;
};

// Shows the login modally; true once signed in, false when the program must end.
bool RunLogin(QWidget* parent);

} // namespace temvora
