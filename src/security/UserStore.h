// The reads and writes behind the login, the password change and the user and
// group pages of the rights form. Each save or delete is one transaction that is
// rolled back on any failure; the functions report failures, they never show
// anything, so the forms decide what the operator sees.
#pragma once

#include "core/Connection.h"

#include <QDate>
#include <QPair>
#include <QString>
#include <QVector>
#include <optional>

namespace temvora {

// --- login and password change ------------------------------------------------------
struct LoginMatch {
    bool matched = false;
    QString userId;   // as stored, trimmed
    QString name;     // the matched row's name, trimmed
    QString error;    // a database failure (then matched is false)
    // The row holds an earlier program's digest: the login must have a new
    // password set (frmChgPwd); until then the digest stays as it is.
    bool legacyDigest = false;
};
// Looks the typed id up without regard to case (an exact spelling wins) and checks
// the password. A hash of an older cost is replaced by a new hash of the typed
// password; a legacy digest is left alone (see LoginMatch::legacyDigest).
LoginMatch CheckLogin(Connection& conn, const QString& typedId, const QString& password);

enum class PasswordChange { Done, OldPasswordWrong, NoSuchUser, Failed };
// Replaces the password of userId when oldPassword matches; only pwd changes.
PasswordChange ChangePassword(Connection& conn, const QString& userId, const QString& oldPassword,
                              const QString& newPassword, QString* error);

// --- users ---------------------------------------------------------------------------
struct UserRecord {
    QString userId;
    QString groupId;
    QString name;
    QString pwd;          // the stored form
    QDate created;
    QString creator;
    QDate passwordChanged;
    bool changeRequired = false;
};

// nullopt when there is no such user or the read failed (*error set then).
std::optional<UserRecord> ReadUser(Connection& conn, const QString& userId, QString* error);
// Whether an id is taken, without regard to case; nullopt when the read failed.
std::optional<bool> UserExists(Connection& conn, const QString& userId, QString* error = nullptr);
// Inserts a user; created and passwordChanged become the database's date.
bool InsertUser(Connection& conn, const UserRecord& user, QString* error);
// Updates group, name, password, flag and the date of the last change of userId.
bool UpdateUser(Connection& conn, const UserRecord& user, QString* error);

enum class UserDeleteRefusal { None, Admin, SignedIn, LastUser };
// Deletes a user, refusing "admin", the signed-in user and the last user.
bool DeleteUser(Connection& conn, const QString& userId, const QString& signedInUser, UserDeleteRefusal* refusal,
                QString* error);

// --- groups ----------------------------------------------------------------------------
struct GroupWrite {
    QString id;
    QString name;
    QString authFlg;
    QString reDepart;
    QString reStyle;
    QVector<QPair<int, QString>> operateRights; // catalogue id -> eight-character string
};
std::optional<bool> GroupExists(Connection& conn, const QString& groupId, QString* error = nullptr);
// The group row and its rights rows, in one transaction.
bool InsertGroup(Connection& conn, const GroupWrite& group, const QString& creator, QString* error);
// Updates the group row and writes every rights row, creating the missing ones.
bool UpdateGroup(Connection& conn, const GroupWrite& group, const QString& creator, QString* error);

enum class GroupDeleteRefusal { None, HasUsers, Protected };
// Deletes a group with its rights rows; refuses a group with users and "系统管理".
bool DeleteGroup(Connection& conn, const QString& groupId, GroupDeleteRefusal* refusal, QString* error);

} // namespace temvora
