// Tag words: enabling and clearing the controls that carry a word.
#include "formkit/ControlsByTag.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace temvora;

// Checks how words in a control's Tag property select it, and what enabling or clearing by word
// does to each kind of control. TagHasWord is tested alone on a table of tags. SetControlsByTag is
// then run on a small form whose controls carry different word combinations, so that each call has
// both controls it must change and controls it must leave alone.
TEST(ControlsByTag, WordsNeedBothBars)
{
    // Neighbouring words share one bar, so |enabled| and |temp| are both found in
    // "|enabled|temp|".
    const struct { const char* tag; const char* word; bool carries; } cases[] = {
        {"#width|save|enabled|temp|", "|enabled|", true},
        {"#width|save|enabled|temp|", "|temp|", true},
        {"#width|save|enabled|temp|", "|save|", true},
        {"|save|enabled", "|enabled|", false},  // no closing bar
        {"enabled|", "|enabled|", false},
        {"|Enabled|", "|enabled|", false},       // letter case counts
        {"", "|temp|", false},
        {"#height#width[20229]", "|enabled|", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TagHasWord(QString::fromUtf8(c.tag), QString::fromUtf8(c.word)), c.carries) << c.tag << " " << c.word;
}

namespace {

// name and kind sit inside the group box, the others directly on the form, so a call on the form
// has to reach nested controls too.
struct Form {
    QWidget form;
    QGroupBox* frame = new QGroupBox(&form);
    QLineEdit* name = new QLineEdit(frame);
    QLineEdit* code = new QLineEdit(&form);
    QComboBox* kind = new QComboBox(frame);
    QComboBox* empty = new QComboBox(&form);
    QDateTimeEdit* date = new QDateTimeEdit(&form);
    QPushButton* button = new QPushButton(&form);

    Form()
    {
        name->setProperty("Tag", QStringLiteral("|save|enabled|temp|"));
        code->setProperty("Tag", QStringLiteral("|save|"));
        kind->setProperty("Tag", QStringLiteral("|enabled|temp|"));
        kind->addItems({QStringLiteral("甲"), QStringLiteral("乙")});
        // The second entry is selected so that the -1 expected after clearing can only come from
        // the clear.
        kind->setCurrentIndex(1);
        empty->setProperty("Tag", QStringLiteral("|temp|"));
        empty->setEditable(true);
        empty->setEditText(QStringLiteral("kept"));
        date->setProperty("Tag", QStringLiteral("|temp|"));
        date->setDateTime(QDateTime(QDate(2001, 2, 3), QTime(4, 5)));
        button->setProperty("Tag", QStringLiteral("|enabled|temp|"));
        button->setText(QStringLiteral("OK"));
        name->setText(QStringLiteral("资产"));
        code->setText(QStringLiteral("A1"));
    }
};

} // namespace

TEST(ControlsByTag, EnableSetsStateAndFieldBackground)
{
    Form f;
    ASSERT_TRUE(SetControlsByTag(&f.form, TagEnable, QStringLiteral("|enabled|"), false));
    EXPECT_FALSE(f.name->isEnabled());
    EXPECT_FALSE(f.kind->isEnabled());
    EXPECT_FALSE(f.button->isEnabled());
    // code carries only |save|, so disabling by |enabled| passes it by.
    EXPECT_TRUE(f.code->isEnabled());
    EXPECT_EQ(f.name->palette().color(QPalette::Base), QColor(224, 224, 224));
    EXPECT_EQ(f.kind->palette().color(QPalette::Base), QColor(224, 224, 224));

    ASSERT_TRUE(SetControlsByTag(&f.form, TagEnable, QStringLiteral("|enabled|"), true));
    EXPECT_TRUE(f.name->isEnabled());
    EXPECT_TRUE(f.button->isEnabled());
    // Enabling has to take the grey 224 away again, back to the colour the application's palette
    // gives this field.
    EXPECT_EQ(f.name->palette().color(QPalette::Base), QApplication::palette(f.name).color(QPalette::Base));
}

TEST(ControlsByTag, ClearEmptiesTextDeselectsAndSetsDatesToNow)
{
    Form f;
    // The second of margin covers fractions that the date box may drop. The starting date in 2001
    // would fail the comparison.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    ASSERT_TRUE(SetControlsByTag(&f.form, TagClear, QStringLiteral("|temp|"), false));
    EXPECT_TRUE(f.name->text().isEmpty());
    EXPECT_EQ(f.code->text(), QStringLiteral("A1"));      // no |temp|
    EXPECT_EQ(f.kind->currentIndex(), -1);
    EXPECT_EQ(f.empty->currentText(), QStringLiteral("kept")); // no entries: left alone
    EXPECT_GE(f.date->dateTime(), before);
    EXPECT_EQ(f.button->text(), QStringLiteral("OK"));       // other controls unchanged
}

TEST(ControlsByTag, OtherActionsDoNothing)
{
    Form f;
    // Both words do match controls on the form, so the unchanged name field shows that the action
    // codes 3 and 0 were what stopped the call.
    EXPECT_FALSE(SetControlsByTag(&f.form, 3, QStringLiteral("|temp|"), false));
    EXPECT_FALSE(SetControlsByTag(&f.form, 0, QStringLiteral("|enabled|"), false));
    EXPECT_EQ(f.name->text(), QStringLiteral("资产"));
    EXPECT_TRUE(f.name->isEnabled());
}
