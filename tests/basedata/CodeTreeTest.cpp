// Code trees: where rows are placed and in which order, and the subtree writes
// (move and delete) on both engines.
#include "TreeRows.h"
#include "basedata/CodeTree.h"
#include "basedata/CodeTreeView.h"

#include <gtest/gtest.h>

using namespace temvora;
using temvora::test::TreeDbTest;

namespace {

CodeTreeRow row(const char* id, const char* name, const char* parent, const char* no = "")
{
    CodeTreeRow r;
    r.id = QString::fromUtf8(id);
    r.name = QString::fromUtf8(name);
    r.parentId = QString::fromUtf8(parent);
    r.no = QString::fromUtf8(no);
    return r;
}

// "id(child,child)" of the layout, children in order, for readable expectations.
QString shape(const std::vector<CodeTreeRow>& rows, const CodeTreeLayout& layout, int parent = -1)
{
    QStringList parts;
    for (const int i : layout.preorder) {
        if (layout.parent[size_t(i)] != parent)
            continue;
        const QString kids = shape(rows, layout, i);
        parts << rows[size_t(i)].id + (kids.isEmpty() ? QString() : u'(' + kids + u')');
    }
    return parts.join(u',');
}

} // namespace

TEST(CodeTreeLayout, PlacesEveryRowUnderItsStoredParentWhateverTheOrder)
{
    // Children come before their parents; one parent is missing; two rows are
    // each other's parent.
    const std::vector<CodeTreeRow> rows{
        row("C2", "丙", "B1"), row("C1", "甲", "B1"), row("B1", "乙", "A"), row("O1", "孤", "GONE"),
        row("X1", "环一", "X2"), row("X2", "环二", "X1"), row("S1", "自", "S1"),
    };
    const CodeTreeLayout layout = LayOutCodeTree(rows, SiblingOrder::ById);
    EXPECT_EQ(shape(rows, layout), QStringLiteral("B1(C1,C2),O1,S1,X1(X2)"));
    EXPECT_EQ(layout.preorder.size(), rows.size());
}

