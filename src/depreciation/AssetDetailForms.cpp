// The asset detail report, the will-quit browse and the will-quit list.
#include "depreciation/AssetDetailForms.h"

#include "controls/ComboPicker.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "depreciation/AssetDetailQueries.h"
#include "formkit/FormResize.h"
#include "formkit/GridTheme.h"
#include "formkit/KeyFilter.h"
#include "formkit/Theme.h"
#include "formkit/ToolbarMode.h"
#include "grid/ExcelExport.h"
#include "grid/SpreadGrid.h"
#include "grid/mod_SpreadGrid.h"
#include "labels/LabelPrintWindow.h"
#include "register/DepreciationMonths.h"
#include "reportdef/RptSetGrid.h"
#include "reportdef/frm_Prt_PrintView.h"
#include "search/TAVIXuclAssetSearch.h"
#include "search/frm_Comm_AdvanceSearch.h"
#include "security/Rights.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace temvora {

namespace {

using Dim = ReportDimension;
// Ties together the grid's columns, the fill, the export and the advanced search dialog of both
// will-quit forms. They are all handed this one key, so a search term, a column and an exported
// field come from the same definition.
const char* const WillQuitKey = "RS05000041";
const char* const WillQuitTitle = "待报废固定资产明细表";

// Gives the first day of the current month, by the server's clock when it answers and by the local
// clock otherwise. With a server date of 2024-03-17 the result is 2024-03-01.
QDate detailToday()
{
    const std::optional<QDateTime> now = GetServerNow();
    const QDate d = now ? now->date() : QDate::currentDate();
    return QDate(d.year(), d.month(), 1);
}

// The picker shows year and month, but its value is still a whole date with a day in it. Code that
// reads it has to drop the day, either by setting it to 1 or by formatting as yyyy-MM.
QDateEdit* detailMonthPicker(const char* name, QWidget* parent, const QDate& date)
{
    auto* p = new QDateEdit(date, parent);
    p->setObjectName(QString::fromLatin1(name));
    p->setDisplayFormat(QStringLiteral("yyyy-MM"));
    p->setCalendarPopup(true);
    return p;
}

// Measures text in narrow-character units: a UTF-16 unit from U+2E80 upwards, where the CJK blocks
// begin, counts two. So "资产类别" and "Category" both measure 8. A character stored as a surrogate
// pair is two such units and counts four.
qsizetype detailTextWidth(const QString& text)
{
    qsizetype n = 0;
    for (const QChar ch : text)
        n += ch.unicode() >= 0x2E80 ? 2 : 1;
    return n;
}

// Describes the form to the ReportTreeFrame constructor, so it has to be a free function: no
// member of the form exists yet at that point. The toolbar keys are the strings toolbarClicked
// compares, so a key renamed here must be renamed there too.
ReportTreeMember detailMember()
{
    ReportTreeMember m;
    m.formName = QStringLiteral("frm_Rpt_AssetDetail");
    m.caption = m.title = QStringLiteral("资产分类明细报表");
    m.englishCaption = m.englishTitle = QStringLiteral("Asset Detail Report");
    m.rightsKey = QStringLiteral("mnuAssetDetailReport");
    m.options = {Dim::Category, Dim::Department, Dim::StoreSite};
    m.totalBox = false;
    m.siblingsById = false;
    m.confirmCtrlEnd = false;
    m.toolbar = {{QStringLiteral("search"), QStringLiteral("查询"), QStringLiteral("Search")},
                 {QStringLiteral("print"), QStringLiteral("打印"), QStringLiteral("Print")},
                 {QStringLiteral("export"), QStringLiteral("导出"), QStringLiteral("Export")},
                 {QStringLiteral("exit"), QStringLiteral("退出"), QStringLiteral("Exit")}};
    return m;
}

// Same role as detailMember, with department as the first option instead of category. All four
// captions get one Chinese text, so the browse is titled alike in both languages.
ReportTreeMember browseMember()
{
    ReportTreeMember m;
    m.formName = QStringLiteral("frm_Rpt_WillQuitBrowse");
    m.caption = m.title = m.englishCaption = m.englishTitle = QStringLiteral("待报废固定资产浏览");
    m.rightsKey = QStringLiteral("mnuWillQuitBrowse");
    m.options = {Dim::Department, Dim::StoreSite, Dim::Category};
    m.totalBox = false;
    m.siblingsById = false;
    m.confirmCtrlEnd = false;
    m.enterMovesFocus = false;
    m.optionClickListsRoot = true;
    m.toolbar = {{QStringLiteral("print"), QStringLiteral("打印"), QStringLiteral("Print")},
                 {QStringLiteral("export"), QStringLiteral("导出"), QString()},
                 {QStringLiteral("exit"), QStringLiteral("退出"), QStringLiteral("Exit")}};
    return m;
}

// The end-of-depreciation month is what the list is about, so its column is
// headed as the date the asset falls due, the same in both languages and in every
// state of the grid: empty at the start, after a search of either kind.
void headWillQuitDateColumn(SpreadGrid& grid)
{
    // The column is looked up by id because its position comes from the report definition. If the
    // definition has no such column, the guard leaves every header as it is.
    const int col = grid.findColById(QStringLiteral("dfenddepreciationtime"));
    if (col > 0)
        grid.setHeaderText(col, QStringLiteral("待报废日期"));
}

// The empty grid with the definition's columns.
void layOutWillQuitGrid(SpreadGrid& grid)
{
    ReportFillOptions o;
    // The condition 1=2 is false for every row, so the fill brings the columns and no data.
    FillGridFromReportSet(grid, QString::fromLatin1(WillQuitKey), QStringLiteral(" where 1=2"), o);
    headWillQuitDateColumn(grid);
}

// Fills the grid from the definition and the where part; the statement run, or an
// empty one after a failure (which the fill has shown).
BoundStatement fillWillQuitGrid(SpreadGrid& grid, const BoundStatement& where)
{
    ReportFillOptions o;
    o.totals = true;
    const ReportFillResult r = FillGridFromReportSet(grid, QString::fromLatin1(WillQuitKey), where, o);
    // Runs after the fill, when the columns are in place, and also after a failed one, so the
    // heading does not depend on the outcome.
    headWillQuitDateColumn(grid);
    // The caller stores this as LastQuery, which is what the export gets. Returning an empty
    // statement on failure keeps the previous search's statement from being exported under the new
    // search.
    return r.ok ? r.bound() : BoundStatement();
}

// Only the months of the two dates count. March to May 2024 gives "统计年月：2024-03～2024-05" followed
// by the 83 spaces.
QString willQuitHeaderMiddle(const QDate& first, const QDate& last)
{
    return Tr2("统计年月：", "YearMonth") + first.toString(QStringLiteral("yyyy-MM")) + QStringLiteral("～")
         + last.toString(QStringLiteral("yyyy-MM")) + QString(83, u' ');
}

// The view lives on this function's stack, so the show callback must be done with it before it
// returns; a callback that kept the reference would be left with a dead object.
void printWillQuit(QWidget* parent, SpreadGrid* grid, const WillQuitState& s, const QString& headerMiddle,
                   const std::function<void(frm_Prt_PrintView&)>& show)
{
    frm_Prt_PrintView view(parent);
    view.inPPRptTitle = QString::fromUtf8(WillQuitTitle);
    // The where text and its bound values travel as two fields and must come from the same
    // statement, or the placeholders and the values would no longer match.
    view.inPPWhereString = s.WhereText.text;
    view.inPPWhereValues = s.WhereText.values;
    view.inPPRptHeaderMiddle = headerMiddle;
    view.inPPisTotal = true;
    view.inPPSpreadGrid = grid;
    view.fpSpread1->setPrintOrientation(PrintOrientation::Landscape);
    // Column and type stay 0 until the user sorts by a header click; trackUserSort then fills them
    // in.
    view.inSortCol = s.SortColumn;
    view.inSortType = s.SortType;
    show(view);
}

// The connection uses the owner as its context, so it ends when the owner is destroyed. The state
// is captured as a bare pointer and must live as long as the owner; both callers pass their own
// state_ member.
void trackUserSort(SpreadGrid* grid, QObject* owner, WillQuitState* s)
{
    QObject::connect(grid, &SpreadGrid::afterUserSort, owner, [grid, s](int col) {
        s->SortColumn = col;
        // The cast keeps the low 16 bits as a signed number, so an indicator of 65535 is stored as
        // -1.
        s->SortType = int(qint16(grid->sortIndicator(col)));
    });
}

} // namespace

