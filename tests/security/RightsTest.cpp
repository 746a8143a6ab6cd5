// Menu rights, operation rights and restriction clauses: the plan from a rights
// string, its effect on a window's menus and toolbar, the operation rights on a
// form's controls, and the clauses and rights read from the database.
#include "security/OprAuth.h"
#include "security/Rights.h"

#include "core/Globals.h"
#include "MessageRecorder.h"
#include "TestDb.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QCheckBox>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace temvora;

namespace {

// A catalogue of the 73 governed names in their listed order, ids 1..73.
QVector<CatalogueEntry> fullCatalogue()
{
    QVector<CatalogueEntry> rows;
    int id = 0;
    // The id is raised before use, so the first name gets 1 and each id equals the name's position
    // in a rights string.
    for (const QString& name : GovernedMenuNames())
        rows.push_back({++id, name});
    return rows;
}

// Positions count from 1. A name that is not governed gives 0, because indexOf() returns -1, so
// callers must pass a listed name.
int positionOf(const QString& name)
{
    return int(GovernedMenuNames().indexOf(name)) + 1;
}

// Builds one character per governed name and turns off a single one; position 1 is character 0,
// hence the subtraction. The name must be a governed one.
QString allOnesExcept(const QString& name)
{
    QString s(GovernedMenuNames().size(), QLatin1Char('1'));
    s[positionOf(name) - 1] = QLatin1Char('0');
    return s;
}

// A main window with every governed item, the telling submenus and the toolbar.
struct FakeMainWindow {
    QMainWindow window;
    QToolBar* bar = nullptr;
    FakeMainWindow()
    {
        QMenu* top = window.menuBar()->addMenu(QStringLiteral("top"));
        for (const QString& name : GovernedMenuNames()) {
            const QString item = GovernedMenuItem(name);
            // Where the governed item differs from the name in the catalogue, the item becomes a
            // submenu and the name an action inside it, so a test can tell which of the two was
            // disabled.
            if (item != name) {
                QMenu* sub = top->addMenu(item);
                sub->setObjectName(item);
                sub->addAction(QStringLiteral("inner"))->setObjectName(name); // mnuWarrantyReminder inside mnuWarranty
                continue;
            }
            // Built as a submenu so that its inner mnuTools1 has a caption of its own for the
            // plan's application to replace.
            if (name == QLatin1String("mnuTools")) {
                QMenu* sub = top->addMenu(name);
                sub->setObjectName(name);
                sub->addAction(QStringLiteral("tools one"))->setObjectName(QStringLiteral("mnuTools1"));
                continue;
            }
            top->addAction(name)->setObjectName(name);
        }
        // Stands outside the governed names, so it shows whether applying a plan touches items it
        // should leave alone.
        top->addAction(QStringLiteral("about"))->setObjectName(QStringLiteral("about"));
        bar = window.addToolBar(QStringLiteral("main"));
        bar->setObjectName(QStringLiteral("Toolbar1"));
        for (int i = 1; i <= MainToolbarButtons; ++i)
            bar->addAction(QString::number(i));
        window.setProperty("Tools1Caption", QStringLiteral("导出折旧凭证"));
    }
    // A submenu is enabled through its menuAction(), so a menu of that name is looked for before a
    // plain action. The name must exist in the window, since the result is used directly.
    bool menuEnabled(const QString& name)
    {
        if (QMenu* m = window.findChild<QMenu*>(name))
            return m->menuAction()->isEnabled();
        return window.findChild<QAction*>(name)->isEnabled();
    }
    // Buttons count from 1 and actions() from 0. A separator placed among the buttons would shift
    // the numbers.
    bool button(int i) { return bar->actions()[i - 1]->isEnabled(); }
};

} // namespace

TEST(MenuRights, ShortStringEnablesOnlyItsPositionsAndFailsClosedBeyond)
{
    MenuRightsPlan plan;
    // Four characters stand against the whole catalogue: positions 1 to 4 are granted and a
    // missing position counts as refused, not as an error.
    ASSERT_TRUE(PlanMenuRights(QStringLiteral("1111"), fullCatalogue(), &plan, nullptr));
    FakeMainWindow w;
    // Planning works on strings alone, and the target then carries the plan over to the window, so
    // the window must outlive the target.
    ObjectMenuRightsTarget target(&w.window);
    ApplyMenuRights(plan, target);
    for (int i = 0; i < GovernedMenuNames().size(); ++i) {
        const QString item = GovernedMenuItem(GovernedMenuNames()[i]);
        EXPECT_EQ(w.menuEnabled(item), i < 4) << item.toStdString();
    }
    for (int b = 1; b <= MainToolbarButtons; ++b)
        EXPECT_FALSE(w.button(b)) << b; // every tied item lies beyond position 4
    EXPECT_TRUE(w.window.findChild<QAction*>(QStringLiteral("about"))->isEnabled()); // not governed
}

