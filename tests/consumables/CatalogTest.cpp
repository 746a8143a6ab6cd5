// The catalogue without windows, on both engines: the tree loader's placement,
// subtree moves, item numbers, the item store (checks, duplicates, lost updates,
// renumbering of used items) and the settings store.
#include "ConsumablesFixture.h"
#include "basedata/CodeTreeView.h"

#include <gtest/gtest.h>

using namespace temvora;
using temvora::test::ConsumablesTest;

namespace {

// Drives the category tree, the item store and the settings store directly against a database,
// with no window in between. Most tests seed rows with addTree, addItem or raw SQL, call a
// catalogue function, then read back the tables, the tree nodes or SystemSettings. Failure cases
// look at the returned outcome and also at the stored values, which must be unchanged. The last
// class swaps the hand-made rows for the demonstration set and checks its rules with queries that
// count violations, so 0 is a pass.
class CatalogTest : public ConsumablesTest {
protected:
    // X ("02") > Y ("01") > Z; T ("03") at the top.
    void addTree()
    {
        // Parents go in first, because addStyle reads the parent's stored path. The paths become
        // A.X, A.X.Y, A.X.Y.Z and A.T.
        addStyle("X", "02", "办公用品");
        addStyle("Y", "01", "文具", "X");
        addStyle("Z", "0101", "笔", "Y");
        addStyle("T", "03", "清洁用品");
    }
    ItemInput input(const QString& no, const QString& styleId = "Z")
    {
        // The id is left unset, which is how the tests ask for a new item; the edit test fills it
        // in. Price and quantity stay unset too unless a test needs them.
        ItemInput in;
        in.no = no;
        in.name = "铅笔";
        in.styleId = styleId;
        in.styleName = "笔";
        in.unit = "支";
        return in;
    }
};

// The ids of the item nodes right below node, in order.
QStringList itemsUnder(const QTreeWidgetItem* node)
{
    QStringList ids;
    // A null node gives an empty list, so a category the loader failed to place shows up as a
    // failed comparison and not as a crash. Sub-category nodes are passed over: under Y, the node
    // of Z is not listed.
    for (int i = 0; node && i < node->childCount(); ++i)
        if (StyleNodeKindOf(node->child(i)) == StyleNodeKind::Item)
            ids << StyleNodeIdOf(node->child(i));
    return ids;
}

QString parentKeyOf(CodeTreeView& tree, const QString& key)
{
    QTreeWidgetItem* node = tree.findNode(key);
    return node && node->parent() ? CodeTreeView::keyOf(node->parent()) : QStringLiteral("<none>");
}

} // namespace

TEST(ItemNumbers, ProposalsAndTheNumberAfterAStoredOne)
{
    // The sequence is padded to six digits after the category number: "01" and 7 give "01" +
    // "000007". A seven-digit sequence is not cut but makes the number longer.
    EXPECT_EQ(ProposedItemNo("01", 7), "01000007");
    EXPECT_EQ(ProposedItemNo("01", 1000000), "011000000");
    // The trailing digits are raised by one and keep their width, so "099" becomes "100", while
    // "99" has to grow. Text before the digits stays. The nineteen-digit case would overflow a
    // 32-bit integer, and a double cannot hold every integer of that size. Without trailing digits
    // the fallback comes back as given.
    const struct {
        const char* stored;
        const char* next;
    } cases[] = {{"007", "008"}, {"099", "100"}, {"99", "100"}, {"A-09", "A-10"}, {"A-99", "A-100"},
                 {"1234567890123456789", "1234567890123456790"}, {"纸", "<fallback>"}};
    for (const auto& c : cases)
        EXPECT_EQ(NextItemNo(QString::fromUtf8(c.stored), "<fallback>"), QString::fromUtf8(c.next)) << c.stored;
}

