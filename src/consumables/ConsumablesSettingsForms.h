// The consumables settings: frmExpendableSet chooses the stock model and the
// display word of "低值易耗品" and stores both (one transaction; a failure keeps
// the window open and the settings as they were); frmExpendableModel chooses the
// model for the rest of the run and notes it in BarCode.INI.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace temvora {

class frmExpendableSet : public QDialog {
    Q_OBJECT
public:
    explicit frmExpendableSet(QWidget* parent = nullptr);

    QRadioButton* OptionOrder = nullptr;
    QRadioButton* OptionGeneral = nullptr;
    QLineEdit* txtExpendableDspName = nullptr;
    QPushButton* imgOK = nullptr;
    QPushButton* imgExit = nullptr;

    // OK: checks, stores, closes; false when the window stays open.
    bool imgOK_Click();
};

class frmExpendableModel : public QDialog {
    Q_OBJECT
public:
    explicit frmExpendableModel(QWidget* parent = nullptr);

    QRadioButton* OptionGeneral = nullptr;
    QRadioButton* OptionOrder = nullptr;
    QPushButton* imgOK = nullptr;

    bool imgOK_Click();
};

} // namespace temvora
