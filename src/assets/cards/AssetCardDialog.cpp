// The shared part of the asset cards (see the header).
#include "assets/cards/AssetCardDialog.h"

#include "core/Connection.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "formkit/GridTheme.h"
#include "formkit/Theme.h"
#include "bills/RecordPagedFrame.h"
#include "formkit/FormRegistry.h"
#include "grid/SpreadGrid.h"
#include "security/FormParts.h"

#include <QAction>
#include <QDate>
#include <QEventLoop>
#include <QPointer>
#include <QShowEvent>
#include <QTabWidget>
#include <QToolBar>
#include <algorithm>

namespace temvora {
namespace {

// Runs the shared asset card: a recordset of assets browsed one at a time, with move and repair
// histories in two grids and buttons for printouts. Records arrive through setDataSource, or from
// a query made on first show, and both routes end in ShowCurrentAsset and UpdateBrowseButtons.
// Each shown asset refills both grids by its fAssetId. Printouts receive the address of the card's
// own DataSource, so its position is remembered before and restored after they run. The history
// layout and fill functions take plain grids and can be used without a card.
struct HistoryColumn {
    const char* heading;
    double width;
    const char* column;
    int decimals = -1; // money shows two, on the card and in its reprint
};

// The third entry is the field read from v_MoveList, so it must match a column of that view.
// Columns of width 0 are still filled.
const HistoryColumn kMoveColumns[] = {
    {"资产编号", 0, "fAssetId"},          {"变动日期", 10, "fMoveDate"},       {"转出部门", 10, "fOldDepartName"},
    {"转入部门", 10, "fDepartName"},      {"保管员", 10, "fKeeperName"},       {"原保管员", 10, "fOldKeeperName"},
    {"使用人", 10, "fActiveUserName"},    {"原使用人", 10, "fOldActiveUserName"}, {"现存放地点", 10, "fStoreSiteName"},
    {"原存放地点", 10, "fOldfStoreSiteName"}, {"录入人", 0, "fUserId"},      {"录入人姓名", 0, "fUsername"},
    {"审核人", 10, "fAuditorName"},
};

const HistoryColumn kRepairColumns[] = {
    {"资产编号", 0, "fAssetId"}, {"报修日期", 10, "fRepairDate"}, {"维修方", 16, "fShop"},
    {"维修费用", 10, "fMoney", 2}, {"故障说明", 16, "fRemark"},     {"已修复", 8, "fResult"},
    {"录入日期", 10, "fDate"},   {"录入人", 10, "fUsername"},
};

// Sets up the columns that fillHistory writes into; filling sets rows and texts but no headings or
// widths, so the layout has to come first.
template <size_t N>
void layOutHistory(SpreadGrid* grid, const HistoryColumn (&columns)[N])
{
    SpreadModel& sheet = grid->sheet();
    sheet.setMaxRows(0);
    sheet.setMaxCols(int(N));
    for (size_t i = 0; i < N; ++i) {
        const int col = int(i) + 1;
        sheet.setHeaderText(col, QString::fromUtf8(columns[i].heading));
        sheet.setColWidth(col, columns[i].width);
        sheet.setShownDecimals(col, columns[i].decimals);
    }
    CellFormat locked;
    locked.locked = true;
    sheet.setFormat(-1, -1, locked, CellFormat::FLocked);
    sheet.setProtect(true);
}

// An invalid date gives an empty cell.
QString isoDay(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString(); }

// Runs the history query and appends one row per record through cellOf.
template <size_t N, typename CellOf>
bool fillHistory(SpreadGrid* grid, const QString& sql, const QString& assetId, const HistoryColumn (&columns)[N],
                 CellOf cellOf, QString* error)
{
    // Cleared before the connection and the query are checked, so a failed load leaves an empty
    // grid and not the previous asset's history.
    grid->sheet().setMaxRows(0);
    if (!MainConnection) {
        if (error)
            *error = Tr2("没有数据库连接。", "No database connection.");
        return false;
    }
    Recordset rs = MainConnection->query(sql, {assetId});
    if (!rs.isOpen()) {
        if (error)
            *error = rs.error();
        return false;
    }
    // The rows are made in one go from the record count; the loop then writes texts into rows 1 to
    // that count.
    grid->sheet().setMaxRows(rs.recordCount());
    int row = 0;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        ++row;
        std::vector<std::pair<int, QString>> cells;
        cells.reserve(N);
        for (size_t i = 0; i < N; ++i) {
            const QString name = QString::fromUtf8(columns[i].column);
            // Nulls are settled here, before cellOf sees them. A null fResult therefore shows as
            // blank, whereas "0" shows as 否 and "1" as 是.
            cells.emplace_back(int(i) + 1, rs.isNull(name) ? QString() : cellOf(rs, name));
        }
        grid->sheet().setRowTexts(row, cells);
    }
    return true;
}

} // namespace