// --- asset detail report --------------------------------------------------------------

frm_Rpt_AssetDetail::frm_Rpt_AssetDetail(QWidget* parent) : ReportTreeFrame(detailMember(), parent)
{
    const QDate first = detailToday();
    DTPicker1 = detailMonthPicker("DTPicker1", Frame1, first);
    Label3 = new QLabel(QStringLiteral("--"), Frame1);
    Label3->setObjectName(QStringLiteral("Label3"));
    // The end month is not part of the period, so the default is one month later than the start.
    // Opened in March 2024, the pickers show 2024-03 and 2024-04 and the report covers March.
    DTPicker2 = detailMonthPicker("DTPicker2", Frame1, first.addMonths(1));
    periodRow()->addWidget(DTPicker1);
    periodRow()->addWidget(Label3);
    periodRow()->addWidget(DTPicker2);
    periodRow()->addStretch(1);
    Label2->setText(Tr2("统计年月", "YearMonth"));
    finishLoad();
}

BoundStatement frm_Rpt_AssetDetail::BuildAssetDetailWhere(const QString& nodePath) const
{
    AssetDetailRequest r;
    r.dimension = dimension();
    r.nodePath = nodePath;
    // The pickers hold whole dates; the period runs from the first of one month.
    r.start = QDate(DTPicker1->date().year(), DTPicker1->date().month(), 1);
    // The query compares with "less than" this day, which leaves the whole end month out. Pickers
    // at 2024-01 and 2024-04 cover January to March; the same month in both gives an empty period
    // and no rows.
    r.end = QDate(DTPicker2->date().year(), DTPicker2->date().month(), 1);
    r.filters = filters();
    // The namespace is spelled out because the member function of the same name would otherwise
    // hide the free one.
    return temvora::BuildAssetDetailWhere(MainConnection->dialect(), r);
}