TEST(MenuRights, SearchZeroDisablesMenuAndFirstButtonHiddenButtonsStayOff)
{
    MenuRightsPlan plan;
    ASSERT_TRUE(PlanMenuRights(allOnesExcept(QStringLiteral("mnuSearch")), fullCatalogue(), &plan, nullptr));
    FakeMainWindow w;
    ObjectMenuRightsTarget target(&w.window);
    ApplyMenuRights(plan, target);
    EXPECT_FALSE(w.menuEnabled(QStringLiteral("mnuSearch")));
    EXPECT_FALSE(w.button(1));
    for (int b : {3, 5, 6, 8, 10, 13})
        EXPECT_TRUE(w.button(b)) << b;
    // These stay off although every right except the search is granted, so a full rights string
    // does not turn them on.
    for (int b : {2, 4, 7, 9, 11, 12})
        EXPECT_FALSE(w.button(b)) << b;
    // The action was created as "tools one"; applying the plan gives it the text of the window's
    // Tools1Caption property.
    EXPECT_EQ(w.window.findChild<QAction*>(QStringLiteral("mnuTools1"))->text(), QStringLiteral("导出折旧凭证"));
}

TEST(MenuRights, TellingRowsGovernTheirSubmenus)
{
    MenuRightsPlan plan;
    ASSERT_TRUE(PlanMenuRights(allOnesExcept(QStringLiteral("mnuWarrantyReminder")), fullCatalogue(), &plan, nullptr));
    FakeMainWindow w;
    ObjectMenuRightsTarget target(&w.window);
    ApplyMenuRights(plan, target);
    EXPECT_FALSE(w.menuEnabled(QStringLiteral("mnuWarranty")));
    // The inner item keeps its own state; the disabled submenu closes it off.
    EXPECT_TRUE(w.window.findChild<QAction*>(QStringLiteral("mnuWarrantyReminder"))->isEnabled());
    // Its own right is still 1, so the one zero has not closed this item as well.
    EXPECT_TRUE(w.menuEnabled(QStringLiteral("mnuAssetsStockBatchModify")));
}

TEST(MenuRights, CatalogueNamesTrimmedButCaseSensitive)
{
    QVector<CatalogueEntry> rows = {{1, QStringLiteral("mnuSysSetUp   ")}, {2, QStringLiteral("MNUAUTH")}};
    MenuRightsPlan plan;
    ASSERT_TRUE(PlanMenuRights(QStringLiteral("11"), rows, &plan, nullptr));
    EXPECT_TRUE(plan.menus.value(QStringLiteral("mnuSysSetUp")));
    // value() returns false for a name that is absent too, so this holds whether the plan lists
    // mnuAuth as closed or leaves it out.
    EXPECT_FALSE(plan.menus.value(QStringLiteral("mnuAuth"))); // governs nothing: stays closed
}

TEST(MenuRights, BadCharacterDeniesEverything)
{
    MenuRightsPlan plan;
    QString error;
    // The bad character stands at position 3, yet the valid ones before it grant nothing either: a
    // string is taken whole or refused whole.
    EXPECT_FALSE(PlanMenuRights(QStringLiteral("11x1"), fullCatalogue(), &plan, &error));
    EXPECT_FALSE(error.isEmpty());
    for (bool enabled : plan.menus)
        EXPECT_FALSE(enabled);
}

