// The terminal settings dialogs, driven through their widgets offscreen.
#include "MessageRecorder.h"
#include "core/ConfigFiles.h"
#include "core/Globals.h"
#include "core/IniFile.h"
#include "terminal/TerminalSettings.h"

#include <QComboBox>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace temvora;

namespace {

// Points the program's global INI path at a file in a temporary folder and gives the terminal
// globals known values, so a test neither reads nor changes real settings and does not depend on
// the one before it.
class TerminalSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        previousIni_ = IniFilePath;
        IniFilePath = dir_.filePath(QStringLiteral("BarCode.INI"));
        TerminalModel = QStringLiteral("HT470");
        TerminalLink = QStringLiteral("USB");
        TerminalPort = 0;
        TerminalBaudRate = 115200;
    }
    // Puts back only the INI path; the terminal globals are set afresh by the next SetUp.
    void TearDown() override { IniFilePath = previousIni_; }
    // Reads the file itself, so a test can tell a stored value from one that only reached the
    // globals.
    QString ini(const QString& section, const QString& key) const { return ReadIniString(section, key, IniFilePath); }

    QTemporaryDir dir_;
    QString previousIni_;
};

} // namespace

TEST_F(TerminalSettingsTest, ModelChoiceShowsTheHt470ButtonAndIsStoredAsTyped)
{
    TerminalModel = QStringLiteral("something else");
    frmTerminalSet form;
    // A child widget counts as visible only once its window is shown; without this the check that
    // the button is hidden would pass for any model.
    form.show();
    // A model that is not known falls back to WinCE in the box, which hides the HT470 button.
    EXPECT_EQ(form.cmbTerminal->currentText(), QStringLiteral("WinCE"));
    EXPECT_FALSE(form.imgHT470Set->isVisible());
    form.cmbTerminal->setCurrentIndex(0);
    EXPECT_TRUE(form.imgHT470Set->isVisible());
    // The text is typed and matches no list entry chosen here; it must reach both the global and
    // the INI file unaltered.
    form.cmbTerminal->setEditText(QStringLiteral("HT470X"));
    QTest::mouseClick(form.imgOk, Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(TerminalModel, QStringLiteral("HT470X"));
    EXPECT_EQ(ini(QStringLiteral("TERMINAL"), QStringLiteral("Terminal")), QStringLiteral("HT470X"));
}

// Goes through three dialogs in turn: a save over USB, two refusals followed by a save over the
// serial link, and a fresh dialog that must show what was saved.
TEST_F(TerminalSettingsTest, Ht470LinkPortAndBaudRate)
{
    test::MessageRecorder boxes;
    {
        // Port 0 selects nothing; USB disables the serial fields; saving stores port 0.
        frmHT470Set form;
        form.show();
        EXPECT_TRUE(form.optUSB->isChecked());
        // The list index is the port less one, so port 0 gives -1, no selection.
        EXPECT_EQ(form.cmbPort->currentIndex(), -1);
        EXPECT_EQ(form.cmbPort->count(), 14);
        EXPECT_FALSE(form.cmbBaudRate->isEnabled());
        QTest::mouseClick(form.imgOk, Qt::LeftButton);
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_EQ(ini(QStringLiteral("HT470"), QStringLiteral("Port")), QStringLiteral("0"));
        EXPECT_EQ(ini(QStringLiteral("HT470"), QStringLiteral("COMorUSB")), QStringLiteral("USB"));
    }
    {
        // The serial link needs a port of the list and a whole-number rate.
        frmHT470Set form;
        form.show();
        form.optCOM->click();
        EXPECT_TRUE(form.cmbBaudRate->isEnabled());
        // The last two characters are the letter O, not zeros. A valid port is chosen below, so
        // the rate alone causes the refusal.
        form.cmbBaudRate->setEditText(QStringLiteral("96OO"));
        form.cmbPort->setCurrentIndex(2);
        QTest::mouseClick(form.imgOk, Qt::LeftButton);
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(boxes.count(), 1);
        // Now the rate is good and the port is missing, which must be refused with a message of
        // its own.
        form.cmbBaudRate->setEditText(QStringLiteral("4800"));
        form.cmbPort->setCurrentIndex(-1);
        QTest::mouseClick(form.imgOk, Qt::LeftButton);
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(boxes.count(), 2);
        EXPECT_EQ(TerminalLink, QStringLiteral("USB")); // nothing changed by a refusal
        form.cmbPort->setCurrentIndex(2);
        QTest::mouseClick(form.imgOk, Qt::LeftButton);
        EXPECT_EQ(form.result(), QDialog::Accepted);
    }
    EXPECT_EQ(TerminalLink, QStringLiteral("COM"));
    // Index 2 is the third entry, COM3, and is stored as 3.
    EXPECT_EQ(TerminalPort, 3);
    EXPECT_EQ(TerminalBaudRate, 4800);
    EXPECT_EQ(ini(QStringLiteral("HT470"), QStringLiteral("BaudRate")), QStringLiteral("4800"));
    EXPECT_EQ(ini(QStringLiteral("HT470"), QStringLiteral("Port")), QStringLiteral("3"));
    EXPECT_EQ(ini(QStringLiteral("HT470"), QStringLiteral("COMorUSB")), QStringLiteral("COM"));

    frmHT470Set again;
    EXPECT_TRUE(again.optCOM->isChecked());
    EXPECT_EQ(again.cmbPort->currentText(), QStringLiteral("COM3"));
    EXPECT_EQ(again.cmbBaudRate->currentText(), QStringLiteral("4800"));
}