QString CardMoveHistorySql()
{
    return QStringLiteral("SELECT * FROM v_MoveList WHERE fAssetId = ? ORDER BY fMoveDate");
}

QString CardRepairHistorySql()
{
    return QStringLiteral("SELECT * FROM v_rpt_repair WHERE fAssetId = ? ORDER BY fRepairDate");
}

void LayoutHistoryGrids(SpreadGrid* moves, SpreadGrid* repairs)
{
    layOutHistory(moves, kMoveColumns);
    layOutHistory(repairs, kRepairColumns);
}

bool FillMoveHistoryGrid(SpreadGrid* grid, const QString& assetId, QString* error)
{
    return fillHistory(grid, CardMoveHistorySql(), assetId, kMoveColumns,
                       [](const Recordset& rs, const QString& name) {
                           if (name == QLatin1String("fMoveDate"))
                               return isoDay(rs.date(name));
                           return rs.text(name);
                       },
                       error);
}

// The repaired flag is compared after trimming, so a padded "1 " still reads as 是; other non-null
// values read as 否.
bool FillRepairHistoryGrid(SpreadGrid* grid, const QString& assetId, QString* error)
{
    return fillHistory(grid, CardRepairHistorySql(), assetId, kRepairColumns,
                       [](const Recordset& rs, const QString& name) {
                           if (name == QLatin1String("fRepairDate"))
                               return isoDay(rs.date(name));
                           if (name == QLatin1String("fResult"))
                               return rs.trimmed(name) == QLatin1String("1") ? QStringLiteral("是") : QStringLiteral("否");
                           return rs.text(name);
                       },
                       error);
}

AssetCardDialog::AssetCardDialog(QWidget* parent, const QString& cardPrintout)
    : QDialog(parent), cardPrintout_(cardPrintout)
{
    setWindowTitle(QStringLiteral("资产卡片"));
    // The key becomes the action's object name, by which toolbarAction finds it and ButtonClick
    // dispatches it. Captions can change freely, but a key must be changed in those places too.
    auto addBar = [this](int x, int y, std::initializer_list<std::pair<const char*, const char*>> buttons) {
        auto* bar = new QToolBar(this);
        bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
        SetButtonToolbarLook(bar);
        for (const auto& [caption, key] : buttons) {
            QAction* a = bar->addAction(QString::fromUtf8(caption));
            a->setObjectName(QString::fromUtf8(key));
            // Captured by value, because the handler runs long after this loop has ended.
            const QString k = a->objectName();
            connect(a, &QAction::triggered, this, [this, k] { ButtonClick(k); });
            actions_ << a;
        }
        bar->move(x, y);
        // The next toolbar is placed from this one's width, so the size must be settled before
        // returning. With Toolbar1 at 8 and 300 wide, Toolbar2 starts at 8 + 300 + 12 = 320.
        bar->adjustSize();
        return bar;
    };
    Toolbar1 = addBar(8, 4, {{"单个打印", "PrintOne"}, {"全部打印", "PrintAll"}, {"变动打印", "PrintMove"},
                             {"维修打印", "PrintRepair"}, {"退出", "exit"}});
    Toolbar2 = addBar(Toolbar1->x() + Toolbar1->width() + 12, 4, {{"前一个", "Previous"}, {"后一个", "Next"}});
    Toolbar3 = addBar(Toolbar2->x() + Toolbar2->width() + 12, 4, {{"设备卡", "DeviceCard"}, {"安装验收报告", "Acceptance"}});
    // Gets its geometry in setCardSize, as no layout manages this dialog. The tab widget takes
    // ownership of the grids added to it.
    SSTab1 = new QTabWidget(this);
    fpSpread1 = new SpreadGrid;
    fpSpread1->setObjectName(QStringLiteral("fpSpread1"));
    SSTab1->addTab(fpSpread1, QStringLiteral("变动情况"));
    fpSpread2 = new SpreadGrid;
    fpSpread2->setObjectName(QStringLiteral("fpSpread2"));
    SSTab1->addTab(fpSpread2, QStringLiteral("维修记录"));
    LayoutHistoryGrids(fpSpread1, fpSpread2);
    // Until a recordset is set there is no asset to print or browse, so just the exit button
    // works.
    for (QAction* a : actions_)
        if (a->objectName() != QLatin1String("exit"))
            a->setEnabled(false);
}

