// Saved searches on both engines: a search saved from the newer builder loads
// back into the same rows, texts with apostrophes included; an overwrite keeps
// the id and replaces the rows; a failure while saving leaves the old rows; a
// row whose field has left the definition is skipped and named; the load lists
// only the searches of its own report key.
#include "MessageRecorder.h"
#include "TestDb.h"

#include "core/Globals.h"
#include "search/SavedSearchStore.h"
#include "search/frmSavedSearch.h"
#include "search/uclQorCommSearch.h"
#include "controls/uclMultiState.h"

#include <QTreeWidget>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

using namespace temvora;

// addRow works the builder's own widgets, while save goes straight to the store, so a case can use
// rows made on screen or lines written by hand. What was saved is read back through a fresh
// SavedSearchStore, so the answer comes from the database and not from an object that still
// remembers it.
class SavedSearchTest : public test::DbTest {
protected:
    // IsEnglish is global and outlives a case. Left true, it would make a later case look for
    // Chinese field names in an English list.
    void TearDown() override
    {
        IsEnglish = false;
        test::DbTest::TearDown();
    }
    // Adds a row to the builder through its inputs.
    void addRow(ConditionBuilder& b, const QString& field, const QString& op, const QString& value,
                const QString& relation = QString())
    {
        // A failed ASSERT here leaves just this helper and the case runs on, so the caller checks
        // the number of rows afterwards.
        const auto items = b.List1->findItems(field, Qt::MatchExactly);
        ASSERT_FALSE(items.isEmpty()) << field.toStdString();
        b.List1->setCurrentItem(items.first());
        // Setting the current item in code is not a click, so the editor is set up by hand, before
        // the operator and the value go in.
        b.SetupValueEditor(field);
        b.cmdOprationTag->setCurrentText(op);
        b.cmbRelation->setCurrentText(relation);
        b.umsCondition->setTextName(value);
        ASSERT_TRUE(b.BuildConditionRow());
    }
    // Looks the name up first, so that saving under a known name turns into an overwrite of that
    // id and a new name makes a new search. The result is empty when the store refuses; error may
    // be null.
    std::optional<QString> save(const QString& name, const std::vector<SavedSearchLine>& lines,
                                const QString& key = QStringLiteral("RS05000010"), QString* error = nullptr)
    {
        SavedSearchStore store(db());
        const auto existing = store.findByName(name);
        SavedSearchStore::SaveRequest r;
        r.name = name;
        r.reportKey = key;
        r.userId = QStringLiteral("admin");
        // An unknown name comes back as an empty string. A lookup without a result is folded into
        // the same empty id, which asks for a new search.
        r.overwriteId = existing.value_or(QString());
        r.lines = lines;
        return store.save(r, error);
    }
};

TEST_P(SavedSearchTest, BuilderRowsRoundTripThroughASavedSearch)
{
    if (IsSkipped())
        return;
    test::MessageRecorder boxes;
    uclQorCommSearchNew builder;
    ASSERT_TRUE(builder.outFFInitMe(QStringLiteral("RS05000010")));
    addRow(builder, QStringLiteral("资产名称"), QStringLiteral("like"), QStringLiteral("O'Brien 50%"));
    addRow(builder, QStringLiteral("资产条码"), QStringLiteral("="), QStringLiteral("it's"), QStringLiteral("或者"));
    const std::vector<SavedSearchLine> lines = builder.savedLines();
    ASSERT_EQ(lines.size(), 2u);
    // The apostrophe is doubled and "like" puts a % on both sides, so O'Brien 50% becomes
    // '%O''Brien 50%%', the last % being the added one.
    EXPECT_EQ(lines[0].tag, QStringLiteral("fModSpec  like  '%O''Brien 50%%'"));

    // The blanks around the name must not count: the lookup below uses the bare name and has to
    // find this id.
    const auto id = save(QStringLiteral("  我的查询  "), lines);
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(SavedSearchStore(db()).findByName(QStringLiteral("我的查询")).value_or(QString()), *id);
    EXPECT_EQ(SavedSearchStore(db()).lines(*id).value(), lines);

    // Both forms of the condition are taken before the builder is emptied. After that, equal
    // results can come only from the saved rows.
    const QString before = builder.outFFRtnSqlSearchString();
    const BoundStatement beforeSql = builder.conditionStatement(db().dialect());
    builder.outFFInitMe(QStringLiteral("RS05000010"));
    ASSERT_TRUE(builder.rows().empty());
    ASSERT_TRUE(builder.LoadSavedRows(*id));
    EXPECT_EQ(builder.outFFRtnSqlSearchString(), before);
    EXPECT_EQ(builder.conditionStatement(db().dialect()), beforeSql);
    EXPECT_EQ(boxes.count(), 0);

    // A search saved under an English interface loads under the Chinese one.
    IsEnglish = true;
    // The saved rows carry the Chinese field names, yet they must still lead to the same column,
    // fModSpec, in an English builder.
    uclQorCommSearchNew english;
    ASSERT_TRUE(english.outFFInitMe(QStringLiteral("RS05000010")));
    ASSERT_TRUE(english.LoadSavedRows(*id));
    ASSERT_EQ(english.rows().size(), 2u);
    EXPECT_EQ(english.rows()[0].field.fieldName, QStringLiteral("fModSpec"));
}

