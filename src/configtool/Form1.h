// Setvane's one window: the server, login, password and protocol boxes, OK and
// Exit. OK saves the settings and, in server mode, creates the server database.
#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace temvora::setvane {

class Form1 : public QWidget {
    Q_OBJECT
public:
    // Paths of BarCode.INI and BarCode.wq; serverMode as the command line chose it.
    Form1(const QString& iniPath, const QString& wqPath, bool serverMode, QWidget* parent = nullptr);

    bool UseEnglish() const { return useEnglish_; }

    // OK: the save, then in server mode the database. Returns whether all succeeded.
    bool cmdEnterClick();

private:
    void buildControls();
    void applyCaptions();
    void loadValues();

    QString iniPath_;
    QString wqPath_;
    bool serverMode_ = false;
    bool useEnglish_ = false;

    QLabel* PICL = nullptr;
    QLabel* lblServerName = nullptr;
    QLineEdit* txtServerName = nullptr;
    QLabel* lblUserName = nullptr;
    QLineEdit* txtUserName = nullptr;
    QLabel* lblUserPwd = nullptr;
    QLineEdit* txtUserPwd = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* cmbProtocol = nullptr;
    QPushButton* cmdEnter = nullptr;
    QPushButton* cmdExit = nullptr;
};

// The picture of the window's left column.
QPixmap SetvanePicture(const QSize& size);

} // namespace temvora::setvane