TEST(ItemNumbers, PriceAndQuantityBoxes)
{
    // An empty box counts as 0 and surrounding blanks are dropped. Too many decimal places are
    // refused, not rounded: "1.234" fails with two places, while "1.2345" passes with four. ".5"
    // comes back as "0.5". "1e3" is refused although a general number parser would take it.
    const struct {
        const char* text;
        int places;
        const char* value; // nullptr: refused
    } cases[] = {{"", 2, "0"},      {" 12.5 ", 2, "12.5"}, {"1.23", 2, "1.23"}, {"1.234", 2, nullptr},
                 {"1.2345", 4, "1.2345"}, {"abc", 2, nullptr}, {"-1", 2, nullptr},    {".5", 2, "0.5"},
                 {"1e3", 2, nullptr}, {".", 2, nullptr}};
    for (const auto& c : cases) {
        QString v;
        const bool ok = ParseBoxDecimal(QString::fromUtf8(c.text), c.places, &v);
        EXPECT_EQ(ok, c.value != nullptr) << c.text;
        // Both conditions matter: a refused text gives no value to compare, and a case that
        // expects refusal has a null pointer in place of expected text.
        if (ok && c.value) {
            EXPECT_EQ(v, QString::fromUtf8(c.value)) << c.text;
        }
    }
}

TEST_P(CatalogTest, TheTreePlacesEveryCategoryUnderItsStoredParent)
{
    // Sorted by number the rows are Y (01), Z (0101), X (02), T (03), so two categories are read
    // before the ancestor they depend on.
    addTree();
    addItem(StockModel::Batch, "I1", "0101000001", "Z");
    // Its key must not collide with the category's: findNode("Z") below has to return the category
    // node, not this item.
    addItem(StockModel::Batch, "Z", "0101000002", "Z"); // an item id equal to a category id
    CodeTreeView tree;
    QString error;
    // By number Y ("01") comes before its parent X ("02"): it still hangs under X.
    ASSERT_TRUE(LoadExpendableStyleTree(&tree, db(), StyleOrder::ByNumber, true, true, &error)) << error.toStdString();
    EXPECT_EQ(tree.rootNode()->text(0), "所有分类");
    EXPECT_EQ(parentKeyOf(tree, "Y"), "X");
    EXPECT_EQ(parentKeyOf(tree, "Z"), "Y");
    EXPECT_EQ(tree.findNode("X")->text(0), "[02]办公用品");
    // Items hang below their category after the sub-categories and keep (kind, id).
    QTreeWidgetItem* z = tree.findNode("Z");
    // Must stop the test on failure, since child(1) is dereferenced below.
    ASSERT_EQ(z->childCount(), 2);
    EXPECT_EQ(StyleNodeKindOf(z), StyleNodeKind::Category);
    EXPECT_EQ(StyleNodeKindOf(z->child(1)), StyleNodeKind::Item);
    EXPECT_EQ(StyleNodeIdOf(z->child(1)), "Z");
    EXPECT_EQ(z->child(0)->text(0), "物品0101000001");
    // X is the first child of the top node; Y, though first by number, must not have been left
    // there.
    EXPECT_EQ(tree.topLevelItem(0)->child(0)->text(0), "[02]办公用品");
}

TEST_P(CatalogTest, ItemsFindTheirCategoryWhateverBlanksSurroundItsIdAndWithoutOneHangUnderTheRoot)
{
    addTree();
    addItem(StockModel::Batch, "I1", "0101000001", " Z\t");
    addItem(StockModel::Batch, "I2", "0101000002", QStringLiteral("\u3000Y")); // an ideographic space
    // No category has this id. I4 below names no category at all, and both must stay visible under
    // the root instead of being dropped.
    addItem(StockModel::Batch, "I3", "0101000003", "gone");
    ASSERT_TRUE(db().exec("INSERT INTO tExpendableOrder (fEID, fENo, fEName, fEUnit) VALUES ('I4', 'n4', '无分类', '个')"));
    CodeTreeView tree;
    QString error;
    ASSERT_TRUE(LoadExpendableStyleTree(&tree, db(), StyleOrder::ById, false, true, &error)) << error.toStdString();
    EXPECT_EQ(itemsUnder(tree.findNode("Z")), QStringList{"I1"});
    // Z also hangs under Y, but itemsUnder lists item nodes only.
    EXPECT_EQ(itemsUnder(tree.findNode("Y")), QStringList{"I2"});
    EXPECT_EQ(itemsUnder(tree.rootNode()), (QStringList{"I3", "I4"}));
}

