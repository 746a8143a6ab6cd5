// What the tests that open the program's windows from its main window share: the
// program's areas registered once, as the program registers them, and the
// demonstration set signed in as "admin" with its settings loaded.
#pragma once

#include "app/AreaRegistration.h"
#include "TestDb.h"

#include "core/Globals.h"
#include "core/SystemSettings.h"

#include <QApplication>

namespace temvora::test {

class ProgramWindowsTest : public DbTest {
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
        ASSERT_TRUE(LoadSystemSettings());
    }
    void TearDown() override
    {
        CurrentUserId.clear();
        DbTest::TearDown();
    }
};

} // namespace temvora::test
