// The main window offscreen: its menu tree and toolbar in both languages, the ways
// its items open forms, the window list, the backup question and the close path.
#include "shell/mainwindow/mFrmMain.h"

#include "MessageRecorder.h"
#include "ScreenRun.h"
#include "core/AppPaths.h"
#include "core/Globals.h"
#include "core/ResText.h"
#include "core/SystemSettings.h"
#include "formkit/FormRegistry.h"
#include "formkit/SharedWidgets.h"
#include "formkit/Theme.h"
#include "grid/SpreadGrid.h"

#include <QAction>
#include <QSet>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMap>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace temvora;
using temvora::test::MessageRecorder;
using temvora::test::OnScreens;

namespace {

// --- stand-in forms ------------------------------------------------------------------

QHash<QString, int>& made()
{
    static QHash<QString, int> counts;
    return counts;
}

// A form that closes itself when shown modal (a test cannot answer it), and that
// can be told to refuse closing, as a form with unsaved input does.
class StandInForm : public QWidget {
public:
    using QWidget::QWidget;
    // Tests switch this on through a static_cast of a child window's widget. The cast holds
    // because registerStandIn builds a StandInForm for every kind except Modal.
    bool refuse = false;

protected:
    void showEvent(QShowEvent* e) override
    {
        // The base handler runs first, and the close is put off to the next turn of the event
        // loop, so the form is fully shown before it goes away. With the form as the timer's
        // context object, the call is dropped if the form is deleted first.
        QWidget::showEvent(e);
        if (isModal())
            QTimer::singleShot(0, this, &QWidget::close);
    }
    void closeEvent(QCloseEvent* e) override
    {
        // A close event arrives already accepted, so leaving it untouched lets the form close.
        // Ignoring it makes close() return false, which is how the main window can learn that the
        // form holds on.
        if (refuse)
            e->ignore();
    }
};

// Stands in for the forms registered as Modal. It accepts itself one event loop turn after it is
// shown, so a click that runs it modally returns to the test instead of waiting for a user.
class StandInDialog : public QDialog {
public:
    using QDialog::QDialog;

protected:
    void showEvent(QShowEvent* e) override
    {
        QDialog::showEvent(e);
        QTimer::singleShot(0, this, &QDialog::accept);
    }
};

// Adds a factory for one form name to the registry. The factory runs later, when the main window
// opens the form, so it captures name and kind by value; references would point at arguments that
// are gone by then.
void registerStandIn(const QString& name, FormKind kind)
{
    FormRegistry::instance().add(name, kind, [name, kind](QWidget* parent) -> QWidget* {
        // Counting happens on construction, not on showing. Raising a window that is already open
        // therefore leaves the count as it was, and the tests tell "raised" from "opened again" by
        // that.
        ++made()[name];
        // The first branch is cast to QWidget* because the two classes are unrelated pointer types
        // and the conditional needs a common one.
        QWidget* w = kind == FormKind::Modal ? static_cast<QWidget*>(new StandInDialog(parent))
                                             : new StandInForm(parent);
        w->setWindowTitle(name);
        // The state is set on the form itself before it is placed in the work area;
        // ASecondClickOnlyRaisesTheOpenWindow then checks that the surrounding child window is
        // maximized.
        if (kind == FormKind::MdiChild)
            w->setWindowState(Qt::WindowMaximized);
        // The labels start the opposite way round from what the repair test expects after opening:
        // labRepair hidden, labLend not. If the main window did not prepare the form, both checks
        // there would fail.
        if (name == QLatin1String("frm_Bas_Repair")) {
            (new QLabel(QStringLiteral("新增资产维修"), w))->setObjectName(QStringLiteral("labRepair"));
            (new QLabel(QStringLiteral("借用"), w))->setObjectName(QStringLiteral("labLend"));
            w->findChild<QLabel*>(QStringLiteral("labRepair"))->hide();
        }
        // A lone radio button starts unchecked, so when AssetBrowseByDepartment finds Opt1
        // checked, the main window must have done it.
        if (name == QLatin1String("frm_Bus_AssetsBrowse"))
            (new QRadioButton(QStringLiteral("部门"), w))->setObjectName(QStringLiteral("Opt1"));
        return w;
    });
}

void registerStandIns()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    for (const char* name : {"frm_Bas_Department", "frm_Bas_Keeper", "frm_Bas_Repair", "frm_Bus_ReportCenter",
                             "frm_Bus_ReportCenterNew", "frm_Exp_Expendable", "frm_Exp_ExpendableOrder",
                             "frm_Bas_Lendreport", "frm_Bus_AssetsBrowse", "frm_Bus_AssetQuit", "frm_Bus_Balance",
                             "frm_Bus_StockCheck"})
        registerStandIn(QLatin1String(name), FormKind::MdiChild);
    // Modeless forms become StandInForm windows too, but outside the work area; the same form
    // closes itself if it is shown modally instead.
    for (const char* name : {"frm_bus_AssetNewMode", "frmPrint"})
        registerStandIn(QLatin1String(name), FormKind::Modeless);
    for (const char* name : {"frmDBaseBackUp", "frmDBaseRecover", "frmAbout"})
        registerStandIn(QLatin1String(name), FormKind::Modal);
}

// --- the fixture -------------------------------------------------------------------------

class MainWindowTest : public ::testing::Test {
protected:
    // Puts the process-wide state into a known condition before a main window exists: language,
    // database kind, settings and the form registry are globals that the window reads, and an
    // earlier test may have changed them.
    void SetUp() override
    {
        // Tests here close main windows over and over. Without this, closing the last visible one
        // would ask the application itself to quit.
        QApplication::setQuitOnLastWindowClosed(false);
        // The program folder is this test's own temporary folder, so a background picture saved
        // there by one test is not found by the next.
        SetProgramFolder(home_.path());
        registerStandIns();
        made().clear();
        setLanguage(false);
        IsAccess = true;
        SystemSettings = SystemSettingsRecord{};
        SystemSettings.ExpendableDspName = QStringLiteral("低值易耗品");
    }
    void TearDown() override
    {
        // Separate windows left open by a test would still be among the top-level widgets and
        // spoil the counts of later tests. Main windows are skipped because the test bodies own
        // them, on the stack or through a unique_ptr.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !qobject_cast<mFrmMain*>(w))
                w->deleteLater();
        // deleteLater() waits for an event loop that does not run between tests. Sending the
        // deferred deletes by hand, for all receivers, destroys the windows before the next test
        // starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        setLanguage(false);
    }

    // The language is held in two places, the run language and the IsEnglish flag, and both are
    // set together so they cannot disagree. Tests call this before making a window, since the
    // captions they check are those of a newly built one.
    static void setLanguage(bool english)
    {
        SetRunLanguage(english ? UiLanguage::English : UiLanguage::Chinese);
        IsEnglish = english;
    }

    // For tests that need a visible window, such as those on the active child window or on
    // closing. The caller owns the window, and it is destroyed when the test body ends.
    std::unique_ptr<mFrmMain> shownWindow()
    {
        auto w = std::make_unique<mFrmMain>();
        w->show();
        return w;
    }

