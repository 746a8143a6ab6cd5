// Reading T_SystemSet into SystemSettings on both engines: exact Boolean words,
// missing rows that keep the member, numbers that must be whole 16-bit numbers,
// and an error that stops the reading where it happened.
#include "MessageRecorder.h"
#include "TestDb.h"

#include "core/Globals.h"
#include "core/SqlScript.h"
#include "core/SystemSettings.h"

using namespace temvora;

// Puts rows into T_SystemSet, calls LoadSystemSettings and compares the global SystemSettings
// record, the returned flag and the message boxes with what is expected. The record is shared by
// the whole process, so the fixture resets it before and after a test and empties the table first.
// Where boxes are counted, the recorder has to be created before the load. ParseSettingNumber is
// tested by itself at the end, without a database.
class SystemSettingsTest : public test::DbTest {
protected:
    void SetUp() override
    {
        test::DbTest::SetUp();
        // The base set-up may skip or fail, and its return does not end this function; without the
        // check db() would be used with no database behind it.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The shipped schema holds the table; a database without it gets one here.
        ASSERT_TRUE(db().execRaw(QStringLiteral("CREATE TABLE IF NOT EXISTS T_SystemSet (S_EName VARCHAR(50), "
                                                "S_Value VARCHAR(255), S_Extend01 VARCHAR(255), "
                                                "S_Extend02 VARCHAR(255), S_Extend03 VARCHAR(255))")));
        // Rows that came with the schema would be read too, and the test of missing rows needs a
        // table that holds only its own.
        ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM T_SystemSet")));
        SystemSettings = SystemSettingsRecord{};
    }
    void TearDown() override
    {
        SystemSettings = SystemSettingsRecord{};
        test::DbTest::TearDown();
    }
    // Both values are bound, so a null QVariant can be stored as NULL. A failed insert leaves this
    // helper only; the calling test goes on with the failure recorded.
    void row(const QString& key, const QVariant& value)
    {
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO T_SystemSet (S_EName, S_Value) VALUES (?, ?)"), {key, value}))
            << db().lastError().toStdString();
    }
};

TEST_P(SystemSettingsTest, ReadsEveryKindOfMember)
{
    row(SettingKey::ExpendableDspName, QStringLiteral("耗材"));
    row(SettingKey::ExpendableMode, QStringLiteral("1"));
    row(SettingKey::UseNAV, QStringLiteral("Yes"));
    row(SettingKey::DepartmentSort, QStringLiteral("1"));
    // Blanks around a number are accepted, so this reads as 2.
    row(SettingKey::StoreSiteSort, QStringLiteral(" 2 "));
    row(SettingKey::KeeperSort, QStringLiteral("-3"));
    row(SettingKey::WarrantyReminder, QStringLiteral("True"));
    row(SettingKey::WarrantyReminderMode, QStringLiteral("1"));
    row(SettingKey::WarrantyReminderDay, QStringLiteral("30"));
    row(SettingKey::WarrantyReminderYue, QStringLiteral("2.5")); // rounds half to even
    row(SettingKey::MoneyModify, QStringLiteral("true"));        // lower case reads false
    row(SettingKey::DateModify, QStringLiteral("TRUE"));
    // The largest value of a signed 16-bit number; 32768 is refused, as the last test shows.
    row(SettingKey::AdvancedSearch, QStringLiteral("32767"));
    row(SettingKey::RunAssetsBrowse, QStringLiteral("True"));
    test::MessageRecorder boxes;
    EXPECT_TRUE(LoadSystemSettings());
    EXPECT_EQ(boxes.count(), 0);
    const SystemSettingsRecord& s = SystemSettings;
    EXPECT_EQ(s.ExpendableDspName, QStringLiteral("耗材"));
    EXPECT_EQ(s.ExpendableMode, QStringLiteral("1"));
    EXPECT_TRUE(s.UseNAV);
    EXPECT_EQ(s.DepartmentSort, 1);
    EXPECT_EQ(s.StoreSiteSort, 2);
    EXPECT_EQ(s.KeeperSort, -3);
    EXPECT_TRUE(s.WarrantyReminder);
    EXPECT_EQ(s.WarrantyReminderMode, 1);
    EXPECT_EQ(s.WarrantyReminderDay, 30);
    EXPECT_EQ(s.WarrantyReminderYue, 2);
    EXPECT_FALSE(s.MoneyModify);
    EXPECT_FALSE(s.DateModify);
    EXPECT_EQ(s.AdvancedSearch, 32767);
    EXPECT_TRUE(s.RunAssetsBrowse);
}

