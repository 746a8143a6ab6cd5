/*
 * Two dialogs for the terminal settings: one picks the model, the other, opened from it, picks the
 * link, port and baud rate of the HT470. Both start from the global settings, and on OK they check
 * the input, write it to the settings file, update the globals and close. They save independently,
 * so leaving the model dialog with Exit does not undo what the HT470 dialog has already stored.
 */
#include "terminal/TerminalSettings.h"

#include "core/ConfigFiles.h"
#include "core/Globals.h"
#include "core/IniFile.h"
#include "core/MessageHook.h"
#include "formkit/Theme.h"
#include "security/FormParts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QPushButton>
#include <QVBoxLayout>

namespace temvora {

namespace {

void refuse(QWidget* parent, const QString& text)
{
    security::Inform(parent, text, MsgIcon::Exclamation);
}

// Reports a failed write itself, so callers need only stop when it returns false.
bool writeOrSay(QWidget* parent, const QString& section, const QString& key, const QString& value)
{
    if (WriteIniString(section, key, IniFilePath, value))
        return true;
    refuse(parent, security::Tr2("无法写入配置文件：", "The settings file cannot be written: ") + IniFilePath);
    return false;
}

// The row has no parent until the caller adds it to a layout, which then owns it. The leading
// stretch pushes both buttons to the right.
QHBoxLayout* buttonRow(QPushButton* ok, QPushButton* exit)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(exit);
    return row;
}

} // namespace

frmTerminalSet::frmTerminalSet(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTerminalSet"));
    setWindowTitle(QStringLiteral("采集器设置"));
    auto* label = new QLabel(QStringLiteral("采集器型号"), this);
    label->setObjectName(QStringLiteral("Label1"));
    cmbTerminal = new QComboBox(this);
    cmbTerminal->setObjectName(QStringLiteral("cmbTerminal"));
    cmbTerminal->setEditable(true);
    cmbTerminal->addItems({QString(TerminalModelHt470), QString(TerminalModelWinCe)});
    cmbTerminal->setMinimumWidth(140);
    imgHT470Set = security::MakeImageButton(this, QStringLiteral("imgHT470Set"), QStringLiteral("HT470设置"));
    imgOk = security::MakeImageButton(this, QStringLiteral("imgOk"), QStringLiteral("确定"));
    imgExit = security::MakeImageButton(this, QStringLiteral("imgExit"), QStringLiteral("退出"));

    auto* top = new QHBoxLayout;
    top->addWidget(label);
    top->addWidget(cmbTerminal, 1);
    top->addWidget(imgHT470Set);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addStretch();
    layout->addLayout(buttonRow(imgOk, imgExit));

    // The rows follow the order of addItems above: 0 is the HT470, and any other stored model
    // starts on row 1.
    cmbTerminal->setCurrentIndex(TerminalModel == TerminalModelHt470 ? 0 : 1);
    // The signals are connected further down, so the button's first state has to be set by hand.
    updateHt470Button();
    connect(cmbTerminal, &QComboBox::currentIndexChanged, this, [this] { updateHt470Button(); });
    // The box is editable, so typing has to update the button as well as choosing from the list.
    connect(cmbTerminal, &QComboBox::editTextChanged, this, [this] { updateHt470Button(); });
    connect(imgHT470Set, &QPushButton::clicked, this, [this] {
        // exec() blocks until the dialog closes, so it can live on the stack.
        frmHT470Set form(this);
        form.exec();
    });
    connect(imgOk, &QPushButton::clicked, this, [this] { save(); });
    connect(imgExit, &QPushButton::clicked, this, &QDialog::reject);
    ApplyFormTheme(this);
    setMinimumSize(sizeHint());
}

void frmTerminalSet::updateHt470Button()
{
    // The comparison is exact: "ht470" typed in lower case hides the button.
    imgHT470Set->setVisible(cmbTerminal->currentText() == TerminalModelHt470);
}

void frmTerminalSet::save()
{
    const QString model = cmbTerminal->currentText();
    if (model.trimmed().isEmpty()) {
        refuse(this, security::Tr2("请选择采集器型号！", "Please choose the terminal model!"));
        return;
    }
    // The file comes first and the global second. If the write fails, the dialog stays open and
    // the running program keeps its old model.
    if (!writeOrSay(this, IniTerminal::Section, IniTerminal::Terminal, model))
        return;
    TerminalModel = model;
    accept();
}