    // trigger() goes the way of a real click, but a disabled action ignores it. An item that opens
    // a form therefore does something here when that form was registered before the window was
    // made or refreshed.
    static void click(mFrmMain& w, const char* item) { w.menuItem(QLatin1String(item))->trigger(); }
    static void press(mFrmMain& w, const char* key) { w.toolbarButton(QLatin1String(key))->trigger(); }
    // Counts the child windows still in the work area. One that is closed but waiting for its
    // deferred delete may still be listed, so tests flush those events before they rely on a lower
    // count.
    static int childCount(mFrmMain& w) { return int(w.mdiArea()->subWindowList().size()); }

    // Googletest builds a new fixture object for each test, so each gets a fresh folder, which is
    // removed together with the fixture.
    QTemporaryDir home_;
};

// The menu tree as the main window's design gives it, after relabelling in Chinese:
// level, control name, caption, shown ("-" is a separator).
const char* const ChineseTree = R"(
1 mnuSystemSetUp 系统设置(&S) 1
2 mnuSysSetUp 系统设置(&S) 1
2 User 导出用户(&D) 1
2 r - 1
2 menuBackup 数据备份(&B) 1
2 menuRecover 数据恢复(&R) 1
2 d - 1
2 mnuImportData 数据导入(&I) 1
3 mnuImport 使用模版导入(&G) 1
3 mnuImportKD 导入金蝶数据(&K) 1
4 mnuImportKD1 旧格式(&O) 1
4 mnuImportKD2 新格式(&N) 1
3 mnuImportUFIDA 导入用友数据(&U) 1
3 mnuImportArmy 导入部队数据(&A) 1
2 mnuExport 数据导出(&E) 1
2 mnuAuth 权限管理(&M) 1
2 mnuUpdatePwd 密码修改(&U) 1
2 E - 1
2 menuPrinterSet 标签打印机设置(&L) 1
2 menuNormalPrinterSet 普通打印机设置 0
2 mnuTerminalSet 采集器设置(&T) 1
2 mnuLanguage 语言 0
3 mnuChinese 中文 1
3 mnuEnglish 英文 1
2 mnuBar10 - 1
2 mnuEnd 系统退出(&X) 1
1 mnuProcode 基础资料(&B) 1
2 mnuDepart 部门(&D) 1
2 mnuAssetType 资产类型(&T) 1
2 mnuAppend 类型扩展(&A) 0
2 mnuOrderType 购置方式(&O) 1
2 mnuSite 存放地点(&S) 1
2 mnuQuitType 报废方式(&Q) 1
2 mnuKeeper 保管员/使用人(&K) 1
2 mnuPropertyRight 产权单位(&P) 1
2 mnuUseOfAsset 资产用途(&U) 1
2 mnuAssetStatus 资产当前状态(&Z) 1
2 mnuManufacturer 供应商(&M) 1
1 mnuFluent 业务操作(&O) 1
2 mnuAssetsStock 资产汇总(&C) 1
2 mnuAssetsBrowse 资产浏览(&S) 1
2 mnuSplit00 - 1
2 mnuAssetsStockAdd 资产新增(&A) 1
2 mnuAssetsStockBatchModify 资产批量修改(&B) 1
3 mnuAssetsStockBatchUpdate 批量修改资产(&B) 1
3 mnuAssetsStockBatch 修改批量新增的资产(&A) 1
2 mnuAssetsSplit 资产拆分(&S) 1
3 mnuAssetsSplitSingle 单个资产拆分(&S) 1
3 mnuAssetsSplitMain 主附资产拆分(&S) 1
2 mnuAssetsMerge 资产合并(&M) 1
2 mnuSplit01 - 1
2 mnuAssetQuitView 资产报废(&V) 1
2 mnuAssetQuit 报废新增(&Q) 0
2 mnuSplit02 - 1
2 mnuAssetMove 资产转移(&M) 1
2 mnuSplit03 - 1
2 mnuAssetLend 资产借用(&L) 1
2 mnuAssetReturn 资产归还(&R) 1
2 mnuBar20 - 1
2 mnuRepair 资产维修(&R) 1
2 mnuRepairView 资产维修编辑(&E) 1
2 mnuRepairTotal 维修费统计(&T) 1
2 mnuBar21 - 1
2 mnuOldReg 资产折旧(&O) 1
2 mnuHandle 折旧更改(&H) 0
2 mnuBar30 - 1
2 mnuPrintLabel 打印条码(&P) 1
2 mnuBar31 - 1
2 mnuAssetsScan 资产浏览扫描(&S) 1
1 mnuPD 资产盘点(&C) 1
2 mnuPanDianReport 盘点汇总(&C) 1
2 mnuBeginPanDian 新建盘点(&P) 1
2 mnuBar35 - 1
2 mnuStockCheckCollect 盘点汇总报表(&H) 1
2 mnuStockCheckDet 盘点明细报表(&M) 1
1 mnuApply 业务申请(&A) 1
2 mnuAssetQuitApply 报废申请(&Q) 1
2 mnuAssetMoveApply 转移申请(&M) 1
2 mnuAssetLendApply 借用申请(&L) 1
2 mnuRepairApply 维修申请(&R) 1
1 mnuReport 系统报表(&R) 1
2 mnuSearch 综合查询(&S) 1
2 mnuBar40 - 1
2 mnuDepreciationRpt 资产折旧计算表(&B) 1
2 mnuAssetDetailReport 资产分类明细报表(&D) 1
2 mnuAssetMonthReport 资产分类变动表(&M) 1
2 mnuAssetYearReport 资产分类变动年报表(&Y) 1
2 mnuAssetAddDecReport 资产增减变动表(&A) 1
2 mnuBar50 - 1
2 mnuWillQuitRpt 待报废固定资产明细表(&Q) 1
2 mnuWillQuitBrowse 待报废固定资产浏览(&L) 1
2 mnuBar51 - 1
2 mnuWarranty 即将过保资产查询(&W) 1
3 mnuWarrantyReminder 即将过保资产列表(&R) 1
3 mnuWarrantyCheck 过保提醒已确认列表(&C) 1
2 mnuBar52 - 1
2 mnuTools 辅助功能(&T) 1
3 mnuTools1 辅助功能一 1
1 Expendable 低值易耗品(&E) 1
2 mnuExpendableSet 低值易耗品设置 1
2 mnuBar55 - 1
2 mnuExpendableStyle 低值易耗品分类 1
2 mnuExpendable 低值易耗品清单 1
2 mnuBar60 - 1
2 mnuExpendableRuku 采购入库 1
2 mnuExpendableChuku 领用出库 1
2 mnuExpendableBaofei 库存报废 1
2 mnuExpendablePandian 库存盘点 1
2 mnuBar70 - 1
2 mnuExpendableSeek 库存明细查询 1
2 mnuBar71 - 1
2 mnuExpStockSummaryReport 库存变动汇总统计表 1
2 mnuExpStockDetailReport 库存变动明细统计表 1
2 mnuExpRukuSummaryReport 入库汇总统计表 1
2 mnuExpRukuDetailReport 入库明细统计表 1
2 mnuExpChukuSummaryReport 出库汇总统计表 1
2 mnuExpChukuDetailReport 出库明细统计表 1
1 WindowsList 窗体(&W) 1
2 mnuCloseWindows 关闭所有窗口(&C) 1
1 mnuHelp 帮助(&H) 1
2 mnuCal 计算器(&C) 1
2 mnuHelpDoc 帮助文档(&W) 1
2 about 关于(&A) 1
)";

// One parsed row of the table above. Level 1 is an entry of the menu bar itself, and deeper levels
// are the submenus below it.
struct TreeRow {
    int level;
    QString name;
    QString caption;
    bool shown;
};

