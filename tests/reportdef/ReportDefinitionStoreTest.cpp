// The definition editor's direct writes on both engines: new keys from the serial
// counters, updates of the same rows, one transaction per save, copy and delete.
#include "TestDb.h"

#include "reportdef/ReportDefinitionStore.h"

using namespace temvora;

namespace {
using Def = ReportDefinitionStore::Definition;

// Builds one column row in the store's field order. The class name supplies the rest: "dfKeepID"
// without its first letter gives the field "fKeepID", and the suffixes give the two headings. The
// trailing 99 does not survive a save, which numbers rows by their position. An empty key marks a
// row still to be inserted.
QStringList detailRow(const QString& key, const QString& cls, const QString& width = "10", const QString& visible = "1")
{
    // Rsd_No, FNo, names, expressions, class, table, field, type, width, 4 flags, Sn
    return {key, "", cls + "中", cls + "EN", cls.mid(1), cls.mid(1), cls, "t", cls.mid(1), "string",
            width, visible, "1", "0", "0", "99"};
}

// Takes 0 to 3 rows, as there are only three class names to draw from. The empty first field of
// the master asks save for a new key.
Def newDefinition(int rows)
{
    Def d;
    d.master = {"", "", "tKeeper", "保管员列表", "Keepers", "base", "tKeeper", "09"};
    const char* cls[] = {"dfKeepID", "dfKeeperNo", "dfKeeperName"};
    for (int i = 0; i < rows; ++i)
        d.rows.push_back(detailRow("", cls[i]));
    return d;
}
} // namespace

class ReportDefinitionStoreTest : public test::DbTest {
protected:
    int count(const QString& sql, const QVariantList& params = {})
    {
        return db().scalar(sql, params).toInt();
    }
};

TEST_P(ReportDefinitionStoreTest, NewDefinitionTakesKeysFromTheCountersAndGridOrder)
{
    ReportDefinitionStore store;
    Def d = newDefinition(3);
    QString error;
    // Save writes the new keys back into d, for the master and for each column row; the code below
    // and the second save depend on that.
    ASSERT_TRUE(store.save(d, &error)) << error.toStdString();
    const QString key = d.master[0];
    EXPECT_TRUE(key.startsWith("RS"));
    EXPECT_EQ(key.size(), 10);
    const auto back = store.load(key);
    ASSERT_TRUE(back.has_value());
    // Stops the test before the loop could index past a shorter list.
    ASSERT_EQ(back->rows.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back->rows[size_t(i)][0], d.rows[size_t(i)][0]);
        EXPECT_EQ(back->rows[size_t(i)][0].size(), 10);
        EXPECT_EQ(back->rows[size_t(i)][1], key);
        // Numbered 1, 2, 3 by position, although each row was handed over with 99.
        EXPECT_EQ(back->rows[size_t(i)][15], QString::number(i + 1));
    }
    EXPECT_EQ(back->rows[2][6], "dfKeeperName");
    // The other columns of new rows take the table's defaults, which load.
    EXPECT_EQ(count("SELECT COUNT(*) FROM T_RptSetDet WHERE Rsd_FNo = ? AND Rsd_ComboText = '' AND Rsd_DisplayMode = 0",
                    {key}), 3);

    // A second save updates the same rows, in the new order.
    std::swap(d.rows[0], d.rows[2]);
    d.rows[0][10] = "12.5";
    d.rows[0][12] = "5"; // any nonzero number sets a flag, stored as 1
    ASSERT_TRUE(store.save(d, &error)) << error.toStdString();
    // Still three rows, so the filled-in keys led to updates and not to further inserts.
    EXPECT_EQ(count("SELECT COUNT(*) FROM T_RptSetDet WHERE Rsd_FNo = ?", {key}), 3);
    const auto again = store.load(key);
    EXPECT_EQ(again->rows[0][6], "dfKeeperName");
    EXPECT_EQ(again->rows[0][10], "12.5");
    EXPECT_EQ(again->rows[0][12], "1");
    // All master rows equal the others plus one, so the second save added no second master for
    // this key.
    EXPECT_EQ(count("SELECT COUNT(*) FROM T_RptSet"), count("SELECT COUNT(*) FROM T_RptSet WHERE Rs_No <> ?", {key}) + 1);
}

