// Users, groups and passwords in the database: the login with its legacy digest,
// the password change, and the guarded, transactional saves and deletes.
#include "security/UserStore.h"

#include "security/Passwords.h"

#include "TestDb.h"

#include <gtest/gtest.h>

using namespace temvora;

// Calls the UserStore functions directly on a test database and reads the tables back to see what
// each call really changed. Passwords come in two stored forms, the older digest from HashPassword
// and the newer one from HashNewPassword, and login has to accept both. Saves and deletes return
// success or failure, with the cause in an error text or a refusal value, and a failed group save
// must leave no rows behind.
class UserStoreTest : public test::DbTest {
protected:
    // The password is stored exactly as given, so the caller chooses its form: HashNewPassword,
    // HashPassword, or an empty string where no login is needed.
    void addUser(const QString& id, const QString& pwd, const QString& group = QStringLiteral("g1"),
                 const QString& name = QStringLiteral("张三"))
    {
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO userid (userid, usr_gp_id, name, pwd) VALUES (?, ?, ?, ?)"),
                              {id, group, name, pwd}));
    }
    QString pwdOf(const QString& id)
    {
        return db().scalar(QStringLiteral("SELECT pwd FROM userid WHERE userid = ?"), {id}).toString();
    }
    int count(const QString& sql, const QVariantList& params = {}) { return db().scalar(sql, params).toInt(); }
};

TEST_P(UserStoreTest, LoginTakesIdAndNameFromTheMatchedRow)
{
    addUser(QStringLiteral("u01"), HashNewPassword(QStringLiteral("pw")), QStringLiteral("g1"), QStringLiteral(" 李四 "));
    // The typed id has blanks and a capital but matches "u01". The result must carry the id as
    // stored, not as typed, and the name without its blanks.
    LoginMatch m = CheckLogin(db(), QStringLiteral("  U01 "), QStringLiteral("pw"));
    ASSERT_TRUE(m.matched);
    EXPECT_EQ(m.userId, QStringLiteral("u01"));
    EXPECT_EQ(m.name, QStringLiteral("李四"));
    EXPECT_FALSE(CheckLogin(db(), QStringLiteral("u01"), QStringLiteral("wrong")).matched);
    EXPECT_FALSE(CheckLogin(db(), QStringLiteral("nobody"), QStringLiteral("pw")).matched);
    // An id of blanks only must match nobody.
    EXPECT_FALSE(CheckLogin(db(), QStringLiteral("  "), QStringLiteral("pw")).matched);
}

TEST_P(UserStoreTest, LegacyDigestLogsInButOnlyANewPasswordReplacesIt)
{
    addUser(QStringLiteral("old"), HashPassword(QStringLiteral("abc")));
    // Pins the exact stored text, so that the logins below are known to run against the older
    // form.
    ASSERT_EQ(pwdOf(QStringLiteral("old")), QStringLiteral("4130"));
    // "![}" has the digest of "abc" as well. Whatever was typed, it never becomes
    // the stored password: the digest stays until a new password is set, so the
    // real password keeps working after a colliding login.
    for (const char* typed : {"![}", "abc ", "abc"}) {
        const LoginMatch m = CheckLogin(db(), QStringLiteral("old"), QLatin1String(typed));
        ASSERT_TRUE(m.matched);
        EXPECT_TRUE(m.legacyDigest);
        EXPECT_EQ(pwdOf(QStringLiteral("old")), QStringLiteral("4130"));
    }
    QString error;
    ASSERT_EQ(ChangePassword(db(), QStringLiteral("old"), QStringLiteral("abc"), QStringLiteral("n3w"), &error),
              PasswordChange::Done);
    const QString now = pwdOf(QStringLiteral("old"));
    // The prefix marks the newer form. From here on the colliding text must fail, and so must the
    // old digest typed as a password.
    EXPECT_TRUE(now.startsWith(QLatin1String("$argon2id$")));
    const LoginMatch after = CheckLogin(db(), QStringLiteral("old"), QStringLiteral("n3w"));
    EXPECT_TRUE(after.matched);
    EXPECT_FALSE(after.legacyDigest);
    EXPECT_FALSE(CheckLogin(db(), QStringLiteral("old"), QStringLiteral("abc")).matched);
    EXPECT_FALSE(CheckLogin(db(), QStringLiteral("old"), QStringLiteral("![}")).matched);
    EXPECT_FALSE(CheckLogin(db(), QStringLiteral("old"), QStringLiteral("4130")).matched);
}