// Enough items that the nodes are made beside the reading, batch by batch.
TEST_P(CatalogTest, ManyItemsHangUnderTheirCategoriesInTheTablesOrder)
{
    addTree();
    constexpr int Items = 10000;
    // The recursive query yields i from 0 to 9999, hence the bound Items - 1. The remainder of i
    // by 3 picks the category: 0 goes to Z, 1 to T, and 2 to an id that does not exist, so those
    // items land under the root.
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tExpendableOrder (fEID, fENo, fEName, fEStyleID, fEUnit) "
                                         "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                         "SELECT 'I' || i, 'N' || i, '物品' || i, CASE WHEN i % 3 = 0 THEN 'Z' "
                                         "WHEN i % 3 = 1 THEN 'T' ELSE 'nowhere' END, '个' FROM n")
                              .arg(Items - 1)))
        << db().lastError().toStdString();
    CodeTreeView tree;
    QString error;
    ASSERT_TRUE(LoadExpendableStyleTree(&tree, db(), StyleOrder::ById, false, true, &error)) << error.toStdString();
    // The number in each pair is the remainder that belongs to the node, so its items are first,
    // first + 3, first + 6 and so on. Comparing whole lists catches lost, doubled and reordered
    // items alike.
    for (const auto& [node, first] : {std::pair{tree.findNode("Z"), 0}, std::pair{tree.findNode("T"), 1},
                                      std::pair{tree.rootNode(), 2}}) {
        QStringList expected;
        for (int i = first; i < Items; i += 3)
            expected << QStringLiteral("I%1").arg(i);
        EXPECT_EQ(itemsUnder(node), expected) << CodeTreeView::keyOf(node).toStdString();
    }
    // 9999 is divisible by 3, so the very last row read belongs to Z. It shows that the final
    // batch was placed, with its text and its key.
    QTreeWidgetItem* last = tree.findNode("Z")->child(tree.findNode("Z")->childCount() - 1);
    EXPECT_EQ(last->text(0), QStringLiteral("物品%1").arg(Items - 1));
    EXPECT_EQ(CodeTreeView::keyOf(last), QStringLiteral("item:I%1").arg(Items - 1));
}

TEST_P(CatalogTest, MovingACategoryRewritesItsSubtreeInOneTransaction)
{
    addTree();
    const CodeTreeShape& shape = ConsumableTreeShape();
    QString error;
    // Y onto T: A.T.Y and its child A.T.Y.Z, which keeps its parent.
    ASSERT_EQ(MoveCodeTreeNode(db(), shape, "Y", "T", &error), TreeWrite::Done) << error.toStdString();
    EXPECT_EQ(pathOf("Y"), "A.T.Y");
    EXPECT_EQ(pathOf("Z"), "A.T.Y.Z");
    // Only the moved category gets a new parent id; below it just the paths change.
    EXPECT_EQ(db().scalar("SELECT fParentID FROM tExpendableStyle WHERE fEStyleID = 'Z'").toString(), "Y");
    // Onto its own descendant: refused, nothing changes.
    EXPECT_EQ(MoveCodeTreeNode(db(), shape, "Y", "Z", &error), TreeWrite::Refused);
    // A failure half way (the child's rewrite) leaves every path as it was.
    refuseUpdate("tExpendableStyle", "fEStyleID", "Z");
    // If Y's row has already been rewritten to A.X.Y when the trigger stops the update of Z, only
    // a rollback can bring A.T.Y back.
    EXPECT_EQ(MoveCodeTreeNode(db(), shape, "Y", "X", &error), TreeWrite::Failed);
    EXPECT_EQ(pathOf("Y"), "A.T.Y");
    EXPECT_EQ(pathOf("Z"), "A.T.Y.Z");
}

TEST_P(CatalogTest, ListingsTakeTheSubtreeByPath)
{
    addTree();
    // Its path A.X2 starts with the text A.X, so a bare prefix comparison would list I4 under X.
    // The match has to end at a whole path step.
    addStyle("X2", "021", "办公家具"); // an id that begins like X's
    addItem(StockModel::General, "I1", "0101000001", "Z", "2");
    addItem(StockModel::General, "I2", "01000001", "Y", "0");
    addItem(StockModel::General, "I3", "03000001", "T", "-1");
    addItem(StockModel::General, "I4", "021000001", "X2", "1");
    const auto listed = [&](const QString& styleId, bool inStock) {
        // The condition brings its text and its bound values together; both must reach the query.
        const BoundStatement where = ItemListCondition(CategoryPath(db(), styleId), inStock);
        const Recordset rs = db().query("SELECT fEID FROM v_Expendable" + where.text, where.values);
        QStringList ids;
        for (int r = 0; r < rs.recordCount(); ++r)
            ids << rs.textAt(r, 0);
        return ids;
    };
    // The expected order is by item number as text: 01000001, 0101000001, 021000001, 03000001. The
    // query in listed adds no sorting of its own.
    EXPECT_EQ(listed("A", false), (QStringList{"I2", "I1", "I4", "I3"}));
    EXPECT_EQ(listed("X", false), (QStringList{"I2", "I1"}));
    EXPECT_EQ(listed("Z", false), (QStringList{"I1"}));
    // In stock means above zero: I2 with 0 and I3 with -1 both drop out.
    EXPECT_EQ(listed("A", true), (QStringList{"I1", "I4"}));
}