bool frm_Rpt_AssetDetail::FillAssetDetailGrid(const BoundStatement& where)
{
    // Clearing before the query runs is what leaves the grid empty on a failure; otherwise the
    // previous node's rows would stay under the new selection.
    fpSpread1->setMaxRows(0);
    const BoundStatement s = AssetDetailStatement(where);
    Recordset rs = MainConnection->query(s.text, s.values);
    if (!rs.isOpen()) {
        ShowError(rs.error(), QString(), this);
        return false;
    }
    // Takes the headers from the result's column names. SetAssetDetailCaptions recognises the
    // columns by those names, so it has to come after this bind.
    fpSpread1->bindRecordset(rs, SpreadModel::BindHeaders::FromResult);
    SetAssetDetailCaptions();
    return true;
}

// Replaces each raw column name in the header with its caption, sets the money columns to currency
// and fits the widths. It must run once per bind: a second run would find captions instead of
// column names, match nothing and head every column "UnKnow".
void frm_Rpt_AssetDetail::SetAssetDetailCaptions()
{
    struct Caption { const char* column; const char* zh; const char* en; bool money; };
    // The names must equal the columns and aliases selected by AssetDetailStatement. A column
    // added there needs a row here, or it shows the fallback caption.
    static const Caption captions[] = {
        {"fStyleName", "资产类别", "Category", false},        {"fModSpec", "资产名称", "Item Description", false},
        {"fAddNumTotal", "增加数量", "Number Increase", false}, {"fAddMoneyTotal", "增加金额", "Value Increase", true},
        {"fDeNumTotal", "减少数量", "Number Decrease", false},  {"fDeMoneyTotal", "减少金额", "Value Decrease", true}};
    for (int c = 1; c <= fpSpread1->maxCols(); ++c) {
        const QString header = fpSpread1->headerText(c);
        QString text = QStringLiteral("UnKnow");
        for (const Caption& k : captions) {
            // Case is ignored because some databases fold unquoted column names to one case.
            if (header.compare(QLatin1String(k.column), Qt::CaseInsensitive) != 0)
                continue;
            text = Tr2(k.zh, k.en);
            if (k.money)
                fpSpread1->setCellType(c, -1, CellType::Currency);
        }
        fpSpread1->setHeaderText(c, text);
        // Wide enough for the caption and the texts shown (a wide character
        // counts two), so that neither is cut.
        qsizetype widest = detailTextWidth(text);
        // Only the first 500 rows are measured, which bounds the cost on a large result; a longer
        // text further down does not widen the column.
        for (int r = 1; r <= std::min(fpSpread1->maxRows(), 500); ++r)
            widest = std::max(widest, detailTextWidth(fpSpread1->getText(c, r)));
        // The two extra units are a margin: a widest text of 20 units gives a width of 22.
        fpSpread1->setColWidth(c, double(widest) + 2);
    }
}

