// The key filter: input classes and the GBK byte limit, for typed keys, input-method
// commits and paste alike.
#include "formkit/KeyFilter.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

using namespace temvora;

TEST(KeyFilter, InputClassesAndLimit)
{
    const struct {
        const char* dataField;
        int maxBytes;
        const char* before;
        const char* after;
        bool accepted;
    } cases[] = {
        // 1 and 3: digits and one decimal point
        {"1", 0, "12", "12.", true},
        {"1", 0, "12.", "12.5", true},
        {"1", 0, "12.5", "12.5.", false},
        {"3", 0, "12.5", "1.2.5", false},
        {"1", 0, "12", "-12", false},
        {"3", 0, "12", "1-2", false},
        {"1", 0, "12", "12a", false},
        {"1", 0, "12", "12资", false},
        {"1", 0, "12.5", "12.53.4", false}, // a paste bringing a second point
        {"1", 0, "1.5", "2", true},         // the point replaced with the rest
        // 2 and 4: digits
        {"2", 0, "1", "12", true},
        {"4", 0, "1", "1.", false},
        {"2", 0, "1", "1'", false},
        // 6: digits and minus signs anywhere
        {"6", 0, "12", "-12", true},
        {"6", 0, "-12", "--12", true},
        {"6", 0, "12", "1-2", true},
        {"6", 0, "12", "12.", false},
        // 7: anything but ' . , ;
        {"7", 0, "ab", "ab'", false},
        {"7", 0, "ab", "ab.", false},
        {"7", 0, "ab", "ab,", false},
        {"7", 0, "ab", "ab;", false},
        {"7", 0, "ab", "abc", true},
        {"7", 0, "ab", "ab资产", true},
        {"7", 0, "ab", "ab，。", true}, // full-width punctuation is another character
        // another first character: anything but the apostrophe
        {"x", 0, "ab", "ab'", false},
        {"fName", 0, "ab", "ab.", true},
        // no data field: anything, the apostrophe included
        {"", 0, "ab", "ab'", true},
        {"", 0, "", "O'Neil", true},
        // the byte limit
        {"", 10, "abcdefgh", "abcdefgh资", true},   // exactly 10 bytes
        {"", 10, "abcdefghi", "abcdefghi资", false}, // would be 11 bytes
        {"", 10, "abcdefgh资", "abcdefgh资a", false},
        {"", 10, "abcdefghi", "abcdefghij", true},
        {"7", 4, "ab", "ab资", true},
        {"", 0, "abcdefghijkl", "abcdefghijklm", true}, // no limit
        // deletions always pass
        {"2", 0, "abc", "ab", true},
        {"", 4, "abcdefgh", "abcdefg", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FilterKeyPress(QString::fromUtf8(c.dataField), c.maxBytes, QString::fromUtf8(c.before),
                                 QString::fromUtf8(c.after)),
                  c.accepted)
            << c.dataField << " " << c.maxBytes << " '" << c.before << "' -> '" << c.after << "'";
    }
}

namespace {

QLineEdit* filteredEdit(QWidget* parent, const char* dataField, int maxBytes)
{
    auto* e = new QLineEdit(parent);
    e->setProperty("DataField", QString::fromUtf8(dataField));
    e->setProperty("MaxLength", maxBytes);
    return e;
}

void commit(QWidget* w, const QString& text)
{
    QInputMethodEvent ev;
    ev.setCommitString(text);
    QCoreApplication::sendEvent(w, &ev);
}

} // namespace

TEST(KeyFilter, TypedKeysInAClassBox)
{
    QWidget form;
    QLineEdit* money = filteredEdit(&form, "1", 0);
    InstallKeyFilters(&form);
    QTest::keyClicks(money, QStringLiteral("12.5"));
    EXPECT_EQ(money->text(), QStringLiteral("12.5"));
    QTest::keyClicks(money, QStringLiteral(".-a"));
    EXPECT_EQ(money->text(), QStringLiteral("12.5"));
    QTest::keyClick(money, Qt::Key_Backspace);
    EXPECT_EQ(money->text(), QStringLiteral("12."));
    QTest::keyClick(money, Qt::Key_Return); // Enter passes
    EXPECT_EQ(money->text(), QStringLiteral("12."));
}

TEST(KeyFilter, InputMethodCommitsAreFiltered)
{
    QWidget form;
    QLineEdit* digits = filteredEdit(&form, "2", 0);
    QLineEdit* name = filteredEdit(&form, "", 10);
    QLineEdit* nine = filteredEdit(&form, "", 10);
    InstallKeyFilters(&form);

    commit(digits, QStringLiteral("资"));
    EXPECT_TRUE(digits->text().isEmpty());

    QTest::keyClicks(name, QStringLiteral("abcdefgh"));
    commit(name, QStringLiteral("资"));
    EXPECT_EQ(name->text(), QStringLiteral("abcdefgh资")); // 10 bytes: fits
    QTest::keyClicks(name, QStringLiteral("x"));
    commit(name, QStringLiteral("产"));
    EXPECT_EQ(name->text(), QStringLiteral("abcdefgh资")); // full: every key refused
    QTest::keyClick(name, Qt::Key_Backspace);
    EXPECT_EQ(name->text(), QStringLiteral("abcdefgh"));

    QTest::keyClicks(nine, QStringLiteral("abcdefghi"));
    commit(nine, QStringLiteral("资"));
    EXPECT_EQ(nine->text(), QStringLiteral("abcdefghi")); // one byte over: refused
    QTest::keyClicks(nine, QStringLiteral("j"));
    EXPECT_EQ(nine->text(), QStringLiteral("abcdefghij"));
}

