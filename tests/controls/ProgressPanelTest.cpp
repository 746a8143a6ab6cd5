// The progress bar's drawing rules, the panels' design defaults, and a long loop
// behind a progress panel that the operator cancels half-way.
#include "MessageRecorder.h"

#include "controls/ControlSupport.h"
#include "controls/ProgressSession.h"
#include "controls/uclProgressBar.h"
#include "controls/uclProgressOnlyCaption.h"
#include "controls/uclProgressWithCaption.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include <limits>

namespace temvora::test {
namespace {

// Checks a progress bar, the two panels that show progress or a waiting text, and the session
// object that runs a loop behind them. The bar works out its width and its caption separately, so
// one can stay as it was while the other changes. A session shows the panel and disables the
// form's other controls when it is constructed, and undoes both when it is destroyed. In between,
// step() advances the bar, lets waiting clicks through and returns false once a cancel is
// confirmed. Questions to the operator are answered from a list the test fills beforehand.
TEST(ProgressBar, BarAndCaptionFollowValueOverMaxValue)
{
    struct Case {
        int min, max, value;
        int barWidth;      // of a 400-pixel bar
        const char* caption;
    };
    // Widths are cut to whole pixels while captions are rounded to one decimal: 2 of 3 gives 400 *
    // 2 / 3 = 266 pixels but "66.7%". In the fourth case 75 of 100 gives 300 pixels; counting from
    // the minimum of 50 would give 200.
    const Case cases[] = {
        {0, 200, 50, 100, "25.0%"},
        {0, 100, 100, 400, "100.0%"},
        {0, 100, 150, 400, "150.0%"}, // the bar never grows past the background
        {50, 100, 75, 300, "75.0%"},  // MinValue plays no part
        {0, 3, 1, 133, "33.3%"},
        {0, 3, 2, 266, "66.7%"},
        {0, 100, 0, 0, "0.0%"},
    };
    for (const Case& c : cases) {
        uclProgressBar bar;
        bar.resize(400, 18);
        bar.show();
        bar.setMinValue(c.min);
        bar.setMaxValue(c.max);
        // The value goes in last, so the final drawing is worked out with the maximum of this
        // case.
        bar.setValue(c.value);
        EXPECT_EQ(bar.barWidth(), c.barWidth) << c.value << "/" << c.max;
        EXPECT_EQ(bar.caption(), QLatin1String(c.caption)) << c.value << "/" << c.max;
    }
}

TEST(ProgressBar, ValuesItCannotDrawLeaveTheirPartAsItWas)
{
    uclProgressBar bar;
    bar.resize(400, 18);
    bar.show();
    bar.setValue(40);
    ASSERT_EQ(bar.caption(), "40.0%");

    // With a maximum of 0 there is no ratio to draw. The 80 is stored, but the bar keeps the 160
    // pixels and the caption the "40.0%" that the value 40 gave.
    bar.setMaxValue(0);
    bar.setValue(80);
    EXPECT_EQ(bar.Value(), 80);
    EXPECT_EQ(bar.barWidth(), 160);
    EXPECT_EQ(bar.caption(), "40.0%");
    bar.resize(300, 18); // a resize with MaxValue 0 shows an empty bar
    EXPECT_EQ(bar.barWidth(), 0);

    bar.setMaxValue(100);
    // The bar is now 300 pixels wide, so 50 of 100 draws 150 pixels, the width that the negative
    // value then leaves alone.
    bar.setValue(50);
    bar.setValue(-25); // the bar stays, the caption says what was written
    EXPECT_EQ(bar.barWidth(), 150);
    EXPECT_EQ(bar.caption(), "-25.0%");

    bar.setMaxValue(std::numeric_limits<int>::max());
    bar.setValue(std::numeric_limits<int>::max() / 2); // x100 does not fit 32 bits
    EXPECT_EQ(bar.caption(), "-25.0%");
    // The largest int is odd, so its half is rounded down and the ratio falls just short of one
    // half. Cut to whole pixels that may give 149, hence the tolerance of 1.
    EXPECT_NEAR(bar.barWidth(), 150, 1); // the bar still follows
}

TEST(ProgressBar, DesignColours)
{
    uclProgressBar bar;
    EXPECT_EQ(bar.BarBackGroundColor(), BgrColor(0xE0E0E0));
    EXPECT_EQ(bar.BarColor(), BgrColor(0xFF0000));
    EXPECT_EQ(bar.CaptionColor(), QColor(255, 0, 0));
    EXPECT_EQ(bar.MaxValue(), 100);
    EXPECT_EQ(bar.Value(), 0);
}

TEST(ProgressPanel, APanelWithoutSettingsShowsItsDesign)
{
    uclProgressWithCaption panel;
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    EXPECT_EQ(panel.Caption(), QStringLiteral("正在保存，请稍候..."));
    EXPECT_EQ(panel.progressBar()->caption(), "30.0%");
    EXPECT_EQ(panel.BarColor(), QColor(0x80, 0x80, 0xFF));
    EXPECT_EQ(panel.CaptionColor(), QColor(0, 0, 0xFF));
    EXPECT_TRUE(panel.toolbar()->isVisible());
    // Until a setter is called, the properties and the widgets differ: the button reads "Cancel"
    // on a visible toolbar, while the properties report 取消 and not visible. Both sides are fixed
    // here, so a change that brings them into line fails this test.
    EXPECT_EQ(panel.cancelButton()->text(), "Cancel");
    EXPECT_FALSE(panel.CancelButtonVisible());
    EXPECT_EQ(panel.CancelButtonCaption(), QStringLiteral("取消"));
    EXPECT_EQ(panel.size(), QSize(Twips(5775), Twips(1185)));
    panel.resize(800, 400); // the host cannot resize the panel
    EXPECT_EQ(panel.size(), QSize(Twips(5775), Twips(1185)));

    uclProgressOnlyCaption waiting;
    EXPECT_EQ(waiting.Caption(), QStringLiteral("正在保存，请稍候..."));
    EXPECT_EQ(waiting.size(), QSize(Twips(5775), Twips(930)));
}

TEST(ProgressPanel, TheCancelButtonAndTheBarCanBeHidden)
{
    uclProgressWithCaption panel;
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    // The property already reports this caption, yet the button still reads "Cancel". A setter
    // that returned early on an equal value would never reach the button.
    panel.setCancelButtonCaption(QStringLiteral("取消"));
    EXPECT_EQ(panel.cancelButton()->text(), QStringLiteral("取消"));
    panel.SetBarVisible(false);
    EXPECT_FALSE(panel.progressBar()->isVisible());
    EXPECT_TRUE(panel.title()->isVisible());
    EXPECT_TRUE(panel.toolbar()->isVisible());
    // CancelButtonVisible() is false from the start, so here too the setter has to act on a value
    // that does not change.
    panel.setCancelButtonVisible(false);
    EXPECT_FALSE(panel.toolbar()->isVisible());
    EXPECT_TRUE(panel.CancelButtonVisible() == false);
}

// The cancel button is drawn whole, inside its toolbar and the panel, whatever
// caption the host gives it.
TEST(ProgressPanel, TheCancelButtonIsDrawnWhole)
{
    uclProgressWithCaption panel;
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    // The empty string stands for the design caption, which is measured first without calling the
    // setter.
    for (const QString& caption : {QString(), QStringLiteral("取消"), QStringLiteral("Cancel the run")}) {
        if (!caption.isEmpty())
            panel.setCancelButtonCaption(caption);
        // A new caption changes the button's size hint, and the layout may follow only when events
        // are processed, so the geometry is read after that.
        QCoreApplication::processEvents();
        QWidget* button = panel.toolbar()->widgetForAction(panel.cancelButton());
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible()) << caption.toStdString();
        // A widget's geometry is relative to its parent. The button has to be mapped into the
        // panel for this check, while the toolbar check below can use geometry() as it is.
        const QRect inPanel(button->mapTo(&panel, QPoint(0, 0)), button->size());
        EXPECT_TRUE(panel.rect().contains(inPanel)) << caption.toStdString();
        EXPECT_GE(button->width(), button->sizeHint().width()) << caption.toStdString();
        EXPECT_TRUE(panel.toolbar()->rect().contains(button->geometry())) << caption.toStdString();
    }
}

TEST(ProgressPanel, EveryToolbarClickRaisesCancelClick)
{
    uclProgressWithCaption panel;
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    // The spy records nothing from before it is attached, so it comes ahead of the click.
    QSignalSpy spy(&panel, &uclProgressWithCaption::CancelClick);
    QTest::mouseClick(panel.toolbar()->widgetForAction(panel.cancelButton()), Qt::LeftButton);
    ASSERT_EQ(spy.count(), 1);
    // The signal carries the action that was clicked, and a host can tell buttons apart by its
    // object name, which does not depend on the caption.
    EXPECT_EQ(spy.at(0).at(0).value<QAction*>()->objectName(), "cancel");
}

// A form with a start button, another field and a hidden progress panel.
class LongRunForm : public QWidget {
public:
    LongRunForm()
    {
        // Children created with the form as parent are deleted by it, so the class needs no
        // destructor.
        start = new QPushButton("start", this);
        field = new QLineEdit(this);
        field->move(0, 30);
        panel = new uclProgressWithCaption(this);
        panel->move(0, 60);
        panel->hide();
        resize(420, 160);
    }
    QPushButton* start;
    QLineEdit* field;
    uclProgressWithCaption* panel;
};

// A mouse click that arrives with the next batch of window events, as the
// operator's does while a loop runs.
void postClick(QWidget* target)
{
    // Posting only queues the events, whereas QTest::mouseClick would deliver them at once, before
    // the loop reaches step(). Qt takes ownership of posted events, so they are not deleted here.
    const QPointF at = QRectF(target->rect()).center();
    const QPointF global = target->mapToGlobal(at);
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                        Qt::LeftButton, Qt::NoModifier));
    // A button fires on press and release together. By the time of the release no button is held
    // down, hence NoButton for the state.
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                        Qt::NoButton, Qt::NoModifier));
}

class ProgressSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    QWidget* cancelButton() { return form.panel->toolbar()->widgetForAction(form.panel->cancelButton()); }

    LongRunForm form;
    // A question uses up an answer pushed here, so the answer has to be in place before the call
    // that asks.
    MessageRecorder boxes;
};

TEST_F(ProgressSessionTest, ACancelClickedMidLoopStopsTheLoopAfterConfirmation)
{
    int starts = 0;
    QObject::connect(form.start, &QPushButton::clicked, [&starts] { ++starts; });
    int steps = 0;
    {
        // The inner block ends the run before the last checks, which look at what its destructor
        // restored.
        ProgressSession run(&form, form.panel, 100, QStringLiteral("正在打印，请稍候..."));
        ASSERT_TRUE(run.started());
        EXPECT_TRUE(form.panel->isVisible());
        EXPECT_EQ(form.panel->Caption(), QStringLiteral("正在打印，请稍候..."));
        EXPECT_EQ(form.panel->MaxValue(), 100);
        for (int i = 0; i < 100; ++i) {
            ++steps;
            if (i == 10) {
                // The operator first clicks the form's own button, then Cancel,
                // and says "No" when asked, then Cancel again and says "Yes".
                postClick(form.start);
                postClick(cancelButton());
                // Pushing the answer after posting the click is early enough, because the click is
                // not delivered until run.step() below.
                boxes.answers.push_back(MsgResult::No);
            }
            if (i == 20) {
                postClick(cancelButton());
                boxes.answers.push_back(MsgResult::Yes);
            }
            // The form's other controls are held while the loop runs.
            EXPECT_FALSE(form.start->isEnabled());
            EXPECT_FALSE(form.field->isEnabled());
            // The cancel button sits inside the form that is being held, so it has to be left out
            // of the disabling or the run could not be stopped.
            EXPECT_TRUE(cancelButton()->isEnabled());
            if (!run.step())
                break;
        }
        EXPECT_TRUE(run.cancelled());
        // The second click is posted at i == 20, the 21st pass. That step still counts although it
        // returns false, so the bar ends at 21 of 100.
        EXPECT_EQ(run.stepsDone(), 21);
        EXPECT_EQ(form.panel->Value(), 21);
        EXPECT_EQ(form.panel->progressBar()->caption(), "21.0%");
    }
    EXPECT_EQ(steps, 21);
    EXPECT_EQ(boxes.count(), 2);
    EXPECT_TRUE(boxes.contains(QStringLiteral("要取消当前操作吗？")));
    EXPECT_EQ(starts, 0); // the click on the held button started nothing
    // Afterwards the panel is gone and the form is back.
    EXPECT_FALSE(form.panel->isVisible());
    EXPECT_TRUE(form.start->isEnabled());
    EXPECT_TRUE(form.field->isEnabled());
    EXPECT_FALSE(ProgressSession::isBusy(&form));
}