void frm_Rpt_AssetDetail::nodeClicked(const QString&, const QString& idPath)
{
    const BoundStatement where = BuildAssetDetailWhere(idPath);
    // The lambda holds the where part by reference, so it has to run before this function returns.
    runBusy(1, [&](const RowStep&) { FillAssetDetailGrid(where); });
}

void frm_Rpt_AssetDetail::toolbarClicked(const QString& key)
{
    if (key == QLatin1String("print")) {
        frm_Prt_PrintView view(this);
        view.inPPRptTitle = Tr2("资产分类明细报表", "Asset Detail Report");
        view.inPPSpreadGrid = fpSpread1;
        showPreview(view);
    } else if (key == QLatin1String("export")) {
        // The export works from the grid itself here, whereas the will-quit forms hand over the
        // statement of their last search.
        ExportSpreadToExcel(*fpSpread1, false);
    }
}

// --- will-quit browse -----------------------------------------------------------------

frm_Rpt_WillQuitBrowse::frm_Rpt_WillQuitBrowse(QWidget* parent) : ReportTreeFrame(browseMember(), parent)
{
    // The base's option frame gives up the name "Frame1" because the new frame around the grid
    // takes it below; otherwise a lookup by object name would meet two of them.
    Frame1->setObjectName(QStringLiteral("Frame2"));
    const QDate first = detailToday();
    DTPicker1 = detailMonthPicker("DTPicker1", Frame1, first);
    auto* dash = new QLabel(QStringLiteral("--"), Frame1);
    // Both ends are included in the browse's condition, so the same month twice covers the current
    // month, unlike the asset detail report, whose end lies one month later.
    DTPicker2 = detailMonthPicker("DTPicker2", Frame1, first);
    periodRow()->addWidget(DTPicker1);
    periodRow()->addWidget(dash);
    periodRow()->addWidget(DTPicker2);
    periodRow()->addStretch(1);
    Label2->setText(QStringLiteral("到期日期"));
    // The grid sits in its own frame "资产信息".
    GridFrame = new QGroupBox(Tr2("资产信息", "Assets Information"), this);
    GridFrame->setObjectName(QStringLiteral("Frame1"));
    // The frame takes the grid's place in the form, so it inherits the grid's Tag and geometry.
    // Both are read before the grid goes into the layout, which from then on decides the grid's
    // size; the grid's own Tag is cleared afterwards.
    GridFrame->setProperty("Tag", fpSpread1->property("Tag"));
    GridFrame->setGeometry(fpSpread1->geometry());
    auto* inside = new QVBoxLayout(GridFrame);
    inside->setContentsMargins(4, 4, 4, 4);
    // Adding the grid to this layout also makes it a child of GridFrame.
    inside->addWidget(fpSpread1);
    fpSpread1->setProperty("Tag", QVariant());
    // Its rows can be sorted by a header click, and the printout keeps that order.
    fpSpread1->setUserColActionSort(true);
    layOutWillQuitGrid(*fpSpread1);
    trackUserSort(fpSpread1, this, &state_);
    finishLoad();
    cmdSearchDepartment->setEnabled(false);
}

