// The ordinary printer setting: the operator picks the printer for page printing
// in the print dialog, and the one picked becomes the user's default printer of
// the OS print system. Chinese in both languages; the program keeps nothing.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QComboBox;
class QPushButton;

namespace temvora::labels {

class FrmNormalPrinterSet : public QDialog {
    Q_OBJECT
public:
    explicit FrmNormalPrinterSet(QWidget* parent = nullptr);

    QComboBox* cboPrinterSel = nullptr;
    QPushButton* imgok = nullptr;
    QPushButton* imgCancel = nullptr;

    // Shows the print dialog: the printer chosen, or empty when cancelled. Tests
    // replace it; the default is the system's print dialog.
    using PrintDialogRunner = std::function<QString(QWidget* parent)>;
    static PrintDialogRunner SetPrintDialogRunner(PrintDialogRunner runner);

    // The print dialog; a confirmed choice becomes the default printer. A cancel
    // or a failure is silent and the form stays open.
    void choosePrinter();
};

// Makes the named queue the user's default printer (lpoptions). False with
// *error when the queue is unknown or the setting could not be written.
bool SetUserDefaultPrinter(const QString& queue, QString* error = nullptr);

void RegisterNormalPrinterSet();

} // namespace temvora::labels
