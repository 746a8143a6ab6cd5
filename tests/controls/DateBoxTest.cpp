// The date box: text in and out as shown, the drop-down's date, its enabled
// states, and what it hands to SQL (a date value, or a refusal with a message).
#include "MessageRecorder.h"
#include "TestDb.h"

#include "controls/TAVIXuclDataSelect.h"
#include "controls/TypedDateEdit.h"
#include "core/Globals.h"
#include "core/ResText.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace temvora::test {
namespace {

QLineEdit* textBox(TAVIXuclDataSelect& box)
{
    return box.findChild<QLineEdit*>("txtDate");
}

TEST(DateBox, WrittenTextIsShownUnchangedAndSetsTheDropDown)
{
    TAVIXuclDataSelect box;
    struct Case {
        QString text;
        QDate opensOn; // invalid: today
    };
    const Case cases[] = {
        {"", {}},
        {QStringLiteral("不是日期"), {}},
        {"2024-13-01", {}},
        {"2024-2-30", {}},
        {"2024-1-5", QDate(2024, 1, 5)},
        {"2024-01-05", QDate(2024, 1, 5)},
        {"2023/12/31", QDate(2023, 12, 31)},
        {"2024-02-29 13:45:00", QDate(2024, 2, 29)},
    };
    for (const Case& c : cases) {
        box.setText(c.text);
        EXPECT_EQ(textBox(box)->text(), c.text);
        EXPECT_EQ(box.text(), c.text);
        const QDate expected = c.opensOn.isValid() ? c.opensOn : QDate::currentDate();
        EXPECT_EQ(box.pickerValue().date(), expected) << c.text.toStdString();
    }
}

TEST(DateBox, PickingADayLeavesItInYearMonthDayForm)
{
    TAVIXuclDataSelect box;
    box.setText("2023-07-19");
    box.pickDate(QDate(2024, 1, 5));
    EXPECT_EQ(box.text(), "2024-1-5");
    EXPECT_EQ(box.pickerValue().date(), QDate(2024, 1, 5));
}

TEST(DateBox, TheCalendarDropsDownOnTheDateAndClosesOnAChoice)
{
    TAVIXuclDataSelect box;
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    box.setText(QStringLiteral("随便写的"));
    QTest::mouseClick(box.findChild<QToolButton*>("dtpDate"), Qt::LeftButton);
    ASSERT_TRUE(box.isDroppedDown());
    EXPECT_EQ(box.calendar()->selectedDate(), QDate::currentDate());
    box.calendar()->setSelectedDate(QDate(2024, 1, 5));
    auto* days = box.calendar()->findChild<QTableView*>();
    ASSERT_NE(days, nullptr);
    QTest::keyClick(days, Qt::Key_Return);
    EXPECT_FALSE(box.isDroppedDown());
    EXPECT_EQ(box.text(), "2024-1-5");
}

TEST(DateBox, TheTextBoxStartsDisabledWhileTheDropDownWorks)
{
    TAVIXuclDataSelect box;
    EXPECT_FALSE(box.Enabled());
    EXPECT_TRUE(box.findChild<QToolButton*>("dtpDate")->isEnabled());
    box.setEnabled(true);
    EXPECT_TRUE(box.Enabled());
    box.setEnabled(false);
    EXPECT_FALSE(box.Enabled());
    EXPECT_FALSE(box.findChild<QToolButton*>("dtpDate")->isEnabled());
}

// A date the operator can change (picking or typing) is shown as a live box
// shows it; only a box whose drop-down is dead too, by setEnabled(false) or a
// disabled window around it, shows its date greyed.
TEST(DateBox, AWorkingBoxLooksLiveAndADeadOneGreyed)
{
    const auto look = [](void (*set)(QWidget& holder, TAVIXuclDataSelect& box)) {
        QWidget holder;
        auto* box = new TAVIXuclDataSelect(&holder);
        box->setText("2024-1-5");
        set(holder, *box);
        holder.show();
        return textBox(*box)->grab().toImage();
    };
    const QImage typing = look([](QWidget&, TAVIXuclDataSelect& b) { b.setEnabled(true); });
    const QImage plain = look([](QWidget&, TAVIXuclDataSelect& b) { b.setEnabled(false); b.setEnabled(true); });
    const QImage greyed = look([](QWidget&, TAVIXuclDataSelect& b) { b.setEnabled(false); });
    EXPECT_EQ(plain, typing);
    EXPECT_NE(greyed, typing);
    EXPECT_EQ(look([](QWidget&, TAVIXuclDataSelect&) {}), typing) << "picking only";
    EXPECT_EQ(look([](QWidget&, TAVIXuclDataSelect& b) { b.pickDate(QDate(2024, 1, 5)); }), typing) << "picked";
    EXPECT_EQ(look([](QWidget& h, TAVIXuclDataSelect&) { h.setEnabled(false); }), greyed) << "in a disabled window";
}

TEST(DateBox, TypedTextIsReadAsTypedAndATypedNonDateIsRefusedOnLeaving)
{
    MessageRecorder boxes;
    QWidget form;
    auto* box = new TAVIXuclDataSelect(&form);
    auto* other = new QLineEdit(&form);
    other->move(0, 40);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    box->setEnabled(true);
    textBox(*box)->setFocus();
    QTest::keyClicks(textBox(*box), "2024-5-32");
    EXPECT_EQ(box->text(), "2024-5-32");
    EXPECT_EQ(box->dateState(), TAVIXuclDataSelect::DateState::Invalid);
    QTest::keyClick(textBox(*box), Qt::Key_Return);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.contains("2024-5-32"));
    EXPECT_EQ(box->text(), "2024-5-32"); // nothing the operator typed is lost

