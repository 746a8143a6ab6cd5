// The restriction trees: placing nodes by their stored parent, ticks cascading to
// the subtree and the direct parent, and the stored list read and written.
#include "security/RestrictionTree.h"

#include <QRadioButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace temvora;

namespace {

struct Frame {
    QWidget host;
    QTreeWidget* tree = new QTreeWidget(&host);
    QRadioButton* all = new QRadioButton(&host);
    QRadioButton* select = new QRadioButton(&host);
    RestrictionTree rt{tree, all, select};
    Frame()
    {
        // "21" comes before its parent "2"; "9" names a parent that does not exist.
        rt.load({{"1", "总部", "A"},
                 {"21", "财务科", "2"},
                 {"2", "财务部", "1"},
                 {"22", "会计科", "2"},
                 {"3", "财务部", "A"},
                 {"9", "孤立", "X"}},
                true);
    }
    void tick(const char* key, bool on) { rt.node(QLatin1String(key))->setCheckState(0, on ? Qt::Checked : Qt::Unchecked); }
    bool ticked(const char* key) { return rt.node(QLatin1String(key))->checkState(0) == Qt::Checked; }
};

} // namespace

TEST(RestrictionTree, NodesGoUnderTheirStoredParentWhateverTheOrder)
{
    Frame f;
    EXPECT_EQ(f.rt.node(QStringLiteral("21"))->parent(), f.rt.node(QStringLiteral("2")));
    EXPECT_EQ(f.rt.node(QStringLiteral("2"))->parent(), f.rt.node(QStringLiteral("1")));
    EXPECT_EQ(f.rt.node(QStringLiteral("9"))->parent(), nullptr); // missing parent: top level, not lost
    EXPECT_EQ(f.tree->topLevelItemCount(), 3);
    EXPECT_TRUE(f.rt.node(QStringLiteral("2"))->isExpanded());
}

TEST(RestrictionTree, TicksCascadeDownAndToTheDirectParentOnly)
{
    Frame f;
    f.tick("21", true);
    EXPECT_TRUE(f.ticked("2"));
    EXPECT_FALSE(f.ticked("1")); // the grandparent keeps its state
    f.tick("21", false);
    EXPECT_FALSE(f.ticked("2")); // the last ticked child gone
    f.tick("2", true);
    EXPECT_TRUE(f.ticked("21"));
    EXPECT_TRUE(f.ticked("22"));
    EXPECT_TRUE(f.ticked("1"));
}

TEST(RestrictionTree, StoredListShownAndBuilt)
{
    Frame f;
    f.rt.show(QStringLiteral("{财务部}{不存在}"));
    EXPECT_TRUE(f.select->isChecked());
    EXPECT_TRUE(f.ticked("2")); // both departments of the name
    EXPECT_TRUE(f.ticked("3"));
    EXPECT_FALSE(f.ticked("21")); // showing does not cascade
    EXPECT_EQ(f.rt.build(), QStringLiteral("{财务部}{财务部}"));

    f.rt.show(QStringLiteral("   "));
    EXPECT_TRUE(f.all->isChecked());
    EXPECT_EQ(f.rt.build(), QString());
    f.rt.show(QStringLiteral("abc")); // no braces: restrict, nothing ticked
    EXPECT_TRUE(f.select->isChecked());
    EXPECT_EQ(f.rt.build(), QString());
    f.rt.show(QStringLiteral("{总部}{会计科")); // the last name lacks "}"
    EXPECT_TRUE(f.ticked("1"));
    EXPECT_FALSE(f.ticked("22"));

    // The no-restriction option stores nothing, whatever is ticked.
    f.all->click();
    EXPECT_TRUE(f.tree->isHidden());
    EXPECT_EQ(f.rt.build(), QString());
    f.rt.clear();
    EXPECT_FALSE(f.ticked("1"));
}

TEST(RestrictionTree, StandardSchemeOpensCollapsed)
{
    QWidget host;
    auto* tree = new QTreeWidget(&host);
    RestrictionTree rt(tree, new QRadioButton(&host), new QRadioButton(&host));
    rt.load({{"1", "a", "A"}, {"2", "b", "1"}}, false);
    EXPECT_FALSE(rt.node(QStringLiteral("1"))->isExpanded());
}