frmHT470Set::frmHT470Set(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmHT470Set"));
    setWindowTitle(QStringLiteral("HT470设置"));
    optUSB = new QRadioButton(QStringLiteral("USB"), this);
    optUSB->setObjectName(QStringLiteral("optUSB"));
    optCOM = new QRadioButton(QStringLiteral("串口"), this);
    optCOM->setObjectName(QStringLiteral("optCOM"));
    auto* portLabel = new QLabel(QStringLiteral("端口号"), this);
    portLabel->setObjectName(QStringLiteral("Label2"));
    cmbPort = new QComboBox(this);
    cmbPort->setObjectName(QStringLiteral("cmbPort"));
    auto* baudLabel = new QLabel(QStringLiteral("波特率"), this);
    baudLabel->setObjectName(QStringLiteral("Label1"));
    cmbBaudRate = new QComboBox(this);
    cmbBaudRate->setObjectName(QStringLiteral("cmbBaudRate"));
    cmbBaudRate->setEditable(true);
    // A rate typed and confirmed with Enter is used as text but not added to the list.
    cmbBaudRate->setInsertPolicy(QComboBox::NoInsert);
    imgOk = security::MakeImageButton(this, QStringLiteral("imgOk"), QStringLiteral("确定"));
    imgExit = security::MakeImageButton(this, QStringLiteral("imgExit"), QStringLiteral("退出"));

    auto* grid = new QGridLayout;
    grid->addWidget(optUSB, 0, 0);
    grid->addWidget(optCOM, 0, 1);
    grid->addWidget(portLabel, 1, 0);
    grid->addWidget(cmbPort, 1, 1);
    grid->addWidget(baudLabel, 2, 0);
    grid->addWidget(cmbBaudRate, 2, 1);
    grid->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttonRow(imgOk, imgExit));

    cmbBaudRate->addItems({QStringLiteral("115200"), QStringLiteral("57600"), QStringLiteral("38400"),
                           QStringLiteral("19200"), QStringLiteral("9600")});
    // This has to follow addItems, because filling the empty box selects the first row and puts
    // 115200 in the edit line. A stored rate that is not in the list, such as 4800, is still
    // shown.
    cmbBaudRate->setEditText(QString::number(TerminalBaudRate));
    connect(optCOM, &QRadioButton::toggled, this, [this] { linkChosen(); });
    (TerminalLink == TerminalLinkCom ? optCOM : optUSB)->setChecked(true);
    // With USB stored, optCOM was unchecked already and sends no toggled signal, so the port and
    // rate boxes would stay enabled without this call.
    linkChosen();
    for (int port = 1; port <= 14; ++port)
        cmbPort->addItem(QStringLiteral("COM%1").arg(port));
    // Ports count from 1 and rows from 0, so port 3 selects row 2. A stored port outside 1 to 14
    // selects nothing, and save() then asks for one if the serial link is chosen.
    cmbPort->setCurrentIndex(TerminalPort >= 1 && TerminalPort <= 14 ? TerminalPort - 1 : -1);

    connect(imgOk, &QPushButton::clicked, this, [this] { save(); });
    connect(imgExit, &QPushButton::clicked, this, &QDialog::reject);
    ApplyFormTheme(this);
    setMinimumSize(QSize(260, sizeHint().height()));
}

// Watching optCOM is enough: radio buttons with the same parent exclude each other, so choosing
// USB switches it off and fires the same signal.
void frmHT470Set::linkChosen()
{
    const bool serial = optCOM->isChecked();
    cmbBaudRate->setEnabled(serial);
    cmbPort->setEnabled(serial);
}

void frmHT470Set::save()
{
    bool numeric = false;
    // toInt accepts the text only as a whole, so "9600x" is refused, as are zero and negative
    // numbers. The rate is checked for USB too, because it is written in either case.
    const int baud = cmbBaudRate->currentText().trimmed().toInt(&numeric);
    if (!numeric || baud <= 0) {
        refuse(this, security::Tr2("波特率必须是正整数！", "The baud rate must be a positive whole number!"));
        cmbBaudRate->setFocus();
        return;
    }
    // With nothing selected the index is -1 and the port becomes 0. That is refused for the serial
    // link but allowed for USB, and a stored 0 opens as an empty selection next time.
    const int port = cmbPort->currentIndex() + 1;
    const bool serial = optCOM->isChecked();
    if (serial && (port < 1 || port > 14)) {
        refuse(this, security::Tr2("请选择端口号（COM1至COM14）！", "Please choose a port (COM1 to COM14)!"));
        cmbPort->setFocus();
        return;
    }
    const QString link = serial ? QString(TerminalLinkCom) : QString(TerminalLinkUsb);
    // The chain stops at the first write that fails, so the operator sees one message and the
    // dialog stays open. The globals below change only after all three values have been written.
    if (!writeOrSay(this, IniHt470::Section, IniHt470::BaudRate, QString::number(baud))
        || !writeOrSay(this, IniHt470::Section, IniHt470::Port, QString::number(port))
        || !writeOrSay(this, IniHt470::Section, IniHt470::ComOrUsb, link))
        return;
    TerminalBaudRate = baud;
    TerminalPort = port;
    TerminalLink = link;
    accept();
}

} // namespace temvora