// Widens the card if the toolbars need more room than asked for, with 8 pixels to spare. At 800 by
// 600 the tabs become 784 by 548 starting at 44, which leaves 8 pixels at the sides and bottom.
void AssetCardDialog::setCardSize(int width, int height)
{
    width = std::max(width, Toolbar3->x() + Toolbar3->width() + 8);
    setFixedSize(width, height);
    SSTab1->setGeometry(8, 44, width - 16, height - 52);
}

// Returns null for an unknown key. Callers in this class use the result directly, so their keys
// must match those given in the constructor.
QAction* AssetCardDialog::toolbarAction(const QString& key) const
{
    for (QAction* a : actions_)
        if (a->objectName().compare(key, Qt::CaseInsensitive) == 0)
            return a;
    return nullptr;
}

// Marks the card as opened, so showing it later does not run the query over records that were
// handed in.
void AssetCardDialog::setDataSource(const Recordset& rs)
{
    DataSource = rs;
    DataSource.moveFirst();
    opened_ = true;
    ShowCurrentAsset();
    UpdateBrowseButtons();
}

void AssetCardDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The query runs on the first show and not again when the card is hidden and shown later.
    if (!opened_ && !sql_.isEmpty())
        openSource();
}

void AssetCardDialog::openSource()
{
    opened_ = true;
    // A missing connection is turned into a failed recordset, so it takes the same path as a
    // failed query.
    Recordset rs = MainConnection ? MainConnection->query(sql_, values_) : Recordset::failed(QString());
    if (!rs.isOpen()) {
        ShowError(rs.error(), QString(), this);
        // An empty recordset lets setDataSource go through its normal steps, which switch off the
        // print and browse buttons.
        rs = Recordset();
    }
    setDataSource(rs);
    if (DataSource.recordCount() == 0)
        security::Inform(this, Tr2("所选资产已不存在。", "The selected assets no longer exist."));
}

void AssetCardDialog::applyCardTheme()
{
    SetGridTheme(fpSpread1);
    SetGridTheme(fpSpread2);
    SetFormBackColor(this);
    SetTabTheme(SSTab1);
}

QString AssetCardDialog::currentAssetId() const
{
    return DataSource.eof() ? QString() : DataSource.trimmed(QStringLiteral("fAssetId"));
}

void AssetCardDialog::ShowCurrentAsset()
{
    // The buttons are set before the early return below, so an empty recordset also disables them.
    const bool any = !DataSource.eof();
    for (const QString& key : {QStringLiteral("PrintOne"), QStringLiteral("PrintAll"), QStringLiteral("DeviceCard"),
                               QStringLiteral("Acceptance")}) {
        const QHash<QString, QString> forms{{QStringLiteral("PrintOne"), cardPrintout_},
                                                   {QStringLiteral("PrintAll"), cardPrintout_},
                                                   {QStringLiteral("DeviceCard"), QStringLiteral("frm_Prt_DeviceCard")},
                                                   {QStringLiteral("Acceptance"), QStringLiteral("frm_Prt_AcceptanceReport")}};
        // A print button needs both a current asset and a registered form; otherwise openPrintout
        // would have nothing to create.
        toolbarAction(key)->setEnabled(any && FormRegistry::instance().contains(forms.value(key)));
    }
    const bool lists = FormRegistry::instance().contains(QStringLiteral("frm_Prt_PrintMove"));
    toolbarAction(QStringLiteral("PrintMove"))->setEnabled(any && lists);
    toolbarAction(QStringLiteral("PrintRepair"))->setEnabled(any && lists);
    if (!any)
        return;
    showCard();
    FillMoveHistory();
    FillRepairHistory();
}

void AssetCardDialog::FillMoveHistory()
{
    QString error;
    if (!FillMoveHistoryGrid(fpSpread1, currentAssetId(), &error))
        ShowError(error, QStringLiteral("[v_MoveList]"), this);
}

void AssetCardDialog::FillRepairHistory()
{
    QString error;
    if (!FillRepairHistoryGrid(fpSpread2, currentAssetId(), &error))
        ShowError(error, QStringLiteral("[v_rpt_repair]"), this);
}