TEST(OprAuth, CaptionsInOrder)
{
    cls_Comm_OprAuth list;
    EXPECT_EQ(list.Count(), 8);
    EXPECT_EQ(list.Item(1), QStringLiteral("查询"));
    EXPECT_EQ(list.Item(8), QStringLiteral("生效"));
    // Items count from 1 and close up after a removal, so the former second caption becomes
    // Item(1).
    list.Remove(1);
    EXPECT_EQ(list.Item(1), QStringLiteral("新增"));
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

namespace {

// A form whose widgets are told apart by object name and its toolbar actions by their Key
// property. It mixes governed controls with ones that must stay untouched, such as a check box
// with a delete-like name.
struct WorkingForm {
    QWidget form;
    QToolBar* bar;
    WorkingForm()
    {
        // Among these, imgAddSub only begins like a governed name and "im" is too short to hold a
        // prefix and an operation; both must be left enabled.
        for (const char* name : {"imgSearch", "imgAdd", "cmdEdit", "imgDelete", "imgExit", "imgAddSub", "imgGpDel",
                                 "cmdPrint", "im"}) {
            auto* b = new QPushButton(&form);
            b->setObjectName(QLatin1String(name));
        }
        auto* image = new QLabel(&form);
        image->setObjectName(QStringLiteral("imgExcel"));
        auto* check = new QCheckBox(&form);
        check->setObjectName(QStringLiteral("chkDelete"));
        bar = new QToolBar(&form);
        for (const char* key : {"view", "add", " EXCEL ", "save", "check"}) {
            QAction* a = bar->addAction(QLatin1String(key));
            a->setProperty("Key", QLatin1String(key));
        }
        // The separator is an action without a Key, which applying the rights has to get past.
        // Standing last, it leaves indexes 0 to 4 to the keyed actions.
        bar->addSeparator();
    }
    bool on(const char* name) { return form.findChild<QWidget*>(QLatin1String(name))->isEnabled(); }
    // Indexes count from 0 here. An action's visibility is its own property, so the form need not
    // be shown first.
    bool shown(int i) { return bar->actions()[i]->isVisible(); }
};

} // namespace

TEST(OperateAuth, RightsStringGovernsButtonsAndToolbar)
{
    WorkingForm f;
    // The ones at positions 1 and 3 keep search and edit on, the zeros at 2 and 4 close add and
    // delete, and later positions are missing and so closed.
    ApplyOperateAuthString(&f.form, QStringLiteral("1010"));
    EXPECT_TRUE(f.on("imgSearch"));
    EXPECT_FALSE(f.on("imgAdd"));
    EXPECT_TRUE(f.on("cmdEdit"));
    EXPECT_FALSE(f.on("imgDelete"));
    EXPECT_FALSE(f.on("imgGpDel"));
    EXPECT_FALSE(f.on("imgExcel")); // position 5 lies beyond the string
    EXPECT_FALSE(f.on("cmdPrint"));
    EXPECT_TRUE(f.on("imgExit"));   // governs nothing
    EXPECT_TRUE(f.on("imgAddSub"));
    EXPECT_TRUE(f.on("im"));
    EXPECT_TRUE(f.on("chkDelete")); // a check box is not a command button
    EXPECT_TRUE(f.shown(0));        // view
    EXPECT_FALSE(f.shown(1));       // add: hidden, not disabled
    EXPECT_FALSE(f.shown(2));       // " EXCEL " is the export key
    EXPECT_TRUE(f.shown(3));        // save
    EXPECT_FALSE(f.shown(4));       // check
}

TEST(OperateAuth, EmptyRightsDisableEveryGovernedControl)
{
    WorkingForm f;
    ApplyOperateAuthString(&f.form, QString());
    EXPECT_FALSE(f.on("imgSearch"));
    EXPECT_FALSE(f.shown(0));
    EXPECT_TRUE(f.on("imgExit"));
    // Applied to the same form after everything was closed, so a granted right must also enable
    // and show controls again, not merely leave them as they were.
    ApplyOperateAuthString(&f.form, QStringLiteral("11111111"));
    EXPECT_TRUE(f.on("imgSearch"));
    EXPECT_TRUE(f.on("imgExcel"));
    EXPECT_TRUE(f.shown(4));
}

TEST(RestrictNames, Parsing)
{
    // A name runs from brace to brace, so the blank inside "{b c}" does not split it.
    EXPECT_EQ(RestrictNames(QStringLiteral("{a}{b c}")), (QStringList{QStringLiteral("a"), QStringLiteral("b c")}));
    EXPECT_TRUE(RestrictNames(QStringLiteral("   ")).isEmpty());
    EXPECT_TRUE(RestrictNames(QStringLiteral("abc")).isEmpty());
    EXPECT_EQ(RestrictNames(QStringLiteral("{a}{b")), QStringList{QStringLiteral("a")}); // last lacks "}"
}

// --- against the database ---------------------------------------------------------------

class RightsDbTest : public test::DbTest {
protected:
    void SetUp() override
    {
        test::DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Emptying both tables makes sure the ids in the expected clauses come only from the rows
        // added below.
        ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM tDepartment")));
        ASSERT_TRUE(db().exec(QStringLiteral("DELETE FROM tStyle")));
        for (auto [id, name] : {std::pair{"3", "财务部"}, {"12", "后勤部"}, {"7", "财务部"}, {"9", "O'Brien"}}) {
            ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tDepartment (fDepartID, fDepartName, fParentID, fParentIDPath) "
                                                 "VALUES (?, ?, 'A', ?)"),
                                  {QLatin1String(id), QString::fromUtf8(name), QLatin1String(id)}));
        }
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO tStyle (fStyleID, fStyleName, fParentID) VALUES ('it''x', '电脑', 'A')")));
        // The clauses are globals, and one left by an earlier test could pass for the result of
        // this one.
        DepartRestrictSql.clear();
        StyleRestrictSql.clear();
    }
    void addGroup(const QString& id, const QString& auth, const QString& reDepart, const QString& reStyle)
    {
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO usr_gp (usr_gp_id, Usr_Gp_Name, auth_flg, ReDepart, ReStyle) "
                                             "VALUES (?, ?, ?, ?, ?)"),
                              {id, id, auth, reDepart, reStyle}));
    }
    // The group need not exist; a user pointing at a missing group is how the refusal case is set
    // up.
    void addUser(const QString& id, const QString& group)
    {
        ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO userid (userid, usr_gp_id, name) VALUES (?, ?, ?)"), {id, group, id}));
    }
    // Gives the id of a menu name in the database catalogue, which is also its position, counted
    // from 1, in a group's auth_flg string.
    int catalogueId(const QString& dscpmnu)
    {
        return db().scalar(QStringLiteral("SELECT auth_flg_id FROM auth_flg_dscp WHERE dscpmnu = ?"), {dscpmnu}).toInt();
    }
};

