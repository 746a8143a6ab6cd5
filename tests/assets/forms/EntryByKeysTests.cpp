// A new asset entered and saved with the keyboard alone, on both engines, through
// the real tree pickers: the form starts in its first field, typing into a picked
// field opens its picker finding what was typed, Enter chooses, Tab and Enter move
// on, Ctrl+Enter saves; Esc in a picker leaves the field as it was.
#include "EntryFormFixture.h"
#include "WhenShown.h"

#include "basedata/frm_Bas_TreeSelect.h"
#include "formkit/FormKeys.h"

#include <QApplication>
#include <vector>

namespace temvora::test {
namespace {

class EntryByKeys : public EntryFormTest {
protected:
    void SetUp() override
    {
        EntryFormTest::SetUp();
        ReturnFocusOnClose(); // as the program does from its start
    }
    static QWidget* focused() { return QApplication::focusWidget(); }
    // The focused control's name; the text box inside a date box goes by the date box's.
    static QString focusedName()
    {
        QWidget* w = focused();
        if (w && qobject_cast<TAVIXuclDataSelect*>(w->parentWidget()))
            w = w->parentWidget();
        return w ? w->objectName() : QString();
    }

    // Tabs on until the field of that name has the focus, as an operator would
    // (through the attribute grid too: Tab leaves a grid as it leaves a box).
    static void tabTo(const char* name)
    {
        for (int i = 0; i < 60 && focusedName() != QLatin1String(name); ++i)
            QTest::keyClick(focused(), Qt::Key_Tab);
        ASSERT_EQ(focusedName(), QLatin1String(name));
    }
    // Types into the picked field that has the focus: the first key opens its
    // picker finding that key, the rest is typed into the picker, and the keys
    // given end it.
    void pickByTyping(const QString& typed, std::vector<Qt::Key> ends, const QString& expectedName)
    {
        bool shown = false;
        whenShown<frm_Bas_TreeSelect>([&, typed, ends](frm_Bas_TreeSelect* picker) {
            shown = true;
            QTest::qWaitFor([picker] { return picker->isActiveWindow(); });
            EXPECT_EQ(focused(), picker->findBox()) << (focused() ? focused()->objectName().toStdString() : "none") << " in " << typed.toStdString();
            EXPECT_EQ(picker->findBox()->text(), typed.left(1));
            keys(focused(), typed.mid(1));
            EXPECT_EQ(picker->nameBox()->text(), expectedName);
            for (Qt::Key end : ends)
                QTest::keyClick(focused(), end);
        });
        QWidget* field = focused();
        keys(field, typed.left(1));
        EXPECT_TRUE(shown);
        // The picker closed: the form is the active window again, the focus where it was.
        EXPECT_TRUE(QTest::qWaitFor([field] { return focused() == field; }));
    }
};

} // namespace

TEST_P(EntryByKeys, ANewAssetIsEnteredAndSavedByKeysAlone)
{
    frm_Bus_AssetsStockNew::SetTreePicker({}); // the real pickers
    auto form = open(1);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    EXPECT_TRUE(QTest::qWaitFor([] { return focusedName() == QLatin1String("txtfStyleName"); })) // the first field
        << focusedName().toStdString();
    ASSERT_EQ(focusedName(), QStringLiteral("txtfStyleName"));

    pickByTyping(QStringLiteral("b"), {Qt::Key_Return}, QStringLiteral("笔记本电脑"));
    EXPECT_EQ(text(form.get(), "txtfStyleName"), QStringLiteral("笔记本电脑"));
    EXPECT_EQ(text(form.get(), "txtfStyleID"), QStringLiteral("C1"));
    EXPECT_EQ(text(form.get(), "txtfFixYears"), QStringLiteral("5")) << "the category's own life";

    tabTo("txtfModSpec");
    keys(focused(), QStringLiteral("ThinkPad X1"));
    QTest::keyClick(focused(), Qt::Key_Return); // Enter moves on
    EXPECT_NE(focusedName(), QStringLiteral("txtfModSpec"));

    tabTo("txtfStoreSiteName");
    pickByTyping(QStringLiteral("SL"), {Qt::Key_Enter}, QStringLiteral("三楼机房")); // keypad Enter
    tabTo("txtfDepartName");
    // Found by a part of its name; Tab into the tree, Space chooses there.
    pickByTyping(QStringLiteral("信"), {Qt::Key_Tab, Qt::Key_Space}, QStringLiteral("信息中心"));
    tabTo("txtfPropertyRightName");
    pickByTyping(QStringLiteral("b"), {Qt::Key_Escape}, QStringLiteral("本部")); // Esc: nothing chosen
    EXPECT_TRUE(text(form.get(), "txtfPropertyRightName").isEmpty());
    pickByTyping(QStringLiteral("b"), {Qt::Key_Return}, QStringLiteral("本部"));

    tabTo("dtpfOrderDate");
    QTest::keyClick(focused(), Qt::Key_A, Qt::ControlModifier);
    keys(focused(), QDate::currentDate().addMonths(-1).toString(QStringLiteral("yyyy-MM-dd")));
    tabTo("txtfMoney");
    keys(focused(), QStringLiteral("12000"));
    boxes.answers = {MsgResult::Ok, MsgResult::No}; // saved; add no more
    QTest::keyClick(focused(), Qt::Key_Return, Qt::ControlModifier);

    EXPECT_EQ(form->EntryState(), 3) << boxes.texts().join(QLatin1Char('|')).toStdString();
    const Recordset rs = db().query(QStringLiteral("SELECT fStyleId, fModSpec, fStoreSiteId, fDepartId, fPropertyRightId, "
                                                   "fMoney FROM tAssetsStock"));
    ASSERT_EQ(rs.recordCount(), 1) << boxes.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(rs.text(QStringLiteral("fStyleId")), QStringLiteral("C1"));
    EXPECT_EQ(rs.text(QStringLiteral("fModSpec")), QStringLiteral("ThinkPad X1"));
    EXPECT_EQ(rs.text(QStringLiteral("fStoreSiteId")), QStringLiteral("S1"));
    EXPECT_EQ(rs.text(QStringLiteral("fDepartId")), QStringLiteral("D1"));
    EXPECT_EQ(rs.text(QStringLiteral("fPropertyRightId")), QStringLiteral("R1"));
    EXPECT_DOUBLE_EQ(rs.number(QStringLiteral("fMoney")), 12000);
}

// Esc in a picker keeps what the field held: the preset choice comes back.
TEST_P(EntryByKeys, EscapeInAPickerLeavesTheFieldAsItWas)
{
    frm_Bus_AssetsStockNew::SetTreePicker({});
    auto form = open(1);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    EXPECT_TRUE(QTest::qWaitFor([] { return focusedName() == QLatin1String("txtfStyleName"); })) << focusedName().toStdString();
    tabTo("txtfStoreSiteName");
    pickByTyping(QStringLiteral("s"), {Qt::Key_Return}, QStringLiteral("三楼机房"));
    ASSERT_EQ(text(form.get(), "txtfStoreSiteID"), QStringLiteral("S1"));
    pickByTyping(QStringLiteral("x"), {Qt::Key_Escape}, QString()); // nothing matches "x"
    EXPECT_EQ(text(form.get(), "txtfStoreSiteID"), QStringLiteral("S1"));
    EXPECT_EQ(text(form.get(), "txtfStoreSiteName"), QStringLiteral("三楼机房"));
}

TEMVORA_INSTANTIATE_DB_TEST(EntryByKeys);

} // namespace temvora::test