void AssetCardDialog::UpdateBrowseButtons()
{
    const int rows = DataSource.recordCount();
    // position() counts from 0, so pos is the record number as a person counts it. Of three
    // records, the first gives 1, with Next on and Previous off; the last gives 3, the reverse.
    // With no records both are off.
    const int pos = DataSource.position() + 1;
    toolbarAction(QStringLiteral("Next"))->setEnabled(rows > 0 && pos < rows);
    toolbarAction(QStringLiteral("Previous"))->setEnabled(rows > 0 && pos > 1);
}

void AssetCardDialog::runHidden(QWidget* form)
{
    // Hiding a dialog that runs exec() would end its loop: the card is only made
    // invisible to the operator while the printout runs.
    const QPoint place = pos();
    const double opacity = windowOpacity();
    setWindowOpacity(0.0);
    move(-32000, -32000);
    if (auto* dialog = qobject_cast<QDialog*>(form)) {
        dialog->exec();
        dialog->deleteLater();
    } else {
        // The form deletes itself on closing, and its destruction ends the loop. If it is already
        // gone when show() returns, the quit signal has passed and the loop would wait forever, so
        // the guard is checked first.
        QPointer<QWidget> guard(form);
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->setWindowModality(Qt::ApplicationModal);
        QEventLoop loop;
        connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
        form->show();
        if (guard)
            loop.exec();
    }
    move(place);
    setWindowOpacity(opacity);
}

void AssetCardDialog::openPrintout(const QString& formName, int mode)
{
    QWidget* form = FormRegistry::instance().create(formName, this);
    if (!form)
        return;
    // The printout can move through the shared recordset. Without restoring the position, the card
    // would show one asset while its buttons and next printout worked from another.
    const int remembered = DataSource.position();
    form->setProperty("inPrintMode", mode);
    setPrintInputs(form);
    // The printout works on the card's own recordset, by address.
    form->setProperty("PrintDataSource", QVariant::fromValue(&DataSource));
    // Returns after the form has closed, so the position is not restored while the printout is
    // still reading.
    runHidden(form);
    DataSource.move(remembered);
}

void AssetCardDialog::openHistoryList(const QString& title, SpreadGrid* grid)
{
    QWidget* form = FormRegistry::instance().create(QStringLiteral("frm_Prt_PrintMove"), this);
    if (!form)
        return;
    form->setProperty("inPPRptTitle", title);
    // The grid itself is passed, so the list prints the history loaded for the current asset
    // without a new query. It travels as a QObject pointer, and the receiver has to cast it back.
    form->setProperty("inPPSpreadGrid", QVariant::fromValue(static_cast<QObject*>(grid)));
    if (auto* dialog = qobject_cast<QDialog*>(form)) {
        dialog->exec();
        dialog->deleteLater();
    }
}

void AssetCardDialog::ButtonClick(const QString& key)
{
    const QString k = key.toLower();
    if (k == QLatin1String("exit")) {
        close();
    } else if (k == QLatin1String("previous") || k == QLatin1String("next")) {
        // The bounds are tested again here, so a call at either end stays on the same record and
        // simply redraws it. With three records, Next moves from position 1 because 2 < 3, but not
        // from position 2.
        if (k == QLatin1String("next") && DataSource.position() + 1 < DataSource.recordCount())
            DataSource.moveNext();
        else if (k == QLatin1String("previous") && DataSource.position() > 0)
            DataSource.movePrevious();
        ShowCurrentAsset();
        UpdateBrowseButtons();
    } else if (k == QLatin1String("printone")) {
        openPrintout(cardPrintout_, 0);
    } else if (k == QLatin1String("printall")) {
        openPrintout(cardPrintout_, 1);
    } else if (k == QLatin1String("devicecard")) {
        openPrintout(QStringLiteral("frm_Prt_DeviceCard"), 0);
    } else if (k == QLatin1String("acceptance")) {
        openPrintout(QStringLiteral("frm_Prt_AcceptanceReport"), 0);
    } else if (k == QLatin1String("printmove")) {
        openHistoryList(QStringLiteral("资产领用及变动情况"), fpSpread1);
    } else if (k == QLatin1String("printrepair")) {
        openHistoryList(QStringLiteral("资产维修记录"), fpSpread2);
    }
}

} // namespace temvora
