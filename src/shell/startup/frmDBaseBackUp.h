// The backup dialog: copies the SQLite file of the open account set to a backup
// file (by default in the program's backup folder, named by the time stamp and
// the version). The main connection is closed around the copy and opened again
// on every path out.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QGroupBox;

namespace temvora {

class frmDBaseBackUp : public QDialog {
    Q_OBJECT
public:
    explicit frmDBaseBackUp(QWidget* parent = nullptr);

    QLineEdit* txtPath = nullptr;
    QPushButton* cmdSelPath = nullptr;
    QPushButton* imgOK = nullptr;
    QPushButton* imgCancel = nullptr;
    QLabel* lblmsg = nullptr;
    QGroupBox* Frame1 = nullptr;

    void cmdSelPath_Click();
    void imgOK_Click();

private:
    QString chosenFolder_;
};

} // namespace temvora