TEST_P(CatalogTest, ANewItemTakesTheProposalAndRaisesTheSequence)
{
    addTree();
    // The stored value is the next number to offer, not the last one used: 7 proposes 0101 +
    // 000007, and saving that item moves it to 8.
    ASSERT_TRUE(db().exec("UPDATE tExpendableStyle SET fMaxID = 7 WHERE fEStyleID = 'Z'"));
    QString name, proposal;
    ASSERT_TRUE(ReadCategoryProposal(db(), "Z", &name, &proposal, nullptr));
    EXPECT_EQ(proposal, "0101000007");
    ItemInput in = input(proposal);
    in.price = "2.5";
    in.qty = "10.125";
    const ItemSaveResult r = SaveExpendableItem(db(), StockModel::General, in);
    ASSERT_EQ(r.outcome, ItemSave::Saved) << r.message.toStdString();
    EXPECT_EQ(r.nextNo, "0101000008");
    EXPECT_EQ(db().scalar("SELECT fMaxID FROM tExpendableStyle WHERE fEStyleID = 'Z'").toInt(), 8);
    // The store makes the new item's id and hands it back in the result, which is the only way to
    // find the row here.
    EXPECT_DOUBLE_EQ(db().scalar("SELECT fEQty FROM tExpendable WHERE fEID = ?", {r.id}).toDouble(), 10.125);
    EXPECT_DOUBLE_EQ(db().scalar("SELECT fEPrice FROM tExpendable WHERE fEID = ?", {r.id}).toDouble(), 2.5);
    // A number with no trailing digits: the category's proposal follows.
    const ItemSaveResult letters = SaveExpendableItem(db(), StockModel::General, input("铅笔"));
    ASSERT_EQ(letters.outcome, ItemSave::Saved);
    // The expected number ends in 9, not 8: an item saved under a number typed by hand moves the
    // category's sequence on as well.
    EXPECT_EQ(letters.nextNo, "0101000009");
}

TEST_P(CatalogTest, RefusedItemsLeaveTheDatabaseAsItWas)
{
    addTree();
    addItem(StockModel::General, "I1", "0101000001", "Z");
    addItem(StockModel::Batch, "B1", "0101000001", "Z"); // the other model may share it
    // Each row breaks one rule: a number already taken, a price that is no number, three decimals
    // where two are allowed, five where four are allowed, and a number made of blanks only. The
    // box is the name of the input that should receive the focus.
    const struct {
        const char* no;
        const char* price;
        const char* qty;
        const char* message;
        const char* box;
    } cases[] = {
        {"0101000001", "", "", "物品编号已存在，请换一个编号！", "txtENo"},
        {"0101000002", "abc", "", "单价必须是不小于0的数字，最多两位小数！", "txtEPrice"},
        {"0101000002", "1.234", "", "单价必须是不小于0的数字，最多两位小数！", "txtEPrice"},
        {"0101000002", "1", "1.23456", "库存数量必须是不小于0的数字，最多四位小数！", "txtEQty"},
        {"   ", "", "", "请输入物品编号！", "txtENo"},
    };
    for (const auto& c : cases) {
        ItemInput in = input(QString::fromUtf8(c.no));
        in.price = QString::fromUtf8(c.price);
        in.qty = QString::fromUtf8(c.qty);
        const ItemSaveResult r = SaveExpendableItem(db(), StockModel::General, in);
        EXPECT_EQ(r.outcome, ItemSave::Refused) << c.no << c.price;
        EXPECT_EQ(r.message, QString::fromUtf8(c.message));
        EXPECT_EQ(r.focusBox, QString::fromUtf8(c.box));
    }
    // Only I1 is counted, as B1 lives in the batch model's table.
    EXPECT_EQ(count("tExpendable"), 1);
    // Still the value addStyle stored by default, so a refused save does not use up a proposal.
    // The counter in T_SysNo must not move either.
    EXPECT_EQ(db().scalar("SELECT fMaxID FROM tExpendableStyle WHERE fEStyleID = 'Z'").toInt(), 1);
    EXPECT_EQ(db().scalar("SELECT SN_Index FROM T_SysNo WHERE SN_TableName = 'tExpendable'").toInt(), 0);
    // The index keeps the numbers unique for every writer.
    EXPECT_FALSE(db().exec("INSERT INTO tExpendable (fEID, fENo) VALUES ('I9', '0101000001')"));
    EXPECT_FALSE(db().exec("INSERT INTO tExpendableOrder (fEID, fENo) VALUES ('B9', '0101000001')"));
}

