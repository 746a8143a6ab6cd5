// The fixture of the tests that open the real main window on the demonstration
// set: every area registered as the program registers them, the settings read,
// signed in as admin, and the program kept alive when its last window closes.
#pragma once

#include "app/AreaRegistration.h"
#include "TestDb.h"

#include "core/Globals.h"
#include "core/SystemSettings.h"

#include <QApplication>

namespace temvora::test {

class MainWindowDbTest : public DbTest {
protected:
    dbsetup::DatabaseKind kind() const override { return dbsetup::DatabaseKind::Demo; }
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        static const bool registered = [] {
            RegisterAreas();
            return true;
        }();
        (void)registered;
        QApplication::setQuitOnLastWindowClosed(false);
        IsAccess = isSqlite();
        CurrentUserId = QStringLiteral("admin");
        CurrentUserName = db().scalar(QStringLiteral("SELECT name FROM userid WHERE userid = 'admin'")).toString();
        ASSERT_TRUE(LoadSystemSettings());
    }
    void TearDown() override
    {
        CurrentUserId.clear();
        CurrentUserName.clear();
        DbTest::TearDown();
    }
};

} // namespace temvora::test
