// The keeper picker's type-ahead driven through real key events offscreen, with
// the one-second clock turned by hand.
#include "BaseDataRows.h"

#include "controls/TickSource.h"
#include "controls/uclKeeperSelect.h"
#include "core/Globals.h"
#include "core/SystemSettings.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QTest>

namespace temvora::test {
namespace {

// Sends key clicks to a picker filled from the test database, and checks the match shown in the
// list apart from the keeper chosen. SetUp stores four keepers, swaps in a manual clock, fills the
// picker and gives its name list the focus. Letters move the match while the choice stays put, and
// Enter turns the last match into the choice. The blank entry is row 0 and K1 to K4 are rows 1 to
// 4, so an expected row of 3 means 张思远.
class KeeperTypeAheadTest : public PickerDbTest {
protected:
    void SetUp() override
    {
        PickerDbTest::SetUp();
        // A skip or fatal failure inside the base SetUp returns from that function alone, so it
        // has to be tested for here before any keeper is added.
        if (IsSkipped() || HasFatalFailure())
            return;
        IsEnglish = false;
        SystemSettings.KeeperSort = 1;
        addKeeper("K1", "001", QStringLiteral("张三"));
        addKeeper("K2", "002", QStringLiteral("李四"));
        addKeeper("K3", "003", QStringLiteral("张思远"));
        addKeeper("K4", "004", QStringLiteral("孔明"));
        picker_ = std::make_unique<uclKeeperSelect>();
        auto clock = std::make_unique<ManualTickSource>();
        // The raw pointer is taken before the move, which empties the unique_ptr.
        clock_ = clock.get();
        picker_->setTickSource(std::move(clock));
        ASSERT_TRUE(picker_->outFFInitMe());
        picker_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(picker_.get()));
        picker_->nameList()->setFocus();
    }
    void TearDown() override
    {
        picker_.reset();
        SystemSettings.KeeperSort = 0;
        PickerDbTest::TearDown();
    }

    QComboBox* list() { return picker_->nameList(); }
    // Keys go to the closed list, or to its view while it is dropped down, as
    // they do for an operator.
    void type(Qt::Key key)
    {
        QWidget* target = list()->view()->isVisible() ? static_cast<QWidget*>(list()->view()) : list();
        QTest::keyClick(target, key);
    }
    int topRow() { return list()->view()->indexAt(QPoint(2, 2)).row(); }

    std::unique_ptr<uclKeeperSelect> picker_;
    ManualTickSource* clock_ = nullptr;
};

TEST_P(KeeperTypeAheadTest, TypedInitialsOpenTheListAtTheMatchAndEnterChoosesIt)
{
    EXPECT_EQ(clock_->interval(), 1000);
    EXPECT_EQ(picker_->PyIndex(), (QStringList{"K", "ZS", "LS", "ZSY", "KM"}));

    type(Qt::Key_Z);
    EXPECT_TRUE(list()->view()->isVisible());
    EXPECT_EQ(picker_->lastMatch(), 1);
    EXPECT_EQ(list()->property("Tag").toString(), "1");
    EXPECT_EQ(picker_->TextID(), QString()); // the choice waits for Enter

    type(Qt::Key_S);
    type(Qt::Key_Y);
    // "ZS" at row 1 answered both Z and ZS but does not begin with ZSY, so the third letter moves
    // the match on to row 3.
    EXPECT_EQ(picker_->TypedKeys(), "ZSY");
    EXPECT_EQ(picker_->lastMatch(), 3);
    EXPECT_EQ(list()->view()->currentIndex().row(), 3);
    EXPECT_EQ(picker_->TextID(), QString());

    type(Qt::Key_Return);
    EXPECT_EQ(picker_->TextID(), "K3");
    EXPECT_EQ(picker_->TextName(), QStringLiteral("张思远"));
    EXPECT_EQ(picker_->idList()->currentIndex(), 3);
    EXPECT_FALSE(list()->view()->isVisible());
}

TEST_P(KeeperTypeAheadTest, TheMatchIsScrolledToTheTopOfTheOpenList)
{
    // More keepers than the open list can show at once.
    for (int i = 5; i <= 200; ++i)
        addKeeper(QStringLiteral("K%1").arg(i), QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')),
                  i == 60 ? QStringLiteral("王五") : QStringLiteral("李%1").arg(i));
    // The first fill came before these keepers were stored, so the picker is filled again to list
    // them. 王五 is the one name that gives a W; the digits after 李 give no letter.
    ASSERT_TRUE(picker_->outFFInitMe());
    list()->setMaxVisibleItems(6);
    type(Qt::Key_W);
    const int row = picker_->idList()->findText("K60");
    // With six rows showing, a match this far down is out of view unless the list scrolls to it.
    ASSERT_GT(row, 50);
    EXPECT_EQ(picker_->lastMatch(), row);
    EXPECT_EQ(topRow(), row);
}

TEST_P(KeeperTypeAheadTest, KFindsTheBlankEntryFirst)
{
    type(Qt::Key_K);
    EXPECT_EQ(picker_->lastMatch(), 0);
    type(Qt::Key_M);
    EXPECT_EQ(picker_->lastMatch(), 4);
    type(Qt::Key_Return);
    EXPECT_EQ(picker_->TextID(), "K4");
}

TEST_P(KeeperTypeAheadTest, EnterBeforeAnyMatchChoosesTheBlankEntry)
{
    // Enter follows the last typed match, and a choice set from code is not one, so K2 gives way
    // to row 0.
    picker_->setTextID("K2");
    type(Qt::Key_Return);
    EXPECT_EQ(picker_->nameList()->currentIndex(), 0);
    EXPECT_EQ(picker_->TextName(), QStringLiteral("[空]"));
    EXPECT_EQ(picker_->TextID(), QString());
}

TEST_P(KeeperTypeAheadTest, LettersNeverChangeTheChoiceByThemselves)
{
    picker_->setTextID("K2");
    for (Qt::Key key : {Qt::Key_Z, Qt::Key_S, Qt::Key_L, Qt::Key_A})
        type(key);
    EXPECT_EQ(picker_->TextID(), "K2");
}

TEST_P(KeeperTypeAheadTest, AnArrowSpoilsTheTypedTextUntilTheClockClearsIt)
{
    type(Qt::Key_L);
    EXPECT_EQ(picker_->lastMatch(), 2);
    type(Qt::Key_Down);
    type(Qt::Key_Z);
    EXPECT_EQ(picker_->lastMatch(), 2); // "L(Z" matches nothing
    clock_->tick(3);
    EXPECT_EQ(picker_->IdleTicks(), 3);
    EXPECT_FALSE(picker_->TypedKeys().isEmpty());
    clock_->tick();
    EXPECT_TRUE(picker_->TypedKeys().isEmpty());
    type(Qt::Key_Z);
    EXPECT_EQ(picker_->lastMatch(), 1);
}

TEST_P(KeeperTypeAheadTest, TheEnglishBlankEntryIsNeverFound)
{
    // The language matters while the list is filled, so it can be switched back right after. The
    // English blank entry has empty initials, and K passes over row 0 to reach KM at row 4.
    IsEnglish = true;
    ASSERT_TRUE(picker_->outFFInitMe());
    IsEnglish = false;
    EXPECT_EQ(picker_->PyIndex().first(), QString());
    type(Qt::Key_K);
    EXPECT_EQ(picker_->lastMatch(), 4);
}

TEMVORA_INSTANTIATE_DB_TEST(KeeperTypeAheadTest);

} // namespace
} // namespace temvora::test