TEST_P(UserStoreTest, PasswordChangeChecksTheOldPasswordAndTouchesOnlyPwd)
{
    addUser(QStringLiteral("u1"), HashPassword(QStringLiteral("old")));
    // Gives both columns values that an unwanted write would disturb: a password change must
    // neither clear the flag nor move the date.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE userid SET pwd_chg_req_flg = '1', lst_pwd_chg_dte = ? WHERE userid = 'u1'"),
                          {db().dialect().dateParam(QDate(2020, 1, 2))}));
    QString error;
    EXPECT_EQ(ChangePassword(db(), QStringLiteral("u1"), QStringLiteral("bad"), QStringLiteral("new"), &error),
              PasswordChange::OldPasswordWrong);
    EXPECT_EQ(ChangePassword(db(), QStringLiteral("nobody"), QStringLiteral("old"), QStringLiteral("new"), &error),
              PasswordChange::NoSuchUser);
    // The new password is given with blanks but must verify as "new".
    EXPECT_EQ(ChangePassword(db(), QStringLiteral("u1"), QStringLiteral("old"), QStringLiteral(" new "), &error),
              PasswordChange::Done);
    EXPECT_EQ(CheckPassword(pwdOf(QStringLiteral("u1")), QStringLiteral("new")), PasswordCheck::Match);
    const auto u = ReadUser(db(), QStringLiteral("u1"), &error);
    ASSERT_TRUE(u);
    EXPECT_TRUE(u->changeRequired);
    EXPECT_EQ(u->passwordChanged, QDate(2020, 1, 2));
}

// Makes the update itself fail after the old password has been accepted, so that Failed is told
// apart from OldPasswordWrong and NoSuchUser.
TEST_P(UserStoreTest, AFailedPasswordUpdateReportsTheDatabasesReason)
{
    addUser(QStringLiteral("u1"), HashNewPassword(QStringLiteral("old")));
    // The database refuses every change of the user table.
    if (isSqlite()) {
        ASSERT_TRUE(db().exec(QStringLiteral(
            "CREATE TRIGGER refuse_pwd BEFORE UPDATE ON userid BEGIN SELECT RAISE(ABORT, 'pwd refused by the database'); END")));
    } else {
        ASSERT_TRUE(db().exec(QStringLiteral(
            "CREATE FUNCTION refuse_pwd() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'pwd refused by the database'; END $$ "
            "LANGUAGE plpgsql")));
        ASSERT_TRUE(db().exec(QStringLiteral(
            "CREATE TRIGGER refuse_pwd BEFORE UPDATE ON userid FOR EACH ROW EXECUTE FUNCTION refuse_pwd()")));
    }
    const QString before = pwdOf(QStringLiteral("u1"));
    QString error;
    EXPECT_EQ(ChangePassword(db(), QStringLiteral("u1"), QStringLiteral("old"), QStringLiteral("new"), &error),
              PasswordChange::Failed);
    EXPECT_TRUE(error.contains(QStringLiteral("pwd refused by the database"))) << error.toStdString();
    // An update that changes no row could be mistaken for a missing user; the message must not say
    // so when the database refused the write.
    EXPECT_FALSE(error.contains(QStringLiteral("用户不存在")));
    EXPECT_EQ(pwdOf(QStringLiteral("u1")), before);
    if (isSqlite()) {
        ASSERT_TRUE(db().exec(QStringLiteral("DROP TRIGGER refuse_pwd")));
    } else {
        // The trigger goes first, because PostgreSQL will not drop a function that a trigger still
        // depends on.
        ASSERT_TRUE(db().exec(QStringLiteral("DROP TRIGGER refuse_pwd ON userid")));
        ASSERT_TRUE(db().exec(QStringLiteral("DROP FUNCTION refuse_pwd()")));
    }
}

