// The duplicate test and row deletion on both engines: the own record left out in
// mode 1, values with apostrophes, case-insensitive text, and a failure that is
// reported as one instead of "no duplicate".
#include "MessageRecorder.h"
#include "TestDb.h"

#include "core/DuplicateTest.h"
#include "core/Globals.h"

using namespace temvora;

// Runs the duplicate lookup and the row deletion against one small table on the engines the
// parameterised fixture is instantiated with. SetUp fills t_dup through the base fixture's
// connection, and dup() fixes table and columns so that a test varies only the value, the mode and
// the own id. The lookup answers true, false or no value at all, so the tests compare the whole
// optional. Recorders catch the boxes, whose count tells a plain answer from a failure.
class IsDuplicateTest : public test::DbTest {
protected:
    void SetUp() override
    {
        test::DbTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be asked for here before db() is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(db().execRaw(QStringLiteral("CREATE TABLE t_dup (fID VARCHAR(20), fNo VARCHAR(20), fNum INTEGER)")));
        // "Dup" is held by both 003 and 004, so leaving one of them out still finds the other.
        // fNum is a number column for the lookups with an unquoted value.
        for (const auto& [id, no, num] : std::vector<std::tuple<QString, QString, int>>{
                 {QStringLiteral("001"), QStringLiteral("A-1"), 10},
                 {QStringLiteral("002"), QStringLiteral("O'Neil"), 20},
                 {QStringLiteral("003"), QStringLiteral("Dup"), 30},
                 {QStringLiteral("004"), QStringLiteral("Dup"), 40}})
            ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO t_dup VALUES (?, ?, ?)"), {id, no, num}));
    }
    std::optional<bool> dup(const QString& value, int mode = 0, const QString& own = QStringLiteral("001"))
    {
        return IsDuplicate(QStringLiteral("t_dup"), QStringLiteral("fNo"), value, true, QStringLiteral("fID"), own,
                           true, mode);
    }
};

TEST_P(IsDuplicateTest, FindsOtherRowsAndLeavesTheOwnOneOutInModeOne)
{
    test::MessageRecorder boxes;
    EXPECT_EQ(dup(QStringLiteral("A-1"), 1, QStringLiteral("001")), false); // only the record itself
    EXPECT_EQ(dup(QStringLiteral("A-1"), 0), true);                         // any other mode finds it
    EXPECT_EQ(dup(QStringLiteral("A-1"), 2), true);
    EXPECT_EQ(dup(QStringLiteral("a-1"), 0), true);                         // text compares without case
    EXPECT_EQ(dup(QStringLiteral("A-1"), 1, QStringLiteral("002")), true);  // editing another record
    EXPECT_EQ(dup(QStringLiteral("Dup"), 1, QStringLiteral("003")), true);  // a second holder
    EXPECT_EQ(dup(QStringLiteral("O'Neil"), 0), true);
    // The apostrophes belong to the value. Were the text read as part of the condition, '1'='1'
    // would hold for all four rows and the answer would be true.
    EXPECT_EQ(dup(QStringLiteral("x' OR '1'='1"), 0), false);
    EXPECT_EQ(dup(QStringLiteral("new"), 0), false);
    // 20 is the number of row 002, while 21 is held by no row.
    EXPECT_EQ(IsDuplicate(QStringLiteral("t_dup"), QStringLiteral("fNum"), QStringLiteral("20"), false), true);
    EXPECT_EQ(IsDuplicate(QStringLiteral("t_dup"), QStringLiteral("fNum"), QStringLiteral("21"), false), false);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_P(IsDuplicateTest, AFailureIsReportedAndIsNoAnswer)
{
    struct Case { QString table; QString column; QString value; bool quoted; };
    // The third table name is not a plain name and has to be refused as a whole; the count after
    // the loop shows that t_dup is still there.
    const Case cases[] = {
        {QStringLiteral("t_missing"), QStringLiteral("fNo"), QStringLiteral("A-1"), true}, // database error
        {QStringLiteral("t_dup"), QStringLiteral("fNum"), QStringLiteral("abc"), false},   // not a number
        {QStringLiteral("t_dup; DROP TABLE t_dup"), QStringLiteral("fNo"), QStringLiteral("x"), true},
    };
    for (const Case& c : cases) {
        test::MessageRecorder boxes;
        EXPECT_EQ(IsDuplicate(c.table, c.column, c.value, c.quoted), std::nullopt) << c.table.toStdString();
        ASSERT_EQ(boxes.count(), 1);
        // The context already carries brackets and gets a second pair, hence the doubled ones at
        // the end.
        EXPECT_TRUE(boxes.shown[0].text.endsWith(QStringLiteral("[[DataIsExist]]"))) << boxes.shown[0].text.toStdString();
    }
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT count(*) FROM t_dup")).isValid());
}

TEST_P(IsDuplicateTest, DeleteWhereDeletesMatchingRowsOnly)
{
    test::MessageRecorder boxes;
    // Matching no row counts as success: the answer is true and all four rows stay.
    EXPECT_TRUE(DeleteWhere(QStringLiteral("t_dup"), QStringLiteral("fNo"), QStringLiteral("nobody")));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM t_dup")).toInt(), 4);
    EXPECT_TRUE(DeleteWhere(QStringLiteral("t_dup"), QStringLiteral("fNo"), QStringLiteral("Dup")));
    EXPECT_TRUE(DeleteWhere(QStringLiteral("t_dup"), QStringLiteral("fNo"), QStringLiteral("O'Neil")));
    // Of four rows, two went with "Dup" and one with "O'Neil", which leaves 001.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM t_dup")).toInt(), 1);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_FALSE(DeleteWhere(QStringLiteral("t_missing"), QStringLiteral("fNo"), QStringLiteral("x")));
    EXPECT_EQ(boxes.count(), 1);
}

TEMVORA_INSTANTIATE_DB_TEST(IsDuplicateTest);
