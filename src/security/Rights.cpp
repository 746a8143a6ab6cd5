// Menu rights, operation rights and restriction clauses.
#include "security/Rights.h"

#include "core/ResText.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/MessageHook.h"

#include <QAction>
#include <QCheckBox>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QSet>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

namespace temvora {

namespace {

// Turns the rights stored for a user group into what the user can reach: menu items and toolbar
// buttons, SQL conditions that leave out departments and categories, and the operation buttons of
// single forms. Signing in runs SetEnabled, which first denies everything, then reads the group,
// plans the menus and builds both conditions, and applies them only when all of it succeeded. The
// conditions stay in the globals DepartRestrictSql and StyleRestrictSql, which RestrictConditions
// adds to later queries. Operation rights are read afresh for each form or question. Rights
// strings are position-based, with 1 as the first position.
void showFailure(const QString& text)
{
    ShowMessage(text, AppTitle, MsgIcon::Critical);
}

} // namespace

// --- restriction clauses -------------------------------------------------------------

QString RestrictClauseFor(const QString& clause, const QString& qualifier)
{
    QString out = clause;
    // Lets a query with a table alias use the same clause: with the qualifier "a.",
    // tAssetsStock.fDepartId<>'3' becomes a.fDepartId<>'3'. An empty qualifier leaves bare column
    // names.
    return out.replace(QStringLiteral("tAssetsStock."), qualifier);
}

// Each clause that isn't empty is added with a leading " And ", so the result must follow an
// existing condition in the caller's WHERE. With both globals empty the result is empty and the
// query stays as it was.
QString RestrictConditions(const QString& qualifier)
{
    QString out;
    for (const QString* clause : {&DepartRestrictSql, &StyleRestrictSql})
        if (!clause->isEmpty())
            out += QStringLiteral(" And ") + RestrictClauseFor(*clause, qualifier);
    return out;
}

QStringList RestrictNames(const QString& stored)
{
    QStringList names;
    QString current;
    bool inside = false;
    // Only text between a pair of braces counts: "x{A}y{B" gives just A, because y stands outside
    // and B is never closed. Names keep their order and duplicates.
    for (const QChar c : stored.trimmed()) {
        if (c == QLatin1Char('{')) {
            current.clear();
            inside = true;
        } else if (c == QLatin1Char('}')) {
            if (inside)
                names << current;
            inside = false;
        } else if (inside) {
            current += c;
        }
    }
    return names;
}

QString BuildRestrictClause(Connection& conn, const QString& stored, RestrictKind kind, QString* error)
{
    const bool depart = kind == RestrictKind::Department;
    const QString sql = depart ? QStringLiteral("SELECT fDepartId FROM tDepartment WHERE fDepartName = ? ORDER BY fDepartId")
                               : QStringLiteral("SELECT fStyleId FROM tStyle WHERE fStyleName = ? ORDER BY fStyleId");
    const QString term = depart ? QStringLiteral(" And tAssetsStock.fDepartId<>'")
                                : QStringLiteral(" And tAssetsStock.fStyleId<>'");
    QString clause;
    // A name listed twice would otherwise exclude the same row twice.
    QSet<QString> seen;
    for (const QString& name : RestrictNames(stored)) {
        Recordset rs = conn.query(sql, {name});
        if (!rs.isOpen()) {
            if (error)
                *error = rs.error();
            // Empty text is also the result for a group without restrictions, so a caller has to
            // look at *error to tell a failed read from "nothing excluded".
            return QString();
        }
        // Every row of that name is excluded, not only the first one found.
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            const QString id = rs.text(0);
            if (seen.contains(id))
                continue;
            seen.insert(id);
            // The id goes into the SQL as a quoted literal, so single quotes inside it are
            // doubled.
            clause += term + QString(id).replace(QLatin1Char('\''), QStringLiteral("''")) + QStringLiteral("' ");
        }
    }
    // For ids 3 and 5 the text starts as " And tAssetsStock.fDepartId<>'3' " followed by the same
    // for 5. Removing four characters drops the first And, which RestrictConditions supplies
    // again.
    if (!clause.isEmpty())
        clause.remove(0, 4); // the leading " And"
    return clause;
}

