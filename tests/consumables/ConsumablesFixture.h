// A fresh database with consumable categories and items written straight into
// it, for the catalogue's tests on both engines.
#pragma once

#include "MessageRecorder.h"
#include "TestDb.h"
#include "consumables/ConsumableCatalog.h"
#include "core/Globals.h"
#include "core/ResText.h"
#include "core/SystemSettings.h"

#include <QString>
#include <QVariant>
#include <memory>

namespace temvora::test {

// Puts the process-wide settings into a known state before each test and offers helpers that write
// rows with plain SQL, so test data does not depend on the catalogue's own save functions.
// Categories have to be added from the top down, since each path is built from the stored path of
// the parent. A test that needs a write to fail part way calls refuseUpdate after seeding its rows
// and before the call under test.
class ConsumablesTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip in the base class only returns from the base SetUp, so it has to be checked again
        // here.
        if (IsSkipped())
            return;
        boxes = std::make_unique<MessageRecorder>();
        CurrentUserId = QStringLiteral("admin");
        IsEnglish = false;
        SetRunLanguage(UiLanguage::Chinese);
        AssetStyleStandard = QStringLiteral("NORMAL");
        SystemSettings.ExpendableDspName = QStringLiteral("低值易耗品");
        // The settings are globals and outlive a test; one that switches to "1" would otherwise
        // hand the batch model to the next.
        SystemSettings.ExpendableMode = QStringLiteral("0");
    }
    void TearDown() override
    {
        // Also reached after a skipped SetUp, when boxes is still null; resetting a null pointer
        // does nothing.
        boxes.reset();
        SetRunLanguage(UiLanguage::Chinese);
        IsEnglish = false;
        DbTest::TearDown();
    }

    // A category under parent ("A" for the top) whose path is the parent's path
    // and its own id.
    void addStyle(const QString& id, const QString& no, const QString& name, const QString& parent = "A",
                  qint64 maxId = 1)
    {
        const QString parentPath =
            parent == "A" ? QStringLiteral("A") : db().scalar("SELECT fParentIDPath FROM tExpendableStyle WHERE fEStyleID = ?", {parent}).toString();
        // A failed ASSERT in a helper leaves only the helper, and the test carries on without the
        // row.
        ASSERT_TRUE(db().exec("INSERT INTO tExpendableStyle (fEStyleID, fEStyleNo, fEStyleName, fParentID, "
                              "fParentIDPath, fMaxID) VALUES (?, ?, ?, ?, ?, ?)",
                              {id, no, name, parent, parentPath + "." + id, maxId}))
            << db().lastError().toStdString();
    }
    void addItem(StockModel model, const QString& id, const QString& no, const QString& styleId,
                 const QString& qty = "0", const QString& price = "0")
    {
        // Quantity and price go only into the general model's table; for a batch item both
        // arguments are ignored.
        if (model == StockModel::General)
            ASSERT_TRUE(db().exec("INSERT INTO tExpendable (fEID, fENo, fEName, fEStyleID, fEUnit, fEQty, fEPrice) "
                                  "VALUES (?, ?, ?, ?, '个', ?, ?)",
                                  {id, no, "物品" + no, styleId, qty, price}))
                << db().lastError().toStdString();
        else
            ASSERT_TRUE(db().exec("INSERT INTO tExpendableOrder (fEID, fENo, fEName, fEStyleID, fEUnit) "
                                  "VALUES (?, ?, ?, ?, '个')",
                                  {id, no, "物品" + no, styleId}))
                << db().lastError().toStdString();
    }
    QString pathOf(const QString& id)
    {
        const QVariant v = db().scalar("SELECT fParentIDPath FROM tExpendableStyle WHERE fEStyleID = ?", {id});
        return v.isValid() ? v.toString() : QStringLiteral("<none>");
    }
    int count(const QString& table)
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
    }
    // Makes the database refuse an update of table whose column is value.
    void refuseUpdate(const QString& table, const QString& column, const QString& value)
    {
        // The trigger has a fixed name, so call this only once per test.
        if (isSqlite()) {
            ASSERT_TRUE(db().execRaw(QStringLiteral("CREATE TRIGGER refuse_it BEFORE UPDATE ON %1 WHEN NEW.%2 = '%3' "
                                                    "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                                         .arg(table, column, value)));
        } else {
            // RETURN NEW lets all other rows through; a row-level BEFORE trigger that returns null
            // would silently skip their update. The function must exist before the trigger that
            // names it.
            ASSERT_TRUE(db().execRaw(QStringLiteral("CREATE FUNCTION refuse_it() RETURNS trigger AS $$ BEGIN "
                                                    "IF NEW.%1 = '%2' THEN RAISE EXCEPTION 'refused'; END IF; "
                                                    "RETURN NEW; END $$ LANGUAGE plpgsql")
                                         .arg(column, value)));
            ASSERT_TRUE(db().execRaw(QStringLiteral("CREATE TRIGGER refuse_it BEFORE UPDATE ON %1 FOR EACH ROW "
                                                    "EXECUTE FUNCTION refuse_it()")
                                         .arg(table)));
        }
    }

    std::unique_ptr<MessageRecorder> boxes;
};

} // namespace temvora::test
