// Loading and saving report definitions on both engines: key handling, order,
// keyed access, conversions, flags, inserts under new serial numbers, and loads
// that fail instead of giving half a definition.
#include "MessageRecorder.h"
#include "TestDb.h"

#include "core/Globals.h"
#include "reportdef/RptSet.h"

using namespace temvora;

// The helpers write rows with plain SQL instead of SaveMe, so loading is checked on its own and
// rows can hold values in a form chosen by the test, such as "250 rows" for a record limit.
class RptSetTest : public test::DbTest {
protected:
    // The statement has five placeholders and the helper fills three, so extra must carry the
    // other two in this order: Rs_MaxRec, then Rs_rptPrintOrientation.
    void addDefinition(const QString& no, const QVariantList& extra = {})
    {
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO T_RptSet (Rs_No, Rs_ChineseName, Rs_EnglishName, Rs_KeyName, "
                                             "Rs_MaxRec, Rs_rptSearchSql, Rs_rptPrintOrientation) "
                                             "VALUES (?, ?, ?, 'base', ?, 'tKeeper', ?)"),
                              QVariantList{no, QStringLiteral("测试"), QStringLiteral("Test")} + extra))
            << db().lastError().toStdString();
    }
    // no is the column's own key and fno the key of the definition it belongs to; sn is its place
    // in the order. A failed ASSERT leaves only this helper, so the calling test runs on with the
    // failure recorded.
    void addColumn(const QString& no, const QString& fno, int sn, const QString& cls, int userSet = 0,
                   double width = 10)
    {
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO T_RptSetDet (Rsd_No, Rsd_FNo, Rsd_Sn, Rsd_ClassName, "
                                             "Rsd_ExpressionCN, Rsd_IsVisible, Rsd_IsUserSet, Rsd_Width) "
                                             "VALUES (?, ?, ?, ?, 'fKeeperName', 1, ?, ?)"),
                              {no, fno, sn, cls, userSet, width}))
            << db().lastError().toStdString();
    }
};

TEST_P(RptSetTest, BlankOrUnknownKeyLoadsNothing)
{
    cls_Sys_RptSet set;
    QString error;
    // A null result with an empty error means there is nothing to load. A load that fails also
    // returns null but fills the error, so callers need both to tell the cases apart.
    EXPECT_EQ(set.LoadMe(QStringLiteral("   "), &error), nullptr);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(set.LoadMe(QStringLiteral("RSNOSUCH01"), &error), nullptr);
    EXPECT_TRUE(error.isEmpty());
    // A blank key never reaches the database: it works without any connection.
    ConnectionPtr saved = MainConnection;
    // The saved pointer keeps the connection alive while the global one is empty. The checks in
    // between are EXPECT and not ASSERT, so the restoring line is reached even when one of them
    // fails; otherwise later tests would find no connection.
    MainConnection.reset();
    EXPECT_EQ(cls_Sys_RptSet().LoadMe(QStringLiteral(" "), &error), nullptr);
    EXPECT_TRUE(error.isEmpty());
    MainConnection = saved;
}