std::vector<TreeRow> expectedTree()
{
    std::vector<TreeRow> rows;
    // The raw string begins with a line break, and skipping empty parts drops that blank first
    // line.
    for (const QString& line : QString::fromUtf8(ChineseTree).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // Fields are split at single blanks, so a caption in the table must not contain one. For
        // example "2 menuNormalPrinterSet 普通打印机设置 0" becomes level 2, that name, that caption and
        // shown = false.
        const QStringList f = line.split(QLatin1Char(' '));
        rows.push_back({f[0].toInt(), f[1], f[2], f[3] == QLatin1String("1")});
    }
    return rows;
}

// The window's menus as they stand, walked from the menu bar.
void walk(const QList<QAction*>& actions, int level, std::vector<std::pair<int, QAction*>>& out)
{
    // An action is recorded before the items of its submenu, which is the order of the table:
    // mnuImportKD at level 3 is followed by mnuImportKD1 and mnuImportKD2 at level 4. Hidden items
    // and separators are recorded as well.
    for (QAction* a : actions) {
        out.emplace_back(level, a);
        if (a->menu())
            walk(a->menu()->actions(), level + 1, out);
    }
}

// The action pointers belong to the window, so the result is good while that window lives.
std::vector<std::pair<int, QAction*>> actualTree(mFrmMain& w)
{
    std::vector<std::pair<int, QAction*>> out;
    walk(w.menuBar()->actions(), 1, out);
    return out;
}

} // namespace

// --- the menu tree and the toolbar -------------------------------------------------------------------