// --- menu rights ----------------------------------------------------------------------

const QStringList& GovernedMenuNames()
{
    // These are catalogue names, which GovernedMenuItem maps to the names of the menu objects. A
    // name missing here is skipped by PlanMenuRights, so its menu item is neither granted nor
    // denied by the rights string.
    static const QStringList names = {
        // system
        QStringLiteral("mnuSysSetUp"), QStringLiteral("User"), QStringLiteral("menuBackup"),
        QStringLiteral("menuRecover"), QStringLiteral("mnuImportData"), QStringLiteral("mnuImport"),
        QStringLiteral("mnuImportKD"), QStringLiteral("mnuExport"), QStringLiteral("mnuAuth"),
        QStringLiteral("mnuUpdatePwd"), QStringLiteral("menuPrinterSet"), QStringLiteral("mnuTerminalSet"),
        QStringLiteral("mnuEnd"),
        // base data
        QStringLiteral("mnuDepart"), QStringLiteral("mnuAssetType"), QStringLiteral("mnuOrderType"),
        QStringLiteral("mnuSite"), QStringLiteral("mnuQuitType"), QStringLiteral("mnuKeeper"),
        QStringLiteral("mnuPropertyRight"), QStringLiteral("mnuUseOfAsset"), QStringLiteral("mnuAssetStatus"),
        QStringLiteral("mnuManufacturer"),
        // operations
        QStringLiteral("mnuAssetsStock"), QStringLiteral("mnuAssetsBrowse"), QStringLiteral("mnuAssetsStockAdd"),
        QStringLiteral("mnuAssetsStockBatchUpdate"), QStringLiteral("mnuAssetsSplit"), QStringLiteral("mnuAssetsMerge"),
        QStringLiteral("mnuAssetQuitView"), QStringLiteral("mnuAssetQuit"), QStringLiteral("mnuAssetMove"),
        QStringLiteral("mnuAssetLend"), QStringLiteral("mnuAssetReturn"), QStringLiteral("mnuRepair"),
        QStringLiteral("mnuRepairView"), QStringLiteral("mnuRepairTotal"), QStringLiteral("mnuOldReg"),
        QStringLiteral("mnuHandle"), QStringLiteral("mnuPrintLabel"), QStringLiteral("mnuAssetsScan"),
        // stock check
        QStringLiteral("mnuPanDianReport"), QStringLiteral("mnuBeginPanDian"), QStringLiteral("mnuStockCheckCollect"),
        QStringLiteral("mnuStockCheckDet"),
        // applications
        QStringLiteral("mnuAssetQuitApply"), QStringLiteral("mnuAssetMoveApply"), QStringLiteral("mnuAssetLendApply"),
        QStringLiteral("mnuRepairApply"),
        // reports
        QStringLiteral("mnuSearch"), QStringLiteral("mnuDepreciationRpt"), QStringLiteral("mnuAssetDetailReport"),
        QStringLiteral("mnuAssetMonthReport"), QStringLiteral("mnuAssetYearReport"), QStringLiteral("mnuAssetAddDecReport"),
        QStringLiteral("mnuWillQuitRpt"), QStringLiteral("mnuWillQuitBrowse"), QStringLiteral("mnuWarrantyReminder"),
        QStringLiteral("mnuTools"),
        // consumables
        QStringLiteral("mnuExpendableSet"), QStringLiteral("mnuExpendableStyle"), QStringLiteral("mnuExpendable"),
        QStringLiteral("mnuExpendableRuku"), QStringLiteral("mnuExpendableChuku"), QStringLiteral("mnuExpendableBaofei"),
        QStringLiteral("mnuExpendablePandian"), QStringLiteral("mnuExpendableSeek"),
        QStringLiteral("mnuExpStockSummaryReport"), QStringLiteral("mnuExpStockDetailReport"),
        QStringLiteral("mnuExpRukuSummaryReport"), QStringLiteral("mnuExpRukuDetailReport"),
        QStringLiteral("mnuExpChukuSummaryReport"), QStringLiteral("mnuExpChukuDetailReport"),
    };
    return names;
}