TEST_P(RightsDbTest, ClauseExcludesEveryDepartmentOfAName)
{
    QString error;
    // "财务部" names two departments (3 and 7); "后勤部" is 12; both orders kept.
    EXPECT_EQ(BuildRestrictClause(db(), QStringLiteral("{财务部}{后勤部}"), RestrictKind::Department, &error),
              QStringLiteral(" tAssetsStock.fDepartId<>'3'  And tAssetsStock.fDepartId<>'7'  And tAssetsStock.fDepartId<>'12' "));
    // An unknown name is dropped without an error; when no known name is left, as in the next
    // check, the clause is empty.
    EXPECT_EQ(BuildRestrictClause(db(), QStringLiteral("{后勤部}{不存在}"), RestrictKind::Department, &error),
              QStringLiteral(" tAssetsStock.fDepartId<>'12' "));
    EXPECT_EQ(BuildRestrictClause(db(), QStringLiteral("{不存在}"), RestrictKind::Department, &error), QString());
    EXPECT_EQ(BuildRestrictClause(db(), QString(), RestrictKind::Category, &error), QString());
    // Quotes in stored ids are doubled; quotes in names are bound.
    EXPECT_EQ(BuildRestrictClause(db(), QStringLiteral("{电脑}"), RestrictKind::Category, &error),
              QStringLiteral(" tAssetsStock.fStyleId<>'it''x' "));
    EXPECT_EQ(BuildRestrictClause(db(), QStringLiteral("{O'Brien}"), RestrictKind::Department, &error),
              QStringLiteral(" tAssetsStock.fDepartId<>'9' "));
    EXPECT_TRUE(error.isEmpty());
}

TEST_P(RightsDbTest, SetEnabledAppliesGroupRightsAndClauses)
{
    // The string needs one character for each catalogue row, and using the id as an index below
    // relies on ids that do not exceed the row count.
    const int n = db().scalar(QStringLiteral("SELECT COUNT(*) FROM auth_flg_dscp")).toInt();
    QString auth(n, QLatin1Char('1'));
    auth[catalogueId(QStringLiteral("mnuSearch")) - 1] = QLatin1Char('0');
    addGroup(QStringLiteral("clerks"), auth, QStringLiteral("{后勤部}"), QString());
    addUser(QStringLiteral("u1"), QStringLiteral("clerks"));
    FakeMainWindow w;
    ObjectMenuRightsTarget target(&w.window);
    QString error;
    ASSERT_TRUE(SetEnabled(db(), QStringLiteral("u1"), target, &error)) << error.toStdString();
    EXPECT_FALSE(w.menuEnabled(QStringLiteral("mnuSearch")));
    EXPECT_FALSE(w.button(1));
    EXPECT_TRUE(w.menuEnabled(QStringLiteral("mnuAuth")));
    EXPECT_TRUE(w.button(3));
    EXPECT_EQ(DepartRestrictSql, QStringLiteral(" tAssetsStock.fDepartId<>'12' "));
    EXPECT_EQ(StyleRestrictSql, QString());
    // The table prefix is gone here and " And " is put in front. The clause's own leading blank
    // stays, which is why two blanks follow the word.
    EXPECT_EQ(RestrictConditions(QString()), QStringLiteral(" And  fDepartId<>'12' "));
}

