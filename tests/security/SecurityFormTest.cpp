// The rights form driven offscreen: a restricted group with menu and operation
// rights, a user in it, the refusals that protect groups and users, and what the
// new user then sees of the main window.
#include "security/frmSecurity.h"

#include "core/Globals.h"
#include "core/ResText.h"
#include "security/Passwords.h"
#include "security/RestrictionTree.h"
#include "security/Rights.h"
#include "security/SecurityRegistration.h"
#include "shell/mainwindow/mFrmMain.h"

#include "MessageRecorder.h"
#include "TestDb.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QToolButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace temvora;

// Works a real frmSecurity by calling its click handlers directly, then compares the widgets, the
// recorded message boxes and the rows in usr_gp, UsrGp_Auth and userid. The add and edit handlers
// work in two steps: the first call opens the mode, the second saves and leaves it, or refuses and
// stays. Setup empties the user, group, rights and department tables and adds two departments, but
// keeps the rights catalogue auth_flg_dscp, from which expected counts and positions are read. The
// signed-in user and the restriction texts are globals shared by the whole process, so they are
// cleared around each test.
class SecurityFormTest : public test::DbTest {
protected:
    void SetUp() override
    {
        test::DbTest::SetUp();
        // A skip or fatal failure inside the base SetUp only returns from that function, so it has
        // to be tested here before db() is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char* sql : {"DELETE FROM userid", "DELETE FROM usr_gp", "DELETE FROM UsrGp_Auth", "DELETE FROM tDepartment"})
            ASSERT_TRUE(db().exec(QLatin1String(sql)));
        // Only the first entry spells out std::pair; the list's element type is deduced from it
        // and later entries can be bare braces. Each id is also its own fParentIDPath.
        for (auto [id, name] : {std::pair{"D1", "财务部"}, {"D2", "后勤部"}})
            ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tDepartment (fDepartID, fDepartName, fParentID, fParentIDPath) "
                                                 "VALUES (?, ?, 'A', ?)"),
                                  {QLatin1String(id), QString::fromUtf8(name), QLatin1String(id)}));
        CurrentUserId.clear();
        DepartRestrictSql.clear();
        StyleRestrictSql.clear();
    }
    void TearDown() override
    {
        CurrentUserId.clear();
        CurrentUserName.clear();
        DepartRestrictSql.clear();
        test::DbTest::TearDown();
    }
    // Reads the caption from the catalogue, so tests can name a right by its menu key and do not
    // depend on the displayed wording.
    QString dscpOf(const QString& dscpmnu)
    {
        return db().scalar(QStringLiteral("SELECT dscp FROM auth_flg_dscp WHERE dscpmnu = ?"), {dscpmnu}).toString();
    }
    // The id is also the right's one-based position in a group's auth_flg string, so callers
    // subtract 1 to index it.
    int idOf(const QString& dscpmnu)
    {
        return db().scalar(QStringLiteral("SELECT auth_flg_id FROM auth_flg_dscp WHERE dscpmnu = ?"), {dscpmnu}).toInt();
    }
    // Matches the whole caption and returns the first hit, or null when there is none; check the
    // result before dereferencing it. The list widget keeps ownership.
    QListWidgetItem* authItem(frmSecurity& f, const QString& dscpmnu)
    {
        const auto found = f.lsbAuthFlag->findItems(dscpOf(dscpmnu), Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }
    int count(const QString& sql) { return db().scalar(sql).toInt(); }
    // Goes round the form: the group gets only the first menu right ('1') and no UsrGp_Auth rows,
    // which the editing test relies on.
    void addGroupRow(const QString& id)
    {
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO usr_gp (usr_gp_id, Usr_Gp_Name, auth_flg) VALUES (?, ?, '1')"), {id, id}));
    }
    // The id also serves as the name, and the password is stored as the HashPassword digest of
    // "x".
    void addUserRow(const QString& id, const QString& group)
    {
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO userid (userid, usr_gp_id, name, pwd) VALUES (?, ?, ?, ?)"),
                              {id, group, id, HashPassword(QStringLiteral("x"))}));
    }
    // Messages pile up here until clear(), so a test clears before the step whose boxes it counts.
    // Replies to questions are queued in answers beforehand.
    test::MessageRecorder boxes;
};