// Two catalogue names differ from the names of their menu objects. Plans are keyed by the object
// name, so reads and writes of plan->menus go through this mapping.
QString GovernedMenuItem(const QString& dscpmnu)
{
    if (dscpmnu == QLatin1String("mnuAssetsStockBatchUpdate"))
        return QStringLiteral("mnuAssetsStockBatchModify");
    if (dscpmnu == QLatin1String("mnuWarrantyReminder"))
        return QStringLiteral("mnuWarranty");
    return dscpmnu;
}

int TiedToolbarButton(const QString& dscpmnu)
{
    // Positions count from 1 along the toolbar, separators included, so moving a button there
    // means changing its number here. 0 stands for an item without a button.
    static const QHash<QString, int> tied = {
        {QStringLiteral("mnuSearch"), 1},     {QStringLiteral("mnuAssetsStockAdd"), 3},
        {QStringLiteral("mnuAssetQuit"), 5},  {QStringLiteral("mnuAssetMove"), 6},
        {QStringLiteral("mnuAssetLend"), 8},  {QStringLiteral("mnuRepair"), 10},
        {QStringLiteral("mnuEnd"), 13},
    };
    return tied.value(dscpmnu, 0);
}

bool PlanMenuRights(const QString& authFlg, const QVector<CatalogueEntry>& catalogue, MenuRightsPlan* plan,
                    QString* error)
{
    *plan = MenuRightsPlan{};
    // Each governed item starts as denied, so a rights string that is too short, or empty, leaves
    // the rest switched off.
    for (const QString& name : GovernedMenuNames())
        plan->menus.insert(GovernedMenuItem(name), false);

    static const QSet<QString> governed(GovernedMenuNames().begin(), GovernedMenuNames().end());
    QHash<int, QString> byId;
    // If an id occurs twice, the first row given counts.
    for (const CatalogueEntry& row : catalogue)
        if (!byId.contains(row.id))
            byId.insert(row.id, row.dscpmnu);

    const QString rights = authFlg.trimmed();
    // The character at position n belongs to the catalogue row with id n. With "10" and the rows 1
    // mnuSearch and 2 mnuEnd, search and toolbar button 1 are granted, while mnuEnd and button 13
    // stay off.
    for (qsizetype i = 0; i < rights.size(); ++i) {
        const QChar c = rights[i];
        // One bad character voids the whole string: grants already taken from earlier positions
        // are thrown away and the plan goes back to denying everything.
        if (c != QLatin1Char('0') && c != QLatin1Char('1')) {
            *plan = MenuRightsPlan{};
            for (const QString& name : GovernedMenuNames())
                plan->menus.insert(GovernedMenuItem(name), false);
            if (error)
                *error = Tr2("用户组的菜单权限数据有误（第%1位为“%2”）！",
                             "The menu rights of the user group are damaged (position %1 holds \"%2\")!")
                             .arg(i + 1)
                             .arg(c);
            return false;
        }
        const auto row = byId.constFind(int(i + 1));
        // Ids may have gaps; a position without a row is passed over.
        if (row == byId.constEnd())
            continue;
        const QString name = row->trimmed();
        if (!governed.contains(name))
            continue;
        const bool enabled = c == QLatin1Char('1');
        plan->menus[GovernedMenuItem(name)] = enabled;
        // The plan's array counts from 0, so button 13 is stored at index 12.
        if (const int button = TiedToolbarButton(name))
            plan->toolbar[size_t(button - 1)] = enabled;
        // The caption is asked for whenever the string reaches this item, whether its digit is 1
        // or 0.
        if (name == QLatin1String("mnuTools"))
            plan->setToolsCaption = true;
    }
    return true;
}

void ObjectMenuRightsTarget::setMenuEnabled(const QString& name, bool enabled)
{
    // A submenu is switched through its menuAction(), the entry shown in the parent menu. If no
    // menu has the name, every action with it is set, since object names need not be unique.
    if (QMenu* menu = window_->findChild<QMenu*>(name)) {
        menu->menuAction()->setEnabled(enabled);
        return;
    }
    for (QAction* action : window_->findChildren<QAction*>(name))
        action->setEnabled(enabled);
}

