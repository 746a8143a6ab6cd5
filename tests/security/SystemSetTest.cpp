// The settings form: it shows the stored values, refuses a count that is not a
// whole number without writing anything, and saves all rows at once.
#include "security/frmSystemSet.h"

#include "core/Globals.h"

#include "MessageRecorder.h"
#include "TestDb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace temvora;

// Checks frmSystemSet against the two places where settings live: the T_SystemSet rows and the
// global SystemSettings record. Setup loads the record from the table and keeps a copy; each test
// then builds the form, changes widgets and calls its OK or exit handler directly. A save must
// reach both places, while a refusal or an exit must leave the stored rows alone.
class SystemSetTest : public test::DbTest {
protected:
    void SetUp() override
    {
        test::DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(LoadSystemSettings());
        saved_ = SystemSettings;
    }
    void TearDown() override
    {
        // The record is global, so values a test put into it would otherwise reach the next one.
        SystemSettings = SystemSettingsRecord{};
        test::DbTest::TearDown();
    }
    QString value(const char* key)
    {
        return db().scalar(QStringLiteral("SELECT S_Value FROM T_SystemSet WHERE S_EName = ?"), {QLatin1String(key)}).toString();
    }
    SystemSettingsRecord saved_;
    test::MessageRecorder boxes;
};

TEST_P(SystemSetTest, ShowsTheStoredValuesAndTheEnablingRule)
{
    // Only the table is changed here, after the record was loaded, while the warranty values below
    // are changed only in memory. The form must show both, so it draws on both sources.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE T_SystemSet SET S_Value = '1' WHERE S_EName = 'DepartmentSort'")));
    SystemSettings.WarrantyReminder = true;
    SystemSettings.WarrantyReminderMode = 1;
    SystemSettings.WarrantyReminderDay = 45;
    frmSystemSet form;
    EXPECT_EQ(form.cmbDepartmentSort->currentText(), QStringLiteral("编号"));
    EXPECT_EQ(form.cmbStoreSiteSort->currentText(), QStringLiteral("名称"));
    EXPECT_TRUE(form.optWarrantyReminderYes->isChecked());
    EXPECT_EQ(form.txtWarrantyReminderDay->text(), QStringLiteral("45"));
    EXPECT_TRUE(form.txtWarrantyReminderDay->isEnabled());
    EXPECT_FALSE(form.txtWarrantyReminderMonth->isEnabled());
    // Index 0 counts in days and index 1 in months, and only the matching box is enabled. The
    // stored mode is the index plus 1, so a mode of 0 gives index -1.
    form.cmbWarrantyReminderMode->setCurrentIndex(1);
    EXPECT_FALSE(form.txtWarrantyReminderDay->isEnabled());
    EXPECT_TRUE(form.txtWarrantyReminderMonth->isEnabled());
    form.optWarrantyReminderNo->setChecked(true);
    EXPECT_FALSE(form.cmbWarrantyReminderMode->isEnabled());
    EXPECT_FALSE(form.txtWarrantyReminderMonth->isEnabled());

    // No mode row: the mode list shows no selection.
    SystemSettings.WarrantyReminderMode = 0;
    frmSystemSet noMode;
    EXPECT_EQ(noMode.cmbWarrantyReminderMode->currentIndex(), -1);
}

TEST_P(SystemSetTest, BadCountWritesNothingAndKeepsTheForm)
{
    frmSystemSet form;
    form.show();
    // A valid change made beside the bad count: if rows were written before the count was checked,
    // MoneyModify would show it.
    form.chkMoneyModify->setChecked(true);
    // "40000" is a whole number but too large, so the check covers the range as well as the
    // format.
    for (const char* bad : {"", "abc", "40000"}) {
        boxes.clear();
        form.txtWarrantyReminderDay->setText(QLatin1String(bad));
        form.imgOK_Click();
        EXPECT_EQ(boxes.count(), 1) << bad;
        EXPECT_TRUE(form.isVisible());
    }
    EXPECT_EQ(value("MoneyModify"), QStringLiteral("False"));
    EXPECT_FALSE(SystemSettings.MoneyModify); // memory unchanged too
}

TEST_P(SystemSetTest, SaveWritesEveryRowThenMemory)
{
    frmSystemSet form;
    form.show();
    // Lists are stored as index plus 1, so index 0 becomes "1"; check boxes and yes/no choices are
    // stored as the words "True" and "False".
    form.cmbKeeperSort->setCurrentIndex(0);
    form.optWarrantyReminderYes->setChecked(true);
    form.cmbWarrantyReminderMode->setCurrentIndex(0);
    form.txtWarrantyReminderDay->setText(QStringLiteral("60"));
    form.chkDateModify->setChecked(true);
    form.optOldAdvancedSearch->setChecked(true);
    form.chkRunAssetsBrowse->setChecked(true);
    form.imgOK_Click();
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(value("KeeperSort"), QStringLiteral("1"));
    EXPECT_EQ(value("WarrantyReminder"), QStringLiteral("True"));
    EXPECT_EQ(value("WarrantyReminderMode"), QStringLiteral("1"));
    EXPECT_EQ(value("WarrantyReminderDay"), QStringLiteral("60"));
    EXPECT_EQ(value("DateModify"), QStringLiteral("True"));
    EXPECT_EQ(value("AdvancedSearch"), QStringLiteral("1"));
    EXPECT_EQ(value("RunAssetsBrowse"), QStringLiteral("True"));
    // The record must follow the table without another LoadSystemSettings call.
    EXPECT_EQ(SystemSettings.WarrantyReminderDay, 60);
    EXPECT_TRUE(SystemSettings.DateModify);
    EXPECT_EQ(SystemSettings.AdvancedSearch, 1);
    // The rows the form does not edit keep their values.
    EXPECT_EQ(SystemSettings.ExpendableDspName, saved_.ExpendableDspName);
}

TEST_P(SystemSetTest, ExitChangesNothing)
{
    frmSystemSet form;
    // An unsaved change must exist, or leaving the table untouched would prove nothing.
    form.chkMoneyModify->setChecked(true);
    form.imgExit_Click();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_EQ(value("MoneyModify"), QStringLiteral("False"));
}

TEMVORA_INSTANTIATE_DB_TEST(SystemSetTest);
