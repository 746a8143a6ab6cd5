// Users, groups and passwords in the database.
#include "security/UserStore.h"

#include "core/Globals.h"
#include "security/Passwords.h"

namespace temvora {

namespace {

// Stores the text if the caller passed a place for it. The constant false lets bool functions
// write "return failWith(...)"; functions with an enum or optional result ignore it and return
// their own failure value.
bool failWith(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

QString hashFailed()
{
    return Tr2("密码加密失败！", "The password could not be hashed!");
}

} // namespace

// Finds the account for a typed id and password. An unknown id and a wrong password both come back
// as matched == false with an empty error; only a failed read fills error, so callers can tell a
// refusal from a database problem.
LoginMatch CheckLogin(Connection& conn, const QString& typedId, const QString& password)
{
    LoginMatch result;
    const QString id = typedId.trimmed();
    if (id.isEmpty())
        return result;
    // The id is compared without regard to case, so several rows may answer, for example "Admin"
    // and "admin"; the password then decides between them.
    Recordset rs = conn.query(QStringLiteral("SELECT userid, name, pwd FROM userid WHERE lower(userid) = lower(?)"), {id});
    if (!rs.isOpen()) {
        result.error = rs.error();
        return result;
    }
    // An exact spelling first, then the others.
    QVector<int> order;
    for (int row = 0; row < rs.recordCount(); ++row) {
        // With rows 0 "ADMIN" and 1 "admin" and "admin" typed, row 0 is appended, then row 1 is
        // prepended, giving the order 1, 0.
        if (rs.textAt(row, 0).trimmed() == id)
            order.prepend(row);
        else
            order.append(row);
    }
    for (int row : order) {
        rs.move(row);
        const QString stored = rs.text(QStringLiteral("pwd"));
        const PasswordCheck check = CheckPassword(stored, password);
        // A wrong password for one spelling does not end the search; the next row with the same
        // letters may still match.
        if (check == PasswordCheck::NoMatch)
            continue;
        result.matched = true;
        // The id is taken from the row, not from the typed text, so later exact comparisons such
        // as the one in ReadUser use the stored spelling.
        result.userId = rs.trimmed(QStringLiteral("userid"));
        result.name = rs.trimmed(QStringLiteral("name"));
        result.legacyDigest = check == PasswordCheck::MatchLegacy;
        if (check == PasswordCheck::MatchRehash) {
            // Replace the old stored form; only if nobody changed it meanwhile. A
            // failure here leaves the old form for the next login to replace.
            const QString fresh = HashNewPassword(password);
            if (!fresh.isEmpty())
                conn.exec(QStringLiteral("UPDATE userid SET pwd = ? WHERE userid = ? AND pwd = ?"),
                          {fresh, rs.text(QStringLiteral("userid")), stored});
        }
        return result;
    }
    return result;
}

PasswordChange ChangePassword(Connection& conn, const QString& userId, const QString& oldPassword,
                              const QString& newPassword, QString* error)
{
    // The write transaction starts before the old password is read, so the check and the update
    // see the same row. Every return before the commit leaves the change unmade.
    Transaction tx(conn, Transaction::Immediate);
    if (!tx.isActive()) {
        failWith(error, conn.lastError());
        return PasswordChange::Failed;
    }
    const Recordset rs = conn.query(QStringLiteral("SELECT pwd FROM userid WHERE userid = ?") + conn.dialect().forUpdate(),
                                    {userId});
    if (!rs.isOpen()) {
        failWith(error, rs.error());
        return PasswordChange::Failed;
    }
    // A missing user is an outcome of its own and leaves error untouched; only Failed comes with a
    // text.
    if (rs.recordCount() == 0)
        return PasswordChange::NoSuchUser;
    // Any result other than NoMatch is accepted, including a match on an older stored form, since
    // the new hash replaces it below anyway.
    if (CheckPassword(rs.text(QStringLiteral("pwd")), oldPassword) == PasswordCheck::NoMatch)
        return PasswordChange::OldPasswordWrong;
    const QString fresh = HashNewPassword(newPassword);
    // An empty hash means hashing failed. Stopping here keeps an empty password value out of the
    // table.
    if (fresh.isEmpty()) {
        failWith(error, hashFailed());
        return PasswordChange::Failed;
    }
    int rows = 0;
    if (!conn.exec(QStringLiteral("UPDATE userid SET pwd = ? WHERE userid = ?"), {fresh, userId}, &rows)) {
        failWith(error, conn.lastError()); // the database's own reason
        return PasswordChange::Failed;
    }
    if (rows != 1)
        return PasswordChange::NoSuchUser; // rolled back

    if (!tx.commit()) {
        failWith(error, conn.lastError());
        return PasswordChange::Failed;
    }
    return PasswordChange::Done;
}

// Gives nullopt both for a failed read and for an unknown user. Only the failed read sets error,
// and error is not cleared here, so a caller that tells the two apart must pass in an empty
// string. The id must match by exact SQL comparison, unlike in CheckLogin.
std::optional<UserRecord> ReadUser(Connection& conn, const QString& userId, QString* error)
{
    const Recordset rs = conn.query(
        QStringLiteral("SELECT userid, usr_gp_id, name, pwd, crtn_dte, cre_by, lst_pwd_chg_dte, pwd_chg_req_flg "
                       "FROM userid WHERE userid = ?"),
        {userId});
    if (!rs.isOpen()) {
        failWith(error, rs.error());
        return std::nullopt;
    }
    if (rs.recordCount() == 0)
        return std::nullopt;
    UserRecord u;
    u.userId = rs.trimmed(QStringLiteral("userid"));
    u.groupId = rs.trimmed(QStringLiteral("usr_gp_id"));
    u.name = rs.trimmed(QStringLiteral("name"));
    u.pwd = rs.text(QStringLiteral("pwd"));
    u.created = rs.date(QStringLiteral("crtn_dte"));
    u.creator = rs.trimmed(QStringLiteral("cre_by"));
    u.passwordChanged = rs.date(QStringLiteral("lst_pwd_chg_dte"));
    // Only "1" sets the flag; an empty or any other value reads as not required.
    u.changeRequired = rs.trimmed(QStringLiteral("pwd_chg_req_flg")) == QLatin1String("1");
    return u;
}

// Ignores case as CheckLogin does, so an id differing only in case counts as taken. The result has
// three states: nullopt for a failed read, else true or false. Test the value and not just the
// optional, which is also engaged when it holds false.
std::optional<bool> UserExists(Connection& conn, const QString& userId, QString* error)
{
    const QVariant n = conn.scalar(QStringLiteral("SELECT COUNT(*) FROM userid WHERE lower(userid) = lower(?)"), {userId});
    if (!n.isValid()) {
        failWith(error, conn.lastError());
        return std::nullopt;
    }
    return n.toInt() != 0;
}

// Stores user.pwd exactly as given, so the caller must have hashed it already. The created and
// passwordChanged fields of the record are ignored; both dates come from the database's current
// day.
bool InsertUser(Connection& conn, const UserRecord& user, QString* error)
{
    Transaction tx(conn, Transaction::Immediate);
    if (!tx.isActive())
        return failWith(error, conn.lastError());
    // An SQL expression from the dialect, spliced into the statement text because a bound
    // parameter would be taken as a plain value.
    const QString today = conn.dialect().today();
    if (!conn.exec(QStringLiteral("INSERT INTO userid (userid, usr_gp_id, pwd, name, crtn_dte, cre_by, lst_pwd_chg_dte, "
                                  "pwd_chg_req_flg) VALUES (?, ?, ?, ?, ") +
                       today + QStringLiteral(", ?, ") + today + QStringLiteral(", ?)"),
                   {user.userId, user.groupId, user.pwd, user.name, user.creator,
                    user.changeRequired ? QStringLiteral("1") : QStringLiteral("0")}))
        return failWith(error, conn.lastError());
    if (!tx.commit())
        return failWith(error, conn.lastError());
    return true;
}

// Writes the password column on every save, as given. A caller that changes only the name or group
// must therefore pass back the stored pwd that ReadUser returned.
bool UpdateUser(Connection& conn, const UserRecord& user, QString* error)
{
    Transaction tx(conn, Transaction::Immediate);
    if (!tx.isActive())
        return failWith(error, conn.lastError());
    int rows = 0;
    if (!conn.exec(QStringLiteral("UPDATE userid SET usr_gp_id = ?, pwd = ?, name = ?, lst_pwd_chg_dte = ") +
                       conn.dialect().today() + QStringLiteral(", pwd_chg_req_flg = ? WHERE userid = ?"),
                   {user.groupId, user.pwd, user.name, user.changeRequired ? QStringLiteral("1") : QStringLiteral("0"),
                    user.userId},
                   &rows))
        return failWith(error, conn.lastError());
    // No row matched, so the user was deleted after the caller read it. Returning before the
    // commit leaves the table as it was.
    if (rows != 1)
        return failWith(error, Tr2("该用户已不存在，未能保存！", "The user no longer exists; nothing was saved!"));
    if (!tx.commit())
        return failWith(error, conn.lastError());
    return true;
}

// False has two meanings: a refusal other than None is a rule that forbids the deletion and leaves
// error untouched, while None with false is a failure described in error. The two rules that need
// no database are checked before the transaction is opened.
bool DeleteUser(Connection& conn, const QString& userId, const QString& signedInUser, UserDeleteRefusal* refusal,
                QString* error)
{
    *refusal = UserDeleteRefusal::None;
    if (userId == QLatin1String("admin")) {
        *refusal = UserDeleteRefusal::Admin;
        return false;
    }
    // Compared without regard to case, as at login. An empty signedInUser means there is nobody to
    // protect, so the check is skipped.
    if (!signedInUser.isEmpty() && userId.compare(signedInUser, Qt::CaseInsensitive) == 0) {
        *refusal = UserDeleteRefusal::SignedIn;
        return false;
    }
    Transaction tx(conn, Transaction::Immediate);
    if (!tx.isActive())
        return failWith(error, conn.lastError());
    // Counted inside the write lock, so two administrators cannot remove the last
    // two users at once.
    const QVariant n = conn.scalar(QStringLiteral("SELECT COUNT(*) FROM userid"));
    if (!n.isValid())
        return failWith(error, conn.lastError());
    // With two users left and two deletions at once, the first commits, and the second then counts
    // 1 and is refused, so one account always remains to sign in with.
    if (n.toInt() <= 1) {
        *refusal = UserDeleteRefusal::LastUser;
        return false;
    }
    int rows = 0;
    if (!conn.exec(QStringLiteral("DELETE FROM userid WHERE userid = ?"), {userId}, &rows))
        return failWith(error, conn.lastError());
    if (rows == 0)
        return failWith(error, Tr2("该用户已不存在！", "The user no longer exists!"));
    if (!tx.commit())
        return failWith(error, conn.lastError());
    return true;
}

// The counterpart of UserExists for groups: ignores case, and nullopt means the read failed.
std::optional<bool> GroupExists(Connection& conn, const QString& groupId, QString* error)
{
    const QVariant n = conn.scalar(QStringLiteral("SELECT COUNT(*) FROM usr_gp WHERE lower(usr_gp_id) = lower(?)"), {groupId});
    if (!n.isValid()) {
        failWith(error, conn.lastError());
        return std::nullopt;
    }
    return n.toInt() != 0;
}

namespace {

// Writes one UsrGp_Auth row per catalogue entry in group.operateRights. It opens no transaction of
// its own, so the caller must hold one and leave it uncommitted on false; otherwise part of the
// rights could stay written. Rows for catalogue ids not in the list are left alone.
bool writeRights(Connection& conn, const GroupWrite& group, const QString& creator, bool insertOnly, QString* error)
{
    const QString today = conn.dialect().today();
    for (const auto& [catalogueId, flags] : group.operateRights) {
        // Starts at 0 for each entry. With insertOnly it stays 0 and the insert always runs;
        // otherwise the update sets it, and 0 means the group has no row for this entry yet. An
        // entry whose row exists gives 1, so the insert is skipped and its creator and creation
        // date are kept.
        int rows = 0;
        if (!insertOnly) {
            if (!conn.exec(QStringLiteral("UPDATE UsrGp_Auth SET OperateAuth_flg = ? WHERE Usr_Gp_Id = ? AND Auth_Flg_Id = ?"),
                           {flags, group.id, catalogueId}, &rows))
                return failWith(error, conn.lastError());
        }
        if (rows == 0 &&
            !conn.exec(QStringLiteral("INSERT INTO UsrGp_Auth (Usr_Gp_Id, Auth_Flg_Id, Crtn_Dte, Cre_By, OperateAuth_flg) "
                                      "VALUES (?, ?, ") + today + QStringLiteral(", ?, ?)"),
                       {group.id, catalogueId, creator, flags}))
            return failWith(error, conn.lastError());
    }
    return true;
}

} // namespace

// The group row and its rights rows go in under one transaction, so a failure in any of them
// leaves no group with partial rights.
bool InsertGroup(Connection& conn, const GroupWrite& group, const QString& creator, QString* error)
{
    Transaction tx(conn, Transaction::Immediate);
    if (!tx.isActive())
        return failWith(error, conn.lastError());
    if (!conn.exec(QStringLiteral("INSERT INTO usr_gp (Usr_Gp_Id, Usr_Gp_Name, Crtn_Dte, Cre_By, Auth_flg, ReDepart, ReStyle) "
                                  "VALUES (?, ?, ") + conn.dialect().today() + QStringLiteral(", ?, ?, ?, ?)"),
                   {group.id, group.name, creator, group.authFlg, group.reDepart, group.reStyle}))
        return failWith(error, conn.lastError());
    // A new group is taken to have no rights rows yet, so the update attempt is skipped.
    if (!writeRights(conn, group, creator, true, error))
        return false;
    if (!tx.commit())
        return failWith(error, conn.lastError());
    return true;
}

// Saves the group and its rights together. The group id is the key and cannot be changed here;
// creator is used only for rights rows that have to be added.
bool UpdateGroup(Connection& conn, const GroupWrite& group, const QString& creator, QString* error)
{
    Transaction tx(conn, Transaction::Immediate);
    if (!tx.isActive())
        return failWith(error, conn.lastError());
    int rows = 0;
    if (!conn.exec(QStringLiteral("UPDATE usr_gp SET Usr_Gp_Name = ?, Auth_flg = ?, ReDepart = ?, ReStyle = ? "
                                  "WHERE usr_gp_id = ?"),
                   {group.name, group.authFlg, group.reDepart, group.reStyle, group.id}, &rows))
        return failWith(error, conn.lastError());
    // Checked before the rights are written, since writeRights would otherwise insert rights rows
    // for a group that is gone.
    if (rows != 1)
        return failWith(error, Tr2("该用户组已不存在，未能保存！", "The user group no longer exists; nothing was saved!"));
    if (!writeRights(conn, group, creator, false, error))
        return false;
    if (!tx.commit())
        return failWith(error, conn.lastError());
    return true;
}

// Reports like DeleteUser: a refusal other than None names the rule, and false with None comes
// with a text in error. The protected group is turned away before any database work.
bool DeleteGroup(Connection& conn, const QString& groupId, GroupDeleteRefusal* refusal, QString* error)
{
    *refusal = GroupDeleteRefusal::None;
    const QString id = groupId.trimmed();
    if (id == QStringLiteral("系统管理")) {
        *refusal = GroupDeleteRefusal::Protected;
        return false;
    }
    Transaction tx(conn, Transaction::Immediate);
    if (!tx.isActive())
        return failWith(error, conn.lastError());
    // Counted inside the write transaction, so the answer still holds when the group is deleted
    // below.
    const QVariant users = conn.scalar(QStringLiteral("SELECT COUNT(*) FROM userid WHERE usr_gp_id = ?"), {id});
    if (!users.isValid())
        return failWith(error, conn.lastError());
    if (users.toInt() > 0) {
        *refusal = GroupDeleteRefusal::HasUsers;
        return false;
    }
    int rows = 0;
    if (!conn.exec(QStringLiteral("DELETE FROM usr_gp WHERE usr_gp_id = ?"), {groupId}, &rows))
        return failWith(error, conn.lastError());
    if (rows == 0)
        return failWith(error, Tr2("该用户组已不存在！", "The user group no longer exists!"));
    // The number of rows is not checked, because a group without any rights rows is valid. Sharing
    // the transaction with the delete above means the group and its rights go together or not at
    // all.
    if (!conn.exec(QStringLiteral("DELETE FROM UsrGp_Auth WHERE Usr_Gp_Id = ?"), {groupId}))
        return failWith(error, conn.lastError());
    if (!tx.commit())
        return failWith(error, conn.lastError());
    return true;
}

} // namespace temvora