TEST_P(UserStoreTest, UserInsertUpdateAndGuardedDelete)
{
    QString error;
    UserRecord u;
    u.userId = QStringLiteral("u1");
    u.groupId = QStringLiteral("g1");
    u.name = QStringLiteral("王五");
    u.pwd = HashNewPassword(QStringLiteral("x"));
    u.changeRequired = true;
    ASSERT_TRUE(InsertUser(db(), u, &error)) << error.toStdString();
    // Comparing with an optional that holds true tells a positive answer from both false and an
    // empty result. The lookup ignores case: "U1" finds "u1".
    EXPECT_EQ(UserExists(db(), QStringLiteral("U1")), std::optional<bool>(true));
    auto read = ReadUser(db(), QStringLiteral("u1"), &error);
    ASSERT_TRUE(read);
    // The test never sets a creation date, so a valid one here was filled in by the insert.
    EXPECT_TRUE(read->created.isValid());
    EXPECT_TRUE(read->changeRequired);
    EXPECT_TRUE(read->creator.isEmpty());
    // A second insert of the same id fails and is reported.
    EXPECT_FALSE(InsertUser(db(), u, &error));
    EXPECT_FALSE(error.isEmpty());

    u.name = QStringLiteral("王五二");
    u.changeRequired = false;
    ASSERT_TRUE(UpdateUser(db(), u, &error));
    EXPECT_EQ(ReadUser(db(), QStringLiteral("u1"), &error)->name, QStringLiteral("王五二"));
    u.userId = QStringLiteral("ghost");
    EXPECT_FALSE(UpdateUser(db(), u, &error)); // no row: a failure, not a success

    UserDeleteRefusal refusal;
    // Rows are added step by step so that one guard at a time applies: u1 alone is the last user,
    // with u2 present it is the signed-in one (compared without case), and "admin" is refused even
    // when someone else is signed in.
    EXPECT_FALSE(DeleteUser(db(), QStringLiteral("u1"), QString(), &refusal, &error));
    EXPECT_EQ(refusal, UserDeleteRefusal::LastUser);
    addUser(QStringLiteral("u2"), QString());
    EXPECT_FALSE(DeleteUser(db(), QStringLiteral("u1"), QStringLiteral("U1"), &refusal, &error));
    EXPECT_EQ(refusal, UserDeleteRefusal::SignedIn);
    addUser(QStringLiteral("admin"), QString());
    EXPECT_FALSE(DeleteUser(db(), QStringLiteral("admin"), QStringLiteral("u2"), &refusal, &error));
    EXPECT_EQ(refusal, UserDeleteRefusal::Admin);
    EXPECT_TRUE(DeleteUser(db(), QStringLiteral("u1"), QStringLiteral("u2"), &refusal, &error));
    // Three users less u1 leaves u2 and admin.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM userid")), 2);
    EXPECT_FALSE(DeleteUser(db(), QStringLiteral("u1"), QStringLiteral("u2"), &refusal, &error)); // gone already
}