// Moving the pickers after a search does not change the printed period. Rows searched for 2024-03
// still print that month when the pickers have since gone to 2024-06.
QString frm_Rpt_WillQuitBrowse::printHeaderMiddle() const
{
    // The months of the rows shown; before any search, the pickers.
    return searchedFirst_.isValid() ? willQuitHeaderMiddle(searchedFirst_, searchedLast_)
                                    : willQuitHeaderMiddle(DTPicker1->date(), DTPicker2->date());
}

void frm_Rpt_WillQuitBrowse::nodeClicked(const QString&, const QString& idPath)
{
    // The request is a snapshot of the pickers and filters. The where part and the remembered
    // months both come from it, so the printed header matches the condition that was run.
    WillQuitBrowseRequest r;
    r.dimension = dimension();
    r.nodePath = idPath;
    r.first = DTPicker1->date();
    r.last = DTPicker2->date();
    r.filters = filters();
    const BoundStatement where = WillQuitBrowseWhere(r);
    runBusy(1, [&](const RowStep&) {
        state_.WhereText = where;
        // Empty after a failed fill, while WhereText already holds the new condition.
        state_.LastQuery = fillWillQuitGrid(*fpSpread1, where);
        searchedFirst_ = r.first;
        searchedLast_ = r.last;
    });
}

void frm_Rpt_WillQuitBrowse::toolbarClicked(const QString& key)
{
    if (key == QLatin1String("print"))
        printWillQuit(this, fpSpread1, state_, printHeaderMiddle(), showPreview);
    else if (key == QLatin1String("export"))
        ExportToExcel(state_.LastQuery, QString::fromLatin1(WillQuitKey));
}

// --- will-quit list ---------------------------------------------------------------------

