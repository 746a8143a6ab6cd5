// The lists that fill their grid straight from the server (借用单汇总, 转移单汇总,
// 新增资产维修), their 查询 pressed after a restart of the server and while it is
// down: each press shows one box that says what happened (the connection was
// restored and the list is to be asked again; or it could not be restored), and
// the next press once the server is up fills the list without a word. The
// server is a throwaway cluster of this test, never the shared one.
#include "MessageRecorder.h"
#include "ThrowawayCluster.h"

#include "core/DbFault.h"
#include "core/Globals.h"
#include "dbsetup/DbSetup.h"
#include "transactions/lending/frm_Bas_Lendreport.h"
#include "transactions/repair/frm_Bas_Repair.h"
#include "transactions/transfer/frm_Bas_RemoveView.h"

#include <QTest>
#include <QToolButton>
#include <functional>
#include <memory>

using namespace temvora;

namespace {

class LostServerListsTest : public test::ClusterTest {
protected:
    // The formal database on the suite's cluster.
    static void SetUpTestSuite()
    {
        ClusterTest::SetUpTestSuite();
        if (!cluster_ || !dbsetup::CreatePostgresDatabase(cluster_->settings(), QStringLiteral("temvora"), &failure_))
            return;
        ConnectionSettings s = cluster_->settings();
        s.database = QStringLiteral("temvora");
        ConnectionPtr conn = Connection::open(s, &failure_);
        if (conn && dbsetup::BuildDatabase(*conn, dbsetup::BuildOptions(), &failure_))
            settings_ = s;
    }
    void SetUp() override
    {
        ClusterTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_FALSE(settings_.database.isEmpty()) << failure_.toStdString();
        QString error;
        MainConnection = Connection::open(settings_, &error);
        ASSERT_TRUE(MainConnection) << error.toStdString();
        IsAccess = false;
        CurrentUserId = QStringLiteral("admin");
    }
    void TearDown() override
    {
        IsEnglish = false;
        CurrentUserId.clear();
        if (MainConnection)
            MainConnection->close();
        MainConnection.reset();
        IsAccess = true;
    }

    static inline ConnectionSettings settings_;
};

struct List {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
    std::function<QToolButton*(QWidget*)> query;
};

} // namespace

TEST_F(LostServerListsTest, EachPressShowsOneBoxThatSaysWhatBecameOfTheConnection)
{
    const std::vector<List> lists = {
        {"借用单汇总", [] { return std::make_unique<frm_Bas_Lendreport>(); },
         [](QWidget* w) { return static_cast<frm_Bas_Lendreport*>(w)->imgQuery; }},
        {"转移单汇总", [] { return std::make_unique<frm_Bas_RemoveView>(); },
         [](QWidget* w) { return static_cast<frm_Bas_RemoveView*>(w)->imgQuery; }},
        {"新增资产维修", [] { return std::make_unique<frm_Bas_Repair>(); },
         [](QWidget* w) { return static_cast<frm_Bas_Repair*>(w)->imgQuery; }},
    };
    for (const bool english : {false, true}) {
        IsEnglish = english;
        for (const List& list : lists) {
            SCOPED_TRACE(list.name);
            test::MessageRecorder boxes;
            const std::unique_ptr<QWidget> form = list.make();
            form->show();
            QToolButton* query = list.query(form.get());
            auto press = [&] {
                boxes.clear();
                QTest::mouseClick(query, Qt::LeftButton);
                return boxes.texts();
            };
            EXPECT_EQ(press(), QStringList()) << "on a sound connection";

            ASSERT_TRUE(cluster().restart());
            QStringList shown = press();
            ASSERT_EQ(shown.size(), 1) << shown.join(u'\n').toStdString();
            EXPECT_TRUE(shown[0].startsWith(DbFaultText(DbFault::ConnectionRestored))) << shown[0].toStdString();
            EXPECT_EQ(press(), QStringList()) << "once restored";

            ASSERT_TRUE(cluster().stopNow());
            shown = press();
            ASSERT_TRUE(cluster().start());
            ASSERT_EQ(shown.size(), 1) << shown.join(u'\n').toStdString();
            EXPECT_TRUE(shown[0].startsWith(DbFaultText(DbFault::ConnectionLost))) << shown[0].toStdString();
            EXPECT_EQ(press(), QStringList()) << "once the server is back";
        }
    }
}