TEST_P(CatalogTest, AnItemThatBillsNameKeepsItsNumberAndCategory)
{
    addTree();
    addItem(StockModel::General, "I1", "0101000001", "Z", "5", "3");
    // Bill lines refer to an item by its number, not its id, so a new number would cut this line
    // off from I1.
    ASSERT_TRUE(db().exec("INSERT INTO tExpendableRukuDet (fERukuDetID, fERukuID, fENo) VALUES ('D1', 'R1', '0101000001')"));
    ItemInput in = input("0101000001");
    // The id turns the input into an edit of I1; without it the same number would be refused as a
    // duplicate.
    in.id = "I1";
    in.name = "新名称";
    // Renaming is allowed; price and stock are not written by an edit.
    in.price = "99";
    in.qty = "99";
    ASSERT_EQ(SaveExpendableItem(db(), StockModel::General, in).outcome, ItemSave::Saved);
    EXPECT_EQ(db().scalar("SELECT fEName FROM tExpendable WHERE fEID = 'I1'").toString(), "新名称");
    EXPECT_DOUBLE_EQ(db().scalar("SELECT fEQty FROM tExpendable WHERE fEID = 'I1'").toDouble(), 5);
    EXPECT_DOUBLE_EQ(db().scalar("SELECT fEPrice FROM tExpendable WHERE fEID = 'I1'").toDouble(), 3);
    // The first pair changes only the number and the second only the category, so each refusal has
    // a single cause.
    for (const auto& [no, style] : {std::pair{"0101000099", "Z"}, std::pair{"0101000001", "T"}}) {
        ItemInput moved = in;
        moved.no = QString::fromUtf8(no);
        moved.styleId = QString::fromUtf8(style);
        EXPECT_EQ(SaveExpendableItem(db(), StockModel::General, moved).outcome, ItemSave::Refused) << no << style;
    }
    EXPECT_EQ(db().scalar("SELECT fENo FROM tExpendable WHERE fEID = 'I1'").toString(), "0101000001");
    // Gone meanwhile: nothing stored.
    ASSERT_TRUE(db().exec("DELETE FROM tExpendable"));
    // An edit of a vanished item must not fall back to inserting it, which the count of 0
    // confirms.
    EXPECT_EQ(SaveExpendableItem(db(), StockModel::General, in).outcome, ItemSave::NotFound);
    EXPECT_EQ(count("tExpendable"), 0);
}

TEST_P(CatalogTest, DeletingAnItemIsRefusedWhileItsNumberIsInUse)
{
    addTree();
    addItem(StockModel::Batch, "B1", "0101000001", "Z");
    addItem(StockModel::Batch, "B2", "0101000002", "Z");
    // Only a batch counts in the batch model.
    ASSERT_TRUE(db().exec("INSERT INTO tExpendableStockOrder (fESID, fENo) VALUES ('S1', '0101000001')"));
    // A goods-in line alone does not hold the item: B2 is deleted below although this line carries
    // its number, while B1 is kept by its batch.
    ASSERT_TRUE(db().exec("INSERT INTO tExpendableRukuDetOrder (fERukuDetID, fERukuID, fENo) VALUES ('D1', 'R1', '0101000002')"));
    QString error;
    EXPECT_EQ(DeleteExpendableItem(db(), StockModel::Batch, "B1", "0101000001", &error), ItemDelete::InUse);
    EXPECT_EQ(DeleteExpendableItem(db(), StockModel::Batch, "B2", "0101000002", &error), ItemDelete::Deleted);
    EXPECT_EQ(count("tExpendableOrder"), 1);
}

