// The forms' command buttons, driven by the keyboard as an operator would.
#include "formkit/CommandButton.h"

#include "core/ResText.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace temvora;

namespace {

// Drives two command buttons by keyboard inside a real dialog and counts the presses. The fixture
// builds a text field and both buttons, connects each click to a counter and returns once the
// dialog is active, because focus and key handling depend on that. The tests then send keys and
// read the counters after a wait, or grab the button's image and compare pixels.
struct ButtonForm {
    // Declared first because the initializers below use it as parent. Their creation order is also
    // the Tab chain the first test walks: field, ok, exit.
    QDialog dialog;
    QLineEdit* field = new QLineEdit(&dialog);
    CommandButton* ok = MakeCommandButton(&dialog, QStringLiteral("imgOK"), QStringLiteral("确定"), QString(), 30417);
    CommandButton* exit = MakeCommandButton(&dialog, QStringLiteral("imgExit"), QStringLiteral("退出"));
    int okClicks = 0;
    int exitClicks = 0;
    ButtonForm()
    {
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(field);
        layout->addWidget(ok);
        layout->addWidget(exit);
        QObject::connect(ok, &QPushButton::clicked, [this] { ++okClicks; });
        QObject::connect(exit, &QPushButton::clicked, [this] { ++exitClicks; });
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        // EXPECT rather than ASSERT, since ASSERT returns from the enclosing function and cannot
        // be used in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
    }
};

} // namespace

TEST(CommandButton, TakesTheFocusAndAnswersSpaceAndEnter)
{
    ButtonForm f;
    f.field->setFocus();
    QTest::keyClick(f.field, Qt::Key_Tab);
    ASSERT_TRUE(f.ok->hasFocus()) << "a command button is reached with Tab";
    QTest::keyClick(f.ok, Qt::Key_Space);
    // An animated click is emitted from a timer after the key event, so the counter is right only
    // once the event loop has run.
    QTest::qWait(300); // animateClick
    EXPECT_EQ(f.okClicks, 1);
    QTest::keyClick(f.ok, Qt::Key_Return);
    QTest::qWait(300);
    EXPECT_EQ(f.okClicks, 2);
    QTest::keyClick(f.ok, Qt::Key_Tab);
    ASSERT_TRUE(f.exit->hasFocus());
    QTest::keyClick(f.exit, Qt::Key_Enter);
    QTest::qWait(300);
    EXPECT_EQ(f.exitClicks, 1);
    // Still 2: Enter on exit pressed only the button with the focus.
    EXPECT_EQ(f.okClicks, 2);
    f.ok->setEnabled(false);
    f.ok->setFocus();
    QTest::keyClick(f.ok, Qt::Key_Return);
    QTest::qWait(300);
    EXPECT_EQ(f.okClicks, 2) << "a disabled button does nothing";
}

TEST(CommandButton, EnterInATextBoxNeverPressesAButton)
{
    ButtonForm f;
    f.field->setFocus();
    QTest::keyClick(f.field, Qt::Key_Return);
    QTest::qWait(300);
    EXPECT_EQ(f.okClicks + f.exitClicks, 0);
    EXPECT_TRUE(f.dialog.isVisible()) << "no default button closed the dialog";
    // A QPushButton in a QDialog is autoDefault unless told otherwise, and the dialog clicks such
    // a button when Enter comes up from a text box.
    EXPECT_FALSE(f.ok->isDefault());
    EXPECT_FALSE(f.ok->autoDefault());
}

TEST(CommandButton, ReadsAsAButtonAndMarksItsFocus)
{
    ButtonForm f;
    // The caption of a string-table id follows the run's language.
    EXPECT_EQ(f.ok->text(), FindResString(30417).value_or(QString()));
    EXPECT_EQ(f.ok->property("Tag").toString(), QStringLiteral("[30417]"));
    // Not hovered and without the focus, the button still shows a frame: its edge
    // differs from the form's background around it.
    f.field->setFocus();
    const QImage plain = f.ok->grab().toImage();
    const QColor fill = plain.pixelColor(6, plain.height() / 2);
    // The three channel differences are added up: greys 240 and 225 give 45 and differ, 240 and
    // 230 give 30 and do not.
    const auto differs = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) >= 40;
    };
    bool framed = false;
    for (int y = 0; y < 4 && !framed; ++y) {
        int count = 0;
        // A tenth is cut off at each end to keep the corners out. At width 100, x runs from 10 to
        // 89, and 56 of those 80 pixels must differ in one row.
        const int from = plain.width() / 10, to = plain.width() - from;
        for (int x = from; x < to; ++x)
            count += differs(plain.pixelColor(x, y), fill) ? 1 : 0;
        framed = count >= (to - from) * 7 / 10;
    }
    EXPECT_TRUE(framed) << "the top edge of the button is not drawn apart from its face";
    // With the focus the button is drawn differently (the focus mark).
    f.ok->setFocus();
    const QImage focused = f.ok->grab().toImage();
    EXPECT_NE(plain, focused);
}
