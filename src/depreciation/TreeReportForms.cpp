// The four node-report forms: members of the report tree frame.
#include "depreciation/TreeReportForms.h"

#include "controls/ComboPicker.h"
#include "core/Database.h"
#include "core/Fixed.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "grid/SpreadGrid.h"
#include "grid/mod_SpreadGrid.h"
#include "register/DepreciationMonths.h"
#include "reportdef/frm_Prt_PrintView.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>

namespace temvora {

namespace {

using Dim = ReportDimension;

// Reads the global IsEnglish at each call. Texts set in a constructor therefore stay in the
// language of that moment, while print titles and period lines built in toolbarClicked follow the
// flag as it stands when printing.
QString inLanguage(const char* zh, const char* en)
{
    return IsEnglish ? QString::fromUtf8(en) : QString::fromUtf8(zh);
}

// The server's clock decides the default period, so clients with a wrong local date still open on
// the same month. The local date steps in when GetServerNow returns nothing.
QDate reportToday()
{
    const std::optional<QDateTime> now = GetServerNow();
    return now ? now->date() : QDate::currentDate();
}

// The format hides the day but the value remains a full date. Callers here pass the first of a
// month, and a pick from the calendar popup can leave another day in it.
QDateEdit* monthPicker(const char* name, QWidget* parent, const QDate& date)
{
    auto* p = new QDateEdit(date, parent);
    p->setObjectName(QString::fromLatin1(name));
    p->setDisplayFormat(QStringLiteral("yyyy-MM"));
    p->setCalendarPopup(true);
    return p;
}

// Lists from..to with both ends included, so from must not exceed to or the list stays empty.
QComboBox* yearList(const char* name, QWidget* parent, int from, int to, int selected)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    for (int y = from; y <= to; ++y)
        c->addItem(QString::number(y));
    // A year outside the range is not found (-1) and falls back to the first entry: with 1950 to
    // 2100, a selected 2101 shows 1950.
    const int i = c->findText(QString::number(selected));
    c->setCurrentIndex(i >= 0 ? i : 0);
    return c;
}

// The caption covers one column and both header rows, so startGrid must have set two header rows
// before this is called.
void setSpanningHeader(SpreadGrid& grid, int col, const QString& text)
{
    grid.setHeaderText(col, text, 1);
    grid.addCellSpan(col, SpreadHeader, 1, 2);
}

// Two header rows: groups of columns under one caption in the first row.
void setHeaderGroup(SpreadGrid& grid, int col, int cols, const QString& caption, const QStringList& subCaptions)
{
    grid.setHeaderText(col, caption, 1);
    grid.addCellSpan(col, SpreadHeader, cols, 1);
    // Stops at the shorter of cols and subCaptions: a short list leaves the remaining columns
    // without a second-row caption, and a long one never writes into the next group.
    for (int i = 0; i < cols && i < subCaptions.size(); ++i)
        grid.setHeaderText(col + i, subCaptions[i], 2);
}

// Sets the column and header row counts that the header builders rely on, so it runs first in each
// of them. With keepRows the data rows stay, which the print path needs when it lays out the
// preview's grid; the screen grid starts empty instead.
void startGrid(SpreadGrid& grid, bool keepRows, int cols, int headerRows)
{
    if (!keepRows)
        grid.setMaxRows(0);
    grid.setMaxCols(cols);
    grid.setColHeaderRows(headerRows);
}

// The one member here that offers the asset use dimension and turns siblingsById off. Options not
// set here keep the defaults of ReportTreeMember.
ReportTreeMember balanceMember()
{
    ReportTreeMember m;
    m.formName = QStringLiteral("frm_Rpt_Balance");
    m.caption = m.title = QStringLiteral("固定资产折旧计算表");
    m.englishCaption = m.englishTitle = QStringLiteral("Depreciation Month Report");
    m.rightsKey = QStringLiteral("mnuDepreciationRpt");
    m.options = {Dim::Category, Dim::Department, Dim::StoreSite, Dim::Use};
    m.siblingsById = false;
    m.proportional = true;
    m.toolbar = {{QStringLiteral("calculate"), QStringLiteral("统计"), QStringLiteral("Calculate")},
                 {QStringLiteral("export"), QStringLiteral("导出"), QStringLiteral("Export")},
                 {QStringLiteral("print"), QStringLiteral("打印"), QStringLiteral("Print")},
                 {QStringLiteral("exit"), QStringLiteral("退出"), QStringLiteral("Exit")}};
    return m;
}

// Describes both the monthly and the yearly change report. The flag switches names, titles and the
// rights key; dimensions, scaling and toolbar are shared, so a change to those reaches both forms.
ReportTreeMember movementMember(bool yearly)
{
    ReportTreeMember m;
    m.formName = yearly ? QStringLiteral("frm_Rpt_AssetDetailYear") : QStringLiteral("frm_Rpt_AssetDetailMonth");
    m.caption = yearly ? QStringLiteral("资产分类年报") : QStringLiteral("资产分类月报");
    m.title = yearly ? QStringLiteral("资产分类变动年报表") : QStringLiteral("资产分类变动表");
    m.englishCaption = m.englishTitle =
        yearly ? QStringLiteral("Assets Classify Report Yearly") : QStringLiteral("Asset Month Report");
    m.rightsKey = yearly ? QStringLiteral("mnuAssetYearReport") : QStringLiteral("mnuAssetMonthReport");
    m.options = {Dim::Category, Dim::Department, Dim::StoreSite};
    m.proportional = true;
    m.toolbar = {{QStringLiteral("export"), QStringLiteral("导出"), QStringLiteral("Export")},
                 {QStringLiteral("print"), QStringLiteral("打印"), QStringLiteral("Print")},
                 {QStringLiteral("exit"), QStringLiteral("退出"), QStringLiteral("Exit")}};
    return m;
}

// Leaves proportional at false, so unlike the other reports here its controls do not scale with
// the form. It sets no English caption or title.
ReportTreeMember addDecMember()
{
    ReportTreeMember m;
    m.formName = QStringLiteral("frm_Rpt_AssetAddDecReport");
    m.caption = m.title = QStringLiteral("固定资产增减变动表");
    m.rightsKey = QStringLiteral("mnuAssetAddDecReport");
    m.options = {Dim::Category, Dim::Department, Dim::StoreSite};
    m.toolbar = {{QStringLiteral("export"), QStringLiteral("导出"), QString()},
                 {QStringLiteral("print"), QStringLiteral("打印"), QString()},
                 {QStringLiteral("exit"), QStringLiteral("退出"), QString()}};
    return m;
}

} // namespace

