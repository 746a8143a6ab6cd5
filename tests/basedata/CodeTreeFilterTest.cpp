// The code-tree filter on both engines: which tree each option loads, the full
// path of a node, and the subtree fragment run against the database.
#include "TreeRows.h"
#include "basedata/CodeTreeFilter.h"
#include "basedata/CodeTreeView.h"

#include <QRadioButton>
#include <QSignalSpy>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>

using namespace temvora;
using temvora::test::TreeDbTest;

namespace {

// "key(child,child)" of a tree view below its root, in the order shown.
QString shapeOf(const QTreeWidgetItem* node)
{
    // Built by recursion: a leaf gives an empty string and so gets no brackets. S01 with the child
    // S03, followed by a childless S02, becomes "S01(S03),S02".
    QStringList parts;
    for (int i = 0; i < node->childCount(); ++i) {
        const QTreeWidgetItem* child = node->child(i);
        const QString kids = shapeOf(child);
        parts << CodeTreeView::keyOf(child) + (kids.isEmpty() ? QString() : u'(' + kids + u')');
    }
    return parts.join(u',');
}

// Every test starts from the same three small trees. "A" is the root's key and is used as a parent
// without being added as a row. The department ids are awkward on purpose: D10 begins with D1, D_
// holds a LIKE wildcard, and D2 names a parent that has no row.
class CodeTreeFilterTest : public TreeDbTest {
protected:
    void SetUp() override
    {
        TreeDbTest::SetUp();
        // A skip raised in the base SetUp only leaves that function, so it has to be asked for
        // here before any row is written.
        if (IsSkipped())
            return;
        // Categories store their own id last; departments and sites the ancestors only.
        addNode(TreeKind::Category, "S01", "电脑", "A", "A.S01");
        addNode(TreeKind::Category, "S02", "家具", "A", "A.S02");
        addNode(TreeKind::Category, "S03", "笔记本", "S01", "A.S01.S03");
        addNode(TreeKind::Department, "D1", "行政部", "A", "A.", "20");
        // D10 has a lower number than D1, so sorting by number (10, 20, 40) gives another order
        // than sorting by name.
        addNode(TreeKind::Department, "D10", "财务部", "A", "A.", "10");
        addNode(TreeKind::Department, "D_", "分部", "D1", "A.D1.", "30");
        addNode(TreeKind::Department, "D2", "孤儿", "GONE", "A.GONE.", "40");
        addNode(TreeKind::StoreSite, "T1", "一号楼", "A", "A.");
        addNode(TreeKind::StoreSite, "T2", "二层", "T1", "A.T1.");
    }
};

TEST_P(CodeTreeFilterTest, EachOptionLoadsItsTreeInTheCallersOrder)
{
    struct Case {
        std::vector<CodeTreeDimension> dims;
        int option;
        bool english;
        const char* root;
        const char* shape;
    };
    // The option is the position in the caller's own list of dimensions, counted from 1. The
    // department tree is therefore 2 for the stock check but 1 for asset browsing. D2 is expected
    // at the top level because its parent GONE has no row.
    const Case cases[] = {
        {CodeTreeFilter::StockCheckDimensions(), 1, false, "所有类别", "S01(S03),S02"},
        {CodeTreeFilter::StockCheckDimensions(), 2, true, "All Department", "D10,D2,D1(D_)"},
        {CodeTreeFilter::StockCheckDimensions(), 3, false, "所有地点", "T1(T2)"},
        {CodeTreeFilter::AssetBrowseDimensions(), 1, false, "所有部门", "D10,D2,D1(D_)"},
        {CodeTreeFilter::AssetBrowseDimensions(), 3, true, "All Style", "S01(S03),S02"},
    };
    // Departments by name here: 财务部 (cai) < 孤儿 (gu) < 行政部 (xing) in GBK order.
    for (const Case& c : cases) {
        // Set before the filter is built, so that the root caption comes out in the language of
        // the case.
        IsEnglish = c.english;
        CodeTreeFilter filter(c.dims);
        QSignalSpy changed(&filter, &CodeTreeFilter::dimensionChanged);
        EXPECT_EQ(filter.dimension(), 0);
        // Goes through the radio button as an operator would. One click must give exactly one
        // signal, although the tree is loaded in the same step.
        filter.option(c.option)->click();
        EXPECT_EQ(filter.dimension(), c.option);
        ASSERT_EQ(changed.count(), 1);
        const QTreeWidgetItem* root = filter.tree()->rootNode();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->text(0), QString::fromUtf8(c.root));
        EXPECT_TRUE(root->isExpanded());
        EXPECT_EQ(shapeOf(root), QString::fromUtf8(c.shape));
    }
    // The flag is global and the last case leaves it true, so it is put back for whatever test
    // runs next.
    IsEnglish = false;
}

TEST_P(CodeTreeFilterTest, DepartmentSortByNumberAndReloadOnEveryChoice)
{
    // With 1 the top level follows the numbers: D10 (10), D1 (20), D2 (40). D_ has 30 but stays
    // under D1, since only siblings are sorted against each other.
    SystemSettings.DepartmentSort = 1;
    CodeTreeFilter filter(CodeTreeFilter::StockCheckDimensions());
    filter.choose(2);
    EXPECT_EQ(shapeOf(filter.tree()->rootNode()), QStringLiteral("D10,D1(D_),D2"));
    filter.choose(3);
    // Written while the site tree is showing. D3 can only appear below if choosing departments
    // again reads the table instead of reusing the earlier load.
    addNode(TreeKind::Department, "D3", "新部门", "A", "A.", "50");
    filter.choose(2);
    EXPECT_EQ(shapeOf(filter.tree()->rootNode()), QStringLiteral("D10,D1(D_),D2,D3"));
}