    boxes.clear();
    textBox(*box)->clear();
    QTest::keyClicks(textBox(*box), "2024-5-31");
    QTest::keyClick(textBox(*box), Qt::Key_Return);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(box->date(), QDate(2024, 5, 31));

    // Typing stops at ten characters.
    QTest::keyClicks(textBox(*box), "99");
    EXPECT_EQ(box->text(), "2024-5-319");
}

// The drop-down calendar speaks the run's language, whatever the workstation's
// locale: its month and the names of the days.
TEST(DateBox, TheCalendarSpeaksTheRunsLanguage)
{
    const UiLanguage saved = RunLanguage();
    struct Case {
        UiLanguage language;
        QString month, monday;
    };
    const Case cases[] = {{UiLanguage::Chinese, QStringLiteral("十二月"), QStringLiteral("周一")},
                          {UiLanguage::English, QStringLiteral("December"), QStringLiteral("Mon")}};
    for (const Case& c : cases) {
        SetRunLanguage(c.language);
        ApplyRunLocale();
        TAVIXuclDataSelect box;
        box.setText("2026-12-5");
        box.show();
        box.dropDown();
        const auto* month = box.calendar()->findChild<QToolButton*>("qt_calendar_monthbutton");
        ASSERT_NE(month, nullptr);
        EXPECT_EQ(month->text(), c.month);
        const QAbstractItemModel* days = box.calendar()->findChild<QTableView*>()->model();
        QStringList header;
        for (int col = 0; col < days->columnCount(); ++col)
            header << days->data(days->index(0, col)).toString();
        EXPECT_TRUE(header.contains(c.monday)) << header.join(' ').toStdString();
    }
    SetRunLanguage(saved);
    ApplyRunLocale();
}

TEST(DateBox, TheMessageFollowsTheLanguage)
{
    const bool saved = IsEnglish;
    IsEnglish = true;
    EXPECT_TRUE(TAVIXuclDataSelect::notADateMessage("x").contains("not a date"));
    IsEnglish = false;
    EXPECT_TRUE(TAVIXuclDataSelect::notADateMessage("x").contains(QStringLiteral("日期")));
    IsEnglish = saved;
}

class DateBoxSqlTest : public DbTest {};