TEST_F(ProgressSessionTest, ASecondRunCannotStartInsideTheFirst)
{
    ProgressSession outer(&form, form.panel, 5);
    ASSERT_TRUE(outer.started());
    EXPECT_TRUE(ProgressSession::isBusy(&form));
    {
        // A refused session reports it through started(), and its step() returns false, so a loop
        // driven by step() ends at the first pass.
        ProgressSession inner(&form, form.panel, 99);
        EXPECT_FALSE(inner.started());
        EXPECT_FALSE(inner.step());
    }
    // The refused run touched nothing of the running one.
    EXPECT_EQ(form.panel->MaxValue(), 5);
    // The inner session has been destroyed by now. Its destructor must restore nothing, or the
    // panel would vanish and the form come alive under the outer run.
    EXPECT_TRUE(form.panel->isVisible());
    EXPECT_FALSE(form.start->isEnabled());
    EXPECT_TRUE(outer.step());
}

TEST_F(ProgressSessionTest, ClosingTheFormAsksToCancelInsteadOfClosing)
{
    ProgressSession run(&form, form.panel, 10);
    boxes.answers.push_back(MsgResult::No);
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(run.cancelled());
    boxes.answers.push_back(MsgResult::Yes);
    // Even after a Yes the form stays open: the answer cancels the run, and the loop learns of it
    // from its next step(), which returns false.
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(run.cancelled());
    EXPECT_FALSE(run.step());
}