TEST_P(CatalogTest, SettingsAreStoredTogetherOrNotAtAll)
{
    QString error;
    ASSERT_TRUE(SaveExpendableSettings(db(), "耗材", "1", &error)) << error.toStdString();
    EXPECT_EQ(SystemSettings.ExpendableDspName, "耗材");
    EXPECT_EQ(SystemSettings.ExpendableMode, "1");
    // The model follows the setting at once: the fixture starts with "0", and "1" selects the
    // batch model.
    EXPECT_EQ(CurrentStockModel(), StockModel::Batch);
    // Only the row of the mode is blocked. The display name can be written without trouble, so it
    // keeps its old value only if both updates share one transaction.
    refuseUpdate("T_SystemSet", "S_EName", "ExpendableMode");
    EXPECT_FALSE(SaveExpendableSettings(db(), "物料", "0", &error));
    EXPECT_TRUE(error.contains("refused")) << error.toStdString();
    EXPECT_EQ(db().scalar("SELECT S_Value FROM T_SystemSet WHERE S_EName = 'ExpendableDspName'").toString(), "耗材");
    EXPECT_EQ(db().scalar("SELECT S_Value FROM T_SystemSet WHERE S_EName = 'ExpendableMode'").toString(), "1");
    // The settings in memory must match the database after a failure, so they may not take the new
    // values before the store has succeeded.
    EXPECT_EQ(SystemSettings.ExpendableDspName, "耗材");
    EXPECT_EQ(SystemSettings.ExpendableMode, "1");
}

// GoogleTest runs TEST_P bodies only for an instantiated suite, so each fixture class needs its
// own line like this.
TEMVORA_INSTANTIATE_DB_TEST(CatalogTest);

namespace {

// Needs a class of its own because the kind of database is chosen per fixture, through the kind()
// override, and not inside a test.
class SampleCatalogTest : public ConsumablesTest {
protected:
    dbsetup::DatabaseKind kind() const override { return dbsetup::DatabaseKind::Demo; }
};

} // namespace

TEST_P(SampleCatalogTest, TheDemonstrationSetHasAThreeLevelTreeAndItemsOfBothModelsWithStockOnlyFromBills)
{
    // These totals are tied to the demonstration data and have to change along with it.
    EXPECT_EQ(count("tExpendableStyle"), 16);
    EXPECT_EQ(count("tExpendable"), 60);
    EXPECT_EQ(count("tExpendableOrder"), 60);
    // Stock comes only from posted bills: an item never received holds none.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM tExpendable e WHERE fEQty <> 0 AND NOT EXISTS (SELECT 1 FROM "
                          "tExpendableRukuDet d JOIN tExpendableRuku h ON h.fERukuID = d.fERukuID "
                          "WHERE d.fENo = e.fENo AND h.fState = '1')")
                  .toInt(),
              0);
    // Every item on a leaf, every path its parent's path and its own id.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM v_Expendable e WHERE EXISTS (SELECT 1 FROM tExpendableStyle c "
                          "WHERE c.fParentID = e.fEStyleID)")
                  .toInt(),
              0);
    // The join leaves out a category whose parent has no row, so this checks only links between
    // stored categories.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM tExpendableStyle c JOIN tExpendableStyle p ON p.fEStyleID = c.fParentID "
                          "WHERE c.fParentIDPath <> p.fParentIDPath || '.' || c.fEStyleID")
                  .toInt(),
              0);
    // Removing the dots and comparing lengths counts the steps of a path: one of the form A.x.y.z
    // has three dots, which means three levels below the top.
    EXPECT_EQ(db().scalar("SELECT MAX(length(fParentIDPath) - length(replace(fParentIDPath, '.', ''))) "
                          "FROM tExpendableStyle")
                  .toInt(),
              3);
    // A new item continues its category's numbers.
    const QString pens = db().scalar("SELECT fEStyleID FROM tExpendableStyle WHERE fEStyleNo = '010101'").toString();
    ItemInput in;
    QString proposal;
    ASSERT_TRUE(ReadCategoryProposal(db(), pens, &in.styleName, &proposal, nullptr));
    // The category number 010101 followed by the sequence 8, padded to six digits.
    EXPECT_EQ(proposal, "010101000008");
    in.no = proposal;
    in.name = "钢笔";
    in.styleId = pens;
    in.unit = "支";
    EXPECT_EQ(SaveExpendableItem(db(), StockModel::General, in).outcome, ItemSave::Saved);
}

TEMVORA_INSTANTIATE_DB_TEST(SampleCatalogTest);