TEST_F(MainWindowTest, MenuTreeInChinese)
{
    // The window is never shown here. QAction::isVisible() reports the action's own setting, so
    // the hidden and shown items can be told apart all the same.
    mFrmMain w;
    EXPECT_EQ(w.objectName(), QStringLiteral("mFrmMain"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Ardentis"));
    const std::vector<TreeRow> expected = expectedTree();
    const auto actual = actualTree(w);
    // Has to stop the test on a mismatch, since the loop indexes the actual rows by the number of
    // expected ones.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const TreeRow& e = expected[i];
        QAction* a = actual[i].second;
        EXPECT_EQ(actual[i].first, e.level) << i;
        EXPECT_EQ(a->objectName(), e.name) << i;
        if (e.caption == QLatin1String("-"))
            EXPECT_TRUE(a->isSeparator()) << e.name.toStdString();
        else
            EXPECT_EQ(a->text(), e.caption) << e.name.toStdString();
        EXPECT_EQ(a->isVisible(), e.shown) << e.name.toStdString();
        // The lookup by name must lead to this very action. If two items had the same name, at
        // least one of them would fail here.
        EXPECT_EQ(w.menuItem(e.name), a) << e.name.toStdString();
        EXPECT_TRUE(a->shortcut().isEmpty()) << e.name.toStdString(); // no item has a shortcut
    }
    // This item is both hidden and disabled, so a call that only made it visible would not make it
    // usable.
    EXPECT_FALSE(w.menuItem(QStringLiteral("menuNormalPrinterSet"))->isEnabled());
    // Submenus can be looked up by name below the top level too; this one sits at level 3.
    EXPECT_NE(w.subMenu(QStringLiteral("mnuImportKD")), nullptr);
}

TEST_F(MainWindowTest, BackupItemsOnlyForTheFileDatabaseAndTheDisplayWord)
{
    // The database kind, server name and display word are all set before the window is built, and
    // the checks below need no refresh call.
    IsAccess = false;
    DbServerName = QStringLiteral("dbhost:5432");
    SystemSettings.ExpendableDspName = QStringLiteral("耗材");
    mFrmMain w;
    // The separator r goes with the two backup items it introduces. The separator d stays, so the
    // import group is still divided from what comes before it.
    for (const char* name : {"r", "menuBackup", "menuRecover"})
        EXPECT_FALSE(w.menuItem(QLatin1String(name))->isVisible()) << name;
    EXPECT_TRUE(w.menuItem(QStringLiteral("d"))->isVisible());
    // The display word replaces the default one inside the captions and the key letter is kept:
    // 低值易耗品(&E) becomes 耗材(&E).
    EXPECT_EQ(w.menuItem(QStringLiteral("Expendable"))->text(), QStringLiteral("耗材(&E)"));
    EXPECT_EQ(w.menuItem(QStringLiteral("mnuExpendableSet"))->text(), QStringLiteral("耗材设置"));
    EXPECT_EQ(w.panelText(QStringLiteral("msg")), QStringLiteral("服务器:dbhost:5432"));

    // A second window is built for the other setting while the first still exists. The two server
    // texts differ in more than the name: the local one has a blank after the colon.
    IsAccess = true;
    mFrmMain access;
    EXPECT_TRUE(access.menuItem(QStringLiteral("menuBackup"))->isVisible());
    EXPECT_EQ(access.panelText(QStringLiteral("msg")), QStringLiteral("服务器: Local"));
}

TEST_F(MainWindowTest, ToolbarInBothLanguages)
{
    // The rows follow the toolbar's order, separators included. Two hidden buttons, b_assetedit
    // and b_assetdelete, carry the same Chinese text in both columns because their caption stays
    // Chinese in English as well.
    const struct { const char* key; const char* chinese; const char* english; bool separator; bool shown; } buttons[] = {
        {"b_query", "综合查询", "General Query", false, true},
        {"bar0", "", "", true, true},
        {"b_assetadd", "资产新增", "Assets Addition", false, true},
        {"b_assetedit", "资产编辑", "资产编辑", false, false},
        {"b_assetexit", "资产报废", "Disposal", false, true},
        {"b_assettransfer", "资产转移", "Assets Move", false, true},
        {"b_assetdelete", "资产删除", "资产删除", false, false},
        {"b_assetlend", "借用", "Check Out", false, true},
        {"bar1", "", "", true, false},
        {"b_assetrepair", "维修", "Maintenance", false, true},
        {"bar2", "", "", true, false},
        {"bar3", "", "", true, true},
        {"b_systemexit", "系统退出", "Exit the System", false, true},
    };
    for (bool english : {false, true}) {
        setLanguage(english);
        mFrmMain w;
        // Must hold before the loop, which takes thirteen actions by index.
        ASSERT_EQ(w.toolbar()->actions().size(), 13);
        EXPECT_EQ(w.toolbar()->objectName(), QStringLiteral("Toolbar1"));
        for (int i = 0; i < 13; ++i) {
            const auto& b = buttons[i];
            // Toolbar buttons are numbered from 1, the action list from 0: b_query is button 1 and
            // actions()[0], b_systemexit is button 13 and actions()[12].
            QAction* a = w.toolbarButton(i + 1);
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(a, w.toolbar()->actions()[i]);
            EXPECT_EQ(a->property("Key").toString(), QLatin1String(b.key));
            EXPECT_EQ(w.toolbarButton(QLatin1String(b.key)), a);
            EXPECT_EQ(a->isSeparator(), b.separator) << b.key;
            EXPECT_EQ(a->isVisible(), b.shown) << b.key;
            if (!b.separator) {
                EXPECT_EQ(a->text(), QString::fromUtf8(english ? b.english : b.chinese)) << b.key;
            }
        }
        // One past the last button gives null, not a wrap-around or the last button again.
        EXPECT_EQ(w.toolbarButton(14), nullptr);
        EXPECT_EQ(w.toolbarButton(QStringLiteral("B_QUERY")), nullptr); // keys compare exactly
    }
}

TEST_F(MainWindowTest, ToolbarPicturesAreKeptAtTheSizeTheToolbarShows)
{
    // The style's pictures come in every size up to 128 pixels; a button keeps
    // only the one it is drawn at.
    mFrmMain w;
    const QSize shown = w.toolbar()->iconSize();
    int pictures = 0;
    for (QAction* a : w.toolbar()->actions()) {
        // Separators and buttons without a picture have no sizes to compare. The count kept below
        // makes sure the loop did not skip everything.
        if (a->isSeparator() || a->icon().isNull())
            continue;
        ++pictures;
        // Comparing with a list of one size fails both when further sizes are kept and when the
        // kept one is not the size shown.
        EXPECT_EQ(a->icon().availableSizes(), QList<QSize>{shown}) << a->objectName().toStdString();
    }
    EXPECT_GT(pictures, 0);
}

TEST_F(MainWindowTest, MenusInEnglish)
{
    setLanguage(true);
    mFrmMain w;
    // A sample of captions from the menu bar and one submenu. The loop over the whole tree further
    // down catches the items not named here, by their script and not by their wording.
    const struct { const char* name; const char* caption; } relabelled[] = {
        {"mnuSystemSetUp", "&System Setting"}, {"mnuLanguage", "Language"}, {"mnuChinese", "Chinese"},
        {"mnuEnglish", "English"},            {"mnuProcode", "&Basic Information"}, {"mnuFluent", "&Operation"},
        {"mnuPD", "&Inventory"},              {"mnuReport", "System &Report"},      {"WindowsList", "&Windows"},
    };
    for (const auto& r : relabelled)
        EXPECT_EQ(w.menuItem(QLatin1String(r.name))->text(), QLatin1String(r.caption)) << r.name;
    // Every top-level menu opens with its own Alt+letter, as in Chinese.
    QSet<QChar> keys;
    for (QAction* top : w.menuBar()->actions()) {
        const QString t = top->text();
        const qsizetype amp = t.indexOf(QLatin1Char('&'));
        // A caption without an ampersand would give -1, and the next line would then take the
        // caption's first letter as its key.
        ASSERT_GE(amp, 0) << t.toStdString();
        // Lower case because Alt+letter does not depend on case: "&Basic Information" gives b and
        // "System &Report" gives r. Duplicates collapse in the set, so equal sizes below mean that
        // all keys differ.
        keys.insert(t[amp + 1].toLower());
    }
    EXPECT_EQ(keys.size(), w.menuBar()->actions().size()) << "no two menus share a key";
    // Every other item has an English caption too.
    const QRegularExpression han(QStringLiteral("\\p{Han}"));
    // The walk includes hidden items, so these need a caption without Chinese characters as well.
    for (const auto& [level, a] : actualTree(w))
        if (!a->isSeparator()) {
            EXPECT_FALSE(a->text().contains(han)) << a->objectName().toStdString() << " " << a->text().toStdString();
        }
    // Changing the language relabels items but neither adds nor drops any.
    EXPECT_EQ(expectedTree().size(), actualTree(w).size());
}

TEST_F(MainWindowTest, ASubmenuWithoutAnEnabledItemIsDisabledItself)
{
    mFrmMain w;
    // No form of the import submenu is installed: it does not open onto grey items.
    QAction* import = w.menuItem(QStringLiteral("mnuImportData"));
    // mnuImportKD lies inside mnuImportData and mnuImportKD1 inside mnuImportKD, so the checks
    // follow one chain of three levels. The same action pointers are used throughout; a refresh
    // changes the actions in place.
    QAction* kingdee = w.menuItem(QStringLiteral("mnuImportKD"));
    ASSERT_TRUE(import && kingdee);
    EXPECT_FALSE(w.menuItem(QStringLiteral("mnuImportKD1"))->isEnabled());
    EXPECT_FALSE(kingdee->isEnabled());
    EXPECT_FALSE(import->isEnabled());
    // One installed form deep inside enables the submenus above it.
    registerStandIn(QStringLiteral("frmImportKD1"), FormKind::Modal);
    // The form was registered after the window was built, so the window is told to look at the
    // registry again.
    w.refreshFormItems();
    EXPECT_TRUE(kingdee->isEnabled());
    EXPECT_TRUE(import->isEnabled());
    // Rights that take that item away disable them again.
    w.setMenuItemEnabled(QStringLiteral("mnuImportKD1"), false);
    // No refresh is needed after a change of rights: setMenuItemEnabled brings the submenus above
    // the item up to date itself.
    EXPECT_FALSE(kingdee->isEnabled());
    EXPECT_FALSE(import->isEnabled());
    w.setMenuItemEnabled(QStringLiteral("mnuImportKD1"), true);
    EXPECT_TRUE(import->isEnabled());
    // The registry is shared by all tests, so the form is taken out again. The refresh that
    // follows also shows that enabling works in both directions.
    FormRegistry::instance().remove(QStringLiteral("frmImportKD1"));
    w.refreshFormItems();
    EXPECT_FALSE(import->isEnabled());
}

// Rights given to many items at once (as the sign-in applies them) leave every
// item, the submenus above them included, as the same rights given one by one.
TEST_F(MainWindowTest, RightsGivenAtOnceLeaveTheSubmenusAsGivenOneByOne)
{
    // Registered before the windows are made, so both start with mnuImportKD1 as an installed
    // item.
    registerStandIn(QStringLiteral("frmImportKD1"), FormKind::Modal);
    mFrmMain atOnce, oneByOne;
    // Every third item refused; the import submenus granted, their one installed item not.
    QMap<QString, bool> rights;
    int i = 0;
    // Counting from 0, the items 0, 3, 6 and so on are refused and those between them granted.
    for (QAction* a : atOnce.menuItems())
        rights.insert(a->objectName(), i++ % 3 != 0);
    // insert() replaces the value the loop may have given, so these three rights are fixed
    // whatever position the items have in the menu.
    rights.insert(QStringLiteral("mnuImportData"), true);
    rights.insert(QStringLiteral("mnuImportKD"), true);
    rights.insert(QStringLiteral("mnuImportKD1"), false);
    atOnce.setMenuItemsEnabled(rights);
    // The map runs in the order of its keys, not in menu order, so submenus and their items are
    // set in mixed order here. The outcome must not depend on that.
    for (auto it = rights.constBegin(); it != rights.constEnd(); ++it)
        oneByOne.setMenuItemEnabled(it.key(), it.value());
    // Compares both windows item by item; the argument tells in a failure message which stage it
    // belongs to. An ASSERT in here leaves the lambda, not the test.
    const auto same = [&](const char* when) {
        int disabledSubmenus = 0;
        for (QAction* a : atOnce.menuItems()) {
            const QAction* b = oneByOne.menuItem(a->objectName());
            ASSERT_TRUE(b) << a->objectName().toStdString();
            EXPECT_EQ(a->isEnabled(), b->isEnabled()) << when << " " << a->objectName().toStdString();
            // Counts submenus that are disabled. The check that there are some keeps the
            // comparison from passing merely because every submenu is enabled in both windows.
            disabledSubmenus += a->menu() && !a->isEnabled();
        }
        EXPECT_GT(disabledSubmenus, 0) << when;
    };
    same("refused");
    // The submenu itself was granted, yet it stays disabled because the one installed item inside
    // it was refused.
    EXPECT_FALSE(atOnce.menuItem(QStringLiteral("mnuImportKD"))->isEnabled());
    EXPECT_FALSE(atOnce.menuItem(QStringLiteral("mnuImportData"))->isEnabled());
    // Granting the item brings back the submenus above it.
    atOnce.setMenuItemsEnabled({{QStringLiteral("mnuImportKD1"), true}});
    oneByOne.setMenuItemEnabled(QStringLiteral("mnuImportKD1"), true);
    same("granted");
    EXPECT_TRUE(atOnce.menuItem(QStringLiteral("mnuImportKD"))->isEnabled());
    EXPECT_TRUE(atOnce.menuItem(QStringLiteral("mnuImportData"))->isEnabled());
    FormRegistry::instance().remove(QStringLiteral("frmImportKD1"));
}

// The work area's picture, decoded apart once the area is painted at a new
// size: true once the area has one of its size.
namespace {
bool pictureArrives(mFrmMain& w)
{
    QWidget* area = w.mdiArea()->viewport();
    // The texture is measured in the screen's own pixels, so the area's logical size is multiplied
    // by the pixel ratio: 800 by 500 at a ratio of 2.0 waits for 1600 by 1000.
    const QSize wanted = (QSizeF(area->size()) * area->devicePixelRatioF()).toSize();
    QElapsedTimer clock;
    clock.start();
    while (w.mdiArea()->background().texture().size() != wanted) {
        // Gives up after ten seconds, so a picture that never comes fails the test instead of
        // hanging it.
        if (clock.elapsed() > 10000)
            return false;
        // The finished picture can reach the window only while events are handled. Each round
        // handles them for at most 20 milliseconds before size and clock are looked at again.
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}
} // namespace

// The background picture covers the work area at every size, its proportions
// kept and its bottom right (where the picture's mark sits) always in view.
TEST_F(MainWindowTest, TheBackgroundPictureCoversTheWorkArea)
{
    // Left half red, right half green, the mark blue in the bottom-right corner.
    const QSize picture(160, 100);
    // The last 20 by 20 pixels of the 160 by 100 picture, touching both its right and its bottom
    // edge.
    const QRect mark(140, 80, 20, 20);
    QImage image(picture, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    // The painter is a temporary and ends with the statement, so the image is free again for the
    // next painter and for saving.
    QPainter(&image).fillRect(80, 0, 80, 100, QColor(40, 160, 40));
    QPainter(&image).fillRect(mark, QColor(40, 40, 200));
    ASSERT_TRUE(QDir(home_.path()).mkpath("images"));
    // The picture is in place before the window is made. JPEG loses a little even at quality 100,
    // which is one reason colours are compared loosely below.
    ASSERT_TRUE(image.save(home_.path() + "/images/BackGround.jpg", "JPG", 100));
    // Adds up the differences of the three channels. The red and green used here are 160 + 120 + 0
    // = 280 apart, far beyond the limit of 40, so blur and compression are tolerated but a wrong
    // area is not.
    const auto near = [](const QColor& a, const QColor& b) {
        return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) < 40;
    };
    mFrmMain w;
    // Clears a maximized state, which would otherwise override the sizes set in the loop.
    w.setWindowState(Qt::WindowNoState);
    // The sizes range from wide and low to narrow and tall, so that sometimes the width and
    // sometimes the height decides the scale.
    for (const QSize window : {QSize(1276, 1020), QSize(1596, 1196), QSize(1596, 500), QSize(700, 900)}) {
        w.resize(window);
        w.show();
        QApplication::processEvents();
        QWidget* area = w.mdiArea()->viewport();
        area->grab(); // painted at its new size: the picture for it follows
        ASSERT_TRUE(pictureArrives(w)) << window.width() << "x" << window.height();
        // Grabbed a second time, now that the picture for this size has arrived; the first grab
        // only set its decoding going.
        const QImage seen = area->grab().toImage();
        const int vw = seen.width(), vh = seen.height();
        // To cover the area the larger ratio counts. An area of 1200 by 900 gives 7.5 and 9, so
        // the scale is 9, the picture is 1440 by 900, and 240 pixels are cut off at the left.
        const double scale = qMax(vw / double(picture.width()), vh / double(picture.height()));
        const std::string at = std::to_string(vw) + "x" + std::to_string(vh);
        const QPoint corner(vw - 3, vh - 3);
        EXPECT_TRUE(near(seen.pixelColor(corner), image.pixelColor(mark.center()))) << at;
        // The mark's edges, the half line where it shows, moved by the scale alone.
        const int markLeft = vw - int((picture.width() - mark.left()) * scale);
        // Edges are measured back from the bottom right, where the picture is anchored. In an area
        // of 1200 by 900 at scale 9 the mark starts at 1200 - 180 = 1020 across and 900 - 180 =
        // 720 down, and the half line lies at 1200 - 720 = 480.
        const int markTop = vh - int((picture.height() - mark.top()) * scale);
        const int half = vw - int(picture.width() / 2 * scale);
        const int off = int(scale * 1.5); // clear of the edge the smooth scaling blurs
        // The probes come in pairs, one on either side of an edge: the mark's left edge along the
        // bottom, its top edge along the right side, and the red and green halves along the top. A
        // picture shifted or stretched would put the wrong colour on one side.
        const struct {
            QPoint at;
            QColor colour;
        } probes[] = {{{markLeft - off, vh - 3}, QColor(40, 160, 40)},
                      {{markLeft + off, vh - 3}, QColor(40, 40, 200)},
                      {{vw - 3, markTop - off}, QColor(40, 160, 40)},
                      {{vw - 3, markTop + off}, QColor(40, 40, 200)},
                      {{half - off, 3}, QColor(200, 40, 40)},
                      {{half + off, 3}, QColor(40, 160, 40)}};
        // In a narrow area the half line can be cut off. At 600 by 800 the scale is 8 and the line
        // falls at 600 - 640 = -40, so probes outside the image are passed over.
        for (const auto& p : probes)
            if (seen.rect().contains(p.at))
                EXPECT_TRUE(near(seen.pixelColor(p.at), p.colour))
                    << at << " at " << p.at.x() << "," << p.at.y() << ": " << seen.pixelColor(p.at).name().toStdString();
    }
}

// At 200 % the picture is decoded in the screen's own pixels, twice the area's
// logical size: one of the logical size would be drawn enlarged and blurred.
TEST_F(MainWindowTest, TheBackgroundPictureIsDecodedInTheScreensPixels)
{
    // The rest of the body is meant for the run in which OnScreens returns true, on a screen of
    // 960 by 600 with a pixel ratio of 2.
    if (!OnScreens({{{960, 600}, 2.0}}))
        return;
    QImage image(QSize(400, 250), QImage::Format_RGB32);
    image.fill(QColor(90, 120, 200));
    ASSERT_TRUE(QDir(home_.path()).mkpath("images"));
    ASSERT_TRUE(image.save(home_.path() + "/images/BackGround.jpg", "JPG", 100));
    mFrmMain w;
    w.setWindowState(Qt::WindowNoState);
    w.resize(900, 560);
    w.show();
    QApplication::processEvents();
    QWidget* area = w.mdiArea()->viewport();
    area->grab(); // as the area is first painted
    ASSERT_TRUE(pictureArrives(w));
    const QPixmap picture = w.mdiArea()->background().texture();
    ASSERT_FALSE(picture.isNull());
    // With the ratio recorded in the pixmap, it is drawn over the logical area pixel for pixel. At
    // twice the size but with a ratio of 1 it would come out twice as large.
    EXPECT_EQ(picture.devicePixelRatio(), 2.0);
    EXPECT_EQ(picture.size(), area->size() * 2);
}

TEST_F(MainWindowTest, SharedWidgetsAndStatusPanels)
{
    {
        // The inner block ends the window's life before the last two checks, which look at the
        // global pointers after it is gone.
        mFrmMain w;
        EXPECT_EQ(MainSpread, w.fpSpread1());
        // The file dialog is made when first asked for, not with the window: it
        // would read the folder the program was started in at once.
        EXPECT_EQ(w.findChild<QFileDialog*>(), nullptr);
        EXPECT_EQ(MainCommonDialog, nullptr);
        QFileDialog* dialog = w.CommonDialog1();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(MainCommonDialog, dialog);
        // Asking again returns the same dialog, so whoever uses the window's function or the
        // global pointer works with one object.
        EXPECT_EQ(w.CommonDialog1(), dialog);
        EXPECT_EQ(dialog->objectName(), QStringLiteral("CommonDialog1"));
        // The window is not shown, so isVisible() would be false in any case. isVisibleTo() asks
        // whether the widget would appear if the window did.
        EXPECT_FALSE(dialog->isVisibleTo(&w));
        EXPECT_FALSE(w.fpSpread1()->isVisibleTo(&w));
        for (const char* key : {"Operator", "msg", "server", "date", "Time"})
            EXPECT_NE(w.statusBar()->findChild<QLabel*>(QLatin1String(key)), nullptr) << key;
        EXPECT_EQ(w.statusBar()->objectName(), QStringLiteral("stbMain"));
        EXPECT_EQ(w.panelText(QStringLiteral("Operator")), QStringLiteral("用户:"));
        // setPanelText replaces the whole text, the label in front included, so a caller has to
        // pass that as well.
        w.setPanelText(QStringLiteral("Operator"), QStringLiteral("用户:管理员"));
        EXPECT_EQ(w.panelText(QStringLiteral("Operator")), QStringLiteral("用户:管理员"));
        EXPECT_TRUE(w.panelText(QStringLiteral("server")).isEmpty());
        EXPECT_FALSE(w.panelText(QStringLiteral("date")).isEmpty());
        EXPECT_EQ(w.statusBar()->palette().color(QPalette::Window), ThemeBarColor);
    }
    EXPECT_EQ(MainSpread, nullptr); // nothing points at a window that is gone
    EXPECT_EQ(MainCommonDialog, nullptr);
}

// --- opening forms --------------------------------------------------------------------------------------

TEST_F(MainWindowTest, ItemsOfFormsNotInstalledAreDisabled)
{
    mFrmMain w;
    EXPECT_TRUE(w.menuItem(QStringLiteral("mnuDepart"))->isEnabled());
    EXPECT_FALSE(w.menuItem(QStringLiteral("mnuAssetsMerge"))->isEnabled());
    EXPECT_TRUE(w.menuItem(QStringLiteral("mnuEnd"))->isEnabled());       // opens no form
    EXPECT_TRUE(w.menuItem(QStringLiteral("mnuCloseWindows"))->isEnabled());
    EXPECT_TRUE(w.toolbarButton(QStringLiteral("b_query"))->isEnabled());
    EXPECT_FALSE(w.toolbarButton(QStringLiteral("b_assettransfer"))->isEnabled());

    // The rights ask; a form that is not installed stays disabled all the same.
    w.setMenuItemEnabled(QStringLiteral("mnuDepart"), false);
    w.setMenuItemEnabled(QStringLiteral("mnuAssetsMerge"), true);
    EXPECT_FALSE(w.menuItem(QStringLiteral("mnuDepart"))->isEnabled());
    EXPECT_FALSE(w.menuItem(QStringLiteral("mnuAssetsMerge"))->isEnabled());
    registerStandIn(QStringLiteral("frm_Bus_AssetsMerge"), FormKind::MdiChild);
    w.refreshFormItems();
    // Right and installation are kept apart, and an item needs both. The right given while the
    // form was missing takes effect once it is installed, and the department item stays off
    // because its right was withdrawn, although its form is there.
    EXPECT_TRUE(w.menuItem(QStringLiteral("mnuAssetsMerge"))->isEnabled());
    EXPECT_FALSE(w.menuItem(QStringLiteral("mnuDepart"))->isEnabled());
    // Buttons can be switched by number as well as looked up by key; number 1 is b_query, enabled
    // until here.
    w.setToolbarButtonEnabled(1, false);
    EXPECT_FALSE(w.toolbarButton(1)->isEnabled());
}

TEST_F(MainWindowTest, ASecondClickOnlyRaisesTheOpenWindow)
{
    auto w = shownWindow();
    click(*w, "mnuDepart");
    click(*w, "mnuDepart");
    EXPECT_EQ(made().value(QStringLiteral("frm_Bas_Department")), 1);
    EXPECT_EQ(childCount(*w), 1);
    // The check is made on the child window around the form, which has to take over the maximized
    // state of the form.
    EXPECT_TRUE(w->mdiArea()->subWindowList().front()->isMaximized()); // the form opens maximized

    click(*w, "mnuKeeper"); // shared, always
    click(*w, "mnuKeeper");
    EXPECT_EQ(made().value(QStringLiteral("frm_Bas_Keeper")), 1);
    // sharedWindow() returns the form itself, so it is compared with the widget inside the active
    // child window and not with the child window.
    EXPECT_EQ(w->mdiArea()->activeSubWindow()->widget(), w->sharedWindow(QStringLiteral("frm_Bas_Keeper")));
}

TEST_F(MainWindowTest, NewStockCheckShowsTheSharedWindowOrRaisesTheLoadedOne)
{
    auto w = shownWindow();
    click(*w, "mnuBeginPanDian");
    QWidget* plan = w->sharedWindow(QStringLiteral("frm_Bus_StockCheck"));
    ASSERT_NE(plan, nullptr);
    click(*w, "mnuDepart"); // another window comes on top
    // Makes sure the plan really is in the background. Without this the last check could pass
    // though the second click did nothing.
    ASSERT_NE(w->mdiArea()->activeSubWindow()->widget(), plan);
    click(*w, "mnuBeginPanDian");
    EXPECT_EQ(made().value(QStringLiteral("frm_Bus_StockCheck")), 1);
    EXPECT_EQ(childCount(*w), 2);
    EXPECT_EQ(w->mdiArea()->activeSubWindow()->widget(), plan);
}

TEST_F(MainWindowTest, AFormThatClosesItselfLeavesNoEmptyChildWindow)
{
    auto w = shownWindow();
    click(*w, "mnuDepart");
    ASSERT_EQ(childCount(*w), 1);
    // Closes the inner form and not the child window around it, which therefore has to notice and
    // go away too.
    EXPECT_TRUE(w->mdiArea()->subWindowList().front()->widget()->close()); // its exit button
    // The emptied child window is removed by a deferred delete, which has to be carried out before
    // the count.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(childCount(*w), 0);
    click(*w, "mnuDepart"); // and it opens again
    EXPECT_EQ(childCount(*w), 1);
}

TEST_F(MainWindowTest, RepairPickerPreparedOnceAndTwiceOpenFromMenuAndToolbar)
{
    auto w = shownWindow();
    click(*w, "mnuRepair");
    ASSERT_EQ(childCount(*w), 1);
    QWidget* repair = w->mdiArea()->subWindowList().front()->widget();
    EXPECT_FALSE(repair->findChild<QLabel*>(QStringLiteral("labRepair"))->isHidden());
    EXPECT_TRUE(repair->findChild<QLabel*>(QStringLiteral("labLend"))->isHidden());
    EXPECT_EQ(repair->property("strSql").toString(), QStringLiteral("A"));

    // Serves as a marker. Preparing the form a second time would put the value back to "A".
    repair->setProperty("strSql", QStringLiteral("B")); // the form has moved on
    click(*w, "mnuRepair");
    EXPECT_EQ(repair->property("strSql").toString(), QStringLiteral("B")); // not prepared again
    EXPECT_EQ(childCount(*w), 1);

    press(*w, "b_assetrepair"); // no check: the shared window opens beside it
    EXPECT_EQ(childCount(*w), 2);
    QWidget* shared = w->sharedWindow(QStringLiteral("frm_Bas_Repair"));
    ASSERT_NE(shared, nullptr);
    // The menu's window and the shared one are two objects of the same form, and the shared one is
    // prepared in the same way.
    EXPECT_NE(shared, repair);
    EXPECT_EQ(shared->property("strSql").toString(), QStringLiteral("A"));
}

TEST_F(MainWindowTest, ReportCentreBySettingAndFromTheToolbar)
{
    auto w = shownWindow();
    // Set after the window was built: the setting is read at the click, so a change takes effect
    // without a new window.
    SystemSettings.AdvancedSearch = 2;
    click(*w, "mnuSearch");
    EXPECT_EQ(made().value(QStringLiteral("frm_Bus_ReportCenterNew")), 1);
    EXPECT_EQ(made().value(QStringLiteral("frm_Bus_ReportCenter")), 0);
    press(*w, "b_query"); // whatever AdvancedSearch holds
    EXPECT_EQ(made().value(QStringLiteral("frm_Bus_ReportCenter")), 1);
    SystemSettings.AdvancedSearch = 1;
    click(*w, "mnuSearch"); // the report centre is open: only raised
    EXPECT_EQ(made().value(QStringLiteral("frm_Bus_ReportCenter")), 1);
    // Closing has to come first, as an open report centre would merely be raised. The count then
    // rises to 2, so a new form is built and the closed one is not brought back.
    w->closeOtherWindows();
    click(*w, "mnuSearch");
    EXPECT_EQ(made().value(QStringLiteral("frm_Bus_ReportCenter")), 2);
}

TEST_F(MainWindowTest, StockModelChoosesTheConsumablesForms)
{
    auto w = shownWindow();
    // The text must be exactly "1" to get the order form. "1 " with a blank behind it, an empty
    // text and any other one tried here lead to the plain form.
    const struct { const char* mode; const char* form; } cases[] = {
        {"1", "frm_Exp_ExpendableOrder"}, {"0", "frm_Exp_Expendable"}, {"", "frm_Exp_Expendable"},
        {"1 ", "frm_Exp_Expendable"},     {"x", "frm_Exp_Expendable"},
    };
    for (const auto& c : cases) {
        made().clear();
        // The form of the case before must be closed, or the click would just raise it and the
        // cleared count would stay at 0.
        w->closeOtherWindows();
        SystemSettings.ExpendableMode = QLatin1String(c.mode);
        click(*w, "mnuExpendable");
        EXPECT_EQ(made().value(QLatin1String(c.form)), 1) << "'" << c.mode << "'";
        // A single entry in the tally means that the other form was not built as well.
        EXPECT_EQ(made().size(), 1);
    }
}

TEST_F(MainWindowTest, ClassificationSchemeChoosesTheTemplateImport)
{
    const char* forms[] = {"frmImportData", "frmSdImportData", "frmExportData"};
    // Registered before the window is made, so the import and export items start enabled and react
    // to clicks.
    for (const char* name : forms)
        registerStandIn(QLatin1String(name), FormKind::Modal);
    auto w = shownWindow();
    // SetUp does not reset this global, so the test puts it back itself at the end.
    const QString saved = AssetStyleStandard;
    const struct { const char* scheme; const char* form; } cases[] = {
        {"STANDARD", "frmSdImportData"}, {"NORMAL", "frmImportData"}, {"", "frmImportData"},
        {"standard", "frmImportData"},
    };
    for (const auto& c : cases) {
        made().clear();
        AssetStyleStandard = QLatin1String(c.scheme);
        click(*w, "mnuImport");
        EXPECT_EQ(made().value(QLatin1String(c.form)), 1) << c.scheme;
        click(*w, "mnuExport");
        EXPECT_EQ(made().value(QStringLiteral("frmExportData")), 1) << c.scheme;
        // Two entries: the import form chosen by the scheme and the export form, which is the same
        // for every scheme tried. "standard" in small letters does not count as "STANDARD".
        EXPECT_EQ(made().size(), 2);
    }
    AssetStyleStandard = saved;
    // Taken out again because ASubmenuWithoutAnEnabledItemIsDisabledItself relies on the import
    // forms not being installed.
    for (const char* name : forms)
        FormRegistry::instance().remove(QLatin1String(name));
}

TEST_F(MainWindowTest, EachAssetAdditionClickOpensAnotherWindow)
{
    auto w = shownWindow();
    press(*w, "b_assetadd");
    press(*w, "b_assetadd");
    EXPECT_EQ(made().value(QStringLiteral("frm_bus_AssetNewMode")), 2);
    int open = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->objectName() == QLatin1String("frm_bus_AssetNewMode"))
            ++open;
    EXPECT_EQ(open, 2);
    EXPECT_EQ(childCount(*w), 0); // separate windows, not child windows

    click(*w, "mnuAssetsStockAdd"); // modal: shown and closed again
    EXPECT_EQ(made().value(QStringLiteral("frm_bus_AssetNewMode")), 3);
    click(*w, "about");
    EXPECT_EQ(made().value(QStringLiteral("frmAbout")), 1);
}

TEST_F(MainWindowTest, AssetBrowseByDepartment)
{
    auto w = shownWindow();
    // Calls the handler directly and not through the menu item, as other code with access to the
    // window can do.
    w->mnuAssetsBrowse_Click();
    QWidget* browse = w->sharedWindow(QStringLiteral("frm_Bus_AssetsBrowse"));
    ASSERT_NE(browse, nullptr);
    EXPECT_TRUE(browse->findChild<QRadioButton*>(QStringLiteral("Opt1"))->isChecked());
}

// --- windows --------------------------------------------------------------------------------------------------

TEST_F(MainWindowTest, WindowListAndCloseAll)
{
    MessageRecorder boxes;
    auto w = shownWindow();
    click(*w, "mnuDepart");
    click(*w, "mnuKeeper");
    press(*w, "b_assetadd");
    QMenu* list = w->subMenu(QStringLiteral("WindowsList"));
    // The list is brought up to date when the menu is about to open. The signal is sent by hand
    // because the menu is never opened here.
    emit list->aboutToShow();
    QStringList entries;
    for (QAction* a : list->actions())
        if (!a->isSeparator() && a->objectName() != QLatin1String("mnuCloseWindows"))
            entries << a->text();
    // Entries are numbered from 1 with the digit as key, followed by the window's title. The asset
    // window opened from the toolbar is missing because it is no child window of the work area.
    EXPECT_EQ(entries, (QStringList{QStringLiteral("&1 frm_Bas_Department"), QStringLiteral("&2 frm_Bas_Keeper")}));
    EXPECT_EQ(list->actions().front()->objectName(), QStringLiteral("mnuCloseWindows"));

    click(*w, "mnuCloseWindows");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(childCount(*w), 0);
    // Closing all windows reaches the separate ones too, although the list does not name them.
    for (QWidget* top : QApplication::topLevelWidgets())
        EXPECT_FALSE(top->isVisible() && top->objectName() == QLatin1String("frm_bus_AssetNewMode"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(boxes.count(), 0); // nothing is asked
    emit list->aboutToShow();
    // Rebuilding takes out the old entries and the separator as well, so just the fixed item is
    // left.
    EXPECT_EQ(list->actions().size(), 1);
}

TEST_F(MainWindowTest, BackupQuestionClosesEverythingOnlyOnOk)
{
    MessageRecorder boxes;
    auto w = shownWindow();
    click(*w, "mnuDepart");
    // Answers are queued before the click, because the question is asked and answered inside it.
    boxes.answers.push_back(MsgResult::Cancel);
    click(*w, "menuBackup");
    ASSERT_EQ(boxes.count(), 1);
    // The two lines are joined by a line feed and a carriage return, in this order.
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("备份数据将关闭所有窗体!\n\r你确定要备份么?"));
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("提示"));
    EXPECT_EQ(boxes.shown[0].buttons, MsgButtons::OkCancel);
    // Cancel leaves the child window open, and the backup form is not built at all.
    EXPECT_EQ(childCount(*w), 1);
    EXPECT_EQ(made().value(QStringLiteral("frmDBaseBackUp")), 0);

    // A form that refuses to close stops the backup.
    static_cast<StandInForm*>(w->mdiArea()->subWindowList().front()->widget())->refuse = true;
    boxes.answers.push_back(MsgResult::Ok);
    click(*w, "menuBackup");
    // The user agreed, but one window stayed open, so the backup form must not be built. Closing
    // comes first and the backup depends on its success.
    EXPECT_EQ(made().value(QStringLiteral("frmDBaseBackUp")), 0);

    static_cast<StandInForm*>(w->mdiArea()->subWindowList().front()->widget())->refuse = false;
    boxes.answers.push_back(MsgResult::Ok);
    click(*w, "menuBackup");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(childCount(*w), 0);
    EXPECT_EQ(made().value(QStringLiteral("frmDBaseBackUp")), 1);

    // Empties the record, so that index 0 and the count refer to the next question.
    boxes.clear();
    boxes.answers.push_back(MsgResult::Cancel);
    click(*w, "menuRecover");
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("数据恢复将关闭所有窗体!\n\r你确定要恢复么?"));
}

