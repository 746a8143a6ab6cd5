// The demonstration set's restricted operator, for the tests of the group's data
// scope: signing a user in as the program does (only the restriction clauses and
// the user id matter here, so the rights go to no window), and narrowing the
// operator's group by a category on top of the finance departments it never sees,
// so both clauses are at work. Header only: the tests that use it link security.
#pragma once

#include "TestDb.h"
#include "core/Connection.h"
#include "core/Globals.h"
#include "security/Rights.h"

#include <QString>
#include <gtest/gtest.h>

namespace temvora::test {

// The ids of the finance departments the demonstration operator does not see.
inline const QString DemoFinanceIds =
    QStringLiteral("SELECT fDepartID FROM tDepartment WHERE fDepartName IN ('财务部', '会计科', '出纳科')");

class NoMenuWindow : public MenuRightsTarget {
public:
    void setMenuEnabled(const QString&, bool) override {}
    void setToolbarButtonEnabled(int, bool) override {}
    int toolbarButtonCount() const override { return 0; }
    void setMenuCaption(const QString&, const QString&) override {}
    QString tools1Caption() const override { return QString(); }
};

// The group's restriction clauses of user on conn, and CurrentUserId.
inline ::testing::AssertionResult SignInForScope(Connection& conn, const QString& user)
{
    NoMenuWindow window;
    QString error;
    if (!SetEnabled(conn, user, window, &error))
        return ::testing::AssertionFailure() << error.toStdString();
    CurrentUserId = user;
    return ::testing::AssertionSuccess();
}

// Excludes from the operators' group the first category that holds an asset
// outside the finance departments; its name, "" when the update failed.
inline QString ExcludeACategoryFromOperators(Connection& conn)
{
    const QString category = conn.scalar(QStringLiteral("SELECT MIN(s.fStyleName) FROM tStyle s WHERE EXISTS (SELECT 1 "
                                                        "FROM tAssetsStock a WHERE a.fStyleId = s.fStyleID AND "
                                                        "a.fDepartId NOT IN (")
                                         + DemoFinanceIds + QStringLiteral("))"))
                                 .toString();
    if (category.isEmpty()
        || !conn.exec(QStringLiteral("UPDATE usr_gp SET ReStyle = ? WHERE usr_gp_id = 'Operators'"),
                      {QLatin1Char('{') + category + QLatin1Char('}')}))
        return QString();
    return category;
}

// What the restriction leaves the operator out of: every asset of a finance
// department or of the category, as a statement of their ids and barcodes.
inline QString RestrictedAssetsSql()
{
    return QStringLiteral("SELECT fAssetId, fBarCode FROM tAssetsStock WHERE fDepartId IN (") + DemoFinanceIds
         + QStringLiteral(") OR fStyleId IN (SELECT fStyleID FROM tStyle WHERE fStyleName = ?)");
}

// A test on the demonstration set that signs users in: the clauses and the user
// id are cleared after it.
class DemoScopeTest : public DbTest {
protected:
    dbsetup::DatabaseKind kind() const override { return dbsetup::DatabaseKind::Demo; }
    void TearDown() override
    {
        DepartRestrictSql.clear();
        StyleRestrictSql.clear();
        CurrentUserId.clear();
        DbTest::TearDown();
    }
    void signIn(const QString& user) { ASSERT_TRUE(SignInForScope(db(), user)); }
};

} // namespace temvora::test