static QList<QAction*> mainToolbarActions(QObject* window)
{
    // The list includes separators, which are actions too; toolbar positions count them.
    if (QToolBar* bar = window->findChild<QToolBar*>(QStringLiteral("Toolbar1")))
        return bar->actions();
    return {};
}

void ObjectMenuRightsTarget::setToolbarButtonEnabled(int index, bool enabled)
{
    const QList<QAction*> actions = mainToolbarActions(window_);
    // A position beyond the end of the toolbar is ignored, as is any position when the window has
    // no toolbar.
    if (index >= 1 && index <= actions.size())
        actions[index - 1]->setEnabled(enabled);
}

int ObjectMenuRightsTarget::toolbarButtonCount() const
{
    return int(mainToolbarActions(window_).size());
}

void ObjectMenuRightsTarget::setMenuCaption(const QString& name, const QString& caption)
{
    if (QMenu* menu = window_->findChild<QMenu*>(name)) {
        menu->setTitle(caption);
        return;
    }
    for (QAction* action : window_->findChildren<QAction*>(name))
        action->setText(caption);
}

QString ObjectMenuRightsTarget::tools1Caption() const
{
    // A dynamic property of the window; if it was never set, the caption comes out empty.
    return window_->property("Tools1Caption").toString();
}

void ApplyMenuRights(const MenuRightsPlan& plan, MenuRightsTarget& target)
{
    // Every button of the toolbar is disabled first, separators included; only
    // the buttons tied to a granted item come back.
    for (int i = 1; i <= target.toolbarButtonCount(); ++i)
        target.setToolbarButtonEnabled(i, false);
    // The map holds false entries as well as true ones, so applying a new plan also takes back
    // items that an earlier one had granted.
    target.setMenusEnabled(plan.menus);
    for (int i = 0; i < MainToolbarButtons; ++i)
        if (plan.toolbar[size_t(i)])
            target.setToolbarButtonEnabled(i + 1, true);
    if (plan.setToolsCaption)
        target.setMenuCaption(QStringLiteral("mnuTools1"), target.tools1Caption());
}

bool SetEnabled(Connection& conn, const QString& userId, MenuRightsTarget& target, QString* error)
{
    // Until everything has been read, nothing is granted and no asset is visible.
    DepartRestrictSql = RestrictDenyAll;
    StyleRestrictSql = RestrictDenyAll;
    MenuRightsPlan denied;
    // An empty rights string gives a plan with no grants.
    PlanMenuRights(QString(), {}, &denied, nullptr);
    ApplyMenuRights(denied, target);

    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };

    const Recordset group = conn.query(
        QStringLiteral("SELECT g.auth_flg, g.ReDepart, g.ReStyle FROM userid u, usr_gp g "
                       "WHERE u.userid = ? AND g.usr_gp_id = u.usr_gp_id"),
        {userId});
    if (!group.isOpen())
        return fail(group.error());
    // The join finds no row if the user is unknown or points to a group that doesn't exist; both
    // end as a failure, with everything still denied.
    if (group.recordCount() == 0)
        return fail(Tr2("找不到当前用户所属的用户组，菜单权限未能设置！",
                        "The user group of the signed-in user was not found; no menu rights were set!"));

    Recordset rows = conn.query(QStringLiteral("SELECT auth_flg_id, dscpmnu FROM auth_flg_dscp ORDER BY auth_flg_id"));
    if (!rows.isOpen())
        return fail(rows.error());
    QVector<CatalogueEntry> catalogue;
    for (rows.moveFirst(); !rows.eof(); rows.moveNext())
        catalogue.push_back({int(rows.integer(QStringLiteral("auth_flg_id"))), rows.text(QStringLiteral("dscpmnu"))});

    MenuRightsPlan plan;
    QString planError;
    // A damaged string stops here, so the denied state applied at the start stays.
    if (!PlanMenuRights(group.text(QStringLiteral("auth_flg")), catalogue, &plan, &planError))
        return fail(planError);

    QString readError;
    const QString depart = BuildRestrictClause(conn, group.text(QStringLiteral("ReDepart")), RestrictKind::Department, &readError);
    // The check can't be made on the returned clause, because an empty clause is also the valid
    // result for an unrestricted group.
    if (!readError.isEmpty())
        return fail(readError);
    const QString style = BuildRestrictClause(conn, group.text(QStringLiteral("ReStyle")), RestrictKind::Category, &readError);
    if (!readError.isEmpty())
        return fail(readError);

    // Nothing above has changed the menus or the globals since the denial. Setting them only now,
    // after the last step that can fail, keeps menu rights and restrictions from different reads
    // from being mixed.
    ApplyMenuRights(plan, target);
    DepartRestrictSql = depart;
    StyleRestrictSql = style;
    return true;
}

