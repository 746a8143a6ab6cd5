// "数据导出": the window that writes the register to a workbook. The operator picks
// or types the file (an existing one is replaced only after a Yes to the shared
// question), the export shows its progress, and the close key cancels a running
// export (which then leaves no file). Chinese texts in both languages, as the
// import windows have; the replace question follows the run's language.
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace temvora {

class frmExportData : public QDialog {
    Q_OBJECT
public:
    explicit frmExportData(QWidget* parent = nullptr);

    QFrame* Picture1 = nullptr;
    QLabel* Label16 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* txtFilePath = nullptr;
    QPushButton* cmdSelectFile = nullptr;
    QPushButton* imgExport = nullptr;
    QPushButton* imgClose = nullptr;
    QProgressBar* pbar = nullptr;
    QLabel* lblCurrentIndex = nullptr;
    QLabel* lblTotalCount = nullptr;

    void cmdSelectFile_Click();
    void imgExport_Click();
    void imgClose_Click();
    bool exporting() const { return running_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    bool running_ = false;
    bool cancel_ = false;
};

} // namespace temvora
