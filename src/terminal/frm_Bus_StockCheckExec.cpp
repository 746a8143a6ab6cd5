// The stock-check execution form (see the header).
#include "terminal/frm_Bus_StockCheckExec.h"

#include "controls/TAVIXuclDataSelect.h"
#include "controls/uclProgressOnlyCaption.h"
#include "controls/uclProgressWithCaption.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "core/ResText.h"
#include "formkit/FormKeys.h"
#include "formkit/ControlsByTag.h"
#include "formkit/GridTheme.h"
#include "formkit/Theme.h"
#include "formkit/ToolbarMode.h"
#include "grid/ExcelExport.h"
#include "grid/SpreadGrid.h"
#include "grid/mod_SpreadGrid.h"
#include "register/ExtendAttributes.h"
#include "reportdef/RptSetGrid.h"
#include "security/FormParts.h"
#include "terminal/Ht470.h"
#include "terminal/StockCheckFiles.h"
#include "terminal/StockCheckStore.h"
#include "terminal/StockCheckWidgets.h"
#include "terminal/TerminalLists.h"
#include "terminal/TerminalTransfer.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace temvora {

namespace {

using security::Tr2;

// Loads one stored stock check into header fields and a grid, trades files with a hand-held
// terminal, compares the returned scans with the grid rows, then saves and applies the outcome.
// The grid is the working copy: steps that change rows read them with gridRows, pass the vector to
// a store or comparison function, and put the result back through writeGridRows. txtfCheckID ties
// the steps together, since export, clearing and reloading all take the check's id from it.
// Importing scans and proposing disposals change the grid only; saving, processing and clearing go
// to the database.
const QString ExecKey = QStringLiteral("RS05000032");
// Column id of the tick column that chkMultiSelectMode_Click adds and removes. Code that needs the
// column looks it up by this id and does without it when it is absent.
const QString SelId = QStringLiteral("sn");

// The grid columns of a row, by column id, in StockCheckRow's order.
struct RowColumn {
    const char* id;
    // A pointer to member, so one loop can read or write whichever field a table entry names.
    QString StockCheckRow::*field;
};
// gridRows and writeGridRows both walk this table, so a field listed here travels in both
// directions. The word columns, such as dfStatus_, are left out because they are derived from the
// codes on writing and are never read back.
const RowColumn RowColumns[] = {
    {"dfSubCheckID", &StockCheckRow::subCheckId},
    {"dfCheckID", &StockCheckRow::checkId},
    {"dfAssetid", &StockCheckRow::assetId},
    {"dfBarcode", &StockCheckRow::barcode},
    {"dfModSpec", &StockCheckRow::modSpec},
    {"dfStatus", &StockCheckRow::status},
    {"dfStoreId_theory", &StockCheckRow::storeIdTheory},
    {"dfStoreSiteNo_theory", &StockCheckRow::storeSiteNoTheory},
    {"dfStoreSiteName_theory", &StockCheckRow::storeSiteNameTheory},
    {"dfStoreId_Actual", &StockCheckRow::storeIdActual},
    {"dfStoreSiteNo_actual", &StockCheckRow::storeSiteNoActual},
    {"dfStoreSiteName_actual", &StockCheckRow::storeSiteNameActual},
    {"dfCheckDispose", &StockCheckRow::checkDispose},
    {"dfCheckResult", &StockCheckRow::checkResult},
    {"dfCheckMemo", &StockCheckRow::checkMemo},
};

// Only an explicit Yes returns true; every other result of the box counts as a refusal.
bool askNoDefault(QWidget* parent, const QString& text, MsgIcon icon = MsgIcon::Question)
{
    MessageRequest box;
    box.parent = parent;
    box.text = text;
    box.icon = icon;
    box.buttons = MsgButtons::YesNo;
    box.defaultButton = 1; // No
    return ShowMessage(box) == MsgResult::Yes;
}

} // namespace

