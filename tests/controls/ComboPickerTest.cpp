// The code-list pickers on both engines: the blank entry by language, the rows
// and their order, the paired lists, choosing by id and by name, the type filter
// of manufacturers and suppliers, the enabled colours and a failing source.
#include "BaseDataRows.h"
#include "MessageRecorder.h"

#include "controls/ControlSupport.h"
#include "controls/uclAssetStatusSelect.h"
#include "controls/uclAuditorSelect.h"
#include "controls/uclKeeperSelect.h"
#include "controls/uclManufacturerSelect.h"
#include "controls/uclSupplierSelect.h"
#include "controls/uclUseOfAssetSelect.h"
#include "core/Globals.h"
#include "core/SystemSettings.h"

#include <QComboBox>

namespace temvora::test {
namespace {

// Tests the code-list pickers, which hold a name list and an id list side by side and keep both at
// the same position. A test adds rows, fills the picker with outFFInitMe, and then reads the lists
// or chooses an entry by id or name. The language and the keeper sort order are program-wide
// settings read when a picker is filled, so the fixture sets them to known values and puts the old
// ones back. Changing either takes effect at the next fill.
QStringList itemsOf(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out.append(box->itemText(i));
    return out;
}

// Tests may change IsEnglish and KeeperSort freely, because TearDown restores both. GoogleTest
// calls TearDown even after a failed or skipped SetUp, so the saved values have to be valid by
// then.
class ComboPickerTest : public PickerDbTest {
protected:
    void SetUp() override
    {
        // Saved first: TearDown restores them even when the base skipped.
        savedEnglish_ = IsEnglish;
        savedSort_ = SystemSettings.KeeperSort;
        PickerDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Chinese and sorting by name are the starting point; a test that needs something else
        // sets it before filling.
        IsEnglish = false;
        SystemSettings.KeeperSort = 0;
    }
    void TearDown() override
    {
        IsEnglish = savedEnglish_;
        SystemSettings.KeeperSort = savedSort_;
        PickerDbTest::TearDown();
    }
    // Numbers run against the ids: by number the order is K2, K3, K1. A list sorted by id or left
    // in order of insertion is thereby told apart from one sorted by number.
    void addKeepers()
    {
        addKeeper("K1", "003", QStringLiteral("张三"));
        addKeeper("K2", "001", QStringLiteral("李四"));
        addKeeper("K3", "002", QStringLiteral("王五"));
    }

private:
    bool savedEnglish_ = false;
    int savedSort_ = 0;
};

// The blank entry has an empty id, and its label is chosen at fill time, so the picker is filled
// again after the switch. Names from the database stay as stored in either language.
TEST_P(ComboPickerTest, TheBlankEntryFollowsTheLanguage)
{
    addRow("tUseOfAsset", "fUseOfAssetId", "fUseOfAssetName", "U1", QStringLiteral("办公"));
    uclUseOfAssetSelect picker;
    ASSERT_TRUE(picker.outFFInitMe());
    EXPECT_EQ(itemsOf(picker.nameList()), (QStringList{QStringLiteral("[空]"), QStringLiteral("办公")}));
    EXPECT_EQ(itemsOf(picker.idList()), (QStringList{"", "U1"}));

    IsEnglish = true;
    ASSERT_TRUE(picker.outFFInitMe());
    EXPECT_EQ(itemsOf(picker.nameList()), (QStringList{QStringLiteral("[Temp]"), QStringLiteral("办公")}));
}

// Rows go in with the higher key first, so a list that merely kept the order of insertion would
// fail.
TEST_P(ComboPickerTest, EachPickerListsItsSourceInKeyOrder)
{
    addRow("tUseOfAsset", "fUseOfAssetId", "fUseOfAssetName", "U2", QStringLiteral("生产"));
    addRow("tUseOfAsset", "fUseOfAssetId", "fUseOfAssetName", "U1", QStringLiteral("办公"));
    addRow("tAssetStatus", "fAssetStatusId", "fAssetStatusName", "S2", QStringLiteral("闲置"));
    addRow("tAssetStatus", "fAssetStatusId", "fAssetStatusName", "S1", QStringLiteral("在用"));
    addRow("userid", "userid", "name", "u02", QStringLiteral("审核员"));
    addRow("userid", "userid", "name", "admin", QStringLiteral("管理员"));

    uclUseOfAssetSelect use;
    uclAssetStatusSelect status;
    uclAuditorSelect auditor;
    // The list type is spelled out because pointers to three different classes do not deduce to
    // one element type.
    for (ComboPicker* p : std::initializer_list<ComboPicker*>{&use, &status, &auditor})
        ASSERT_TRUE(p->outFFInitMe()) << p->objectName().toStdString();
    EXPECT_EQ(itemsOf(use.idList()), (QStringList{"", "U1", "U2"}));
    EXPECT_EQ(itemsOf(status.nameList()), (QStringList{QStringLiteral("[空]"), QStringLiteral("在用"), QStringLiteral("闲置")}));
    EXPECT_EQ(itemsOf(auditor.idList()), (QStringList{"", "admin", "u02"}));
    EXPECT_EQ(itemsOf(auditor.nameList()), (QStringList{QStringLiteral("[空]"), QStringLiteral("管理员"), QStringLiteral("审核员")}));
    // The inner lists keep their designed names, so hosts and binders find them.
    EXPECT_EQ(use.nameList()->objectName(), QStringLiteral("cmbUseOfAssetName"));
    EXPECT_EQ(status.idList()->objectName(), QStringLiteral("cmbAssetStatusID"));
    EXPECT_EQ(auditor.nameList()->objectName(), QStringLiteral("cmbAuditorName"));
}

// Only the value 1 sorts by number; 0, 2 and -1 all fall back to the name.
TEST_P(ComboPickerTest, KeepersAreSortedByNumberOnlyWhenKeeperSortIsOne)
{
    addKeepers();
    uclKeeperSelect picker;
    SystemSettings.KeeperSort = 1;
    ASSERT_TRUE(picker.outFFInitMe());
    EXPECT_EQ(itemsOf(picker.idList()), (QStringList{"", "K2", "K3", "K1"}));
    for (int sort : {0, 2, -1}) {
        SystemSettings.KeeperSort = sort;
        ASSERT_TRUE(picker.outFFInitMe());
        // By name: the same order the database gives for "order by fKeeperName".
        const Recordset rs = db().query(QStringLiteral("select fKeepID from tKeeper order by fKeeperName"));
        // Starts with the blank entry's id, which the picker puts ahead of the rows.
        QStringList expected{""};
        for (int r = 0; r < rs.recordCount(); ++r)
            expected.append(rs.textAt(r, 0));
        EXPECT_EQ(itemsOf(picker.idList()), expected) << sort;
    }
}

// M1 goes to the manufacturers and M2 to the suppliers by type. M3 with an empty type and M4 with
// NULL appear in both lists, and M5 with another type in neither.
TEST_P(ComboPickerTest, ManufacturersAndSuppliersShareUntypedRows)
{
    addManufacturer("M1", QStringLiteral("华为"), QStringLiteral("生产商"));
    addManufacturer("M2", QStringLiteral("神州数码"), QStringLiteral("代理商"));
    addManufacturer("M3", QStringLiteral("未分类甲"), QString(""));
    addManufacturer("M4", QStringLiteral("未分类乙"), QVariant());
    addManufacturer("M5", QStringLiteral("其他"), QStringLiteral("服务商"));

    uclManufacturerSelect manufacturers;
    uclSupplierSelect suppliers;
    ASSERT_TRUE(manufacturers.outFFInitMe());
    ASSERT_TRUE(suppliers.outFFInitMe());
    EXPECT_EQ(itemsOf(manufacturers.idList()), (QStringList{"", "M1", "M3", "M4"}));
    EXPECT_EQ(itemsOf(suppliers.idList()), (QStringList{"", "M2", "M3", "M4"}));
    EXPECT_EQ(manufacturers.nameList()->objectName(), QStringLiteral("cmbManufName"));
    EXPECT_EQ(suppliers.idList()->objectName(), QStringLiteral("cmbSupplierID"));
}

// A choice by id or by name moves both lists to one index, and a value that is not found clears
// the choice. The cases share one picker and run in order, so "an unknown id" also shows that the
// K3 chosen just before is not kept.
TEST_P(ComboPickerTest, ChoosingByIdOrNameMovesBothLists)
{
    addKeepers();
    addKeeper("K4", "004", QStringLiteral("张三")); // a second keeper of the same name
    uclKeeperSelect picker;
    ASSERT_TRUE(picker.outFFInitMe());
    // A fresh fill has no choice.
    EXPECT_EQ(picker.nameList()->currentIndex(), -1);
    EXPECT_EQ(picker.TextID(), QString());

    struct Case {
        const char* how;
        bool byId;
        QString value;
        QString id;
        QString name;
        int index;
    };
    // Positions are looked up after the fill, because the order by name depends on the database's
    // collation.
    const int k3 = picker.idList()->findText("K3");
    // K1 and K4 share a name and may come in either order; choosing by that name takes whichever
    // stands first.
    const int firstZhang = std::min(picker.idList()->findText("K1"), picker.idList()->findText("K4"));
    // The empty id and an unknown id both read back as empty text, but the first selects the blank
    // entry at index 0 and the second leaves the index at -1. Ids are compared with regard to
    // case, so "k3" does not find K3.
    const Case cases[] = {
        {"a known id", true, "K3", "K3", QStringLiteral("王五"), k3},
        {"an unknown id", true, "K9", "", "", -1},
        {"the empty id", true, "", "", QStringLiteral("[空]"), 0},
        {"an id in another case", true, "k3", "", "", -1},
        {"a known name", false, QStringLiteral("李四"), "K2", QStringLiteral("李四"), picker.idList()->findText("K2")},
        {"a shared name", false, QStringLiteral("张三"), picker.idList()->itemText(firstZhang), QStringLiteral("张三"), firstZhang},
        {"an unknown name", false, QStringLiteral("赵六"), "", "", -1},
    };
    for (const Case& c : cases) {
        if (c.byId)
            picker.setTextID(c.value);
        else
            picker.setTextName(c.value);
        EXPECT_EQ(picker.TextID(), c.id) << c.how;
        EXPECT_EQ(picker.TextName(), c.name) << c.how;
        EXPECT_EQ(picker.nameList()->currentIndex(), c.index) << c.how;
        EXPECT_EQ(picker.idList()->currentIndex(), c.index) << c.how;
    }

    // The operator's choice in the name list moves the id list too.
    picker.nameList()->setCurrentIndex(k3);
    EXPECT_EQ(picker.TextID(), "K3");
    // The properties are reachable by name, as the tag binder reads them.
    picker.setProperty("TextID", "K2");
    EXPECT_EQ(picker.property("TextName").toString(), QStringLiteral("李四"));
}

// A record's value the list leaves out (a manufacturer on a supplier list) is
// shown under its own entry and read back unchanged; the entry goes with the
// next stored value or fill.
TEST_P(ComboPickerTest, AStoredValueTheListLeavesOutIsShownAndKept)
{
    addManufacturer("M1", QStringLiteral("华为"), QStringLiteral("生产商"));
    addManufacturer("M2", QStringLiteral("神州数码"), QStringLiteral("代理商"));
    uclSupplierSelect picker;
    ASSERT_TRUE(picker.outFFInitMe());
    struct Case {
        const char* how;
        QString id, name;
        QString shownName;
        int count;
    };
    // The filled list has two entries, the blank one and M2. M1 adds a third; M9 takes its place,
    // so the count stays 3, and shows its id for want of a name. For the listed M2 the list's own
    // name wins over the one passed in, and the extra entry goes. An empty value selects nothing,
    // not even the blank entry, so the name is empty too.
    const Case cases[] = {
        {"an id the list leaves out", "M1", QStringLiteral("华为"), QStringLiteral("华为"), 3},
        {"another, without a name", "M9", "", "M9", 3},
        {"a listed id", "M2", QStringLiteral("别名"), QStringLiteral("神州数码"), 2},
        {"no value", "", "", "", 2},
    };
    for (const Case& c : cases) {
        picker.showStoredID(c.id, c.name);
        EXPECT_EQ(picker.TextID(), c.id) << c.how;
        EXPECT_EQ(picker.TextName(), c.shownName) << c.how;
        EXPECT_EQ(picker.count(), c.count) << c.how;
        EXPECT_EQ(picker.nameList()->currentIndex(), picker.idList()->currentIndex()) << c.how;
    }
    picker.showStoredID("M1", QStringLiteral("华为"));
    // A refill reads the source afresh, so the added M1 is gone and only the supplier list
    // remains.
    ASSERT_TRUE(picker.outFFInitMe());
    EXPECT_EQ(itemsOf(picker.idList()), (QStringList{"", "M2"}));
    // Before the first fill a stored value adds no entry.
    uclSupplierSelect unfilled;
    unfilled.showStoredID("M1", QStringLiteral("华为"));
    EXPECT_EQ(unfilled.count(), 0);
}

// The count of 4 is the blank entry and three keepers; a refill replaces the entries and does not
// append to them.
TEST_P(ComboPickerTest, ARefillDropsTheChoice)
{
    addKeepers();
    uclKeeperSelect picker;
    ASSERT_TRUE(picker.outFFInitMe());
    picker.setTextID("K1");
    ASSERT_TRUE(picker.outFFInitMe());
    EXPECT_EQ(picker.nameList()->currentIndex(), -1);
    EXPECT_EQ(picker.count(), 4);
}

// Without entries there is nothing to find, so the choice stays empty and no entry is made for the
// id.
TEST_P(ComboPickerTest, AnUnfilledPickerIgnoresChoices)
{
    uclAssetStatusSelect picker;
    picker.setTextID("S1");
    EXPECT_EQ(picker.TextID(), QString());
    EXPECT_EQ(picker.count(), 0);
}

// Checks both the state and the background after disabling, after a refill while disabled, and
// after enabling again, since a fill that reset either one would let the operator change a locked
// field.
TEST_P(ComboPickerTest, DisabledPickersAreGreyAndStaySoAfterARefill)
{
    addKeepers();
    uclKeeperSelect keeper;
    uclUseOfAssetSelect use;
    for (ComboPicker* p : std::initializer_list<ComboPicker*>{&keeper, &use}) {
        ASSERT_TRUE(p->outFFInitMe());
        EXPECT_TRUE(p->Enabled());
        EXPECT_EQ(BoxBackground(p->nameList()), WindowColor());
        p->setEnabled(false);
        EXPECT_FALSE(p->Enabled());
        EXPECT_EQ(BoxBackground(p->nameList()), BgrColor(0xE0E0E0));
        // Refilling never opens a disabled picker to the operator.
        ASSERT_TRUE(p->outFFInitMe());
        EXPECT_FALSE(p->Enabled());
        EXPECT_FALSE(p->nameList()->isEnabled());
        EXPECT_EQ(BoxBackground(p->nameList()), BgrColor(0xE0E0E0));
        p->setEnabled(true);
        EXPECT_EQ(BoxBackground(p->nameList()), WindowColor());
    }
}

// The tags are plain texts stored on the picker; they are written through the setters and read
// back by property name, which is how a binder gets at them.
TEST_P(ComboPickerTest, TagsAreKeptForTheBinder)
{
    uclKeeperSelect picker;
    EXPECT_EQ(picker.TagID(), QString());
    picker.setTagID("fKeeperId");
    picker.setTagName("fKeeperName");
    EXPECT_EQ(picker.property("TagID").toString(), "fKeeperId");
    EXPECT_EQ(picker.property("TagName").toString(), "fKeeperName");
}

TEST_P(ComboPickerTest, AFailingSourceIsShownAndReported)
{
    // The asset view reads the table too; PostgreSQL drops it with the table.
    ASSERT_TRUE(db().execRaw(isSqlite() ? QStringLiteral("DROP TABLE tAssetStatus")
                                        : QStringLiteral("DROP TABLE tAssetStatus CASCADE")))
        << db().lastError().toStdString();
    // Has to exist before the fill, so that the message raised there is recorded.
    MessageRecorder boxes;
    uclAssetStatusSelect picker;
    EXPECT_FALSE(picker.outFFInitMe());
    EXPECT_EQ(boxes.count(), 1);
    // Even when the query fails the list keeps its blank entry, beside the false result and a
    // single message.
    EXPECT_EQ(itemsOf(picker.nameList()), (QStringList{QStringLiteral("[空]")}));
}

TEMVORA_INSTANTIATE_DB_TEST(ComboPickerTest);

} // namespace
} // namespace temvora::test