TEST_P(ReportDefinitionStoreTest, UnknownKeyOrMissingRowStoresNothing)
{
    ReportDefinitionStore store;
    Def d = newDefinition(1);
    // A key that is filled in means an existing definition. When it is not in the table, save must
    // fail and name the key, not insert it.
    d.master[0] = "RSNOSUCH01";
    QString error;
    EXPECT_FALSE(store.save(d, &error));
    EXPECT_TRUE(error.contains("RSNOSUCH01"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM T_RptSetDet WHERE Rsd_FNo = 'RSNOSUCH01'"), 0);

    // A column row deleted meanwhile: neither the master change nor the other rows stay.
    Def e = newDefinition(2);
    ASSERT_TRUE(store.save(e, &error));
    const QString key = e.master[0];
    // Removes the second row behind the store's back; e still carries its key, so the next save
    // tries to update a row that is gone.
    ASSERT_TRUE(db().exec("DELETE FROM T_RptSetDet WHERE Rsd_No = ?", {e.rows[1][0]}));
    e.master[3] = "改名";
    // This row still exists and could be updated before the missing one is noticed, so its old
    // heading afterwards proves the rollback.
    e.rows[0][2] = "改列";
    EXPECT_FALSE(store.save(e, &error));
    const auto back = store.load(key);
    EXPECT_EQ(back->master[3], "保管员列表");
    EXPECT_EQ(back->rows[0][2], "dfKeepID中");

    // An empty grid stores the master row alone.
    Def m = newDefinition(0);
    ASSERT_TRUE(store.save(m, &error));
    EXPECT_EQ(count("SELECT COUNT(*) FROM T_RptSetDet WHERE Rsd_FNo = ?", {m.master[0]}), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM T_RptSet WHERE Rs_No = ?", {m.master[0]}), 1);
}

TEST_P(ReportDefinitionStoreTest, CopyKeepsTheSourceAndDeleteTakesTheColumns)
{
    ReportDefinitionStore store;
    QString error;
    const QString copy = store.copy("RS05000014", &error);
    ASSERT_FALSE(copy.isEmpty()) << error.toStdString();
    EXPECT_NE(copy, "RS05000014");
    const auto source = store.load("RS05000014");
    const auto made = store.load(copy);
    ASSERT_TRUE(made.has_value());
    // The copy's last master field records the source's Chinese name; the source's own field stays
    // empty, as checked further down.
    EXPECT_EQ(made->master[7], "Copy From " + source->master[3]);
    EXPECT_EQ(made->master[6], source->master[6]);
    ASSERT_EQ(made->rows.size(), source->rows.size());
    for (size_t i = 0; i < made->rows.size(); ++i) {
        // Each copied column needs a key of its own. With shared keys, removing the copy could
        // take the source's columns too.
        EXPECT_NE(made->rows[i][0], source->rows[i][0]);
        EXPECT_EQ(made->rows[i][1], copy);
        EXPECT_EQ(made->rows[i][6], source->rows[i][6]);
    }
    EXPECT_EQ(source->master[7], "");

    // An unknown source gives an empty key and an error text, so callers can test the returned
    // string alone.
    EXPECT_TRUE(store.copy("RSNOSUCH01", &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());

    ASSERT_TRUE(store.remove(copy, &error)) << error.toStdString();
    EXPECT_FALSE(store.load(copy).has_value());
    EXPECT_EQ(count("SELECT COUNT(*) FROM T_RptSetDet WHERE Rsd_FNo = ?", {copy}), 0);
    EXPECT_TRUE(store.load("RS05000014").has_value());
}

TEMVORA_INSTANTIATE_DB_TEST(ReportDefinitionStoreTest);