TEST(KeyFilter, PasteIsFiltered)
{
    QWidget form;
    QLineEdit* money = filteredEdit(&form, "3", 0);
    QLineEdit* code = filteredEdit(&form, "7", 6);
    InstallKeyFilters(&form);
    QGuiApplication::clipboard()->setText(QStringLiteral("3.4"));
    money->setText(QStringLiteral("12.5")); // text set by the program is not filtered
    money->end(false);
    money->paste();
    EXPECT_EQ(money->text(), QStringLiteral("12.5"));
    money->clear();
    money->paste();
    EXPECT_EQ(money->text(), QStringLiteral("3.4"));

    QGuiApplication::clipboard()->setText(QStringLiteral("A;B"));
    code->paste();
    EXPECT_TRUE(code->text().isEmpty());
    QGuiApplication::clipboard()->setText(QStringLiteral("资产"));
    code->paste();
    EXPECT_EQ(code->text(), QStringLiteral("资产"));
}

// A paste longer than the box's limit keeps its beginning, up to the last whole
// character that fits, and the status line says it was cut; a paste with a
// character the class refuses is still refused whole.
TEST(KeyFilter, LongPasteIsCutAtTheLimitAndTold)
{
    QMainWindow main;
    auto* form = new QWidget;
    main.setCentralWidget(form);
    QStatusBar* status = main.statusBar();
    QLineEdit* name = filteredEdit(form, "", 50);
    QLineEdit* code = filteredEdit(form, "7", 6);
    QPlainTextEdit* memo = new QPlainTextEdit(form);
    memo->setProperty("MaxLength", 9);
    InstallKeyFilters(form);
    main.show();

    QGuiApplication::clipboard()->setText(QString(10000, QLatin1Char('x')));
    name->paste();
    EXPECT_EQ(name->text(), QString(50, QLatin1Char('x')));
    EXPECT_TRUE(status->currentMessage().contains(QStringLiteral("50"))) << status->currentMessage().toStdString();

    status->clearMessage();
    QGuiApplication::clipboard()->setText(QStringLiteral("资产编号"));
    code->setText(QStringLiteral("a"));
    code->end(false);
    code->paste(); // 1 + 8 bytes in a 6-byte box: two characters fit, never half of one
    EXPECT_EQ(code->text(), QStringLiteral("a资产"));
    EXPECT_EQ(code->cursorPosition(), 3);
    EXPECT_FALSE(status->currentMessage().isEmpty());
    QTest::keyClicks(code, QStringLiteral("b")); // full: a typed key is refused as before, without a word
    EXPECT_EQ(code->text(), QStringLiteral("a资产b"));
    QTest::keyClicks(code, QStringLiteral("c"));
    EXPECT_EQ(code->text(), QStringLiteral("a资产b"));

    code->clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("资产;编号"));
    code->paste();
    EXPECT_TRUE(code->text().isEmpty());

    QGuiApplication::clipboard()->setText(QStringLiteral("资产编号"));
    memo->setPlainText(QStringLiteral("ab"));
    QTextCursor end = memo->textCursor();
    end.movePosition(QTextCursor::End);
    memo->setTextCursor(end);
    memo->paste(); // 2 + 8 bytes in 9
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("ab资产编"));
    EXPECT_EQ(memo->textCursor().position(), 5);
}

TEST(KeyFilter, ProgramTextStaysEditable)
{
    QWidget form;
    QLineEdit* digits = filteredEdit(&form, "2", 3);
    InstallKeyFilters(&form);
    digits->setText(QStringLiteral("abcd")); // a stored value outside the class and limit
    EXPECT_EQ(digits->text(), QStringLiteral("abcd"));
    EXPECT_TRUE(digits->hasAcceptableInput());
    QTest::keyClick(digits, Qt::Key_Backspace);
    EXPECT_EQ(digits->text(), QStringLiteral("abc"));
    QTest::keyClicks(digits, QStringLiteral("1"));
    EXPECT_EQ(digits->text(), QStringLiteral("abc")); // the limit still holds
}

TEST(KeyFilter, ComboBoxesAndMultiLineBoxes)
{
    QWidget form;
    auto* digits = new QComboBox(&form);
    digits->setEditable(true);
    digits->setProperty("DataField", QStringLiteral("2"));
    auto* any = new QComboBox(&form);
    any->setEditable(true);
    auto* memo = new QPlainTextEdit(&form);
    memo->setProperty("MaxLength", 4);
    auto* count = new QSpinBox(&form);
    InstallKeyFilters(&form);
    InstallKeyFilters(&form); // twice is harmless

    QTest::keyClicks(digits, QStringLiteral("1a2"));
    EXPECT_EQ(digits->currentText(), QStringLiteral("12"));
    QTest::keyClicks(any, QStringLiteral("it's"));
    EXPECT_EQ(any->currentText(), QStringLiteral("it's"));

    QTest::keyClicks(memo, QStringLiteral("abcdef"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("abcd"));
    memo->setPlainText(QStringLiteral("longer text")); // set by the program
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("longer text"));

    count->selectAll();
    QTest::keyClicks(count, QStringLiteral("42"));
    EXPECT_EQ(count->value(), 42); // the spin box keeps its own validator
}
