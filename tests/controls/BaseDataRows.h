// Rows of the code lists the pickers read, written straight into the test's
// fresh database.
#pragma once

#include "TestDb.h"

#include <QString>
#include <QVariant>

namespace temvora::test {

// Gives picker tests a database whose code lists hold just the rows a test adds. SetUp empties the
// five source tables after the base has opened the database, and the helpers then insert single
// rows.
class PickerDbTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or failure in the base only returns from its own SetUp, so it is checked before
        // the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        for (const char* table : {"tKeeper", "tUseOfAsset", "tAssetStatus", "tManufacturer", "userid"})
            ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)))) << db().lastError().toStdString();
    }

    void addKeeper(const QString& id, const QString& no, const QString& name)
    {
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tKeeper (fKeepID, fKeeperNo, fKeeperName) VALUES (?, ?, ?)"),
                              {id, no, name}))
            << db().lastError().toStdString();
    }
    // The type is a QVariant so that a test can store NULL as well as empty text.
    void addManufacturer(const QString& id, const QString& name, const QVariant& type)
    {
        ASSERT_TRUE(db().exec(
            QStringLiteral("INSERT INTO tManufacturer (fManufId, fManufNo, fManufName, fManufType) VALUES (?, ?, ?, ?)"),
            {id, id, name, type}))
            << db().lastError().toStdString();
    }
    void addRow(const QString& table, const QString& idColumn, const QString& nameColumn, const QString& id,
                const QString& name)
    {
        // Placeholders bind values only, so table and column names are put into the text.
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)").arg(table, idColumn, nameColumn),
                              {id, name}))
            << db().lastError().toStdString();
    }
};

} // namespace temvora::test
