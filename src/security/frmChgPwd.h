// The password change of the signed-in user: the old password once, the new one
// twice. Every refused input is answered by one message and changes nothing; a
// failed write is reported, never shown as saved.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace temvora {

class frmChgPwd : public QDialog {
    Q_OBJECT
public:
    explicit frmChgPwd(QWidget* parent = nullptr);

    QLineEdit* TxtUserid;
    QLineEdit* TxtPassword;
    QLineEdit* TxtPw1;
    QLineEdit* TxtPw2;
    QPushButton* imgOK;
    QPushButton* imgExit;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;

    void imgOK_Click();
    void imgExit_Click();
};

} // namespace temvora