bool SetEnabled(MenuRightsTarget& target)
{
    QString error;
    // The overload that takes a connection does its own denying, but it can't be called without
    // one, so the same denied state is set up here.
    if (!MainConnection) {
        MenuRightsPlan denied;
        PlanMenuRights(QString(), {}, &denied, nullptr);
        ApplyMenuRights(denied, target);
        DepartRestrictSql = RestrictDenyAll;
        StyleRestrictSql = RestrictDenyAll;
        showFailure(Tr2("数据库连接未打开！", "The database connection is not open!"));
        return false;
    }
    // After a failure the denied state is already in place; only the message is left to do.
    if (SetEnabled(*MainConnection, CurrentUserId, target, &error))
        return true;
    showFailure(error + QStringLiteral(" [SetEnabled]"));
    return false;
}

bool SetEnabled(QObject* mainWindow)
{
    ObjectMenuRightsTarget target(mainWindow);
    return SetEnabled(target);
}

// --- operation rights -------------------------------------------------------------------

int OperationPosition(const QString& key)
{
    // Several keys share a position because forms name the same operation differently: "edit",
    // "modify" and "update" all ask for 3. Keys must be in lower case, and an unknown key gives 0,
    // which callers treat as not governed.
    static const QHash<QString, int> positions = {
        {QStringLiteral("search"), 1}, {QStringLiteral("query"), 1},   {QStringLiteral("view"), 1},
        {QStringLiteral("advance"), 1}, {QStringLiteral("add"), 2},    {QStringLiteral("gpadd"), 2},
        {QStringLiteral("update"), 3}, {QStringLiteral("modify"), 3},  {QStringLiteral("edit"), 3},
        {QStringLiteral("delete"), 4}, {QStringLiteral("del"), 4},     {QStringLiteral("gpdel"), 4},
        {QStringLiteral("export"), 5}, {QStringLiteral("excel"), 5},   {QStringLiteral("print"), 6},
        {QStringLiteral("printlabel"), 6}, {QStringLiteral("check"), 7}, {QStringLiteral("execute"), 8},
    };
    return positions.value(key, 0);
}

QString ReadOperateAuth(Connection& conn, const QString& userId, const QString& catalogueName, bool* ok)
{
    const Recordset rs = conn.query(
        QStringLiteral("SELECT a.OperateAuth_flg FROM userid u, UsrGp_Auth a, auth_flg_dscp d "
                       "WHERE u.userid = ? AND a.Usr_Gp_Id = u.usr_gp_id AND trim(d.dscpmnu) = ? "
                       "AND a.Auth_Flg_Id = d.auth_flg_id ORDER BY d.auth_flg_id"),
        {userId, catalogueName});
    // Separates two cases that both return empty text: a failed query sets *ok to false, while a
    // group with no entry for this form leaves it true.
    if (ok)
        *ok = rs.isOpen();
    // If several catalogue rows share the name, the one with the lowest id decides, through the
    // ORDER BY.
    if (!rs.isOpen() || rs.recordCount() == 0)
        return QString();
    return rs.trimmed(QStringLiteral("OperateAuth_flg"));
}