TEST_P(RightsDbTest, SetEnabledFailsClosedWithoutGroup)
{
    addUser(QStringLiteral("orphan"), QStringLiteral("nogroup"));
    FakeMainWindow w;
    ObjectMenuRightsTarget target(&w.window);
    QString error;
    // The user row exists but its group does not, so there are no rights to read and the call must
    // report an error while still closing the menus.
    EXPECT_FALSE(SetEnabled(db(), QStringLiteral("orphan"), target, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(w.menuEnabled(QStringLiteral("mnuAuth")));
    EXPECT_FALSE(w.button(13));
    // An empty clause would mean no restriction, so a failed read has to leave the deny-all clause
    // instead.
    EXPECT_EQ(DepartRestrictSql, RestrictDenyAll);
    EXPECT_TRUE(w.window.findChild<QAction*>(QStringLiteral("about"))->isEnabled());
}

TEST_P(RightsDbTest, OperateAuthReadAndAdminExemptOnlyInExactCase)
{
    addGroup(QStringLiteral("clerks"), QStringLiteral("1"), QString(), QString());
    // Two users whose ids differ only in case share one group, so a difference between them comes
    // from the exemption and not from their rights.
    addUser(QStringLiteral("admin"), QStringLiteral("clerks"));
    addUser(QStringLiteral("Admin"), QStringLiteral("clerks"));
    // Only mnuDepart gets a row, leaving mnuSite as the case without rights. The blanks around
    // 1010 must be gone when it is read back.
    ASSERT_TRUE(db().exec(QStringLiteral("INSERT INTO UsrGp_Auth (Usr_Gp_Id, Auth_Flg_Id, OperateAuth_flg) VALUES (?, ?, ?)"),
                          {QStringLiteral("clerks"), catalogueId(QStringLiteral("mnuDepart")), QStringLiteral(" 1010 ")}));
    bool ok = false;
    EXPECT_EQ(ReadOperateAuth(db(), QStringLiteral("Admin"), QStringLiteral("mnuDepart"), &ok), QStringLiteral("1010"));
    EXPECT_TRUE(ok);
    EXPECT_EQ(ReadOperateAuth(db(), QStringLiteral("Admin"), QStringLiteral("mnuSite"), &ok), QString());

    WorkingForm f;
    // ApplyOperateAuth() and HasOperateRight() take no user argument and go by this global, so it
    // has to be set before they are called.
    CurrentUserId = QStringLiteral("admin");
    // The group has no row for mnuSite, which would close every governed control for another user,
    // so unchanged controls show the exemption at work.
    ApplyOperateAuth(&f.form, QStringLiteral("mnuSite"));
    EXPECT_TRUE(f.on("imgAdd")); // exempt: nothing changes
    EXPECT_TRUE(f.shown(1));
    CurrentUserId = QStringLiteral("Admin");
    ApplyOperateAuth(&f.form, QStringLiteral("mnuDepart"));
    EXPECT_TRUE(f.on("imgSearch"));
    EXPECT_FALSE(f.on("imgAdd"));
    ApplyOperateAuth(&f.form, QStringLiteral("mnuSite")); // no row: everything governed closed
    EXPECT_FALSE(f.on("imgSearch"));
    EXPECT_FALSE(f.shown(0));
    EXPECT_FALSE(HasOperateRight(QStringLiteral("mnuSite"), 1));
    // Positions count from 1, so 3 reads the second one in 1010.
    EXPECT_TRUE(HasOperateRight(QStringLiteral("mnuDepart"), 3));
    CurrentUserId.clear();
}

TEMVORA_INSTANTIATE_DB_TEST(RightsDbTest);