TEST_P(UserStoreTest, GroupSavesWriteRightsRowsInOneTransaction)
{
    QString error;
    GroupWrite g;
    g.id = QStringLiteral("clerks");
    g.name = QStringLiteral("办事员");
    g.authFlg = QStringLiteral("1010");
    g.reDepart = QStringLiteral("{财务部}");
    // Each entry pairs a right's id with its operation flags and becomes one UsrGp_Auth row.
    g.operateRights = {{14, QStringLiteral("10000000")}, {15, QStringLiteral("00000000")}};
    ASSERT_TRUE(InsertGroup(db(), g, QStringLiteral("admin"), &error)) << error.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM UsrGp_Auth WHERE Usr_Gp_Id = 'clerks'")), 2);
    EXPECT_EQ(GroupExists(db(), QStringLiteral("CLERKS")), std::optional<bool>(true));

    // A failing insert (same id) leaves no rights rows behind.
    GroupWrite dup = g;
    dup.id = QStringLiteral("other");
    // The group row and the first rights row can be written before the second entry for 14
    // collides, so finding neither afterwards shows that the whole insert was rolled back.
    dup.operateRights = {{14, QStringLiteral("1")}, {14, QStringLiteral("2")}}; // second row collides
    EXPECT_FALSE(InsertGroup(db(), dup, QString(), &error));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM usr_gp WHERE usr_gp_id = 'other'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM UsrGp_Auth WHERE Usr_Gp_Id = 'other'")), 0);

    // Editing writes every rights row, creating those that are missing.
    g.name = QStringLiteral("办事员组");
    // The group has rows for 14 and 15. This edit changes 14 and adds 16, and since 15 is not
    // listed but stays, the count below is 3.
    g.operateRights = {{14, QStringLiteral("11000000")}, {16, QStringLiteral("00100000")}};
    ASSERT_TRUE(UpdateGroup(db(), g, QStringLiteral("admin"), &error)) << error.toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT OperateAuth_flg FROM UsrGp_Auth WHERE Usr_Gp_Id = 'clerks' AND Auth_Flg_Id = 14"))
                  .toString(),
              QStringLiteral("11000000"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM UsrGp_Auth WHERE Usr_Gp_Id = 'clerks'")), 3);
    // With no group row to update, the call must fail and must not leave rights rows for an
    // unknown group.
    g.id = QStringLiteral("ghost");
    EXPECT_FALSE(UpdateGroup(db(), g, QString(), &error));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM UsrGp_Auth WHERE Usr_Gp_Id = 'ghost'")), 0);

    GroupDeleteRefusal refusal;
    addUser(QStringLiteral("u1"), QString(), QStringLiteral("clerks"));
    EXPECT_FALSE(DeleteGroup(db(), QStringLiteral("clerks"), &refusal, &error));
    EXPECT_EQ(refusal, GroupDeleteRefusal::HasUsers);
    // This id is refused as Protected, with no user assigned to it by this test, so the refusal is
    // separate from HasUsers.
    EXPECT_FALSE(DeleteGroup(db(), QStringLiteral("系统管理"), &refusal, &error));
    EXPECT_EQ(refusal, GroupDeleteRefusal::Protected);
    // Removes the only obstacle to deleting "clerks"; its rights rows must then go along with it.
    ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM userid")));
    EXPECT_TRUE(DeleteGroup(db(), QStringLiteral("clerks"), &refusal, &error));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM UsrGp_Auth WHERE Usr_Gp_Id = 'clerks'")), 0);
}

TEMVORA_INSTANTIATE_DB_TEST(UserStoreTest);

// The demonstration set's users sign in with their documented passwords.
class DemoUsersTest : public test::DbTest {
protected:
    // Makes the base fixture prepare the demonstration content, which the tests above do without.
    dbsetup::DatabaseKind kind() const override { return dbsetup::DatabaseKind::Demo; }
};

TEST_P(DemoUsersTest, AdminAndDemoSignIn)
{
    // For these two accounts the id is also the password. The second check makes sure that the
    // match depends on it, as an empty password must fail.
    for (const char* id : {"admin", "demo"}) {
        const LoginMatch m = CheckLogin(db(), QLatin1String(id), QLatin1String(id));
        EXPECT_TRUE(m.matched) << id << " " << m.error.toStdString();
        EXPECT_FALSE(CheckLogin(db(), QLatin1String(id), QString()).matched);
    }
}

TEMVORA_INSTANTIATE_DB_TEST(DemoUsersTest);