TEST_P(RptSetTest, ColumnsComeInOrderAndAreFoundByNameInAnyCase)
{
    // Both values need converting on load: "250 rows" keeps its leading number and becomes the
    // text "250", and the orientation 7 becomes 1.
    addDefinition(QStringLiteral("RSX0000001"), {QStringLiteral("250 rows"), 7});
    // The rows go in as 3, 1, 2, so the order of insertion cannot pass for the order of the serial
    // numbers.
    addColumn(QStringLiteral("c3"), QStringLiteral("RSX0000001"), 3, QStringLiteral("dfThird"), 1);
    addColumn(QStringLiteral("c1"), QStringLiteral("RSX0000001"), 1, QStringLiteral("dfFirst"), 0, 12.75);
    addColumn(QStringLiteral("c2"), QStringLiteral("RSX0000001"), 2, QString(""), 1);
    const RptSetPtr d = cls_Sys_RptSet().LoadMe(QStringLiteral("RSX0000001"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->dRs_MaxRec, "250");
    EXPECT_EQ(d->dRs_rptPrintOrientation, 1);
    const cls_Sys_RptSetDet& cols = d->columns();
    ASSERT_EQ(cols.Count(), 3);
    EXPECT_EQ(cols.Item(1)->dRsd_No, "c1");
    EXPECT_EQ(cols.Item(2)->dRsd_No, "c2");
    EXPECT_EQ(cols.Item(3)->dRsd_No, "c3");
    EXPECT_DOUBLE_EQ(cols.Item(1)->dRsd_Width, 12.75);
    // DFTHIRD finds the column stored as dfThird, and the lookup by name gives the same object as
    // the lookup by position.
    EXPECT_EQ(cols.Item(QStringLiteral("DFTHIRD")), cols.Item(3));
    EXPECT_EQ(cols.Item(QString("")), nullptr); // the unnamed column only by position

    // LoadMe_ takes only the columns whose Rsd_IsUserSet is 1. Here c1 has 0 and falls out, so c2
    // moves up to position 1: positions count the loaded columns and are not the stored serial
    // numbers.
    const RptSetPtr userSet = cls_Sys_RptSet().LoadMe_(QStringLiteral("RSX0000001"));
    ASSERT_NE(userSet, nullptr);
    ASSERT_EQ(userSet->columns().Count(), 2);
    EXPECT_EQ(userSet->columns().Item(1)->dRsd_No, "c2");
}

TEST_P(RptSetTest, EmptyMaxRecAndDefinitionWithoutUserColumns)
{
    // An empty Rs_MaxRec loads as the text "0", not as an empty text.
    addDefinition(QStringLiteral("RSX0000002"), {QString(""), 0});
    addColumn(QStringLiteral("c1"), QStringLiteral("RSX0000002"), 1, QStringLiteral("dfA"), 0);
    // The only column is not user set. The definition must still come back, with an empty
    // collection, because a null result would read as an unknown key.
    const RptSetPtr d = cls_Sys_RptSet().LoadMe_(QStringLiteral("RSX0000002"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->dRs_MaxRec, "0");
    EXPECT_EQ(d->dRs_rptPrintOrientation, 0);
    EXPECT_EQ(d->columns().Count(), 0);
}

// A list opens with its definition: on a server each statement is a round trip,
// so the definition and its columns come in one, with or without columns.
TEST_P(RptSetTest, DefinitionAndItsColumnsLoadInOneStatement)
{
    addDefinition(QStringLiteral("RSX0000005"), {QString("10"), 0});
    // Both columns carry serial number 2 and c2 is stored first. The expected order c1, c2 follows
    // their keys, so a tie does not fall back on the order of insertion.
    addColumn(QStringLiteral("c2"), QStringLiteral("RSX0000005"), 2, QStringLiteral("dfB"), 1);
    addColumn(QStringLiteral("c1"), QStringLiteral("RSX0000005"), 2, QStringLiteral("dfA"), 0);
    // This definition has no columns at all, so the single statement has to deliver the definition
    // even when there is no column row to go with it.
    addDefinition(QStringLiteral("RSX0000006"), {QString("10"), 0});
    const struct {
        const char* key;
        bool userSetOnly;
        QStringList columns;
    } cases[] = {{"RSX0000005", false, {"c1", "c2"}},
                 {"RSX0000005", true, {"c2"}},
                 {"RSX0000006", false, {}},
                 {"RSX0000006", true, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + (c.userSetOnly ? " user set" : " all"));
        // The counter runs on for the whole connection, so only the difference counts. Nothing but
        // the load may send a statement between the two readings.
        const qint64 before = MainConnection->statementsSent();
        const QString key = QString::fromLatin1(c.key);
        QString error;
        const RptSetPtr d = c.userSetOnly ? cls_Sys_RptSet().LoadMe_(key, &error) : cls_Sys_RptSet().LoadMe(key, &error);
        EXPECT_EQ(MainConnection->statementsSent() - before, 1);
        ASSERT_NE(d, nullptr) << error.toStdString();
        EXPECT_EQ(d->dNo, key);
        EXPECT_EQ(d->dRs_MaxRec, "10");
        // The columns are read after the count was checked. Their keys are gathered in positions 1
        // to Count, so both content and order are compared.
        QStringList loaded;
        for (int i = 1; i <= d->columns().Count(); ++i)
            loaded << d->columns().Item(i)->dRsd_No;
        EXPECT_EQ(loaded, c.columns);
    }
}

TEST_P(RptSetTest, SavedColumnReadsBackWithItsFlagsAndFraction)
{
    addDefinition(QStringLiteral("RSX0000003"), {QStringLiteral("0"), 0});
    // A collection that loaded nothing can save a record; the parent is taken from dRsd_FNo in the
    // record, not from the collection.
    cls_Sys_RptSetDet det;
    cls_Sys_RptSetDetPro r;
    r.dRsd_FNo = QStringLiteral("RSX0000003");
    r.dRsd_ClassName = QStringLiteral("dfKeeperName");
    r.dRsd_ChineseName = QStringLiteral("保管员");
    r.dRsd_Sn = 4;
    r.dRsd_IsVisible = true;
    r.dRsd_IsUserSet = true;
    r.dRsd_IsSelfField = true;
    // 10.2 has no exact binary form. A detour through single precision would give about
    // 10.1999998, which EXPECT_DOUBLE_EQ rejects.
    r.dRsd_Width = 10.2;
    r.dRsd_DisplayMode = 3;
    QString error;
    ASSERT_TRUE(det.SaveMe(r, &error)) << error.toStdString();
    // The record keeps its empty key; the row got the next serial number.
    EXPECT_TRUE(r.dRsd_No.isEmpty());
    // SaveMe does not write the new key into the record, so the row is looked up by its parent.
    // That is unambiguous because this definition has just one column.
    const QString key = db().scalar(QStringLiteral("SELECT Rsd_No FROM T_RptSetDet WHERE Rsd_FNo = ?"),
                                    {QStringLiteral("RSX0000003")}).toString();
    EXPECT_EQ(key.size(), 10);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT Rsd_IsUserSet FROM T_RptSetDet WHERE Rsd_No = ?"), {key}).toInt(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT Rsd_IsEdit FROM T_RptSetDet WHERE Rsd_No = ?"), {key}).toInt(), 0);

    // LoadMe_ finds the column because its user-set flag was stored as 1; with 0 the collection
    // would be empty.
    const RptSetPtr d = cls_Sys_RptSet().LoadMe_(QStringLiteral("RSX0000003"));
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->columns().Count(), 1);
    const RptSetDetPtr back = d->columns().Item(1);
    EXPECT_EQ(back->dRsd_No, key);
    EXPECT_TRUE(back->dRsd_IsVisible);
    EXPECT_TRUE(back->dRsd_IsSelfField);
    EXPECT_FALSE(back->dRsd_IsEdit);
    EXPECT_DOUBLE_EQ(back->dRsd_Width, 10.2);
    EXPECT_EQ(back->dRsd_DisplayMode, 3);
    EXPECT_EQ(back->dRsd_ChineseName, "保管员");

    // The loaded record has its key, so this save updates the row, whereas the save with the empty
    // key inserted one. The key in the record decides, and the same det object serves for both.
    back->dRsd_Width = 3.5;
    ASSERT_TRUE(det.SaveMe(*back, &error)) << error.toStdString();
    EXPECT_DOUBLE_EQ(det.LoadMe(key)->dRsd_Width, 3.5);
}