// --- ending -------------------------------------------------------------------------------------------------------

TEST_F(MainWindowTest, ClosingAsksTheQuitQuestion)
{
    MessageRecorder boxes;
    auto w = shownWindow();
    click(*w, "mnuDepart");
    boxes.answers.push_back(MsgResult::No);
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("是否退出Ardentis?"));
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Ardentis"));
    EXPECT_EQ(boxes.shown[0].buttons, MsgButtons::YesNo);
    // A child window already closed by mistake might still be listed while its delete is pending.
    // Carrying out the deletes first makes the count below meaningful.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(childCount(*w), 1); // asked before any window closes: "no" keeps them all

    // The menu's exit asks first too, and "no" leaves the separate windows open as well.
    press(*w, "b_assetadd");
    // Counts the visible asset windows outside the work area. Hidden ones waiting for deletion do
    // not count.
    const auto separate = [] {
        int n = 0;
        for (QWidget* t : QApplication::topLevelWidgets())
            n += t->objectName() == QLatin1String("frm_bus_AssetNewMode") && t->isVisible();
        return n;
    };
    ASSERT_EQ(separate(), 1);
    boxes.clear();
    boxes.answers.push_back(MsgResult::No);
    click(*w, "mnuEnd");
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("是否退出Ardentis?"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(childCount(*w), 1);
    EXPECT_EQ(separate(), 1);

    boxes.answers.push_back(MsgResult::Yes);
    click(*w, "mnuEnd");
    EXPECT_FALSE(w->isVisible());
    // After "yes" the separate windows close along with the main window; left open, they would
    // keep a program without its main window on the screen.
    EXPECT_EQ(separate(), 0);
}

