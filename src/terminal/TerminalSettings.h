// The terminal settings: the kind of terminal (frmTerminalSet) and, for the HT470,
// its link, port and baud rate (frmHT470Set). OK changes the running setting and
// writes BarCode.INI together; a value that cannot be stored is refused with a
// message and nothing changes. Captions and labels are Chinese in both languages.
#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QRadioButton;
class QPushButton;

namespace temvora {

class frmTerminalSet : public QDialog {
    Q_OBJECT
public:
    explicit frmTerminalSet(QWidget* parent = nullptr);

    QComboBox* cmbTerminal;
    QPushButton* imgHT470Set;
    QPushButton* imgOk;
    QPushButton* imgExit;

private:
    void updateHt470Button();
    void save();
};

class frmHT470Set : public QDialog {
    Q_OBJECT
public:
    explicit frmHT470Set(QWidget* parent = nullptr);

    QRadioButton* optUSB;
    QRadioButton* optCOM;
    QComboBox* cmbPort;
    QComboBox* cmbBaudRate;
    QPushButton* imgOk;
    QPushButton* imgExit;

private:
    void linkChosen();
    void save();
};

} // namespace temvora