TEST_P(RptSetTest, DefinitionInsertDrawsAKeyAndUpdateNeedsItsRow)
{
    cls_Sys_RptSet set;
    cls_Sys_RptSetPro r;
    r.dRs_ChineseName = QStringLiteral("新报表");
    r.dRs_KeyName = QStringLiteral("base");
    // The orientation 5 is turned into 1 on saving already. The check of the stored column further
    // down proves this, since the loaded value alone could have been converted while reading.
    r.dRs_rptPrintOrientation = 5;
    QString error;
    ASSERT_TRUE(set.SaveMe(r, &error)) << error.toStdString();
    EXPECT_TRUE(r.dNo.isEmpty());
    // The record's dNo stays empty after an insert, so lastInsertedKey is how the caller learns
    // the key: ten characters, beginning with RS.
    const QString key = set.lastInsertedKey();
    EXPECT_TRUE(key.startsWith(QStringLiteral("RS")));
    EXPECT_EQ(key.size(), 10);
    const RptSetPtr back = set.LoadMe(key);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->dRs_ChineseName, "新报表");
    EXPECT_EQ(back->dRs_rptPrintOrientation, 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT Rs_rptPrintOrientation FROM T_RptSet WHERE Rs_No = ?"), {key}).toInt(), 1);

    // Rs_Memo is not the record's: a save leaves it alone.
    ASSERT_TRUE(db().exec(QStringLiteral("UPDATE T_RptSet SET Rs_Memo = 'keep' WHERE Rs_No = ?"), {key}));
    back->dRs_EnglishName = QStringLiteral("New report");
    ASSERT_TRUE(set.SaveMe(*back, &error)) << error.toStdString();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT Rs_Memo FROM T_RptSet WHERE Rs_No = ?"), {key}).toString(), "keep");
    EXPECT_EQ(set.LoadMe(key)->dRs_EnglishName, "New report");

    // A filled key means update, even when no such row exists. The save then fails with an error
    // and does not fall back on an insert.
    cls_Sys_RptSetPro gone;
    gone.dNo = QStringLiteral("RSGONE0001");
    EXPECT_FALSE(set.SaveMe(gone, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_P(RptSetTest, BrokenRowsStopTheLoadWithAnError)
{
    addDefinition(QStringLiteral("RSX0000004"), {QStringLiteral("0"), 0});
    // The two class names differ only in letter case and so collide. The error names the second
    // one, DFSAME, which is the column that was refused.
    addColumn(QStringLiteral("c1"), QStringLiteral("RSX0000004"), 1, QStringLiteral("dfSame"));
    addColumn(QStringLiteral("c2"), QStringLiteral("RSX0000004"), 2, QStringLiteral("DFSAME"));
    QString error;
    EXPECT_EQ(cls_Sys_RptSet().LoadMe(QStringLiteral("RSX0000004"), &error), nullptr);
    EXPECT_TRUE(error.contains(QStringLiteral("DFSAME"))) << error.toStdString();

    // The columns already read stay in a collection loaded directly.
    cls_Sys_RptSetDet det;
    // c1 was added before c2 was refused, hence the count of 1. After a false result the
    // collection may hold part of the columns; LoadMe of the definition returns null instead.
    EXPECT_FALSE(det.LoadFromFatherID(QStringLiteral("RSX0000004")));
    EXPECT_EQ(det.Count(), 1);

    // A position beyond 16 bits: PostgreSQL's SMALLINT refuses it when stored, the
    // SQLite file stores it and the load refuses it.
    if (isSqlite()) {
        addDefinition(QStringLiteral("RSX0000005"), {QStringLiteral("0"), 0});
        // 40000 lies above 32767, the largest signed 16-bit value.
        addColumn(QStringLiteral("c9"), QStringLiteral("RSX0000005"), 40000, QStringLiteral("dfBig"));
        // The text of the earlier failure is still in error. Without clearing it, the last check
        // would pass even if this load reported nothing.
        error.clear();
        EXPECT_EQ(cls_Sys_RptSet().LoadMe(QStringLiteral("RSX0000005"), &error), nullptr);
        EXPECT_FALSE(error.isEmpty());
    }
}

TEST_P(RptSetTest, CollectionRefusesARepeatedClassName)
{
    cls_Sys_RptSetDet det;
    auto a = std::make_shared<cls_Sys_RptSetDetPro>();
    a->dRsd_ClassName = QStringLiteral("dfA");
    auto b = std::make_shared<cls_Sys_RptSetDetPro>();
    b->dRsd_ClassName = QStringLiteral("DFA");
    // An empty class name is exempt from the check for repeats, so two unnamed columns are both
    // accepted. With dfA that makes three; the refused DFA is not counted.
    auto unnamed = std::make_shared<cls_Sys_RptSetDetPro>();
    EXPECT_TRUE(det.AddFromCls(a));
    EXPECT_FALSE(det.AddFromCls(b));
    EXPECT_TRUE(det.AddFromCls(unnamed));
    EXPECT_TRUE(det.AddFromCls(std::make_shared<cls_Sys_RptSetDetPro>()));
    EXPECT_EQ(det.Count(), 3);
    // Removing by name ignores letter case too. It leaves the two unnamed columns, and RemoveLast
    // then takes one of them.
    EXPECT_TRUE(det.Remove(QStringLiteral("dfa")));
    det.RemoveLast();
    EXPECT_EQ(det.Count(), 1);
    det.Clear();
    // RemoveLast on an empty collection does nothing, so callers need not check the count first.
    det.RemoveLast();
    EXPECT_EQ(det.Count(), 0);
}

// TEST_P bodies run only for the parameters an instantiation supplies, so a new parameterized
// fixture needs a line like this one.
TEMVORA_INSTANTIATE_DB_TEST(RptSetTest);