TEST_P(CodeTreeFilterTest, FullPathOfNodes)
{
    struct Case {
        TreeKind kind;
        const char* key;
        const char* path;
    };
    // A category's stored path is already complete, so a key without a row gives an empty path.
    // For departments and sites the key is appended to the stored ancestors: "A.D1." and "D_" give
    // "A.D1.D_". Without a row there is nothing to put in front, which leaves the bare key, "NOPE"
    // or "A".
    const Case cases[] = {
        {TreeKind::Category, "S01", "A.S01"},       {TreeKind::Category, "S03", "A.S01.S03"},
        {TreeKind::Category, "A", ""},              {TreeKind::Category, "NOPE", ""},
        {TreeKind::Department, "D1", "A.D1"},       {TreeKind::Department, "D_", "A.D1.D_"},
        {TreeKind::Department, "A", "A"},           {TreeKind::Department, "NOPE", "NOPE"},
        {TreeKind::StoreSite, "T2", "A.T1.T2"},     {TreeKind::StoreSite, "A", "A"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CodeTreeFilter::FullPath(db(), c.kind, QString::fromUtf8(c.key)), QString::fromUtf8(c.path))
            << c.key;
}

TEST_P(CodeTreeFilterTest, SubtreeFragmentSelectsTheNodeAndEverythingBelowIt)
{
    // Departments are filtered on their own full path, as the views carry it.
    struct Case {
        const char* path;
        const char* ids;
    };
    // The root case also takes in D2: its path "A.GONE.D2" lies below "A" even though no GONE row
    // exists.
    const Case cases[] = {
        {"A.D1", "D1,D_"},            // not D10, whose path only starts with the same letters
        {"A.D1.D_", "D_"},            // "_" taken literally
        {"A", "D1,D10,D2,D_"},        // the root
        {"A.%", ""},                  // "%" taken literally
        {"NOPE", ""},                 // a failed lookup
        {"", "D1,D10,D2,D_"},         // the category root's empty path: every set path
    };
    for (const Case& c : cases) {
        // The table holds only the ancestors, so the full path is put together in SQL. This static
        // form accepts any expression as the column.
        const BoundStatement where =
            CodeTreeFilter::SubtreeFragment(QStringLiteral("(fParentIDPath || fDepartID)"), QString::fromUtf8(c.path));
        // The fragment's text holds placeholders only; its values must travel with it and in the
        // same order.
        const Recordset rs = db().query(
            QStringLiteral("SELECT fDepartID FROM tDepartment WHERE %1 ORDER BY fDepartID").arg(where.text), where.values);
        ASSERT_TRUE(rs.isOpen()) << rs.error().toStdString();
        QStringList ids;
        for (int r = 0; r < rs.recordCount(); ++r)
            ids << rs.textAt(r, 0);
        EXPECT_EQ(ids.join(u','), QString::fromUtf8(c.ids)) << c.path;
    }
}

TEST_P(CodeTreeFilterTest, ANodeClickHandsOverThePathOfTheSelectedOption)
{
    CodeTreeFilter filter(CodeTreeFilter::StockCheckDimensions());
    filter.choose(2);
    QSignalSpy chosen(&filter, &CodeTreeFilter::nodeChosen);
    QTreeWidgetItem* node = filter.tree()->findNode(QStringLiteral("D_"));
    ASSERT_NE(node, nullptr);
    // The signal is emitted directly, so the test needs neither a shown window nor mouse
    // positions.
    emit filter.tree()->itemClicked(node, 0);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toString(), QStringLiteral("D_"));
    EXPECT_EQ(chosen.at(0).at(1).toString(), QStringLiteral("分部"));
    EXPECT_EQ(chosen.at(0).at(2).toString(), QStringLiteral("A.D1.D_"));
    // The member form picks the column itself from the selected option, here departments. The "!"
    // escape is what lets the "_" of D_ be matched as a plain character.
    const BoundStatement where = filter.subtreeFragment(QStringLiteral("A.D1.D_"));
    EXPECT_EQ(where.text, QStringLiteral("(fDepartIdPath = ? OR fDepartIdPath LIKE ? ESCAPE '!')"));
}

TEST_P(CodeTreeFilterTest, AnEmptyTableGivesTheRootAlone)
{
    ASSERT_TRUE(db().exec("DELETE FROM tStoreSite"));
    CodeTreeFilter filter(CodeTreeFilter::StockCheckDimensions());
    // An empty table still counts as a successful load; the root comes from the view and not from
    // a row.
    EXPECT_TRUE(filter.choose(3));
    EXPECT_EQ(filter.tree()->topLevelItemCount(), 1);
    EXPECT_EQ(filter.tree()->rootNode()->childCount(), 0);
    EXPECT_EQ(CodeTreeView::keyOf(filter.tree()->rootNode()), QStringLiteral("A"));
}

} // namespace

// Value-parameterised tests do not run until the suite is instantiated.
TEMVORA_INSTANTIATE_DB_TEST(CodeTreeFilterTest);