// What the box hands over is stored as a date on both engines, and reads back as
// the ISO date whatever form the text had.
TEST_P(DateBoxSqlTest, DatesReachTheDatabaseAsDatesAndNonDatesNever)
{
    ASSERT_TRUE(db().execRaw(isSqlite() ? "CREATE TABLE tDateProbe (n INTEGER, d TEXT)"
                                        : "CREATE TABLE tDateProbe (n INTEGER, d DATE)"));
    MessageRecorder boxes;
    TAVIXuclDataSelect box;
    struct Case {
        QString text;
        bool accepted;
        QString stored; // as the database gives it back; "" for NULL
    };
    const Case cases[] = {
        {"2024-1-5", true, "2024-01-05"},
        {"2024/12/31", true, "2024-12-31"},
        {"2024-02-29 08:30:00", true, "2024-02-29"},
        {"", true, ""},
        {"   ", true, ""},
        {"2023-02-29", false, ""},
        {"5/1/2024", false, ""},
        {QStringLiteral("明天"), false, ""},
        {"0", false, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        ++n;
        boxes.clear();
        box.setText(c.text);
        QVariant value = QStringLiteral("untouched");
        // Either in a given dialect or in that of the main connection.
        const bool ok = n % 2 ? box.sqlValue(db().dialect(), &value) : box.sqlValue(&value);
        EXPECT_EQ(ok, c.accepted) << c.text.toStdString();
        EXPECT_EQ(boxes.count(), c.accepted ? 0 : 1) << c.text.toStdString();
        if (!ok) {
            EXPECT_EQ(value.toString(), "untouched");
            continue;
        }
        ASSERT_TRUE(db().exec("INSERT INTO tDateProbe (n, d) VALUES (?, ?)", {n, value})) << db().lastError().toStdString();
        const Recordset rs = db().query("SELECT d FROM tDateProbe WHERE n = ?", {n});
        ASSERT_EQ(rs.recordCount(), 1);
        EXPECT_EQ(rs.text("d"), c.stored) << c.text.toStdString();
        EXPECT_EQ(rs.isNull("d"), c.stored.isEmpty()) << c.text.toStdString();
    }
}

TEMVORA_INSTANTIATE_DB_TEST(DateBoxSqlTest);

} // namespace
} // namespace temvora::test

namespace temvora::test {
namespace {

// The date picker of the bills takes a date typed whole, over a shown date and
// over the blank of a picker holding no date; a text that is no date leaves the
// date it had.
TEST(TypedDatePicker, TakesADateTypedWholeAndKeepsItsDateForANonDate)
{
    struct Case {
        bool blank;    // shows no date (the special value)
        QString typed;
        QDate expected;
    };
    const QDate shown(2026, 12, 18);
    const QDate none(1900, 1, 1);
    const Case cases[] = {
        {false, "20261101", QDate(2026, 11, 1)}, {false, "2026-11-01", QDate(2026, 11, 1)},
        {false, "2026-1-5", QDate(2026, 1, 5)},  {false, "2026/11/1", QDate(2026, 11, 1)},
        {true, "20261101", QDate(2026, 11, 1)},  {true, "2026-1-5", QDate(2026, 1, 5)},
        {false, "20261341", shown},              {true, "2026-13", none},
        {false, "20261301", shown},              {false, "2026-02-30", shown},
        {false, "20260230", shown},              {true, "2026-2-30", none},
        {false, "2024-02-29", QDate(2024, 2, 29)}, {false, "2026.12.31", QDate(2026, 12, 31)},
        {true, "2026-1-15", QDate(2026, 1, 15)}, {false, "2026-11-1", QDate(2026, 11, 1)},
    };
    for (const Case& c : cases) {
        QWidget window;
        auto* box = new TypedDateEdit(shown, &window);
        box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        box->setCalendarPopup(true);
        if (c.blank) {
            box->setMinimumDate(none);
            box->setSpecialValueText(QStringLiteral(" "));
            box->setDate(none);
        }
        auto* next = new QLineEdit(&window);
        next->move(0, 40);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        box->setFocus();
        QTest::keyClicks(box, c.typed);
        next->setFocus(); // leaving the box takes what was typed
        EXPECT_EQ(box->date().toString(Qt::ISODate), c.expected.toString(Qt::ISODate))
            << c.typed.toStdString() << (c.blank ? " over the blank" : "");
    }
}

} // namespace
} // namespace temvora::test