TEST_P(SystemSettingsTest, BooleanWordsAreExact)
{
    struct Case { QString key; QString stored; bool expected; };
    const Case cases[] = {
        {SettingKey::WarrantyReminder, QStringLiteral("True"), true},
        {SettingKey::WarrantyReminder, QStringLiteral("true"), false},
        {SettingKey::WarrantyReminder, QStringLiteral("Yes"), false},
        {SettingKey::WarrantyReminder, QStringLiteral(" True"), false},
        {SettingKey::UseNAV, QStringLiteral("Yes"), true},
        {SettingKey::UseNAV, QStringLiteral("True"), false},
        {SettingKey::UseNAV, QStringLiteral("yes"), false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM T_SystemSet")));
        row(c.key, c.stored);
        // Reset so that a true left by an earlier case cannot pass for a value read by this load.
        SystemSettings = SystemSettingsRecord{};
        ASSERT_TRUE(LoadSystemSettings());
        const bool value = c.key == SettingKey::UseNAV ? SystemSettings.UseNAV : SystemSettings.WarrantyReminder;
        EXPECT_EQ(value, c.expected) << c.stored.toStdString();
    }
}

TEST_P(SystemSettingsTest, MissingRowsKeepTheMembers)
{
    // An empty table: every member keeps its starting value.
    test::MessageRecorder boxes;
    ASSERT_TRUE(LoadSystemSettings());
    EXPECT_EQ(SystemSettings.DepartmentSort, 0);
    EXPECT_TRUE(SystemSettings.ExpendableDspName.isEmpty());
    EXPECT_FALSE(SystemSettings.WarrantyReminder);
    // Values set before stay when their rows are missing.
    SystemSettings.KeeperSort = 1;
    SystemSettings.ExpendableDspName = QStringLiteral("旧");
    row(SettingKey::DepartmentSort, QStringLiteral("2"));
    row(SettingKey::ExpendableMode, QVariant(QMetaType::fromType<QString>())); // Null reads as ""
    // Set before the load, so the empty text checked below can come only from the NULL row
    // overwriting this value.
    SystemSettings.ExpendableMode = QStringLiteral("1");
    ASSERT_TRUE(LoadSystemSettings());
    EXPECT_EQ(SystemSettings.KeeperSort, 1);
    EXPECT_EQ(SystemSettings.ExpendableDspName, QStringLiteral("旧"));
    EXPECT_EQ(SystemSettings.DepartmentSort, 2);
    // Qt compares a null and an empty QString as equal, so this fixes the text and not its
    // nullness.
    EXPECT_EQ(SystemSettings.ExpendableMode, QString());
    EXPECT_EQ(boxes.count(), 0);
}

TEST_P(SystemSettingsTest, ABadNumberStopsTheReadingThere)
{
    // An empty text, letters, a number above 32767 and a number with a tail must all fail alike.
    for (const QString& bad : {QStringLiteral(""), QStringLiteral("abc"), QStringLiteral("40000"), QStringLiteral("1x")}) {
        ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM T_SystemSet")));
        row(SettingKey::ExpendableDspName, QStringLiteral("新词"));
        row(SettingKey::StoreSiteSort, bad);
        row(SettingKey::KeeperSort, QStringLiteral("1"));
        row(SettingKey::RunAssetsBrowse, QStringLiteral("True"));
        SystemSettings = SystemSettingsRecord{};
        // A new recorder for each bad text, so the count of 1 belongs to this load alone.
        test::MessageRecorder boxes;
        EXPECT_FALSE(LoadSystemSettings());
        ASSERT_EQ(boxes.count(), 1) << bad.toStdString();
        EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Ardentis"));
        EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("StoreSiteSort")));
        EXPECT_EQ(SystemSettings.ExpendableDspName, QStringLiteral("新词")); // read before the error
        EXPECT_EQ(SystemSettings.KeeperSort, 0);                             // after it: unchanged
        EXPECT_FALSE(SystemSettings.RunAssetsBrowse);
    }
}

TEST_P(SystemSettingsTest, ADatabaseErrorIsShownAndStops)
{
    ASSERT_TRUE(db().execRaw(QStringLiteral("DROP TABLE T_SystemSet")));
    // A value other than the starting 0 tells a member left alone from one that was reset.
    SystemSettings.DepartmentSort = 1;
    test::MessageRecorder boxes;
    EXPECT_FALSE(LoadSystemSettings());
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(SystemSettings.DepartmentSort, 1);
}

TEST(SettingNumber, Cases)
{
    struct Case { QString text; bool ok; int value; };
    // 3.5 gives 4 while 2.5 in the first test gives 2: halves go to the even neighbour. -32768 is
    // the lowest 16-bit value, 32768 is one too many, and 1e3 is refused although it would be a
    // whole number.
    const Case cases[] = {
        {QStringLiteral("0"), true, 0},        {QStringLiteral("12"), true, 12},
        {QStringLiteral(" 7 "), true, 7},      {QStringLiteral("-32768"), true, -32768},
        {QStringLiteral("3.5"), true, 4},      {QStringLiteral("32768"), false, 0},
        {QStringLiteral(""), false, 0},        {QStringLiteral("x"), false, 0},
        {QStringLiteral("1e3"), false, 0},
    };
    for (const Case& c : cases) {
        int v = 0;
        EXPECT_EQ(ParseSettingNumber(c.text, &v), c.ok) << c.text.toStdString();
        // After a refusal the content of v is left open, so only accepted texts have it compared.
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text.toStdString();
        }
    }
}

TEMVORA_INSTANTIATE_DB_TEST(SystemSettingsTest);