// Builds the widgets, gives the grid its columns without rows, then applies language, keys and
// theme to the finished controls. No check is loaded here; Timer1 does that after the first show.
frm_Bus_StockCheckExec::frm_Bus_StockCheckExec(QWidget* parent) : QWidget(parent), Pravlink1(this)
{
    setObjectName(QStringLiteral("frm_Bus_StockCheckExec"));
    setWindowTitle(Tr2("盘点操作", "Inventory Opration"));

    Toolbar3 = new QToolBar(this);
    Toolbar3->setObjectName(QStringLiteral("Toolbar3"));
    Toolbar3->setToolButtonStyle(Qt::ToolButtonTextOnly);
    AddToolbarButton(Toolbar3, QStringLiteral("add"), QStringLiteral("新增"), QStringLiteral("[30401]"));
    AddToolbarButton(Toolbar3, QString(), QString()); // the keyless entry of 30402 "修改": a separator
    AddToolbarButton(Toolbar3, QStringLiteral("save"), QStringLiteral("保存"), QStringLiteral("[30403]"))
        ->setToolTip(QStringLiteral("save"));
    AddToolbarButton(Toolbar3, QStringLiteral("clear"), QStringLiteral("初始化"))->setToolTip(QStringLiteral("reset"));
    AddToolbarButton(Toolbar3, QStringLiteral("update"), QStringLiteral("处理"))->setToolTip(QStringLiteral("chuli"));
    AddToolbarButton(Toolbar3, QStringLiteral("delete"), QStringLiteral("删除"), QStringLiteral("[30405]"));
    AddToolbarButton(Toolbar3, QStringLiteral("export"), QStringLiteral("导出"))->setToolTip(QStringLiteral("export"));
    AddToolbarButton(Toolbar3, QStringLiteral("exit"), QStringLiteral("退出"), QStringLiteral("[30406]"))
        ->setToolTip(QStringLiteral("exit"));
    connect(Toolbar3, &QToolBar::actionTriggered, this, [this](QAction* a) {
        if (!ToolbarKeyOf(a).isEmpty())
            Toolbar3_ButtonClick(ToolbarKeyOf(a));
    });

    Label1 = new QLabel(Tr2("盘点操作", "Inventory Opration"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont big = Label1->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    Label1->setFont(big);

    Frame1 = new QGroupBox(QStringLiteral("基本信息"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setProperty("Tag", QStringLiteral("[21202]"));
    txtfCheckID = StockCheckTextBox(Frame1, "txtfCheckID", "|save|temp|");
    txtfUserID = StockCheckTextBox(Frame1, "txtfUserID", "|save|temp|");
    txtfUserName = StockCheckTextBox(Frame1, "txtfUserName", "|save|temp|enabled");
    txtfName = StockCheckTextBox(Frame1, "txtfName", "|save|temp|enabled");
    // The two id boxes are hidden but still carry state: LoadMe and SaveStockCheck write the
    // check's id into txtfCheckID, and the other steps read it from there.
    txtfCheckID->hide();
    txtfUserID->hide();
    cmbfMainTitle = new QComboBox(Frame1);
    cmbfMainTitle->setObjectName(QStringLiteral("cmbfMainTitle"));
    // Unlike the other header boxes this tag has no temp mark, which is the mark OprationIt passes
    // when it clears controls.
    cmbfMainTitle->setProperty("Tag", QStringLiteral("|save|"));
    cmbfMainTitle->setEditable(true);
    dstfDate = new TAVIXuclDataSelect(Frame1);
    dstfDate->setObjectName(QStringLiteral("dstfDate"));
    dstfDate->setProperty("Tag", QStringLiteral("|save|temp|enabled"));
    // Four resource numbers for five captions: the last caption, for the terminal model, has none
    // and so gets no Tag in the loop below.
    const int resources[4] = {21205, 21204, 21206, 21102};
    const char* zh[5] = {"盘点人", "本次盘点说明", "盘点日期", "盘点主题", "终端型号"};
    for (int i = 0; i < 5; ++i) {
        // Captions 0 to 3 belong to Frame1. Caption 4 is created without a parent because its
        // frame does not exist yet.
        lblCaption[i] = new QLabel(QString::fromUtf8(zh[i]), i < 4 ? static_cast<QWidget*>(Frame1) : nullptr);
        lblCaption[i]->setObjectName(QStringLiteral("lblCaption_%1").arg(i));
        if (i < 4)
            lblCaption[i]->setProperty("Tag", QStringLiteral("[%1]").arg(resources[i]));
    }
    chkIsOver = new QCheckBox(QStringLiteral("结案"), Frame1);
    chkIsOver->setObjectName(QStringLiteral("chkIsOver"));
    chkIsOver->setProperty("Tag", QStringLiteral("[21207]"));
    chkIsOver->setEnabled(false); // shown only: the plan editor closes a check
    auto* head = new QGridLayout(Frame1);
    head->addWidget(lblCaption[3], 0, 0);
    head->addWidget(cmbfMainTitle, 0, 1);
    head->addWidget(lblCaption[2], 0, 2);
    head->addWidget(dstfDate, 0, 3);
    head->addWidget(lblCaption[1], 1, 0);
    head->addWidget(txtfName, 1, 1, 1, 3);
    head->addWidget(lblCaption[0], 2, 0);
    head->addWidget(txtfUserName, 2, 1);
    head->addWidget(chkIsOver, 2, 3, Qt::AlignLeft);
    head->setColumnStretch(1, 1);
    head->setColumnStretch(3, 1);

    Frame2 = new QGroupBox(QStringLiteral("盘点列表"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setProperty("Tag", QStringLiteral("[21110]"));
    // From here Frame2 owns the fifth caption and will delete it; until this call it had no
    // parent.
    lblCaption[4]->setParent(Frame2);
    cmbTerminal = new QComboBox(Frame2);
    cmbTerminal->setObjectName(QStringLiteral("cmbTerminal"));
    chkMultiSelectMode = new QCheckBox(QStringLiteral("处理多选模式"), Frame2);
    chkMultiSelectMode->setObjectName(QStringLiteral("chkMultiSelectMode"));
    chkSelectAll = new QCheckBox(QStringLiteral("全选"), Frame2);
    chkSelectAll->setObjectName(QStringLiteral("chkSelectAll"));
    // Shown only while multi-select mode is on; chkMultiSelectMode_Click switches it.
    chkSelectAll->hide();
    Toolbar2 = new QToolBar(Frame2);
    Toolbar2->setObjectName(QStringLiteral("Toolbar2"));
    Toolbar2->setToolButtonStyle(Qt::ToolButtonTextOnly);
    AddToolbarButton(Toolbar2, QStringLiteral("loadout"), QStringLiteral("导出数据至采集器"), QStringLiteral("[21209]"));
    AddToolbarButton(Toolbar2, QStringLiteral("loadin"), QStringLiteral("从采集器导入数据"), QStringLiteral("[21210]"));
    AddToolbarButton(Toolbar2, QStringLiteral("loadoutsite"), Tr2("导出存放地至采集器", "Export site to HT470"));
    AddToolbarButton(Toolbar2, QStringLiteral("clear"), Tr2("清除采集器扫描数据", "Clear scanned data"));
    // No test for an empty key is needed here, since Toolbar2_ButtonClick does nothing for a key
    // it does not know.
    connect(Toolbar2, &QToolBar::actionTriggered, this,
            [this](QAction* a) { Toolbar2_ButtonClick(ToolbarKeyOf(a)); });
    fpsCheckDetail = new SpreadGrid(Frame2);
    fpsCheckDetail->setObjectName(QStringLiteral("fpsCheckDetail"));
    auto* line = new QHBoxLayout;
    line->addWidget(lblCaption[4]);
    line->addWidget(cmbTerminal);
    line->addWidget(Toolbar2, 1);
    auto* modes = new QHBoxLayout;
    modes->addWidget(chkMultiSelectMode);
    modes->addWidget(chkSelectAll);
    modes->addStretch();
    auto* detail = new QVBoxLayout(Frame2);
    detail->addLayout(line);
    detail->addLayout(modes);
    detail->addWidget(fpsCheckDetail, 1);

    uclProgressWithCaption1 = HiddenProgress<uclProgressWithCaption>(this, "uclProgressWithCaption1");
    uclProgressOnlyCaption1 = HiddenProgress<uclProgressOnlyCaption>(this, "uclProgressOnlyCaption1");
    stackForm(this, Toolbar3, Label1, uclProgressWithCaption1);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(50);
    // The id is read when the timer fires, not when it is connected, so an id put into the box
    // after construction is the one that gets loaded.
    connect(Timer1, &QTimer::timeout, this, [this] { LoadMe(txtfCheckID->text()); });

    // QCheckBox::clicked is not emitted by setChecked, so code that changes the box itself must
    // call the handler too, as LoadMe does.
    connect(chkMultiSelectMode, &QCheckBox::clicked, this, [this] { chkMultiSelectMode_Click(); });
    connect(chkSelectAll, &QCheckBox::clicked, this, [this] { chkSelectAll_Click(); });
    // QComboBox::activated reports a user's choice only. The setCurrentIndex further down does not
    // raise it, which is why cmbTerminal_Click is called by hand after it.
    connect(cmbTerminal, &QComboBox::activated, this, [this] { cmbTerminal_Click(); });

    // The condition 1=2 matches no row, so this call sets up the columns and leaves the grid
    // empty.
    FillGridFromReportSet(*fpsCheckDetail, ExecKey, QStringLiteral(" where 1=2"));
    // The tick column goes just past the report's own columns: with 20 columns, selCol_ is 21. It
    // must be taken after the fill above and before the tick column is ever added.
    selCol_ = fpsCheckDetail->maxCols() + 1;
    fpsCheckDetail->setOperationMode(OperationMode::SingleSelect);
    txtfCheckID->setText(inPPID);
    // Without a connection the title list stays unfilled, but the form still opens.
    if (MainConnection)
        FillMainTitleCombo(cmbfMainTitle, *MainConnection);
    ApplyLanguage(this);
    ShowKeyInToolTip(ToolbarButton(Toolbar3, QStringLiteral("exit")), CtrlKey(Qt::Key_End));
    PreviewFormKeys(this, [this](QKeyEvent* event) { return formKey(event); });
    cmbTerminal->addItems({QStringLiteral("HT470"), QStringLiteral("WinCE")});
    // The index relies on the order of the two items added above. Every model other than HT470
    // selects WinCE.
    cmbTerminal->setCurrentIndex(TerminalModel == QStringLiteral("HT470") ? 0 : 1);
    cmbTerminal_Click();
    // Set after ApplyLanguage, so in English these texts are the ones that stay on the captions.
    if (IsEnglish) {
        lblCaption[0]->setText(QStringLiteral("Inventory Man"));
        lblCaption[1]->setText(QStringLiteral("Assistant Description"));
        lblCaption[2]->setText(QStringLiteral("Inventory Date"));
        lblCaption[3]->setText(QStringLiteral("Main Title"));
        chkIsOver->setText(QStringLiteral("Over"));
    }
    ApplyFormTheme(this);
    SetFrameBackColor(Frame1);
    SetFrameBackColor(Frame2);
    SetCheckBoxBackColor(chkMultiSelectMode);
    SetCheckBoxBackColor(chkSelectAll);
    SetCheckBoxBackColor(chkIsOver);
    SetGridTheme(fpsCheckDetail);
    resize(1000, 640);
    // A child window of the main window fills its area: at the normal size the
    // wider English layout would hang off its left edge.
    setWindowState(windowState() | Qt::WindowMaximized);
}

QAction* frm_Bus_StockCheckExec::toolbarButton(QToolBar* bar, const QString& key) const
{
    return ToolbarButton(bar, key);
}

// Compares the displayed text, so the item added in the constructor and this literal must stay the
// same.
bool frm_Bus_StockCheckExec::isWinCe() const { return cmbTerminal->currentText() == QStringLiteral("WinCE"); }

// Scans are cleared over the terminal link, while the WinCE branches exchange files through a
// chosen folder and pass no link. The clear button is therefore hidden for WinCE.
void frm_Bus_StockCheckExec::cmbTerminal_Click()
{
    if (QAction* clear = toolbarButton(Toolbar2, QStringLiteral("clear")))
        clear->setVisible(!isWinCe());
}

// Three fields are also set directly: their tags end in "enabled" without the closing bar of the
// mark searched for, so their state does not depend on how the tag search treats that.
void frm_Bus_StockCheckExec::setEnabledFields(bool on)
{
    SetControlsByTag(this, TagEnable, QStringLiteral("|enabled|"), on);
    txtfName->setEnabled(on);
    txtfUserName->setEnabled(on);
    dstfDate->setEnabled(on);
}

// The caller is about to block the event loop. Running the pending events now lets the caption be
// painted before the work starts; each showWait needs a hideWait afterwards.
void frm_Bus_StockCheckExec::showWait(const QString& text)
{
    uclProgressOnlyCaption1->showCentred(text);
    QApplication::processEvents();
}

void frm_Bus_StockCheckExec::hideWait() { uclProgressOnlyCaption1->hide(); }

// Fills the header first, then the buttons that depend on the closed state, then the grid. Returns
// false with no connection, a failed query, an unknown id or a failed grid fill.
bool frm_Bus_StockCheckExec::LoadMe(const QString& checkId)
{
    txtfCheckID->setText(checkId);
    if (!MainConnection)
        return false;
    const Recordset rs = MainConnection->query(
        QStringLiteral("SELECT fCheckID, fMainTitle, fName, fUserID, fUserName, fDate, fIsOver FROM tStockCheck WHERE "
                       "fCheckID = ?"),
        {checkId});
    if (!rs.isOpen()) {
        ShowError(rs.error(), QStringLiteral("LoadMe"), this);
        return false;
    }
    // An unknown id is not reported as an error. The id box is emptied, so a later export asks for
    // a save first, and the signed-in user is entered as the one doing the check.
    if (rs.recordCount() == 0) {
        txtfCheckID->clear();
        txtfUserName->setText(CurrentUserName);
        txtfUserID->setText(CurrentUserId);
        return false;
    }
    showStoredHeader(rs);
    txtfCheckID->setText(checkId);
    // Zero means open and any other value closed: with fIsOver 1 the box is ticked, and save and
    // all terminal buttons are disabled.
    const bool open = rs.integer(QStringLiteral("fIsOver")) == 0;
    chkIsOver->setChecked(!open);
    if (QAction* save = toolbarButton(Toolbar3, QStringLiteral("save")))
        save->setEnabled(open);
    for (QAction* a : Toolbar2->actions())
        a->setEnabled(open);
    // The mode is ended before the refill, so the extra tick column is gone when the report's
    // columns are filled again. setChecked does not emit clicked, hence the direct call of the
    // handler.
    if (chkMultiSelectMode->isChecked()) {
        chkMultiSelectMode->setChecked(false);
        chkMultiSelectMode_Click();
    }
    const ReportFillResult fill = FillGridFromReportSet(
        *fpsCheckDetail, ExecKey, BoundStatement(QStringLiteral("where fCheckID = ? order by fSubCheckID"), {checkId}),
        ReportFillOptions());
    // Kept for the export button, which hands this statement to ExportToExcel instead of reading
    // the grid. It is replaced on each fill, even one that failed.
    lastFill_ = fill.bound();
    return fill.ok;
}

// Copies the grid into plain rows. Grid rows and columns count from 1 and the vector from 0, so
// grid row 1 becomes rows[0]. The result is a copy: changes reach the screen only through
// writeGridRows.
std::vector<StockCheckRow> frm_Bus_StockCheckExec::gridRows() const
{
    std::vector<StockCheckRow> rows;
    const int n = fpsCheckDetail->maxRows();
    rows.resize(size_t(n));
    for (const RowColumn& c : RowColumns) {
        // Looked up once per field, outside the row loop. A column the report does not show is
        // skipped and its field stays empty in every row.
        const int col = FindSpreadColByID(*fpsCheckDetail, QString::fromLatin1(c.id));
        if (col < 1)
            continue;
        for (int r = 1; r <= n; ++r)
            rows[size_t(r - 1)].*c.field = fpsCheckDetail->getText(col, r);
    }
    // Ticks exist only while the tick column does. Without it, selected keeps its default in all
    // rows.
    const int sel = FindSpreadColByID(*fpsCheckDetail, SelId);
    if (sel > 0)
        for (int r = 1; r <= n; ++r)
            rows[size_t(r - 1)].selected = fpsCheckDetail->getText(sel, r) == QStringLiteral("1");
    return rows;
}

// Passing no earlier state makes writeGridRows write every cell.
void frm_Bus_StockCheckExec::setGridRows(const std::vector<StockCheckRow>& rows)
{
    writeGridRows(rows, nullptr);
}

// Writes rows to the grid, touching only what differs from shown. The caller must take shown from
// gridRows before changing anything: if it did not match the grid, a stale cell would count as
// unchanged. With 3 rows shown and 5 to write, rows 1 to 3 get their differences and rows 4 and 5
// all their cells.
void frm_Bus_StockCheckExec::writeGridRows(const std::vector<StockCheckRow>& rows, const std::vector<StockCheckRow>* shown)
{
    const int n = int(rows.size());
    // Rows the grid already shows (as shown holds them) get only the cells that changed.
    const int kept = shown ? std::min(n, int(shown->size())) : 0;
    const int sel = FindSpreadColByID(*fpsCheckDetail, SelId);
    // The row count is set before any cell is written, so appended rows exist by then.
    fpsCheckDetail->setMaxRows(n);
    // Where each field goes, found once; every row is then written in one step.
    std::vector<std::pair<int, QString StockCheckRow::*>> plain;
    for (const RowColumn& c : RowColumns) {
        const int col = FindSpreadColByID(*fpsCheckDetail, QString::fromLatin1(c.id));
        if (col >= 1)
            plain.push_back({col, c.field});
    }
    // A column that shows a word for a stored code: word turns the value of field into the text
    // for col.
    struct Worded {
        int col;
        QString (*word)(const QString&);
        QString StockCheckRow::*field;
    };
    std::vector<Worded> worded;
    // Each code has its own column and a second one, named with a trailing underscore, for its
    // wording. Both are written from the same field, so they cannot drift apart.
    const struct {
        const char* id;
        QString (*word)(const QString&);
        QString StockCheckRow::*field;
    } words[] = {{"dfStatus_", &StockStatusWord, &StockCheckRow::status},
                 {"dfCheckDispose_", &StockDisposeWord, &StockCheckRow::checkDispose},
                 {"dfCheckResult_", &StockResultWord, &StockCheckRow::checkResult}};
    for (const auto& w : words) {
        const int col = FindSpreadColByID(*fpsCheckDetail, QString::fromLatin1(w.id));
        if (col >= 1)
            worded.push_back({col, w.word, w.field});
    }
    std::vector<std::pair<int, QString>> cells;
    for (int r = 1; r <= n; ++r) {
        const StockCheckRow& row = rows[size_t(r - 1)];
        // Null for a row the grid does not show yet, which makes each test below write the cell.
        const StockCheckRow* was = r <= kept ? &(*shown)[size_t(r - 1)] : nullptr;
        cells.clear();
        for (const auto& [col, field] : plain)
            if (!was || row.*field != was->*field)
                cells.emplace_back(col, row.*field);
        // The codes are compared, not the words: the word is computed from the code, so an
        // unchanged code needs no new word.
        for (const Worded& w : worded)
            if (!was || row.*w.field != was->*w.field)
                cells.emplace_back(w.col, w.word(row.*w.field));
        if (sel > 0 && (!was || row.selected != was->selected))
            cells.emplace_back(sel, row.selected ? QStringLiteral("1") : QStringLiteral("0"));
        // A row without differences costs no grid call, which keeps a small change in a long list
        // cheap.
        if (!cells.empty())
            fpsCheckDetail->setRowTexts(r, cells);
    }
    // Only appended rows need the cell type; chkMultiSelectMode_Click set it for the rows present
    // when the mode was switched on. With 3 rows kept and 5 in all, that is rows 4 and 5.
    if (sel > 0)
        for (int r = kept + 1; r <= n; ++r)
            fpsCheckDetail->setCellType(sel, r, CellType::CheckBox);
}

// --- the terminal exchange ----------------------------------------------------------

bool frm_Bus_StockCheckExec::ExportCheckFiles(const QString& checkId, QString folder)
{
    // An empty folder stands for the HT470 cache folder, so a caller offering a choice must sort
    // out an empty answer itself.
    if (folder.isEmpty())
        folder = Ht470CacheFolder();
    QString error;
    if (!QDir(folder).exists()) {
        ShowError(Tr2("文件夹不存在：", "The folder does not exist: ") + folder, QString(), this);
        return false;
    }
    // The assets are fetched through the connection by check id, while the base file below is
    // built from the header on screen. Unsaved header edits therefore reach the files, and unsaved
    // grid rows do not.
    if (!MainConnection || !WriteStockCheckAssets(*MainConnection, checkId, folder, nullptr, &error)) {
        ShowError(error, QString(), this);
        return false;
    }
    const QDate date = dstfDate->date();
    // A valid date is written in one fixed form, with two digits for month and day, whatever the
    // control displays. Otherwise its text goes out as it stands.
    const QString dateText = date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : dstfDate->text();
    if (!WriteStockCheckFile(folder + QStringLiteral("/CheckBase.txt"),
                             StockCheckBaseBytes(cmbfMainTitle->currentText(), dateText, txtfName->text()), &error)) {
        ShowError(error, QString(), this);
        return false;
    }
    return true;
}

void frm_Bus_StockCheckExec::SendCheckFiles()
{
    TerminalTransfer transfer(this, &Pravlink1, cmbTerminal->currentText());
    QApplication::processEvents();
    const bool ok = transfer.Send({QStringLiteral("CheckBase.txt"), QStringLiteral("Assets.txt")});
    QApplication::processEvents();
    // With a failed link or a busy transfer no result box is shown; ShowSendResult covers only the
    // remaining cases.
    if (transfer.linkFailed() || transfer.busy())
        return;
    TerminalTransfer::ShowSendResult(ok, this);
}

bool frm_Bus_StockCheckExec::FetchInventoryFile()
{
    TerminalTransfer transfer(this, &Pravlink1, cmbTerminal->currentText());
    return transfer.Fetch(QStringLiteral("Inventory.txt"));
}

bool frm_Bus_StockCheckExec::ClearTerminalScans()
{
    TerminalTransfer transfer(this, &Pravlink1, cmbTerminal->currentText());
    // Only the scan file is named, so the check files sent earlier are not part of the removal.
    return transfer.Remove({QStringLiteral("Inventory.txt")});
}

// --- the comparison and disposal ----------------------------------------------------

bool frm_Bus_StockCheckExec::LoadInventoryFile(QString folder)
{
    // Works in the order parse, compare, look up the unmatched barcodes, append surplus rows,
    // write. The grid is written only at the end, so every early return leaves it as it was.
    if (folder.isEmpty())
        folder = Ht470CacheFolder();
    QFile file(folder + QStringLiteral("/Inventory.txt"));
    if (!file.exists()) {
        ShowMessage(QStringLiteral("在指定文件夹中未找到Inventory.txt！"));
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        ShowError(file.errorString() + QStringLiteral(": ") + file.fileName(), QString(), this);
        return false;
    }
    // Unreadable lines do not stop the import: they are collected as problems and listed for the
    // user at the end.
    const StockScanFile scans = ParseStockScans(file.readAll());
    QString error;
    StockSiteIndex sites;
    if (!MainConnection || !LoadStockSites(*MainConnection, &sites, &error)) {
        ShowError(error, QString(), this);
        return false;
    }
    std::vector<StockCheckRow> rows = gridRows();
    // Copied before the comparison, so that writeGridRows can tell which cells it changed.
    const std::vector<StockCheckRow> shown = rows;
    const StockCheckComparison cmp = CompareStockCheck(rows, scans.scans, sites);
    // All unmatched barcodes are gathered first, so that one lookup call serves them together.
    QStringList barcodes;
    for (const StockScan& s : cmp.unmatched)
        barcodes << s.barcode;
    QHash<QString, StockAssetInfo> assets;
    if (!LookupStockAssets(*MainConnection, barcodes, &assets, &error)) {
        ShowError(error, QString(), this);
        return false;
    }
    QStringList report;
    for (const StockScanProblem& p : scans.problems)
        report << Tr2("第%1行：%2，已跳过", "Line %1: %2, skipped").arg(p.line).arg(p.reason);
    // A scan that matched no row is either unknown to the register and reported, or a known asset
    // outside this check and appended as a surplus row. Three such scans with one unknown give one
    // report line and two new rows.
    for (const StockScan& s : cmp.unmatched) {
        const auto asset = assets.constFind(s.barcode);
        if (asset == assets.constEnd())
            report << Tr2("第%1行：条码 %2 不在资产库中", "Line %1: barcode %2 is not in the register")
                          .arg(s.line)
                          .arg(s.barcode);
        else
            rows.push_back(MakeSurplusRow(txtfCheckID->text(), s, *asset, sites));
    }
    writeGridRows(rows, &shown);
    if (!report.isEmpty()) {
        // A count and a scrollable list: thousands of lines must not push the
        // box's button off the screen.
        MessageRequest box;
        // The count covers both kinds of skipped scans: lines that could not be parsed and
        // barcodes not in the register.
        box.text = Tr2("以下 %1 条扫描记录未导入：", "%1 scans were not taken:").arg(report.size());
        box.lines = report;
        box.parent = this;
        ShowMessage(box);
    }
    // Skipped scans do not make the import fail, so a caller that tests the result still goes on
    // to propose disposals.
    return true;
}

// Reads its rows back from the grid, so it must run after LoadInventoryFile has written the
// surplus rows there; before that it would miss them.
void frm_Bus_StockCheckExec::ProposeDisposal()
{
    std::vector<StockCheckRow> rows = gridRows();
    const std::vector<StockCheckRow> shown = rows;
    ProposeStockCheckDisposal(rows);
    writeGridRows(rows, &shown);
}

bool frm_Bus_StockCheckExec::SaveStockCheck()
{
    QApplication::processEvents();
    if (!MainConnection)
        return false;
    // A date that fails the check ends the save before anything is read or stored.
    if (!dstfDate->checkDate(true))
        return false;
    StockCheckHeader header = headerOnScreen();
    std::vector<StockCheckRow> rows = gridRows();
    const std::vector<StockCheckRow> shown = rows;
    // With an empty grid the maximum is 1 rather than 0, so the progress range is never empty.
    uclProgressWithCaption1->setMaxValue(qMax(1, int(rows.size())));
    uclProgressWithCaption1->setValue(0);
    uclProgressWithCaption1->show();
    QApplication::processEvents();
    QString error;
    // The namespace is spelled out because the member function of the same name would otherwise be
    // found first and hide the store function.
    const StockSaveStatus status = temvora::SaveStockCheck(*MainConnection, header, rows, &error);
    uclProgressWithCaption1->hide();
    if (status == StockSaveStatus::NotFound) {
        ShowRecordNotFound(this);
        return false;
    }
    if (status != StockSaveStatus::Saved) {
        ShowError(error, QString(), this);
        return false;
    }
    // The id is taken from the header after the call, so one assigned during the save reaches the
    // box and later steps use it. The rows are written back for the same reason.
    txtfCheckID->setText(header.checkId);
    writeGridRows(rows, &shown);
    return true;
}

// Carries out the disposals set in the grid rows. OprationIt calls it only after a successful
// save, so the rows it works on have just been stored.
void frm_Bus_StockCheckExec::ApplyDisposal()
{
    if (!MainConnection)
        return;
    StockDisposalContext ctx;
    ctx.userId = CurrentUserId;
    ctx.userName = CurrentUserName;
    ctx.title = cmbfMainTitle->currentText();
    ctx.name = txtfName->text();
    ctx.dateText = dstfDate->text();
    ctx.today = QDate::currentDate();
    StockDisposal disposal(*MainConnection, ctx);
    disposal.faultHook = disposalFaultHook;
    std::vector<StockCheckRow> rows = gridRows();
    const std::vector<StockCheckRow> shown = rows;
    // The flag goes along with the ticks that gridRows read; outside multi-select mode there is no
    // tick column to read them from.
    const StockDisposalOutcome out = disposal.apply(rows, chkMultiSelectMode->isChecked());
    // Written back before the outcome is tested, so that after a failure too the grid shows the
    // rows as apply left them.
    writeGridRows(rows, &shown);
    if (!out.ok) {
        ShowError(out.error, QString(), this);
        return;
    }
    ShowMessage(QStringLiteral("处理完毕！"));
}

bool frm_Bus_StockCheckExec::HasCheckResults()
{
    bool has = false;
    QString error;
    // False stands both for no results and for a failed query, which is reported here. For the
    // initialise button a failure thus stops the clearing; for an import it merely leaves out the
    // notice.
    if (!MainConnection || !temvora::HasCheckResults(*MainConnection, txtfCheckID->text(), &has, &error)) {
        ShowError(error, QString(), this);
        return false;
    }
    return has;
}

bool frm_Bus_StockCheckExec::ClearCheckResults()
{
    QString error;
    if (!MainConnection)
        return false;
    switch (temvora::ClearCheckResults(*MainConnection, txtfCheckID->text(), &error)) {
    case StockClearStatus::Cleared:
        // The results were cleared in the database, so the grid is read again. Changes in the grid
        // that were not saved are lost with this reload.
        LoadMe(txtfCheckID->text());
        return true;
    // A check that has already been processed keeps its results: the user is told, and nothing is
    // reloaded.
    case StockClearStatus::Processed:
        security::Inform(this, QStringLiteral("本次盘点已做过处理，不能清除已盘点信息！"));
        return false;
    case StockClearStatus::Failed:
        ShowError(error, QString(), this);
        return false;
    }
    return false;
}

// Runs in two stages: ask for confirmation where the state needs it, then act. A refusal returns
// before the switch, so inPPFormOprClass keeps its previous value.
void frm_Bus_StockCheckExec::OprationIt(int state)
{
    // In this form the editing state stands for processing the disposals, not for opening the
    // header to changes, hence its own question.
    if (state == ModeEditing) {
        MessageRequest box;
        box.parent = this;
        box.text = QStringLiteral("将根据设定的盘点处理进行处理，确认吗？");
        box.buttons = MsgButtons::YesNo;
        if (ShowMessage(box) != MsgResult::Yes)
            return;
    } else if ((state == ModeCancel && !ConfirmCancel(this)) || (state == ModeDelete && !ConfirmDelete(this))
               || (state == ModeExit && !ConfirmExit(this))) {
        return;
    }
    switch (state) {
    case ModeAdding:
        SetControlsByTag(this, TagClear, QStringLiteral("|temp|"));
        setEnabledFields(true);
        txtfUserName->setText(CurrentUserName);
        txtfUserID->setText(CurrentUserId);
        break;
    case ModeEditing:
        setEnabledFields(true);
        // Disposal depends on the save: if storing fails, SaveStockCheck has dealt with the
        // message and nothing is processed.
        if (SaveStockCheck())
            ApplyDisposal();
        break;
    case ModeSave:
        setEnabledFields(false);
        if (SaveStockCheck())
            ShowSaved(this);
        break;
    case ModeExit:
        close();
        // Returns instead of breaking, so closing is not recorded as the current state.
        return;
    default:
        SetControlsByTag(this, TagClear, QStringLiteral("|temp|"));
        setEnabledFields(false);
        break;
    }
    // Reached by every case that does not return above, whether or not its save succeeded.
    inPPFormOprClass = state;
}

void frm_Bus_StockCheckExec::Toolbar2_ButtonClick(const QString& key)
{
    const QString k = key.toLower();
    if (k == QStringLiteral("loadout")) {
        // The asset file is read from the database by this id, so a check without one has nothing
        // to export yet.
        const QString checkId = txtfCheckID->text().trimmed();
        if (checkId.isEmpty()) {
            security::Inform(this, QStringLiteral("请先保存数据再进行导出操作！"));
            return;
        }
        showWait(Tr2("正在导出数据，请稍候...", "Now exporting to HT470,please wait..."));
        if (!isWinCe()) {
            if (ExportCheckFiles(checkId, QString()))
                SendCheckFiles();
        } else {
            TerminalTransfer transfer(this, nullptr, cmbTerminal->currentText());
            const QString folder = transfer.ChooseFolder(QStringLiteral("请选择导出数据存放路径"));
            // An empty folder must stop here. Handed on, it would make ExportCheckFiles fall back
            // to the HT470 cache folder.
            if (!folder.isEmpty() && ExportCheckFiles(checkId, folder))
                ShowMessage(QStringLiteral("导出完毕！"));
        }
        hideWait();
    } else if (k == QStringLiteral("loadin")) {
        // A notice only: the import goes on after it, and its text tells the user that new scans
        // are added to the earlier count.
        if (HasCheckResults())
            security::Inform(this, QStringLiteral("注意，本盘点单中上次已导入过盘点数据，这次导入将在上次盘点基础上累加"));
        showWait(Tr2("正在导入数据，请稍候...", "Now loading data from HT470,please wait..."));
        if (!isWinCe()) {
            if (FetchInventoryFile()) {
                LoadInventoryFile(QString());
                ProposeDisposal();
            }
        } else {
            TerminalTransfer transfer(this, nullptr, cmbTerminal->currentText());
            const QString folder = transfer.ChooseFolder(QStringLiteral("请选择导入数据存放路径"));
            // The empty answer is caught first, because LoadInventoryFile would take it as the
            // HT470 cache folder. Disposals are proposed only if the file was loaded.
            if (!folder.isEmpty() && LoadInventoryFile(folder))
                ProposeDisposal();
        }
        hideWait();
    } else if (k == QStringLiteral("loadoutsite")) {
        frm_Comm_LoadOutSite sites(this);
        sites.strTerminal = cmbTerminal->currentText();
        sites.exec();
    } else if (k == QStringLiteral("clear")) {
        if (security::AskYesNo(this, Tr2("是否要清除HT470内已扫描数据？", "Do you CLEAR the scanned data that in the HT470?")))
            ShowClearResult(ClearTerminalScans(), this);
    }
}

void frm_Bus_StockCheckExec::Toolbar3_ButtonClick(const QString& key)
{
    const QString k = key.toLower();
    if (k == QStringLiteral("update")) {
        // Processing is confirmed twice: here, with No as the default, and again in OprationIt
        // before it saves and applies.
        if (askNoDefault(this, QStringLiteral("对盘点进行处理时，会根据当前盘点状态自动进行资产转移或报废。\n"
                                              "请谨慎选择，操作前应做好数据备份！是否继续？")))
            OprationIt(ModeEditing);
    } else if (k == QStringLiteral("save")) {
        OprationIt(ModeSave);
    } else if (k == QStringLiteral("clear")) {
        // The conditions run from left to right: the user agrees, results exist, the clearing
        // succeeds. Only then does the closing message appear; with no results stored, nothing is
        // cleared.
        if (askNoDefault(this, QStringLiteral("警告：本操作将清除当前盘点中已盘点的信息，且不可恢复！确认要清除吗？"),
                         MsgIcon::Critical)
            && HasCheckResults() && ClearCheckResults())
            security::Inform(this, QStringLiteral("初始化完毕！"));
    } else if (k == QStringLiteral("export")) {
        showWait(QStringLiteral("正在导出，请稍候..."));
        ExportToExcel(lastFill_, ExecKey);
        hideWait();
    } else if (k == QStringLiteral("exit")) {
        OprationIt(ModeExit);
    } else if (k == QStringLiteral("add") || k == QStringLiteral("delete") || k == QStringLiteral("view")
               || k == QStringLiteral("cancel")) {
        return;
    } else {
        ShowMessage(QStringLiteral("??"));
    }
}

void frm_Bus_StockCheckExec::chkMultiSelectMode_Click()
{
    if (chkMultiSelectMode->isChecked()) {
        // Guards against adding the column a second time when it is already there.
        if (FindSpreadColByID(*fpsCheckDetail, SelId) < 1) {
            fpsCheckDetail->setMaxCols(selCol_);
            fpsCheckDetail->setColId(selCol_, SelId);
            fpsCheckDetail->setHeaderText(selCol_, Tr2("处理选择", "Sel"));
            fpsCheckDetail->setColWidth(selCol_, 8);
            for (int r = 1; r <= fpsCheckDetail->maxRows(); ++r) {
                fpsCheckDetail->setCellType(selCol_, r, CellType::CheckBox);
                fpsCheckDetail->setHAlign(selCol_, r, HAlign::Center);
                fpsCheckDetail->setLocked(selCol_, r, false);
                // Every row starts unticked. gridRows takes only the text "1" as a tick.
                fpsCheckDetail->setText(selCol_, r, QStringLiteral("0"));
            }
        }
        fpsCheckDetail->setOperationMode(OperationMode::Normal);
    } else {
        chkSelectAll->setChecked(false);
        // The position and the id are both checked, so a report column that happens to stand there
        // is not deleted.
        if (fpsCheckDetail->maxCols() >= selCol_ && fpsCheckDetail->colId(selCol_) == SelId) {
            fpsCheckDetail->deleteCols(selCol_, 1);
            // Makes sure the grid ends just before selCol_ whether or not deleteCols lowered the
            // column count, so the next switch-on finds the same free position.
            if (fpsCheckDetail->maxCols() >= selCol_)
                fpsCheckDetail->setMaxCols(selCol_ - 1);
        }
        fpsCheckDetail->setOperationMode(OperationMode::SingleSelect);
    }
    chkSelectAll->setVisible(chkMultiSelectMode->isChecked());
}

void frm_Bus_StockCheckExec::chkSelectAll_Click()
{
    const int sel = FindSpreadColByID(*fpsCheckDetail, SelId);
    // Without the tick column there is nothing to set.
    if (sel < 1)
        return;
    for (int r = 1; r <= fpsCheckDetail->maxRows(); ++r)
        fpsCheckDetail->setText(sel, r, chkSelectAll->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void frm_Bus_StockCheckExec::showEvent(QShowEvent* event)
{
    // The check is loaded once more just after the window first shows.
    if (!shownOnce_) {
        // Qt sends a show event each time the window is shown again. Without this flag every one
        // would reload the check and drop unsaved changes in the grid.
        shownOnce_ = true;
        Timer1->start();
    }
    QWidget::showEvent(event);
}

bool frm_Bus_StockCheckExec::formKey(QKeyEvent* event)
{
    if (!CtrlKey(Qt::Key_End).matches(event))
        return false;
    // Goes through OprationIt, so Ctrl+End asks the same question as the exit button. The key
    // counts as handled even if the user then decides to stay.
    OprationIt(ModeExit);
    return true;
}

} // namespace temvora