frm_Rpt_WillQuit::frm_Rpt_WillQuit(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frm_Rpt_WillQuit"));
    setWindowTitle(QString::fromUtf8(WillQuitTitle));
    // Each default runs its window modally and returns once it is closed. The callers rely on
    // that, since they destroy the window right after the call; a replacement must not keep the
    // reference.
    showPreview = [](frm_Prt_PrintView& view) { view.exec(); };
    runAdvanced = [](frm_Comm_AdvanceSearch& dialog) { return dialog.exec() == QDialog::Accepted; };
    showLabels = [](labels::frmPrint& window) { window.exec(); };

    auto* outer = new QVBoxLayout(this);
    auto* bars = new QHBoxLayout;
    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const auto& [key, caption] : {std::pair{"print", "打印"}, {"export", "导出"}, {"exit", "退出"}}) {
        // The key is copied into each button's lambda as its own QString, so the handler does not
        // depend on the loop variable.
        QAction* a = AddToolbarButton(Toolbar1, QString::fromLatin1(key), QString::fromUtf8(caption));
        connect(a, &QAction::triggered, this, [this, k = QString::fromLatin1(key)] { Toolbar1_ButtonClick(k); });
    }
    Toolbar2 = new QToolBar(this);
    Toolbar2->setObjectName(QStringLiteral("Toolbar2"));
    Toolbar2->setToolButtonStyle(Qt::ToolButtonTextOnly);
    Toolbar2->setProperty("Tag", QStringLiteral("#left"));
    QAction* label = AddToolbarButton(Toolbar2, QStringLiteral("PrintLabel"),
                                      IsEnglish ? QStringLiteral("Barcode Print") : QStringLiteral("条码打印"));
    connect(label, &QAction::triggered, this, [this] { Toolbar2_ButtonClick(QStringLiteral("PrintLabel")); });
    bars->addWidget(Toolbar1);
    bars->addStretch(1);
    bars->addWidget(Toolbar2);
    outer->addLayout(bars);
    SetButtonToolbarLook(Toolbar1);
    SetButtonToolbarLook(Toolbar2);

    lblTitle = new QLabel(QString::fromUtf8(WillQuitTitle), this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setAlignment(Qt::AlignCenter);
    QFont big = lblTitle->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    lblTitle->setFont(big);
    outer->addWidget(lblTitle);

    Frame2 = new QGroupBox(this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setProperty("Tag", QStringLiteral("#width"));
    auto* searchRow = new QHBoxLayout(Frame2);
    TAVIXuclWillQuitSearch1 = new TAVIXuclWillQuitSearch(Frame2);
    TAVIXuclWillQuitSearch1->setObjectName(QStringLiteral("TAVIXuclWillQuitSearch1"));
    searchRow->addWidget(TAVIXuclWillQuitSearch1, 1);
    auto* buttons = new QVBoxLayout;
    imgSearch = new QPushButton(QStringLiteral("查询"), Frame2);
    imgSearch->setObjectName(QStringLiteral("imgSearch"));
    imgAdvance = new QPushButton(QStringLiteral("高级查询"), Frame2);
    imgAdvance->setObjectName(QStringLiteral("imgAdvance"));
    for (QPushButton* b : {imgSearch, imgAdvance}) {
        b->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    searchRow->addLayout(buttons);
    outer->addWidget(Frame2);
    connect(imgSearch, &QPushButton::clicked, this, [this] { imgSearch_Click(); });
    connect(imgAdvance, &QPushButton::clicked, this, [this] { imgAdvance_Click(); });

    Frame1 = new QGroupBox(QStringLiteral("查询结果"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setProperty("Tag", QStringLiteral("#width#height"));
    auto* inside = new QVBoxLayout(Frame1);
    fpSpread1 = new SpreadGrid(Frame1);
    fpSpread1->setObjectName(QStringLiteral("fpSpread1"));
    inside->addWidget(fpSpread1);
    outer->addWidget(Frame1, 1);
    trackUserSort(fpSpread1, this, &state_);

    TAVIXuclWillQuitSearch1->outFFInitMe();
    layOutWillQuitGrid(*fpSpread1);
    ApplyOperateAuth(this, QStringLiteral("mnuWillQuitRpt"));
    // No rows are handed to label printing before a search has chosen them.
    label->setEnabled(false);
    ApplyFormTheme(this);
    SetGridTheme(fpSpread1);
    InstallKeyFilters(this);
    // Reaches the child widgets that exist at this moment, at every depth, so it must stay after
    // all of them are created. The filter is needed because input fields may use up Enter or
    // Ctrl+End before the form's own key handler sees them.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    new AnchorResizer(this);
    resize(980, 640);
}

// Both kinds of search end here, so the where part, the statement run and the searched flag change
// together.
void frm_Rpt_WillQuit::fill(const BoundStatement& where)
{
    state_.WhereText = where;
    state_.LastQuery = fillWillQuitGrid(*fpSpread1, where);
    // Means that WhereText comes from a search, not that rows were found: it is set after a failed
    // fill as well.
    searched_ = true;
    if (QAction* label = ToolbarButton(Toolbar2, QStringLiteral("PrintLabel")))
        label->setEnabled(true);
}

void frm_Rpt_WillQuit::imgSearch_Click()
{
    if (!MainConnection)
        return;
    // The button stays disabled until the search ends, so a second click cannot start another one;
    // both outcomes below lead to the lines that restore button and cursor.
    imgSearch->setEnabled(false);
    setCursor(Qt::WaitCursor);
    // The panel's terms name the view's columns directly, their values bound.
    const AssetQueryCondition c = TAVIXuclWillQuitSearch1->condition(QString());
    // A wrong entry in the panel is shown and nothing else happens: the grid and the state keep
    // the last search, so print and export still belong to the rows on screen.
    if (!c.error.isEmpty())
        ShowError(c.error, QString(), this);
    else
        fill(WillQuitPanelWhere(c.statement));
    unsetCursor();
    imgSearch->setEnabled(true);
}

void frm_Rpt_WillQuit::imgAdvance_Click()
{
    if (!MainConnection)
        return;
    // The dialog is deleted when this function returns instead of staying with its parent form
    // until that closes. Its condition must therefore be read before then.
    std::unique_ptr<frm_Comm_AdvanceSearch> dialog(frm_Comm_AdvanceSearch::create(this));
    dialog->inPPrptSetID = QString::fromLatin1(WillQuitKey);
    // Either sign of a cancel is enough, and the grid and state stay as they were. An accepted
    // dialog with no condition does go on, and the fill is then limited by the user's scope alone.
    if (!runAdvanced(*dialog) || dialog->outPPIsCancel)
        return;
    fill(WillQuitAdvancedWhere(dialog->outPPCondition));
}

QString frm_Rpt_WillQuit::printHeaderMiddle() const
{
    return willQuitHeaderMiddle(TAVIXuclWillQuitSearch1->DTPicker1->date(), TAVIXuclWillQuitSearch1->DTPicker2->date());
}

void frm_Rpt_WillQuit::Toolbar1_ButtonClick(const QString& key)
{
    const QString k = key.toLower();
    if (k == QLatin1String("print"))
        printWillQuit(this, fpSpread1, state_, printHeaderMiddle(), showPreview);
    else if (k == QLatin1String("export"))
        ExportToExcel(state_.LastQuery, QString::fromLatin1(WillQuitKey));
    else if (k == QLatin1String("exit"))
        close();
}

void frm_Rpt_WillQuit::Toolbar2_ButtonClick(const QString& key)
{
    // The button is registered as "PrintLabel", so the key is lowered before the comparison.
    if (key.toLower() == QLatin1String("printlabel"))
        PrintWillQuitLabels();
}

void frm_Rpt_WillQuit::PrintWillQuitLabels()
{
    // Before the first search nothing has been chosen: no rows.
    if (!searched_ || !MainConnection)
        return;
    // Queries v_WillQuit again with the last search's condition and values instead of reading the
    // grid. The labels follow the order in that text, not a sort made by a header click.
    const BoundStatement s = WillQuitLabelStatement(state_.WhereText);
    Recordset rs = MainConnection->query(s.text, s.values);
    if (!rs.isOpen()) {
        ShowError(rs.error(), QString(), this);
        return;
    }
    labels::frmPrint window(this);
    window.SetDataSource(rs);
    // The window and the recordset are both local, so the callback has to finish with them before
    // it returns.
    showLabels(window);
}

bool frm_Rpt_WillQuit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Keys on the numeric pad carry the keypad modifier. Without masking it, the pad's Enter
        // would fail the test for no modifiers and its End the test for Ctrl alone.
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if (key->key() == Qt::Key_End && mods == Qt::ControlModifier) {
            close();
            // Reporting the event as handled keeps it from the field, where Ctrl+End would move
            // the cursor, and from the form's keyPressEvent, which would close a second time.
            return true;
        }
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter moves on from text fields, combo boxes and spin boxes, date pickers among them.
        // Buttons and the grid are left out and keep their own use of the key.
        if (enter && mods == Qt::NoModifier
            && (qobject_cast<QLineEdit*>(watched) || qobject_cast<QComboBox*>(watched)
                || qobject_cast<QAbstractSpinBox*>(watched))) {
            SendTab();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Covers Ctrl+End when the form itself has the focus: the event filter is installed on its
// children, not on the form.
void frm_Rpt_WillQuit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_End && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace temvora
