// The common frame of the backup and restore dialogs: a frame with the path box
// txtPath and its button cmdSelPath, the progress label lblmsg, and the image
// buttons imgOK and imgCancel (which closes the dialog).
#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace temvora {

class DatabaseFileDialog : public QDialog {
    Q_OBJECT
public:
    QLineEdit* txtPath = nullptr;
    QPushButton* cmdSelPath = nullptr;
    QPushButton* imgOK = nullptr;
    QPushButton* imgCancel = nullptr;
    QLabel* lblmsg = nullptr;
    QGroupBox* Frame1 = nullptr;

protected:
    // name: the form's name; caption: the label before the path; progress: the
    // text lblmsg shows while the copy runs.
    DatabaseFileDialog(QWidget* parent, const QString& name, const QString& title, const QString& caption,
                       const QString& progress);
    void showProgress();

private:
    QString progress_;
};

} // namespace temvora