namespace {

bool allowed(const QString& rights, int position)
{
    // A position beyond the end of the string is refused, so empty rights refuse everything. With
    // "1100" position 2 is allowed, while 3 and 8 are not.
    return position >= 1 && position <= rights.size() && rights[position - 1] == QLatin1Char('1');
}

// Command buttons and images; check boxes and option buttons are neither.
bool isCommandOrImage(QWidget* w)
{
    // Both classes derive from QAbstractButton, so they have to be ruled out before the general
    // button test below.
    if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w))
        return false;
    if (auto* tb = qobject_cast<QToolButton*>(w)) {
        // A toolbar's own buttons are governed through the toolbar's actions.
        if (qobject_cast<QToolBar*>(tb->parentWidget()) && tb->defaultAction())
            return false;
        return true;
    }
    if (qobject_cast<QAbstractButton*>(w))
        return true;
    if (w->property("ImageButton").toBool())
        return true;
    // A plain label counts as an image only by the "img" prefix of its name; other labels are left
    // alone.
    return qobject_cast<QLabel*>(w) && w->objectName().startsWith(QLatin1String("img"), Qt::CaseInsensitive);
}

QString actionKey(QAction* action)
{
    const QVariant key = action->property("Key");
    // A "Key" property takes precedence over the object name. Lower case is needed to match the
    // table in OperationPosition.
    return (key.isValid() ? key.toString() : action->objectName()).trimmed().toLower();
}

// Whether w lies inside a user control placed on the form: the control's own
// buttons (a condition builder's "add") are not the form's operations.
bool insideUserControl(const QWidget* w, const QWidget* form)
{
    // The walk starts at the parent and stops at the form, so neither a marked control itself nor
    // a mark on the form counts as being inside one.
    for (const QWidget* p = w->parentWidget(); p && p != form; p = p->parentWidget())
        if (p->property(UserControlProperty).toBool())
            return true;
    return false;
}

} // namespace

void ApplyOperateAuthString(QWidget* form, const QString& rights)
{
    if (!form)
        return;
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (insideUserControl(w, form))
            continue;
        if (auto* bar = qobject_cast<QToolBar*>(w)) {
            for (QAction* action : bar->actions()) {
                if (action->isSeparator())
                    continue;
                // Toolbar actions are hidden, while buttons further down are only disabled. An
                // action whose key has no position keeps its state.
                if (const int position = OperationPosition(actionKey(action)))
                    action->setVisible(allowed(rights, position));
            }
            continue;
        }
        if (!isCommandOrImage(w))
            continue;
        const QString name = w->objectName();
        if (name.size() < 3)
            continue;
        // The first three characters are taken as the control prefix: "cmdDelete" gives "delete",
        // position 4, and "imgPrint" gives "print", position 6. Names that lead to no known
        // operation are not touched.
        if (const int position = OperationPosition(name.mid(3).toLower()))
            w->setEnabled(allowed(rights, position));
    }
}

void ApplyOperateAuth(QWidget* form, const QString& catalogueName)
{
    // For this user the form keeps the state it was built with. The comparison is case-sensitive.
    if (CurrentUserId == QLatin1String("admin"))
        return;
    // Stays empty when there is no connection or the read fails, and empty rights then switch off
    // every governed operation on the form.
    QString rights;
    if (MainConnection) {
        bool ok = false;
        rights = ReadOperateAuth(*MainConnection, CurrentUserId, catalogueName, &ok);
        if (!ok)
            showFailure(MainConnection->lastError() + QStringLiteral(" [ApplyOperateAuth]"));
    }
    ApplyOperateAuthString(form, rights);
}

bool HasOperateRight(const QString& catalogueName, int position)
{
    if (CurrentUserId == QLatin1String("admin"))
        return true;
    if (!MainConnection)
        return false;
    bool ok = false;
    // A failed read returns empty text, which allowed() refuses, so ok needs no look; unlike
    // ApplyOperateAuth, no message is shown.
    return allowed(ReadOperateAuth(*MainConnection, CurrentUserId, catalogueName, &ok), position);
}

} // namespace temvora
