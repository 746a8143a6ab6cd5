// The numeric input box: the rewrite of set and pasted texts, what typing lets
// through, the caret, the properties, the stored values and the layout.
#include "numinput/NumberText.h"
#include "numinput/txtNum.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace temvora::numinput;

TEST(TiddexRewrite, SetTextIsNormalised)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"007", "0"},       {"0.", "0."},     {"0.5", "0.5"},  {"00.5", "00.5"}, {"-0.5", "-0.5"},
        {"12-", "12"},      {"1-2", "12"},    {"--1", "-1"},   {"-.", "-"},      {"-.5", "-"},
        {"--.5", "-"},      {"1.2.3", "1.23"}, {"1..", "1."},  {".", "."},       {"-", "-"},
        {"", ""},           {".5", ".5"},     {"  12 ", "12"}, {"0012", "0"},    {"-007", "-0"},
        {"NumberText", "NumberText"}, {"1a.b.2", "1a.b2"},
        // Signs and points taken out, blanks left behind them at either end or inside.
        {"--", "-"},        {"- -", "-"},     {"5 -", "5"},    {"-0 -", "-0"},   {"- -.5", "- .5"},
        {"-- -.5", "- .5"}, {"-5 . .", "-5 ."}, {"0 .", "0 ."}, {" -.\t", "-"},  {"\t--.5\n", "-"},
        {"-x.5", "-x.5"},   {"1-.2-.3", "1.23"}, {"-..", "-"},  {".-.", "."},     {"-0.-", "-0."},
        {"\u30000-\u3000", "0"}, {"-\u3000.5", "-\u3000.5"}, {"5\u3000.\u3000.", "5\u3000."},
    };
    txtNum box;
    for (const auto& c : cases) {
        const QString in = QString::fromUtf8(c.in);
        EXPECT_EQ(NormaliseNumberText(in), QString::fromUtf8(c.out)) << c.in;
        box.setText(in);
        EXPECT_EQ(box.Text(), QString::fromUtf8(c.out)) << c.in;
        EXPECT_EQ(box.txtNumber()->cursorPosition(), box.Text().size()) << c.in;
        // The rewrite leaves its own output as it is.
        EXPECT_EQ(NormaliseNumberText(QString::fromUtf8(c.out)), QString::fromUtf8(c.out)) << c.in;
    }
}

// The box rewrites its text again after each rewrite until it stands: every short
// text of signs, points, blanks, digits and a letter gives what those rounds give.
TEST(TiddexRewrite, OneRewriteIsWhereTheBoxsRoundsEnd)
{
    const char16_t alphabet[] = {u'-', u'.', u' ', u'0', u'5', u'a'};
    constexpr int kinds = int(std::size(alphabet));
    for (int length = 0; length <= 6; ++length) {
        int count = 1;
        for (int k = 0; k < length; ++k)
            count *= kinds;
        for (int n = 0; n < count; ++n) {
            QString text;
            for (int k = 0, rest = n; k < length; ++k, rest /= kinds)
                text += QChar(alphabet[rest % kinds]);
            QString rounds = text;
            for (QString next = NormaliseNumberTextOnce(rounds); next != rounds; next = NormaliseNumberTextOnce(rounds))
                rounds = next;
            ASSERT_EQ(NormaliseNumberText(text), rounds) << '"' << text.toStdString() << '"';
        }
    }
}

TEST(TiddexTyping, OnlyNumberKeysEnterAndTheCaretEndsAtTheEnd)
{
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {
        {"05", "0"}, {"-05", "-0"}, {"0.5", "0.5"}, {"1a b2", "12"}, {"-.5", "-5"}, {"1.2.3", "1.23"},
    };
    txtNum box;
    box.show();
    QLineEdit* edit = box.txtNumber();
    for (const auto& c : cases) {
        edit->clear();
        QTest::keyClicks(edit, QString::fromUtf8(c.typed));
        EXPECT_EQ(box.Text(), QString::fromUtf8(c.shown)) << c.typed;
    }
    // A digit typed in the middle takes effect there; the caret then jumps to the end.
    box.setText(QStringLiteral("123"));
    edit->setCursorPosition(1);
    QTest::keyClick(edit, Qt::Key_4);
    EXPECT_EQ(box.Text(), QStringLiteral("1423"));
    EXPECT_EQ(edit->cursorPosition(), 4);
    edit->setCursorPosition(2);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(box.Text(), QStringLiteral("123"));
    EXPECT_EQ(edit->cursorPosition(), 3);

    // Ctrl+V, Ctrl+X, Ctrl+Z and Enter do nothing; Shift+Insert pastes through the rewrite.
    QApplication::clipboard()->setText(QStringLiteral(" 4.5.6 "));
    edit->selectAll();
    for (Qt::Key k : {Qt::Key_V, Qt::Key_X, Qt::Key_Z})
        QTest::keyClick(edit, k, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(box.Text(), QStringLiteral("123"));
    edit->clear();
    QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(box.Text(), QStringLiteral("4.56"));
}

TEST(TiddexShell, PropertiesLayoutAndStoredValues)
{
    txtNum box;
    EXPECT_EQ(box.Text(), QStringLiteral("123"));
    EXPECT_FALSE(box.txtNumber()->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_FALSE(box.property("MultiLine").toBool());
    EXPECT_EQ(box.property("ScrollBars").toInt(), 0);

    QSignalSpy changed(&box, &txtNum::propertyChanged);
    box.setProperty("Text", QStringLiteral("0012"));
    EXPECT_EQ(box.property("Text").toString(), QStringLiteral("0"));
    box.setProperty("BackColor", 0x000000FFu);
    EXPECT_EQ(box.txtNumber()->palette().color(QPalette::Base), QColor(255, 0, 0));
    box.setProperty("Enabled", false);
    ASSERT_EQ(changed.count(), 3);
    EXPECT_EQ(changed.at(0).at(0).toString(), QStringLiteral("Text"));
    EXPECT_EQ(changed.at(2).at(0).toString(), QStringLiteral("Enabled"));
    // The control is disabled; the inner box keeps its own setting.
    EXPECT_FALSE(box.isEnabled());
    EXPECT_FALSE(box.txtNumber()->testAttribute(Qt::WA_ForceDisabled));
    EXPECT_TRUE(box.txtNumber()->isEnabledTo(&box));

    box.show();
    box.resize(2000, 500);
    EXPECT_EQ(box.txtNumber()->geometry(), QRect(0, 0, 1998, 490));

    // Stored values: defaults are not stored, others come back as they went in.
    const QFont ambient(QStringLiteral("Sans"), 9);
    txtNum fresh;
    fresh.readProperties({}, ambient);
    EXPECT_EQ(fresh.Text(), QStringLiteral("NumberText"));
    EXPECT_TRUE(fresh.writeProperties(ambient).isEmpty());
    const QVariantMap bag = box.writeProperties(ambient);
    EXPECT_EQ(bag.value(QStringLiteral("Text")).toString(), QStringLiteral("0"));
    EXPECT_EQ(bag.value(QStringLiteral("Enabled")).toBool(), false);
    EXPECT_FALSE(bag.contains(QStringLiteral("ForeColor")));
    txtNum restored;
    restored.readProperties(bag, ambient);
    EXPECT_EQ(restored.writeProperties(ambient), bag);
}