// One long chain: the user needs the saved group, and the main window needs both, so the ASSERT
// lines stop the test where a later part would have nothing to work on.
TEST_P(SecurityFormTest, RestrictedGroupAndUserThenTheMainWindowFollowsTheRights)
{
    frmSecurity form;
    form.show();
    EXPECT_FALSE(form.dbcUsrGpList->count());
    EXPECT_EQ(form.lsbAuthFlag->count(), count(QStringLiteral("SELECT COUNT(*) FROM auth_flg_dscp")));
    EXPECT_EQ(form.lsbAuthDscp->item(0)->text().left(4), QStringLiteral("1 - "));

    // --- a new group: two menu rights, operation rights on one, one department hidden ---
    form.imgGpAdd_Click();
    ASSERT_TRUE(form.groupAddMode());
    EXPECT_TRUE(form.frmReDepart->isEnabled());
    // The surrounding spaces are deliberate: the saved id is expected to be "clerks", without
    // them.
    form.txtGp->setText(QStringLiteral(" clerks "));
    form.txtGpName->setText(QStringLiteral("办事员"));
    QListWidgetItem* depart = authItem(form, QStringLiteral("mnuDepart"));
    QListWidgetItem* pwd = authItem(form, QStringLiteral("mnuUpdatePwd"));
    ASSERT_TRUE(depart && pwd);
    depart->setCheckState(Qt::Checked);
    pwd->setCheckState(Qt::Checked);
    // Making a right the current row is what fills the operation list for it; ticking the right
    // alone concerns only the menu right.
    form.lsbAuthFlag->setCurrentItem(depart);
    ASSERT_EQ(form.lsbOperateAuthFlag->count(), 8);
    EXPECT_TRUE(form.lsbOperateAuthFlag->isEnabled());
    EXPECT_EQ(form.lsbOperateAuthFlag->item(0)->text(), QStringLiteral("查询"));
    // Row n of the operation list becomes character n of OperateAuth_flg. Ticking rows 0 and 2 of
    // eight therefore has to be stored as "10100000".
    form.lsbOperateAuthFlag->item(0)->setCheckState(Qt::Checked);
    form.lsbOperateAuthFlag->item(2)->setCheckState(Qt::Checked);
    // click() emits clicked as a user's press would, whereas setChecked() would emit only toggled.
    form.optSelectDepart->click();
    // A tick here means hidden, not allowed: D1 is saved in ReDepart and later becomes an
    // exclusion in DepartRestrictSql.
    form.departTree()->node(QStringLiteral("D1"))->setCheckState(0, Qt::Checked);
    form.imgGpAdd_Click();
    // If the save was refused, the form is still in add mode and the recorded message texts
    // explain why in the test output.
    ASSERT_FALSE(form.groupAddMode()) << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(form.dbcUsrGpList->currentText(), QStringLiteral("clerks"));
    EXPECT_FALSE(form.frmReDepart->isEnabled());

    const QString auth = db().scalar(QStringLiteral("SELECT auth_flg FROM usr_gp WHERE usr_gp_id = 'clerks'")).toString();
    // auth_flg holds one character per catalogue row. The size must be right before the string is
    // indexed below, where a right with id 14, say, would be at index 13.
    ASSERT_EQ(auth.size(), form.lsbAuthFlag->count());
    EXPECT_EQ(auth.count(QLatin1Char('1')), 2);
    EXPECT_EQ(auth[idOf(QStringLiteral("mnuDepart")) - 1], QLatin1Char('1'));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT ReDepart FROM usr_gp WHERE usr_gp_id = 'clerks'")).toString(),
              QStringLiteral("{财务部}"));
    // Every right that has operations gets a row, ticked or not. mnuSite was never touched and is
    // still stored, as eight zeros.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM UsrGp_Auth WHERE Usr_Gp_Id = 'clerks'")),
              count(QStringLiteral("SELECT COUNT(*) FROM auth_flg_dscp WHERE IsOperateAuth = '1'")));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT OperateAuth_flg FROM UsrGp_Auth WHERE Usr_Gp_Id = 'clerks' AND Auth_Flg_Id = ?"),
                          {idOf(QStringLiteral("mnuDepart"))})
                  .toString(),
              QStringLiteral("10100000"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT OperateAuth_flg FROM UsrGp_Auth WHERE Usr_Gp_Id = 'clerks' AND Auth_Flg_Id = ?"),
                          {idOf(QStringLiteral("mnuSite"))})
                  .toString(),
              QStringLiteral("00000000"));

    // --- a user in it ---
    form.SSTab1->setCurrentIndex(0);
    form.imgAdd_Click();
    ASSERT_TRUE(form.userAddMode());
    form.txtUserid->setText(QStringLiteral(" u9 "));
    // The combo on the users page must already offer the group just saved; findText would give -1
    // otherwise and leave nothing selected.
    form.dbcUsrGp->setCurrentIndex(form.dbcUsrGp->findText(QStringLiteral("clerks")));
    form.txtPwd->setText(QStringLiteral("pw9"));
    form.txtPwd2->setText(QStringLiteral("pw9"));
    form.txtName->setText(QStringLiteral(" 赵六 "));
    form.imgAdd_Click();
    ASSERT_FALSE(form.userAddMode()) << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(form.dbcuserid->currentText(), QStringLiteral("u9"));
    EXPECT_EQ(form.lblName->text(), QStringLiteral("赵六"));
    EXPECT_EQ(form.lblGp->text(), QStringLiteral("clerks"));
    const QString stored = db().scalar(QStringLiteral("SELECT pwd FROM userid WHERE userid = 'u9'")).toString();
    // Checks only that "pw9" verifies against the stored value, so the test does not depend on the
    // storage format.
    EXPECT_EQ(CheckPassword(stored, QStringLiteral("pw9")), PasswordCheck::Match);
    EXPECT_EQ(boxes.count(), 0);

    // --- the new user's main window ---
    RegisterSecurity();
    // Stands in for a login. SetEnabledOnMainWindow receives only the window and takes the user
    // from this global, so it must be set before that call.
    CurrentUserId = QStringLiteral("u9");
    mFrmMain main;
    ASSERT_TRUE(SetEnabledOnMainWindow(&main)) << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(main.menuItem(QStringLiteral("mnuUpdatePwd"))->isEnabled());
    EXPECT_FALSE(main.menuItem(QStringLiteral("mnuAuth"))->isEnabled());
    EXPECT_FALSE(main.menuItem(QStringLiteral("mnuSysSetUp"))->isEnabled());
    EXPECT_FALSE(main.toolbarButton(1)->isEnabled());
    EXPECT_FALSE(main.toolbarButton(13)->isEnabled());
    // The group row stores the department's name, but the filter excludes it by id, so the name
    // has been resolved to D1 on the way. The blanks at both ends are part of the expected text.
    EXPECT_EQ(DepartRestrictSql, QStringLiteral(" tAssetsStock.fDepartId<>'D1' "));
}

