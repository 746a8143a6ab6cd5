// The type-ahead's rules without a widget: matching, Enter, spoiling keys, and
// the idle timer that clears the typed text.
#include "controls/PinyinTypeAhead.h"

#include <gtest/gtest.h>

namespace temvora {
namespace {

using Action = PinyinTypeAhead::Action;

// Feeds key codes and clock ticks straight into the matching rules and checks the action that
// comes back. A letter that finds an entry gives Show with its row, Enter gives Choose, and a key
// that leads nowhere gives None. The typed text, the last match and the idle count live in the
// object between calls, so the order of calls within a test decides the result. Tests start from a
// fresh five-entry list with the blank entry at row 0, and no state passes from one to another.
PinyinTypeAhead filled()
{
    PinyinTypeAhead t;
    t.rebuild({QStringLiteral("[空]"), QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("张思远"),
               QStringLiteral("孔明")});
    return t;
}

TEST(PinyinTypeAhead, LettersFindTheFirstEntryWhoseInitialsBeginWithThem)
{
    PinyinTypeAhead t = filled();
    EXPECT_EQ(t.pyIndex(), (QStringList{"K", "ZS", "LS", "ZSY", "KM"}));
    Action a = t.keyReleased('Z');
    EXPECT_EQ(a.kind, Action::Show);
    EXPECT_EQ(a.index, 1);
    a = t.keyReleased('S');
    EXPECT_EQ(a.index, 1);
    a = t.keyReleased('Y');
    EXPECT_EQ(a.index, 3);
    EXPECT_EQ(t.typedKeys(), QStringLiteral("ZSY"));
    // A further letter that matches nothing leaves the last match.
    a = t.keyReleased('Q');
    // None does not mean the match is lost: row 3 is still what Enter would choose.
    EXPECT_EQ(a.kind, Action::None);
    EXPECT_EQ(t.lastMatch(), 3);
}

TEST(PinyinTypeAhead, TheBlankEntryIsFoundFirstForK)
{
    PinyinTypeAhead t = filled();
    EXPECT_EQ(t.keyReleased('K').index, 0);
    EXPECT_EQ(t.keyReleased('M').index, 4);
}

TEST(PinyinTypeAhead, EnterChoosesTheLastMatchOrTheBlankEntry)
{
    PinyinTypeAhead t = filled();
    Action a = t.keyReleased(PinyinTypeAhead::KeyEnter);
    EXPECT_EQ(a.kind, Action::Choose);
    EXPECT_EQ(a.index, 0);
    t.keyReleased('L');
    a = t.keyReleased(PinyinTypeAhead::KeyEnter);
    EXPECT_EQ(a.kind, Action::Choose);
    EXPECT_EQ(a.index, 2);
    EXPECT_EQ(t.typedKeys(), QStringLiteral("L")); // Enter does not clear the typed text
}

TEST(PinyinTypeAhead, AnUnfilledListFindsAndChoosesNothing)
{
    PinyinTypeAhead t;
    // Falling back to row 0 on Enter needs a row 0, so before the first rebuild() even Enter gives
    // None.
    EXPECT_EQ(t.keyReleased('Z').kind, Action::None);
    EXPECT_EQ(t.keyReleased(PinyinTypeAhead::KeyEnter).kind, Action::None);
}

TEST(PinyinTypeAhead, OtherKeysSpoilTheTypedTextUntilTheTimerClearsIt)
{
    for (int qtKey : {int(Qt::Key_Down), int(Qt::Key_Left), int(Qt::Key_Backspace), int(Qt::Key_1),
                      int(Qt::Key_F1), int(Qt::Key_Space), int(Qt::Key_Shift)}) {
        PinyinTypeAhead t = filled();
        t.keyReleased('Z');
        t.keyReleased(PinyinTypeAhead::keyCodeOf(qtKey));
        // S would have extended Z to "ZS" and matched row 1. None shows that the key in between
        // left its own code in the typed text, even for Shift.
        EXPECT_EQ(t.keyReleased('S').kind, Action::None) << qtKey;
        for (int i = 0; i < 4; ++i)
            t.tick();
        EXPECT_TRUE(t.typedKeys().isEmpty());
        EXPECT_EQ(t.keyReleased('L').index, 2) << qtKey;
    }
}

TEST(PinyinTypeAhead, KeyCodes)
{
    EXPECT_EQ(PinyinTypeAhead::keyCodeOf(Qt::Key_Return), 13);
    EXPECT_EQ(PinyinTypeAhead::keyCodeOf(Qt::Key_Enter), 13);
    EXPECT_EQ(PinyinTypeAhead::keyCodeOf(Qt::Key_Backspace), 8);
    EXPECT_EQ(PinyinTypeAhead::keyCodeOf(Qt::Key_A), 'A');
    EXPECT_EQ(PinyinTypeAhead::keyCodeOf(Qt::Key_Z), 'Z');
    EXPECT_EQ(PinyinTypeAhead::keyCodeOf(Qt::Key_7), '7');
    // No key but a letter key gives a letter, so nothing else can match initials.
    for (int qtKey = 0; qtKey < 0x01FFFFFF; qtKey += (qtKey < 0x200 ? 1 : 0x1001)) {
        // Codes below 0x200 are tried one by one, then in strides of 0x1001. The odd stride shifts
        // the low byte as well (0x200, 0x1201, 0x2202), so the samples do not all end in the same
        // digits.
        if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
            continue;
        // Upper-casing first means that a code for a small letter would fail the check too.
        const QChar c(char16_t(PinyinTypeAhead::keyCodeOf(qtKey)));
        EXPECT_FALSE(c.toUpper() >= u'A' && c.toUpper() <= u'Z') << qtKey;
    }
}

TEST(PinyinTypeAhead, TheTypedTextIsClearedAtTheFourthIdleTick)
{
    PinyinTypeAhead t = filled();
    t.keyReleased('Z');
    for (int i = 1; i <= 3; ++i) {
        t.tick();
        EXPECT_EQ(t.idleTicks(), i);
        EXPECT_EQ(t.typedKeys(), QStringLiteral("Z"));
    }
    t.tick();
    EXPECT_EQ(t.idleTicks(), 0);
    EXPECT_TRUE(t.typedKeys().isEmpty());
    // A key release starts the count again.
    t.keyReleased('Z');
    t.tick();
    t.tick();
    // Two ticks came before this release and three follow. Five in a row would have cleared the
    // text, but the count restarts at S and reaches just 3.
    t.keyReleased('S');
    EXPECT_EQ(t.idleTicks(), 0);
    t.tick();
    t.tick();
    t.tick();
    EXPECT_EQ(t.typedKeys(), QStringLiteral("ZS"));
}

TEST(PinyinTypeAhead, ARefillForgetsTheOldMatch)
{
    PinyinTypeAhead t = filled();
    t.keyReleased('L');
    // L had matched row 2, and the new list ends at row 1. Keeping the old match would let Enter
    // choose a row that no longer exists.
    t.rebuild({QStringLiteral("[空]"), QStringLiteral("王五")});
    EXPECT_EQ(t.lastMatch(), -1);
    EXPECT_EQ(t.keyReleased(PinyinTypeAhead::KeyEnter).index, 0);
}

} // namespace
} // namespace temvora