TEST(CodeTreeLayout, SiblingOrders)
{
    // Names in pinyin order: 安徽 (an) < 北京 (bei) < 上海 (shang) < 浙江 (zhe);
    // Latin letters and digits before Chinese.
    const std::vector<CodeTreeRow> rows{
        row("D4", "浙江", "A", "01"), row("D3", "上海", "A", "03"), row("D1", "北京", "A", "10"),
        row("D2", "安徽", "A", "02"), row("D5", "IT部", "A", "2"),
    };
    struct Case {
        SiblingOrder order;
        const char* expected;
    } cases[] = {
        {SiblingOrder::ByName, "D5,D2,D1,D3,D4"},
        {SiblingOrder::ByNumber, "D4,D2,D3,D1,D5"},
        {SiblingOrder::ById, "D1,D2,D3,D4,D5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shape(rows, LayOutCodeTree(rows, c.order)), QString::fromUtf8(c.expected)) << int(c.order);
}

// The same notation for the nodes below a node of the view.
QString viewShape(const QTreeWidgetItem* node)
{
    QStringList parts;
    for (int i = 0; i < node->childCount(); ++i) {
        const QTreeWidgetItem* child = node->child(i);
        const QString kids = viewShape(child);
        parts << CodeTreeView::keyOf(child) + (kids.isEmpty() ? QString() : u'(' + kids + u')');
    }
    return parts.join(u',');
}

TEST(CodeTreeViewLoad, TheViewHoldsTheLayoutUnderTheRootWithEveryKeyIndexed)
{
    const std::vector<CodeTreeRow> rows{
        row("C2", "丙", "B1"), row("C1", "甲", "B1"), row("B1", "乙", "A"), row("O1", "孤", "GONE"),
        row("X1", "环一", "X2"), row("X2", "环二", "X1"), row("D1", "丁", "C1"),
    };
    CodeTreeView view;
    for (const bool expandBelow : {true, false}) {
        // A second load replaces the first.
        view.load(rows, LayOutCodeTree(rows, SiblingOrder::ByName), QStringLiteral("所有部门"), expandBelow);
        ASSERT_EQ(view.topLevelItemCount(), 1);
        QTreeWidgetItem* root = view.rootNode();
        EXPECT_EQ(CodeTreeView::keyOf(root), "A");
        EXPECT_EQ(root->text(0), QStringLiteral("所有部门"));
        // Pinyin order: 孤 (gu) before 乙 (yi), 丙 (bing) before 甲 (jia); the pair
        // on a cycle of parents hangs under the root, 环二 before 环一.
        EXPECT_EQ(viewShape(root), "O1,B1(C2,C1(D1)),X2(X1)");
        for (const CodeTreeRow& r : rows) {
            QTreeWidgetItem* node = view.findNode(r.id);
            ASSERT_NE(node, nullptr) << r.id.toStdString();
            EXPECT_EQ(node->text(0), r.name);
            EXPECT_EQ(CodeTreeView::keyOf(node), r.id);
        }
        EXPECT_TRUE(root->isExpanded());
        EXPECT_EQ(view.findNode("B1")->isExpanded(), expandBelow);
    }
}

// Leaves given as texts or as an engine's UTF-8 bytes (with the parent's row or
// its id, an unknown id meaning the root), enough of them to fill
// several batches: each keeps its key (the mark and its id) and caption as
// QString::fromUtf8 reads the bytes, in the order given, and an edited caption
// leaves the key alone.
TEST(CodeTreeViewLoad, LeavesKeepTheirKeysAndCaptionsInOrderHoweverTheyAreGiven)
{
    const std::vector<CodeTreeRow> rows{row("B1", "乙", "A")};
    struct Text {
        const char* id;
        const char* caption;
    };
    const Text texts[] = {
        {"I1", "物品一"},
        {"I2", ""},                               // no caption
        {"\xEF\xBB\xBFI3", "\xEF\xBB\xBF名称"},    // leading byte-order marks
        {"I4\xFF", "半个\xE7\x89"},               // a stray byte, a character cut short
        {"I5", "长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长长"},
    };
    constexpr int Leaves = 10000;
    const auto textOf = [&](int i) { return texts[size_t(i) % std::size(texts)]; };
    const auto idOf = [&](int i) { return QString::fromUtf8(textOf(i).id) + QString::number(i); };
    CodeTreeView view;
    ASSERT_TRUE(view.load(rows, LayOutCodeTree(rows, SiblingOrder::ById), QStringLiteral("所有分类"), true,
                          QStringLiteral("item:"), [&](CodeTreeView::LeafSink& sink) {
                              for (int i = 0; i < Leaves; ++i) {
                                  const QByteArray id = QByteArray(textOf(i).id) + QByteArray::number(i);
                                  const int parent = i % 3 == 0 ? -1 : 0;
                                  if (i % 5 == 0) // the parent named by its id, blanks around it
                                      sink.addUtf8UnderId(parent < 0 ? "nowhere" : " B1\t", id, textOf(i).caption);
                                  else if (i % 2)
                                      sink.addUtf8(parent, id, textOf(i).caption);
                                  else
                                      sink.add(parent, QString::fromUtf8(id), QString::fromUtf8(textOf(i).caption));
                              }
                              return true;
                          }));
    QTreeWidgetItem* b1 = view.findNode("B1");
    QTreeWidgetItem* root = view.rootNode();
    int underRoot = 1; // B1 comes first
    int underB1 = 0;
    for (int i = 0; i < Leaves; ++i) {
        QTreeWidgetItem* leaf = i % 3 == 0 ? root->child(underRoot++) : b1->child(underB1++);
        ASSERT_NE(leaf, nullptr) << i;
        EXPECT_EQ(CodeTreeView::keyOf(leaf), "item:" + idOf(i)) << i;
        EXPECT_EQ(leaf->text(0), QString::fromUtf8(textOf(i).caption)) << i;
        EXPECT_EQ(leaf->childCount(), 0);
    }
    EXPECT_EQ(root->childCount(), underRoot);
    EXPECT_EQ(b1->childCount(), underB1);
    EXPECT_TRUE(b1->isExpanded());

    QTreeWidgetItem* leaf = b1->child(1);
    leaf->setText(0, QStringLiteral("改名"));
    EXPECT_EQ(leaf->text(0), QStringLiteral("改名"));
    EXPECT_EQ(CodeTreeView::keyOf(leaf), "item:" + idOf(2));
    view.setCaption("B1", QStringLiteral("改乙"));
    EXPECT_EQ(b1->text(0), QStringLiteral("改乙"));
    EXPECT_EQ(view.findNode("B1"), b1);
}

TEST(CodeTreePaths, ChildPathsAndSubtreeKeysOfBothShapes)
{
    const CodeTreeShape& dept = TreeShapeOf(TreeKind::Department);
    const CodeTreeShape& style = TreeShapeOf(TreeKind::Category);
    EXPECT_EQ(ChildPath(dept, QStringLiteral("A"), QString(), QStringLiteral("K")), QStringLiteral("A."));
    EXPECT_EQ(ChildPath(dept, QStringLiteral("Y"), QStringLiteral("A.X."), QStringLiteral("K")), QStringLiteral("A.X.Y."));
    EXPECT_EQ(ChildPath(style, QStringLiteral("A"), QString(), QStringLiteral("K")), QStringLiteral("A.K"));
    EXPECT_EQ(ChildPath(style, QStringLiteral("X"), QStringLiteral("A.X"), QStringLiteral("K")), QStringLiteral("A.X.K"));
    EXPECT_EQ(SubtreeKey(dept, QStringLiteral("Y"), QStringLiteral("A.X.")), QStringLiteral("A.X.Y"));
    EXPECT_EQ(SubtreeKey(style, QStringLiteral("K"), QStringLiteral("A.X.K")), QStringLiteral("A.X.K"));
}

class CodeTreeDbTest : public TreeDbTest {
protected:
    // X > Y > Z > W (three levels below X), a sibling T, and S whose id begins
    // with X's id.
    void addDepartments()
    {
        addNode(TreeKind::Department, "X", "X", "A", "A.");
        addNode(TreeKind::Department, "Y", "Y", "X", "A.X.");
        addNode(TreeKind::Department, "Z", "Z", "Y", "A.X.Y.");
        addNode(TreeKind::Department, "W", "W", "Z", "A.X.Y.Z.");
        addNode(TreeKind::Department, "T", "T", "A", "A.");
        addNode(TreeKind::Department, "XS", "XS", "A", "A.");
        addNode(TreeKind::Department, "XSC", "XSC", "XS", "A.XS.");
    }
    void addNode(TreeKind kind, const char* id, const char* name, const char* parent, const char* path)
    {
        TreeDbTest::addNode(kind, QString::fromUtf8(id), QString::fromUtf8(name), QString::fromUtf8(parent),
                            QString::fromUtf8(path));
    }
    QString path(TreeKind kind, const char* id) { return pathOf(kind, QString::fromUtf8(id)); }
};

TEST_P(CodeTreeDbTest, MovingASubtreeRewritesEveryDescendantFromTheTable)
{
    addDepartments();
    QString error;
    const CodeTreeShape& desc = TreeShapeOf(TreeKind::Department);
    ASSERT_EQ(MoveCodeTreeNode(db(), desc, "X", "T", &error), TreeWrite::Done) << error.toStdString();
    EXPECT_EQ(path(TreeKind::Department, "X"), "A.T.");
    EXPECT_EQ(path(TreeKind::Department, "Y"), "A.T.X.");
    EXPECT_EQ(path(TreeKind::Department, "Z"), "A.T.X.Y.");
    EXPECT_EQ(path(TreeKind::Department, "W"), "A.T.X.Y.Z.");
    EXPECT_EQ(path(TreeKind::Department, "XSC"), "A.XS.");
    EXPECT_EQ(db().scalar("SELECT fParentID FROM tDepartment WHERE fDepartID = 'X'").toString(), "T");

    // Back to the top: "A." again, and the subtree follows.
    ASSERT_EQ(MoveCodeTreeNode(db(), desc, "X", "A", &error), TreeWrite::Done);
    EXPECT_EQ(path(TreeKind::Department, "X"), "A.");
    EXPECT_EQ(path(TreeKind::Department, "W"), "A.X.Y.Z.");

    // Under itself or its own subtree: refused, nothing changed; gone: NotFound.
    EXPECT_EQ(MoveCodeTreeNode(db(), desc, "X", "W", &error), TreeWrite::Refused);
    EXPECT_EQ(MoveCodeTreeNode(db(), desc, "X", "X", &error), TreeWrite::Refused);
    EXPECT_EQ(MoveCodeTreeNode(db(), desc, "NONE", "T", &error), TreeWrite::NotFound);
    EXPECT_EQ(MoveCodeTreeNode(db(), desc, "X", "NONE", &error), TreeWrite::NotFound);
    EXPECT_EQ(path(TreeKind::Department, "W"), "A.X.Y.Z.");
}

TEST_P(CodeTreeDbTest, MovingACategoryKeepsItsOwnIdAtTheEndOfEveryPath)
{
    addNode(TreeKind::Category, "K1", "K1", "A", "A.K1");
    addNode(TreeKind::Category, "K2", "K2", "K1", "A.K1.K2");
    addNode(TreeKind::Category, "K3", "K3", "K2", "A.K1.K2.K3");
    addNode(TreeKind::Category, "K4", "K4", "K3", "A.K1.K2.K3.K4");
    addNode(TreeKind::Category, "T", "T", "A", "A.T");
    QString error;
    ASSERT_EQ(MoveCodeTreeNode(db(), TreeShapeOf(TreeKind::Category), "K2", "T", &error), TreeWrite::Done);
    EXPECT_EQ(path(TreeKind::Category, "K1"), "A.K1");
    EXPECT_EQ(path(TreeKind::Category, "K2"), "A.T.K2");
    EXPECT_EQ(path(TreeKind::Category, "K3"), "A.T.K2.K3");
    EXPECT_EQ(path(TreeKind::Category, "K4"), "A.T.K2.K3.K4");
}

TEST_P(CodeTreeDbTest, AMoveThatFailsHalfWayLeavesTheTreeAsItWas)
{
    addDepartments();
    // The database refuses to rewrite W, after X itself has been written.
    if (isSqlite()) {
        ASSERT_TRUE(db().execRaw("CREATE TRIGGER refuse_w BEFORE UPDATE ON tDepartment WHEN NEW.fDepartID = 'W' "
                                 "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    } else {
        ASSERT_TRUE(db().execRaw("CREATE FUNCTION refuse_w() RETURNS trigger AS $$ BEGIN "
                                 "IF NEW.fDepartID = 'W' THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ "
                                 "LANGUAGE plpgsql"));
        ASSERT_TRUE(db().execRaw("CREATE TRIGGER refuse_w BEFORE UPDATE ON tDepartment FOR EACH ROW "
                                 "EXECUTE FUNCTION refuse_w()"));
    }
    QString error;
    EXPECT_EQ(MoveCodeTreeNode(db(), TreeShapeOf(TreeKind::Department), "X", "T", &error), TreeWrite::Failed);
    EXPECT_TRUE(error.contains("refused")) << error.toStdString();
    EXPECT_EQ(path(TreeKind::Department, "X"), "A.");
    EXPECT_EQ(db().scalar("SELECT fParentID FROM tDepartment WHERE fDepartID = 'X'").toString(), "A");
    EXPECT_EQ(path(TreeKind::Department, "Y"), "A.X.");
    EXPECT_EQ(path(TreeKind::Department, "W"), "A.X.Y.Z.");
}

TEST_P(CodeTreeDbTest, DeletingASubtreeTakesExactlyTheNodeAndItsDescendants)
{
    addDepartments();
    // Ids holding the LIKE wildcards: "_" must not stand for any character.
    addNode(TreeKind::Department, "Q_", "Q_", "A", "A.");
    addNode(TreeKind::Department, "Q_C", "Q_C", "Q_", "A.Q_.");
    addNode(TreeKind::Department, "QX", "QX", "A", "A.");
    addNode(TreeKind::Department, "QXC", "QXC", "QX", "A.QX.");
    const CodeTreeShape& desc = TreeShapeOf(TreeKind::Department);

    QStringList ids;
    QString error;
    ASSERT_TRUE(ReadSubtreeIds(db(), desc, "X", &ids, &error)) << error.toStdString();
    ids.sort();
    EXPECT_EQ(ids, (QStringList{"W", "X", "Y", "Z"}));

    ASSERT_EQ(DeleteCodeTreeSubtree(db(), desc, "X", &error), TreeWrite::Done);
    ASSERT_EQ(DeleteCodeTreeSubtree(db(), desc, "Q_", &error), TreeWrite::Done);
    const Recordset left = db().query("SELECT fDepartID FROM tDepartment ORDER BY fDepartID");
    QStringList remaining;
    for (int r = 0; r < left.recordCount(); ++r)
        remaining << left.textAt(r, 0);
    EXPECT_EQ(remaining, (QStringList{"QX", "QXC", "T", "XS", "XSC"}));
    EXPECT_EQ(DeleteCodeTreeSubtree(db(), desc, "X", &error), TreeWrite::NotFound);
}

TEST_P(CodeTreeDbTest, ReadingPlacesChildrenStoredBeforeTheirParents)
{
    // Ids against path order: the child's id sorts before its parent's.
    addNode(TreeKind::StoreSite, "S2", "二号库", "A", "A.");
    addNode(TreeKind::StoreSite, "S1", "一号架", "S2", "A.S2.");
    std::vector<CodeTreeRow> rows;
    QString error;
    ASSERT_TRUE(ReadCodeTreeRows(db(), TreeShapeOf(TreeKind::StoreSite), &rows, &error)) << error.toStdString();
    EXPECT_EQ(shape(rows, LayOutCodeTree(rows, SiblingOrder::ByName)), "S2(S1)");

    ASSERT_TRUE(db().execRaw(isSqlite() ? "DROP TABLE tStoreSite" : "DROP TABLE tStoreSite CASCADE"));
    EXPECT_FALSE(ReadCodeTreeRows(db(), TreeShapeOf(TreeKind::StoreSite), &rows, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEMVORA_INSTANTIATE_DB_TEST(CodeTreeDbTest);