// The form is never put into edit mode here, so a tick changed by hand must not stick.
TEST_P(SecurityFormTest, BrowseStateUndoesRightsClicks)
{
    addGroupRow(QStringLiteral("g1"));
    frmSecurity form;
    QListWidgetItem* first = form.lsbAuthFlag->item(0);
    EXPECT_EQ(first->checkState(), Qt::Checked); // auth_flg "1"
    first->setCheckState(Qt::Unchecked);
    // The tick is already back when setCheckState returns: the change signal is handled
    // synchronously, so no event loop has to run first.
    EXPECT_EQ(first->checkState(), Qt::Checked);
    EXPECT_FALSE(form.lsbOperateAuthFlag->isEnabled());
}

TEST_P(SecurityFormTest, EditingCreatesMissingRightsRowsAndRefusals)
{
    addGroupRow(QStringLiteral("g1"));
    addGroupRow(QStringLiteral("Administrators"));
    addUserRow(QStringLiteral("admin"), QStringLiteral("Administrators"));
    frmSecurity form;
    form.dbcUsrGpList->setCurrentIndex(form.dbcUsrGpList->findText(QStringLiteral("g1")));
    // A selection set from code does not emit activated as a user's choice would, so the test
    // calls the handler itself after each change of group.
    form.dbcUsrGpList_Click();
    // The first call enters edit mode and the second saves with nothing changed. Even such an
    // empty edit must create the rights rows that addGroupRow left out.
    form.imgGpEdit_Click();
    ASSERT_TRUE(form.groupEditMode());
    form.imgGpEdit_Click();
    EXPECT_FALSE(form.groupEditMode());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM UsrGp_Auth WHERE Usr_Gp_Id = 'g1'")),
              count(QStringLiteral("SELECT COUNT(*) FROM auth_flg_dscp WHERE IsOperateAuth = '1'")));

    form.dbcUsrGpList->setCurrentIndex(form.dbcUsrGpList->findText(QStringLiteral("Administrators")));
    form.dbcUsrGpList_Click();
    // Administrators has no UsrGp_Auth rows either, so the ticks expected below cannot come from
    // stored rights.
    form.lsbAuthFlag->setCurrentItem(authItem(form, QStringLiteral("mnuDepart")));
    ASSERT_EQ(form.lsbOperateAuthFlag->count(), 8);
    EXPECT_EQ(form.lsbOperateAuthFlag->item(7)->checkState(), Qt::Checked); // shown with every operation
    form.imgGpEdit_Click();
    EXPECT_TRUE(boxes.contains(QStringLiteral("管理组权限不允许修改！")));
    EXPECT_FALSE(form.groupEditMode());
    boxes.clear();
    // No answer is queued, and the single box must be the refusal itself: the check for users
    // comes before any question to confirm.
    form.imgGpDel_Click(); // still has a user
    // The refusal keeps its words and says why after them.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.shown[0].text.startsWith(QStringLiteral("不能被删除！")));
    EXPECT_TRUE(boxes.shown[0].text.contains(QStringLiteral("还有用户")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM usr_gp")), 2);

    boxes.clear();
    form.dbcUsrGpList->setCurrentIndex(form.dbcUsrGpList->findText(QStringLiteral("g1")));
    form.dbcUsrGpList_Click();
    // Queued before the click, because the question is asked and answered inside imgGpDel_Click.
    boxes.answers.push_back(MsgResult::Yes);
    form.imgGpDel_Click();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("确认删除？g1"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM usr_gp WHERE usr_gp_id = 'g1'")), 0);
    // The rows created by the edit above must go with the group.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM UsrGp_Auth WHERE Usr_Gp_Id = 'g1'")), 0);
    EXPECT_EQ(form.dbcUsrGpList->count(), 1);
}

TEST_P(SecurityFormTest, UserAddChecksAndGuardedDeletes)
{
    addGroupRow(QStringLiteral("g1"));
    addUserRow(QStringLiteral("admin"), QStringLiteral("g1"));
    addUserRow(QStringLiteral("me"), QStringLiteral("g1"));
    // Set before the form is built; the guard against deleting oneself is tested with this id
    // further down.
    CurrentUserId = QStringLiteral("me");
    frmSecurity form;
    form.imgAdd_Click();
    // "ADMIN" collides with the stored "admin", so case is ignored, and three blanks count as no
    // id. An empty password against "b" is reported as a mismatch, while two equal but blank
    // passwords get past that comparison and are refused as missing.
    const struct {
        const char* id;
        const char* pw1;
        const char* pw2;
        QString message;
    } refusals[] = {
        {"ADMIN", "a", "a", ResString(30665)},
        {"   ", "a", "a", ResString(30657)},
        {"new", "a", "b", QStringLiteral("password error")},
        {"new", "", "b", QStringLiteral("password error")},
        {"new", "  ", "  ", QStringLiteral("the password is not exist")},
    };
    // The same form stays in add mode for all rows. If a refusal left that mode, the next
    // imgAdd_Click would open a new entry instead of trying to save.
    for (const auto& r : refusals) {
        boxes.clear();
        form.txtUserid->setText(QString::fromUtf8(r.id));
        form.txtPwd->setText(QString::fromUtf8(r.pw1));
        form.txtPwd2->setText(QString::fromUtf8(r.pw2));
        form.imgAdd_Click();
        // Comparing the whole list also proves that the first failed check ends the save, with no
        // second message.
        EXPECT_EQ(boxes.texts(), QStringList{r.message}) << r.id;
        EXPECT_TRUE(form.userAddMode());
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM userid")), 2);
    form.imgCancel_Click();
    EXPECT_FALSE(form.userAddMode());

    // "admin" shown: edit and delete disabled; the signed-in user cannot be deleted.
    form.dbcuserid->setCurrentIndex(form.dbcuserid->findText(QStringLiteral("admin")));
    form.dbcuserid_Click();
    EXPECT_FALSE(form.imgDel->isEnabled());
    EXPECT_FALSE(form.imgEdit->isEnabled());
    form.dbcuserid->setCurrentIndex(form.dbcuserid->findText(QStringLiteral("me")));
    form.dbcuserid_Click();
    boxes.clear();
    // Two users exist, so the rule that keeps the last user cannot be what refuses here.
    form.imgDel_Click();
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM userid WHERE userid = 'me'")), 1);

    // Edit with both password boxes empty keeps the stored password.
    const QString before = db().scalar(QStringLiteral("SELECT pwd FROM userid WHERE userid = 'me'")).toString();
    form.imgEdit_Click();
    ASSERT_TRUE(form.userEditMode());
    // Changing the name proves that the save really reached the row; an unchanged password alone
    // would also be seen if nothing had been written.
    form.txtName->setText(QStringLiteral("我"));
    form.imgEdit_Click();
    EXPECT_FALSE(form.userEditMode());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT pwd FROM userid WHERE userid = 'me'")).toString(), before);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT name FROM userid WHERE userid = 'me'")).toString(), QStringLiteral("我"));
}