TEST_P(SavedSearchTest, OverwriteKeepsTheIdAndAFailedSaveKeepsTheOldRows)
{
    if (IsSkipped())
        return;
    // A first row has no relation, and its tag starts with the column. The row b below has one,
    // and its tag repeats it as a leading " And ".
    const SavedSearchLine a{QString(), QString(), QStringLiteral("资产条码"), QStringLiteral("="), QStringLiteral("1"),
                            QString(), QStringLiteral("fBarCode  =  '1'")};
    SavedSearchLine b = a;
    b.relation = QStringLiteral("并且");
    b.condition = QStringLiteral("2");
    b.tag = QStringLiteral(" And fBarCode  =  '2'");
    const auto first = save(QStringLiteral("q"), {a});
    ASSERT_TRUE(first);
    // Saved again from another list: same id, new rows, new key.
    const auto second = save(QStringLiteral("q"), {b, a}, QStringLiteral("RS05000011"));
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, *first);
    // b, with its leading " And ", stands first, which no real condition would do. Equal lines
    // therefore prove that the store keeps the order it is given.
    EXPECT_EQ(SavedSearchStore(db()).lines(*first).value(), (std::vector<SavedSearchLine>{b, a}));
    EXPECT_TRUE(SavedSearchStore(db()).list(QStringLiteral("RS05000010")).value().empty());
    ASSERT_EQ(SavedSearchStore(db()).list(QStringLiteral("RS05000011")).value().size(), 1u);

    // A row the database refuses: nothing of the save stays.
    if (isSqlite())
        ASSERT_TRUE(db().execRaw(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON T_AdvancedSearchSaveList "
                                                "WHEN NEW.ASL_Condition = 'boom' BEGIN SELECT RAISE(ABORT, 'boom'); END")));
    else
        ASSERT_TRUE(db().execRaw(QStringLiteral("ALTER TABLE T_AdvancedSearchSaveList ADD CONSTRAINT refuse "
                                                "CHECK (ASL_Condition <> 'boom')")));
    // The acceptable row goes before the refused one, so the refusal comes when part of the save
    // may already be written. The old rows b and a must come back whole.
    SavedSearchLine boom = a;
    boom.condition = QStringLiteral("boom");
    QString error;
    EXPECT_FALSE(save(QStringLiteral("q"), {a, boom}, QStringLiteral("RS05000010"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(SavedSearchStore(db()).lines(*first).value(), (std::vector<SavedSearchLine>{b, a}));
    EXPECT_FALSE(save(QStringLiteral("new one"), {boom}));
    // With a new search the name itself must vanish too, not just its rows; an empty id means that
    // the name is free.
    EXPECT_EQ(SavedSearchStore(db()).findByName(QStringLiteral("new one")).value(), QString());

    // The search deleted after its name was looked up: the overwrite fails and
    // leaves no rows under the vanished id.
    ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM T_AdvancedSearchSaveList WHERE AS_ID = ?"), {*first}));
    ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM T_AdvancedSearchSave WHERE AS_ID = ?"), {*first}));
    // Built by hand, because the save helper would look the name up, find nothing and make a new
    // search instead of a stale overwrite.
    SavedSearchStore::SaveRequest stale;
    stale.name = QStringLiteral("q");
    stale.reportKey = QStringLiteral("RS05000010");
    stale.userId = QStringLiteral("admin");
    stale.overwriteId = *first;
    stale.lines = {a};
    error.clear();
    EXPECT_FALSE(SavedSearchStore(db()).save(stale, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(SavedSearchStore(db()).lines(*first).value().empty());
}

TEST_P(SavedSearchTest, SaveDialogAsksBeforeOverwritingAndLoadSkipsVanishedFields)
{
    if (IsSkipped())
        return;
    test::MessageRecorder boxes;
    const SavedSearchLine kept{QString(), QString(), QStringLiteral("资产条码"), QStringLiteral("like"),
                               QStringLiteral("x"), QString(), QStringLiteral("fBarCode  like  '%x%'")};
    // Only the name and the relation differ. The tag still names fBarCode, so a row skipped on
    // load is skipped for its field name.
    SavedSearchLine gone = kept;
    gone.relation = QStringLiteral("并且");
    gone.name = QStringLiteral("旧字段");
    const auto id = save(QStringLiteral("old"), {kept, gone});
    ASSERT_TRUE(id);

    frmSaveAdvancedSearch dialog;
    dialog.inRptSetID = QStringLiteral("RS05000010");
    dialog.inListItems = {kept};
    dialog.txtAS_Name->setText(QStringLiteral("   "));
    EXPECT_FALSE(dialog.SaveClicked());
    EXPECT_TRUE(boxes.contains(QStringLiteral("请输入查询条件名称！")));
    dialog.txtAS_Name->setText(QStringLiteral(" old "));
    // The answer is queued before the click that raises the question. After No the two old rows
    // must still be there.
    boxes.answers.push_back(MsgResult::No);
    EXPECT_FALSE(dialog.SaveClicked());
    EXPECT_TRUE(boxes.contains(QStringLiteral("此名称已存在，是否覆盖？")));
    EXPECT_EQ(SavedSearchStore(db()).lines(*id).value().size(), 2u);
    boxes.answers.push_back(MsgResult::Yes);
    EXPECT_TRUE(dialog.SaveClicked());
    EXPECT_EQ(dialog.savedId(), *id);
    EXPECT_EQ(SavedSearchStore(db()).lines(*id).value().size(), 1u);

    // Puts the two rows back under the same id, which the loads below rely on.
    ASSERT_TRUE(save(QStringLiteral("old"), {kept, gone}));
    boxes.clear();
    uclQorCommSearchNew builder;
    ASSERT_TRUE(builder.outFFInitMe(QStringLiteral("RS05000010")));
    // A skipped row does not make the load fail: it returns true with one row left and one message
    // naming the lost field.
    ASSERT_TRUE(builder.LoadSavedRows(*id));
    EXPECT_EQ(builder.rows().size(), 1u);
    EXPECT_TRUE(boxes.contains(QStringLiteral("旧字段")));

    // The load dialog lists the searches of its key only and returns the choice.
    ASSERT_TRUE(save(QStringLiteral("other"), {kept}, QStringLiteral("RS05000011")));
    frmLoadAdvancedSearch load;
    load.inRptSetID = QStringLiteral("RS05000010");
    load.load();
    ASSERT_EQ(load.MSHFlexGrid1->topLevelItemCount(), 1);
    load.RowClicked(0);
    // The preview shows both stored lines, including the one whose field is gone; the field is
    // checked when the builder loads.
    EXPECT_EQ(load.ListView1->topLevelItemCount(), 2);
    load.Toolbar1_ButtonClick(QStringLiteral("select"));
    EXPECT_EQ(load.SelectId, *id);
    EXPECT_EQ(load.SelectName, QStringLiteral("old"));
}

// TEST_P only defines the cases; this supplies the engines they run on.
TEMVORA_INSTANTIATE_DB_TEST(SavedSearchTest);
