// The login dialog: an employee number and a password checked against the user
// table. Accepted means signed in (CurrentUserId and CurrentUserName set from the
// matched user row, the number remembered in BarCode.INI); rejected means the
// program ends: the exit button, the close box, or a fourth wrong attempt after
// three that were answered with a message.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;

namespace temvora {

class frmLogin : public QDialog {
    Q_OBJECT
public:
    explicit frmLogin(QWidget* parent = nullptr);

    QLineEdit* txtEmployeeNo;
    QLineEdit* txtEmployeeName;
    QLineEdit* txtPassword;
    QToolButton* imgLogin;
    QToolButton* imgExit;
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

private:
    void Timer1_Timer();
    void showName();

    int failures_ = 0;
    bool success_ = false;
};

// Shows the login modally; true once signed in, false when the program must end.
bool RunLogin(QWidget* parent);

} // namespace temvora