TEMVORA_INSTANTIATE_DB_TEST(SecurityFormTest);

// Defined after the instantiation above, yet still run by it: GoogleTest pairs parameters with a
// suite's tests at start-up, not in source order.
TEST_P(SecurityFormTest, FirstStartGuidesToTheGroupsPageAndLimitsTheUserId)
{
    frmSecurity form;
    form.show();
    // No group yet: the form opens on the groups page, and the users page says
    // that a group comes first.
    EXPECT_EQ(form.SSTab1->currentWidget(), form.Frame2);
    // Frame1 is not the current page, so isVisible() would be false in any case. isVisibleTo asks
    // whether the label would show once its page does.
    EXPECT_TRUE(form.lblFirstGroup->isVisibleTo(form.Frame1));
    form.imgGpAdd_Click();
    form.txtGp->setText(QStringLiteral("Administrators"));
    form.txtGpName->setText(QStringLiteral("管理员"));
    // A new "Administrators" shows the full operation rights it is stored with.
    form.lsbAuthFlag->setCurrentItem(authItem(form, QStringLiteral("mnuDepart")));
    // Typing the id is enough: before any save the operations appear ticked and locked.
    ASSERT_EQ(form.lsbOperateAuthFlag->count(), 8);
    EXPECT_EQ(form.lsbOperateAuthFlag->item(0)->checkState(), Qt::Checked);
    EXPECT_FALSE(form.lsbOperateAuthFlag->isEnabled());
    form.imgGpAdd_Click();
    ASSERT_FALSE(form.groupAddMode()) << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(form.lblFirstGroup->isVisibleTo(form.Frame1));
    // The new group is already selected on the users page, which is why the user added below never
    // picks one.
    EXPECT_EQ(form.dbcUsrGp->currentText(), QStringLiteral("Administrators"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM UsrGp_Auth WHERE Usr_Gp_Id = 'Administrators' "
                                   "AND OperateAuth_flg <> '11111111'")),
              0);

    // The user id takes no more GBK bytes than the login accepts (15).
    form.SSTab1->setCurrentWidget(form.Frame1);
    form.imgAdd_Click();
    form.txtUserid->setFocus();
    // Sends real key events one character at a time, because a limit on typing is not exercised by
    // setText.
    const auto type = [&](const QString& text) {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, form.txtUserid, Qt::Key_unknown, QString(c), Qt::NoModifier);
    };
    // In GBK an ASCII letter takes one byte and a Chinese character two: 13 + 2 = 15 is accepted,
    // then "x" would make 16 and "文" 17. Counted in UTF-8, "中" would take three bytes and already
    // be too long.
    type(QStringLiteral("abcdefghijklm")); // 13 bytes
    type(QStringLiteral("中"));            // 15 bytes
    type(QStringLiteral("x文"));           // refused: beyond 15
    EXPECT_EQ(form.txtUserid->text(), QStringLiteral("abcdefghijklm中"));
    form.txtPwd->setText(QStringLiteral("pw"));
    form.txtPwd2->setText(QStringLiteral("pw"));
    // An id of exactly 15 bytes must save, and it does so without a name having been typed.
    form.imgAdd_Click();
    EXPECT_FALSE(form.userAddMode()) << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM userid")), 1);
}
