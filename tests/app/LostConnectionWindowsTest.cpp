// Every child window of the main window opened just after its server session was
// lost (the server restarted): the window either opens whole, its grids laid out
// as on a sound connection, or does not open at all, having told the operator;
// the next try opens it whole. A window kept with columns without headings would
// fill them under blank headings until it was closed.
#include "MessageRecorder.h"
#include "MainWindowDbTest.h"

#include "core/DbFault.h"
#include "formkit/FormRegistry.h"
#include "grid/SpreadGrid.h"
#include "shell/mainwindow/mFrmMain.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

using namespace temvora;

namespace {

class LostConnectionWindowsTest : public test::MainWindowDbTest {
protected:
    void SetUp() override
    {
        test::MainWindowDbTest::SetUp();
        if (IsSkipped())
            return;
        other_ = openAnother();
        ASSERT_TRUE(other_);
    }
    void TearDown() override
    {
        if (other_)
            other_->close();
        test::MainWindowDbTest::TearDown();
    }

    // Ends the main connection's server session, as a restart of the server does.
    void loseSession()
    {
        const QVariant pid = db().scalar(QStringLiteral("SELECT pg_backend_pid()"));
        ASSERT_TRUE(pid.isValid()) << db().lastError().toStdString();
        ASSERT_TRUE(other_->scalar(QStringLiteral("SELECT pg_terminate_backend(?, 10000)"), {pid}).toBool())
            << other_->lastError().toStdString();
    }

    // The grids of a window as laid out: name, columns and their headings.
    static QStringList layoutOf(const QWidget* form)
    {
        QStringList out;
        for (const SpreadGrid* g : form->findChildren<SpreadGrid*>()) {
            QStringList headings;
            for (int c = 1; c <= g->maxCols(); ++c)
                headings << g->headerText(c);
            out << g->objectName() + QLatin1Char(':') + headings.join(QLatin1Char('|'));
        }
        out.sort();
        return out;
    }

    static void closeWindow(QWidget* form)
    {
        if (!form)
            return;
        QPointer<QWidget> guard(form);
        if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget()))
            delete sub;
        else
            delete guard.data();
        QApplication::processEvents();
    }

    ConnectionPtr other_;
};

} // namespace

TEST_P(LostConnectionWindowsTest, AWindowOpenedAsTheSessionIsLostOpensWholeOrNotAtAll)
{
    if (IsSkipped())
        return;
    test::MessageRecorder boxes;
    mFrmMain main;
    main.showNormal();
    int notOpened = 0;
    int windows = 0;
    for (const FormEntry& entry : FormRegistry::instance().entries()) {
        if (entry.kind != FormKind::MdiChild)
            continue;
        SCOPED_TRACE(entry.name.toStdString());
        QWidget* sound = main.openForm(entry.name, OpenKind::NewAlways);
        if (!sound)
            continue; // a window that needs what its caller gives it
        const QStringList whole = layoutOf(sound);
        closeWindow(sound);
        if (whole.isEmpty())
            continue; // no grid
        ++windows;

        loseSession();
        boxes.clear();
        QWidget* after = main.openForm(entry.name, OpenKind::NewAlways);
        if (after) {
            EXPECT_EQ(layoutOf(after), whole) << "kept half-built";
            closeWindow(after);
        } else {
            ++notOpened;
            EXPECT_TRUE(boxes.contains(DbFaultText(DbFault::ConnectionRestored))) << boxes.texts().join('\n').toStdString();
        }
        // A window that read nothing at load leaves the lost session to this read.
        (void)db().scalar(QStringLiteral("SELECT 1"));

        QWidget* again = main.openForm(entry.name, OpenKind::NewAlways);
        ASSERT_NE(again, nullptr) << "the next try does not open it";
        EXPECT_EQ(layoutOf(again), whole);
        closeWindow(again);
    }
    EXPECT_GT(windows, 20);
    EXPECT_GT(notOpened, 10);
}

// A file's connection is never lost this way: the server's sessions only.
INSTANTIATE_TEST_SUITE_P(Server, LostConnectionWindowsTest, ::testing::Values(Engine::Postgres), test::EngineName);