TEST_F(ProgressSessionTest, ARunThatCannotStopHidesTheButton)
{
    ProgressSession::Options options;
    options.cancellable = false;
    ProgressSession run(&form, form.panel, 3, QString(), options);
    EXPECT_FALSE(form.panel->toolbar()->isVisible());
    // On a run that is not cancellable the request is dropped before any question is asked, so no
    // answer is queued here.
    run.requestCancel();
    EXPECT_FALSE(run.cancelled());
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(ProgressSessionTest, TheWaitingPanelHoldsTheFormToo)
{
    auto* waiting = new uclProgressOnlyCaption(&form);
    waiting->hide();
    {
        // A panel without a bar has no maximum to set, so this constructor takes just the text,
        // and keepAlive() is called where a counted loop would call step().
        ProgressSession run(&form, waiting, QStringLiteral("正在导出..."));
        ASSERT_TRUE(run.started());
        EXPECT_TRUE(waiting->isVisible());
        EXPECT_EQ(waiting->Caption(), QStringLiteral("正在导出..."));
        EXPECT_FALSE(form.start->isEnabled());
        EXPECT_TRUE(run.keepAlive());
    }
    EXPECT_FALSE(waiting->isVisible());
    EXPECT_TRUE(form.start->isEnabled());
}

} // namespace
} // namespace temvora::test
