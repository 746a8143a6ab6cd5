// The label printer settings: the list of manufacturers and models with the
// choice of the current printer (FrmPrintTypeSet), the speed and darkness of a
// command-language printer (FrmPrintPreferences), the font names of an OS
// printer (FrmCommonPrinterSet) and the choice of an OS print queue
// (frmSelectPrint). Chinese in both languages.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QSlider;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace temvora::labels {

class frmSelectPrint : public QDialog {
    Q_OBJECT
public:
    explicit frmSelectPrint(QWidget* parent = nullptr);
    QString printerName;  // the chosen queue; empty when none was chosen
    QListWidget* listPrint = nullptr;
    QPushButton* cmdSelect = nullptr;
    QPushButton* cmdExit = nullptr;
};

class FrmPrintPreferences : public QDialog {
    Q_OBJECT
public:
    explicit FrmPrintPreferences(const QString& manufacturer, const QString& printerName, QWidget* parent = nullptr);
    QString inManufacturer;
    QString inPrinterName;
    QComboBox* cboSpeed = nullptr;
    QSlider* SliderDens = nullptr;
    QLabel* lblDens = nullptr;
    QPushButton* imgok = nullptr;
    QPushButton* imgExit = nullptr;
    void save();

private:
    void fill();
};

class FrmCommonPrinterSet : public QDialog {
    Q_OBJECT
public:
    explicit FrmCommonPrinterSet(const QString& manufacturer, const QString& printerName, QWidget* parent = nullptr);
    QString inManufacturer;
    QString inPrinterName;
    QLineEdit* txtBarcodeFont = nullptr;
    QLineEdit* txtQRCodeFontName = nullptr;
    QPushButton* imgok = nullptr;
    QPushButton* imgExit = nullptr;
    void save();
};

class FrmPrintTypeSet : public QDialog {
    Q_OBJECT
public:
    explicit FrmPrintTypeSet(QWidget* parent = nullptr);

    QTreeWidget* ListView1 = nullptr; // manufacturers
    QTreeWidget* ListView2 = nullptr; // models of the selected manufacturer
    QPushButton* imgAdd = nullptr;
    QPushButton* imgPreferences = nullptr;
    QPushButton* imgOK = nullptr;
    QPushButton* imgExit = nullptr;

    // The dialogs it opens, so tests can drive them; the default runs them modal.
    using Runner = std::function<void(QDialog&)>;
    static Runner SetDialogRunner(Runner runner);

    void addOsPrinter();
    void deleteOsPrinter();
    void openPreferences();
    void makeCurrent();
    void selectManufacturer(QTreeWidgetItem* item);
    QString selectedManufacturer() const;
    QString selectedModel() const;

private:
    void loadForm();
    void fillModels(const QString& manufacturer);
};

// Registers the settings forms.
void RegisterPrinterSettingsForms();

} // namespace temvora::labels