// --- depreciation table ---------------------------------------------------------------

frm_Rpt_Balance::frm_Rpt_Balance(QWidget* parent) : ReportTreeFrame(balanceMember(), parent)
{
    LayoutDepreciationGrid(*fpSpread1, false);
    const QDate today = reportToday();
    cmbYear = yearList("cmbYear", Frame1, 1930, 2100, today.year());
    cmbMonth = new QComboBox(Frame1);
    cmbMonth->setObjectName(QStringLiteral("cmbMonth"));
    for (int m = 1; m <= 12; ++m)
        cmbMonth->addItem(QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')));
    cmbMonth->setCurrentIndex(today.month() - 1);
    periodRow()->addWidget(cmbYear);
    periodRow()->addWidget(cmbMonth);
    periodRow()->addStretch(1);
    // Set once by hand because QComboBox::activated fires on a user's choice and not on
    // setCurrentIndex. Without this line period_ would be unset until someone touched a list; code
    // that changes the lists itself must update period_ too.
    period_ = NormalizeYearMonth(cmbYear->currentText() + cmbMonth->currentText());
    const auto chosen = [this] { period_ = NormalizeYearMonth(cmbYear->currentText() + cmbMonth->currentText()); };
    connect(cmbYear, &QComboBox::activated, this, chosen);
    connect(cmbMonth, &QComboBox::activated, this, chosen);
    Label2->setText(inLanguage("统计年月", "Statistics"));
    if (IsEnglish)
        Frame1->setTitle(QStringLiteral("Base Info"));
    // Comes last: it selects the first option and applies rights, theme, keys and resizing, so the
    // period controls have to be in place by then.
    finishLoad();
}

// Lays out both the screen grid and the preview's grid, which keeps the two headers alike. Columns
// count from 1 and the caption arrays from 0, hence c - 1. Column 1 holds the node's label, and 2
// to 5 are numbers with two decimals.
void frm_Rpt_Balance::LayoutDepreciationGrid(SpreadGrid& grid, bool keepRows)
{
    startGrid(grid, keepRows, 5, 1);
    const char* zh[] = {"统计项目", "上月计提折旧额", "本月增加折旧额", "本月减少折旧额", "本月计提折旧额"};
    const char* en[] = {"TotalType", "Start", "Add", "Decrease", "End"};
    for (int c = 1; c <= 5; ++c) {
        grid.setHeaderText(c, inLanguage(zh[c - 1], en[c - 1]));
        grid.setColWidth(c, c == 1 ? 20 : 15);
        if (c > 1)
            grid.setTypeNumber(c, -1, 2, true);
    }
}

// Checks that the chosen month has rows in tBalanceHistory before building. A failed query and a
// month without rows each end with a message and leave the grid and built_ as they were.
void frm_Rpt_Balance::nodeClicked(const QString&, const QString& idPath)
{
    const QVariant posted = MainConnection->scalar(
        QStringLiteral("SELECT COUNT(*) FROM tBalanceHistory WHERE fYearMonth = ?"), {period_});
    // An invalid value means the query itself failed. It has to be told apart from a count of 0
    // first, because toInt() gives 0 for both.
    if (!posted.isValid()) {
        ShowError(MainConnection->lastError(), QString(), this);
        return;
    }
    if (posted.toInt() == 0) {
        ShowMessage(QStringLiteral("您所查询的月份没有进行过折旧！"));
        return;
    }
    const NodeReportEngine e = engine();
    // Copied before the build so that the rows and built_ refer to the same month, even if period_
    // changes meanwhile. The frame refuses the tree, the toolbar and closing during a build, but
    // makes no such promise for the period lists.
    const QString period = period_;
    // The lambda captures locals by reference, so it depends on runBusy calling it before
    // returning.
    runBusy(1, [&](const RowStep& step) {
        NodeReportTable table;
        QString error;
        // Cleared before the build, so a failed one leaves an empty grid and not the rows of the
        // previous node under the new selection.
        fpSpread1->setMaxRows(0);
        if (!BuildDepreciationTable(e, period, idPath, withBelow(), &table, &error, step)) {
            ShowError(error, QString(), this);
            return;
        }
        fillGrid(table);
        // Reached after a successful build alone, since the print header names this month as the
        // one the rows belong to.
        built_ = period;
    });
}

// Handles the member's own keys; "exit" is dealt with by the frame and other keys fall through
// without effect.
void frm_Rpt_Balance::toolbarClicked(const QString& key)
{
    if (key == QLatin1String("print")) {
        frm_Prt_PrintView view(this);
        view.inPPRptTitle = inLanguage("固定资产折旧计算表", "Asset month report");
        // The period the rows were computed for, not what the lists show now.
        view.inPPRptHeaderMiddle = inLanguage("计算日期：", "YearMonth") + (built_.isEmpty() ? period_ : built_)
                                 + QString(42, u' ');
        view.inPPSpreadGrid = fpSpread1;
        // Passes keepRows as true so that laying out the header does not empty the preview's grid.
        LayoutDepreciationGrid(*view.fpSpread1, true);
        // The view lives on the stack, which works because the preview is modal: showPreview
        // returns after it has been closed.
        showPreview(view);
    } else if (key == QLatin1String("export")) {
        ExportSpreadToExcel(*fpSpread1, true);
    }
}

// --- change reports ---------------------------------------------------------------------

frm_Rpt_AssetDetailMonth::frm_Rpt_AssetDetailMonth(QWidget* parent)
    : frm_Rpt_AssetDetailMonth(movementMember(false), parent)
{
    // Both pickers open on the first day of the current month, so the default range is that single
    // month.
    const QDate first = BoundsOfMonth(reportToday().year(), reportToday().month()).first;
    DTPicker1 = monthPicker("DTPicker1", Frame1, first);
    Label3 = new QLabel(QStringLiteral("--"), Frame1);
    Label3->setObjectName(QStringLiteral("Label3"));
    DTPicker2 = monthPicker("DTPicker2", Frame1, first);
    periodRow()->addWidget(DTPicker1);
    periodRow()->addWidget(Label3);
    periodRow()->addWidget(DTPicker2);
    periodRow()->addStretch(1);
    Label2->setText(inLanguage("统计年月", "Statistics"));
    printTitle_ = inLanguage("资产分类变动表", "Asset month report");
    finishLoad();
}

frm_Rpt_AssetDetailMonth::frm_Rpt_AssetDetailMonth(ReportTreeMember member, QWidget* parent)
    : ReportTreeFrame(std::move(member), parent)
{
    // Holds what the monthly and yearly forms share. It leaves finishLoad to each form's own
    // constructor, because the period controls differ and must be added first.
    BuildMovementHeader(*fpSpread1, false);
    if (IsEnglish)
        Frame1->setTitle(QStringLiteral("Base Info"));
}

// Column 1 is the label, followed by four pairs of quantity and amount: 2-3 opening, 4-5 increase,
// 6-7 decrease, 8-9 closing. Used for the screen grid and, with keepRows, for the preview's grid.
void frm_Rpt_AssetDetailMonth::BuildMovementHeader(SpreadGrid& grid, bool keepRows)
{
    startGrid(grid, keepRows, 9, 2);
    setSpanningHeader(grid, 0, QString());
    setSpanningHeader(grid, 1, inLanguage("统计项目", "TotalType"));
    const QStringList sub = {inLanguage("数量", "Num"), inLanguage("金额", "Money")};
    setHeaderGroup(grid, 2, 2, inLanguage("期初结存", "Start"), sub);
    setHeaderGroup(grid, 4, 2, inLanguage("本期增加", "Add"), sub);
    setHeaderGroup(grid, 6, 2, inLanguage("本期减少", "Decrease"), sub);
    setHeaderGroup(grid, 8, 2, inLanguage("期末结存", "End"), sub);
    grid.setColWidth(1, 15);
    for (int c = 2; c <= 9; ++c) {
        // Quantities sit in the even columns and show no decimals; amounts sit in the odd ones and
        // show Money::places decimals. Inserting a single column would break this rule for the
        // columns after it.
        if (c % 2 == 0) {
            grid.setColWidth(c, 6);
            grid.setTypeNumber(c, -1, 0);
        } else {
            grid.setColWidth(c, 11);
            grid.setHAlign(c, -1, HAlign::Right);
            grid.setShownDecimals(c, Money::places);
            grid.sheet().setValueKind(c, ValueKind::Number); // amounts, exported as numbers
        }
    }
}

// Overridden by the yearly form, which never creates DTPicker1 or DTPicker2. Shared code must
// therefore ask startMonth() and endMonth() and not read the pickers.
QDate frm_Rpt_AssetDetailMonth::startMonth() const
{
    return DTPicker1->date();
}

QDate frm_Rpt_AssetDetailMonth::endMonth() const
{
    return DTPicker2->date();
}

// Takes the dates as arguments so that the same wording serves a range already built and one
// merely chosen, for example "2024-01～2024-03".
QString frm_Rpt_AssetDetailMonth::headerMiddle(const QDate& start, const QDate& end) const
{
    return inLanguage("统计年月：", "YearMonth") + start.toString(QStringLiteral("yyyy-MM")) + QStringLiteral("～")
         + end.toString(QStringLiteral("yyyy-MM")) + QString(30, u' ');
}

// Prefers the range the rows were built for, as the pickers may have moved since. builtStart_ is
// invalid until a build succeeds, and both ends are set together, so testing one is enough.
QString frm_Rpt_AssetDetailMonth::printHeaderMiddle() const
{
    return builtStart_.isValid() ? headerMiddle(builtStart_, builtEnd_) : headerMiddle(startMonth(), endMonth());
}

// Also serves the yearly form through the virtual startMonth() and endMonth(). Both dates are read
// once before the build, and the same copies go into builtStart_ and builtEnd_ after success, so
// the printed range matches the rows.
void frm_Rpt_AssetDetailMonth::nodeClicked(const QString&, const QString& idPath)
{
    const NodeReportEngine e = engine();
    const QDate start = startMonth();
    const QDate end = endMonth();
    runBusy(1, [&](const RowStep& step) {
        NodeReportTable table;
        QString error;
        fpSpread1->setMaxRows(0);
        if (!BuildMovementReport(e, start, end, idPath, withBelow(), &table, &error, step)) {
            ShowError(error, QString(), this);
            return;
        }
        fillGrid(table);
        builtStart_ = start;
        builtEnd_ = end;
    });
}

// Shared with the yearly form, which supplies its own printTitle_ and its own headerMiddle, so no
// case for it is needed here.
void frm_Rpt_AssetDetailMonth::toolbarClicked(const QString& key)
{
    if (key == QLatin1String("print")) {
        frm_Prt_PrintView view(this);
        view.inPPRptTitle = printTitle_;
        view.inPPRptHeaderMiddle = printHeaderMiddle();
        view.inPPSpreadGrid = fpSpread1;
        BuildMovementHeader(*view.fpSpread1, true);
        showPreview(view);
    } else if (key == QLatin1String("export")) {
        ExportSpreadToExcel(*fpSpread1, true);
    }
}

frm_Rpt_AssetDetailYear::frm_Rpt_AssetDetailYear(QWidget* parent)
    : frm_Rpt_AssetDetailMonth(movementMember(true), parent)
{
    cmbfYear = yearList("cmbfYear", Frame1, 1950, 2100, reportToday().year());
    periodRow()->addWidget(cmbfYear);
    periodRow()->addStretch(1);
    Label2->setText(inLanguage("统计年份", "Statistics"));
    printTitle_ = inLanguage("资产分类变动年报表", "Asset month report");
    // Called here and not in the shared constructor, since startMonth() and endMonth() read
    // cmbfYear, which has to exist first.
    finishLoad();
}

// Together with endMonth() this turns a year into a month range: 2024 becomes 2024-01-01 to
// 2024-12-01, and the inherited nodeClicked then builds it like any other range.
QDate frm_Rpt_AssetDetailYear::startMonth() const
{
    return QDate(cmbfYear->currentText().toInt(), 1, 1);
}

// The first of December, not the last day of the year: the end names a month, just as the monthly
// form's pickers start on the first.
QDate frm_Rpt_AssetDetailYear::endMonth() const
{
    return QDate(cmbfYear->currentText().toInt(), 12, 1);
}

// The end date can be ignored because both ends come from the same cmbfYear entry.
QString frm_Rpt_AssetDetailYear::headerMiddle(const QDate& start, const QDate&) const
{
    return inLanguage("统计年份：", "YearMonth") + QString::number(start.year()) + QStringLiteral("年")
         + QString(42, u' ');
}

// --- increase and decrease ----------------------------------------------------------------

frm_Rpt_AssetAddDecReport::frm_Rpt_AssetAddDecReport(QWidget* parent) : ReportTreeFrame(addDecMember(), parent)
{
    BuildAddDecHeader(*fpSpread1, false);
    DTPicker1 = monthPicker("DTPicker1", Frame1, BoundsOfMonth(reportToday().year(), reportToday().month()).first);
    periodRow()->addWidget(DTPicker1);
    periodRow()->addStretch(1);
    Label2->setText(QStringLiteral("统计日期"));
    finishLoad();
}

// The 14 columns are the label, five for original value (2-6), four for accumulated depreciation
// (7-10) and four for net value (11-14). Original value has one more because transfers from
// construction in progress stand apart from other increases. A new column means adjusting the
// total, the group starts and widths together.
void frm_Rpt_AssetAddDecReport::BuildAddDecHeader(SpreadGrid& grid, bool keepRows)
{
    startGrid(grid, keepRows, 14, 2);
    setSpanningHeader(grid, 0, QString());
    setSpanningHeader(grid, 1, QStringLiteral("类别"));
    setHeaderGroup(grid, 2, 5, QStringLiteral("原值"),
                   {QStringLiteral("期初"), QStringLiteral("在建工程转入"), QStringLiteral("增加"), QStringLiteral("减少"),
                    QStringLiteral("期末")});
    const QStringList four = {QStringLiteral("期初"), QStringLiteral("增加"), QStringLiteral("减少"), QStringLiteral("期末")};
    setHeaderGroup(grid, 7, 4, QStringLiteral("累计折旧"), four);
    setHeaderGroup(grid, 11, 4, QStringLiteral("净值"), four);
    const double widths[] = {15, 10, 9, 9, 8, 10, 9, 8, 8, 9, 9, 8, 8, 9};
    for (int c = 1; c <= 14; ++c) {
        grid.setColWidth(c, widths[c - 1]);
        if (c > 1) {
            grid.setHAlign(c, -1, HAlign::Right);
            grid.setShownDecimals(c, Money::places);
            grid.sheet().setValueKind(c, ValueKind::Number); // amounts, exported as numbers
        }
    }
    // A caption wider than its column ("在建工程转入") widens it, on screen and on
    // paper: broken over two lines it would read as two terms.
    grid.widenColumnsToContent();
}

// Names the month of the last successful build, or the picker's month when nothing has been built
// yet.
QString frm_Rpt_AssetAddDecReport::printHeaderMiddle() const
{
    const QDate month = built_.isValid() ? built_ : DTPicker1->date();
    return inLanguage("统计日期：", "YearMonth") + month.toString(QStringLiteral("yyyy-MM")) + QString(42, u' ');
}

// Works on a single month, copied before the build and stored in built_ after success, so the
// printed month stays that of the rows when the picker is changed later.
void frm_Rpt_AssetAddDecReport::nodeClicked(const QString&, const QString& idPath)
{
    const NodeReportEngine e = engine();
    const QDate month = DTPicker1->date();
    runBusy(1, [&](const RowStep& step) {
        NodeReportTable table;
        QString error;
        fpSpread1->setMaxRows(0);
        if (!BuildAddDecReport(e, month, idPath, withBelow(), &table, &error, step)) {
            ShowError(error, QString(), this);
            return;
        }
        fillGrid(table);
        built_ = month;
    });
}

void frm_Rpt_AssetAddDecReport::toolbarClicked(const QString& key)
{
    if (key == QLatin1String("print")) {
        frm_Prt_PrintView view(this);
        view.inPPRptTitle = inLanguage("固定资产增减变动表", "Asset month report");
        view.inPPRptHeaderMiddle = printHeaderMiddle();
        view.inPPSpreadGrid = fpSpread1;
        BuildAddDecHeader(*view.fpSpread1, true);
        // Landscape because this grid is much wider: its columns start at 129 width units in
        // total, against 83 in the change reports.
        view.fpSpread1->setPrintOrientation(PrintOrientation::Landscape);
        showPreview(view);
    } else if (key == QLatin1String("export")) {
        ExportSpreadToExcelConfirm(*fpSpread1);
    }
}

} // namespace temvora