TEST_F(MainWindowTest, AChildThatRefusesStopsTheClose)
{
    MessageRecorder boxes;
    auto w = shownWindow();
    click(*w, "mnuDepart");
    // Set before the close, so the user's "yes" meets a form that will not go. The main window
    // must then stay as well and report the failed close by returning false.
    static_cast<StandInForm*>(w->mdiArea()->subWindowList().front()->widget())->refuse = true;
    boxes.answers.push_back(MsgResult::Yes);
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(childCount(*w), 1);
    ASSERT_EQ(boxes.count(), 1); // the quit question, then the form holds on
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("是否退出Ardentis?"));
}

TEST_F(MainWindowTest, ChineseToolbarExitIsTheMenuExit)
{
    MessageRecorder boxes;
    auto w = shownWindow();
    boxes.answers.push_back(MsgResult::No);
    // With the Chinese interface the button asks the same question as mnuEnd, and "no" keeps the
    // window in the same way.
    press(*w, "b_systemexit");
    EXPECT_TRUE(w->isVisible());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("是否退出Ardentis?"));
}

TEST_F(MainWindowTest, EnglishToolbarExitGoesThroughTheSameClose)
{
    // Must come before the window is made, so that the toolbar exit takes the English path.
    setLanguage(true);
    MessageRecorder boxes;
    auto w = shownWindow();
    click(*w, "mnuDepart");
    // Kept for switching the refusal on and off. It is not used after the final "yes", when the
    // form may be gone with its window.
    auto* form = static_cast<StandInForm*>(w->mdiArea()->subWindowList().front()->widget());

    boxes.answers.push_back(MsgResult::No);
    press(*w, "b_systemexit");
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Sure to close the System?"));
    EXPECT_EQ(boxes.shown[0].title, QStringLiteral("Ardentis"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(childCount(*w), 1);

    // A form with unsaved input keeps the program running.
    form->refuse = true;
    // The earlier "no" left the window intact, so the same button can be pressed again; this time
    // the form stops the close and not the user.
    boxes.answers.push_back(MsgResult::Yes);
    press(*w, "b_systemexit");
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(childCount(*w), 1);

    form->refuse = false;
    // Clears the questions of the two failed attempts, so the count below covers the successful
    // exit alone.
    boxes.clear();
    boxes.answers.push_back(MsgResult::Yes);
    press(*w, "b_systemexit");
    EXPECT_FALSE(w->isVisible());
    ASSERT_EQ(boxes.count(), 1); // the answer stands for the quit question
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Sure to close the System?"));

    // Closing the window itself still asks the quit question, in Chinese.
    auto again = shownWindow();
    boxes.clear();
    // The answer is "no", so the new window stays open until the end of the test destroys it.
    boxes.answers.push_back(MsgResult::No);
    again->close();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("是否退出Ardentis?"));
}
