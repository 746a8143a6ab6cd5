// The accounting-package and ledger import windows: their controls and texts, and
// how each runs its check, its import and (the ledger) the scrap offer.
#include "import/LedgerImportForms.h"

#include "security/FormParts.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "formkit/Theme.h"
#include "grid/SpreadGrid.h"
#include "import/ImportLookups.h"
#include "platform/Workbook.h"
#include "transactions/scrap/ScrapBill.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <optional>

namespace temvora {

namespace {

// Said after a format error of the military ledgers, whose sheets come with two
// heading rows above the column headings.
QString headingRowsHint()
{
    // The text opens with a line break because callers append it straight to an error message.
    return Tr2("\n请检查Excel文件第1、2行的表头是否已删除。", "\nCheck that the Excel file's heading rows 1 and 2 were deleted.");
}

// Fills the traits the four windows have in common. passFlag is off here, so a window that needs
// it, or monthTest, sets it on the returned value, as the card list and the ledger do.
ImportFormTraits ledgerSpec(const char* form, const char* title, const char* key, const QString& hint)
{
    ImportFormTraits s;
    s.formName = QString::fromLatin1(form);
    s.title = QString::fromUtf8(title);
    s.keyHeader = QString::fromUtf8(key);
    s.failurePrefix = Tr2("错误: ", "Error: ");
    s.hint = hint;
    s.passFlag = false;
    return s;
}

// While the card list's transaction is open, the program's other windows take no
// input: a save there would join or end the import's transaction.
class OtherWindowsFence : public QObject {
public:
    // A filter on the application object sees events before their target does, so one fence covers
    // every window without their knowing of it. It lasts as long as this object, because the
    // destructor takes the filter off again.
    explicit OtherWindowsFence(QWidget* own) : own_(own) { qApp->installEventFilter(this); }
    ~OtherWindowsFence() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::Wheel:
        case QEvent::Close: {
            // Events also reach objects that are not widgets; these pass. A widget is judged by
            // its top-level window, so the import window's own fields and buttons keep working,
            // while a dialog counts as another window even when the import window is its parent.
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && widget->window() != own_)
                return true;
            break;
        }
        default:
            break;
        }
        // Whatever is not listed above, such as painting and timers, goes on to its target, so the
        // other windows still redraw during the import.
        return false;
    }

private:
    QWidget* own_;
};

// One question shared by all ledger windows, created on first use. It starts as an empty function,
// which offerScrap() takes to mean the built-in list dialog.
frmImportArmy::ScrapQuestion& scrapQuestionSlot()
{
    static frmImportArmy::ScrapQuestion question;
    return question;
}

// The default scrap question: the assets in a list, Yes and No.
bool askScrapByList(QWidget* parent, const std::vector<UnmetAsset>& assets)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("dlgLedgerScrap"));
    dialog.setWindowTitle(AppTitle);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("发现有%1个正常的资产不在导入清单中，是否报废？").arg(assets.size()), &dialog));
    auto* table = new QTableWidget(int(assets.size()), 3, &dialog);
    table->setObjectName(QStringLiteral("tblUnmet"));
    table->setHorizontalHeaderLabels({QStringLiteral("条码"), QStringLiteral("名称"), QStringLiteral("部门")});
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setStretchLastSection(true);
    for (int r = 0; r < int(assets.size()); ++r) {
        table->setItem(r, 0, new QTableWidgetItem(assets[size_t(r)].barcode));
        table->setItem(r, 1, new QTableWidgetItem(assets[size_t(r)].name));
        table->setItem(r, 2, new QTableWidgetItem(assets[size_t(r)].department));
    }
    table->resizeColumnsToContents();
    layout->addWidget(table);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Yes | QDialogButtonBox::No, &dialog);
    buttons->button(QDialogButtonBox::Yes)->setText(QStringLiteral("是(&Y)"));
    buttons->button(QDialogButtonBox::No)->setText(QStringLiteral("否(&N)"));
    // Enter must not scrap anything by accident, so No is the default button.
    buttons->button(QDialogButtonBox::No)->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(520, 360);
    // Escape and the window's close button end the dialog as rejected, so they count as No.
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

// --- the common part --------------------------------------------------------------------

LedgerImportForm::LedgerImportForm(const ImportFormTraits& traits, LedgerSource source, const std::array<int, 3>& widths,
                                   QWidget* parent)
    : ImportFrame(traits, parent), source_(source)
{
    chkSplit = new QCheckBox(QStringLiteral("是否将数量大于1的资产进行拆分"), this);
    chkSplit->setObjectName(QStringLiteral("chkSplit"));
    optionsArea()->addWidget(chkSplit);
    optionsArea()->addStretch(1);
    SetCheckBoxBackColor(chkSplit);
    // The loop counts from 0 but the grid's first width goes to column 1, hence c + 1.
    for (int c = 0; c < 3; ++c)
        fpsResult->setColWidth(c + 1, widths[size_t(c)]);
}

bool LedgerImportForm::readSheet(const QString& name, SheetData* sheet)
{
    QString error;
    if (ReadWorkbookSheet(txtFilePath->text(), name, sheet, &error))
        return true;
    ShowVerdict(ImportVerdict::FormatError);
    lblStatus->setVisible(false);
    ShowError(error, QString(), this);
    return false;
}

std::optional<QDate> LedgerImportForm::serverToday()
{
    // No connection and a failed query both end as nullopt here and so share one message.
    const std::optional<QDateTime> now = MainConnection ? GetServerNow(*MainConnection) : std::nullopt;
    if (!now) {
        ShowError(Tr2("无法读取服务器时间。", "The server's time cannot be read."), QString(), this);
        return std::nullopt;
    }
    return now->date();
}

// Runs from cheap to costly tests: file, date, sheet, rows, then the database. Each early return
// has shown its reason already, so callers need only the bool. The register is not written here.
bool LedgerImportForm::checkSheet()
{
    if (source_ != LedgerSource::LedgerLayout1 && source_ != LedgerSource::LedgerLayout2)
        lblStatus->setText(QStringLiteral("checking..."));
    const QString path = txtFilePath->text();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        ShowVerdict(ImportVerdict::NoFile);
        return false;
    }
    // importSheet() builds the same options anew from the check box and the connection. A new
    // option that affects row tests must be set in both places, or check and import would judge a
    // line differently.
    LedgerOptions options;
    options.split = chkSplit->isChecked();
    options.amountsAsDoubles = MainConnection && MainConnection->isSqlite();
    // Only the card list compares a line with today's date. A card started on 2024-01-15 with a
    // life of 5年, checked on 2024-06-10, must show 4 depreciated months: June less January is 5,
    // less 1 for the current month.
    if (source_ == LedgerSource::UfidaCards) {
        const std::optional<QDate> today = serverToday();
        if (!today)
            return false;
        options.today = *today;
    }
    SheetData sheet;
    if (!readSheet(sheetName(), &sheet))
        return false;
    // The old results go only after the new sheet was read, so an unreadable workbook leaves the
    // grid as it was.
    ClearResultGrid();
    // Row 1 holds the headers, so 201 sheet rows give 200. Lines the scan leaves out, such as
    // ledger lines without a number, are still counted; an empty sheet gives 0 instead of -1.
    SetImportProgressMax(qMax(0, sheet.rowCount() - 1));
    keyList.clear();
    const PassListener listener = checkListener();
    const LedgerCheck check = CheckLedgerSheet(source_, sheet, options, listener);
    // The check collects the keys of all data rows before it tests the first one, so a stopped
    // check leaves the full list too. A missing column or a sheet without data leaves it empty.
    keyList = check.keys;
    // Set when a column is missing from the old Kingdee list or a ledger. The new Kingdee list and
    // the card list report a missing column as a failure note in row 0 instead and do not come in
    // here.
    if (!check.formatError.isEmpty()) {
        ShowVerdict(ImportVerdict::FormatError);
        lblStatus->setVisible(false);
        const bool ledger = source_ == LedgerSource::LedgerLayout1 || source_ == LedgerSource::LedgerLayout2;
        ShowError(check.formatError + (ledger ? headingRowsHint() : QString()),
                  QString(), this);
        return false;
    }
    if (check.noData) {
        ShowVerdict(ImportVerdict::NoData);
        return false;
    }
    bool passed = check.passed;
    // The database is asked only when all rows passed. A query without an answer (nullopt) counts
    // as not passed, so a database failure cannot end in a Passed verdict.
    if (passed && source_ == LedgerSource::LedgerLayout1 && MainConnection) {
        const std::optional<bool> free = CheckBarcodesInDatabase(*MainConnection);
        passed = free.value_or(false);
    }
    lblStatus->setVisible(false);
    // A stop outranks the result: rows left untested must not show as passed. StopRequested is
    // read as well because a stop may come after the last row was reported.
    if (check.stopped || StopRequested) {
        ShowVerdict(ImportVerdict::Stopped);
        return false;
    }
    ShowVerdict(passed ? ImportVerdict::Passed : ImportVerdict::Failed);
    return passed;
}

// Reads the workbook afresh, so changes saved since the check are what gets imported.
// ImportLedgerRows() repeats the row tests before its transaction, but not the card list's months
// test or the barcode look-up, which belong to checkSheet() alone.
bool LedgerImportForm::importSheet()
{
    // Must come first: the lines below dereference MainConnection.
    if (!databaseConnected())
        return false;
    SheetData sheet;
    if (!readSheet(sheetName(), &sheet))
        return false;
    lblStatus->setText(Tr2("导入中...", "Importing..."));
    lblStatus->setVisible(true);
    ClearResultGrid();
    ImportContext ctx{*MainConnection, CurrentUserId, CurrentUserName, AssetStyleStandard};
    LedgerOptions options;
    // With the split on, a line of quantity 3 makes three assets of quantity 1, the last taking
    // what rounding leaves of the value; off, it makes one asset of quantity 3. The new Kingdee
    // list keeps a line measured in 平方米 or M*M as one asset either way.
    options.split = chkSplit->isChecked();
    options.amountsAsDoubles = MainConnection->isSqlite();
    const PassListener listener = importListener();
    {
        // The card list's window is modeless: while its transaction is open, no
        // other window may take input (the boxes after it must, so the fence ends here).
        std::optional<OtherWindowsFence> fence;
        // The optional creates the fence only for a window that asks for it, and the closing brace
        // removes it on every path out of the import.
        if (fenceOtherWindows)
            fence.emplace(this);
        // Kept in the member because offerScrap() and lastOutcome() read it after this method
        // returns. The next import replaces it.
        outcome_ = ImportLedgerRows(ctx, source_, sheet, options, listener);
    }
    lblStatus->setVisible(false);
    return ShowImportOutcome(outcome_);
}

void LedgerImportForm::runImport()
{
    if (checkBeforeImport && !checkSheet())
        return;
    importSheet();
}

// --- Kingdee, old layout --------------------------------------------------------------------

ImportFormTraits frmImportKD1::Traits()
{
    // The key header is the running number, not 编码, because the result grid shows that number for
    // this layout. Duplicates and registered assets are still found by 编码.
    return ledgerSpec("frmImportKD1", "导入金蝶数据（旧格式）", "流水号",
                      QStringLiteral("提示：数据文件SHEET 的名字必须为 \"Sheet1\"。"));
}

frmImportKD1::frmImportKD1(QWidget* parent) : LedgerImportForm(Traits(), LedgerSource::KingdeeOld, {15, 15, 40}, parent) {}

// --- Kingdee, new layout --------------------------------------------------------------------

ImportFormTraits frmImportKD2::Traits()
{
    return ledgerSpec("frmImportKD2", "导入金蝶数据（新格式）", "资产编码",
                      QStringLiteral("提示：数据文件SHEET 的名字必须为 \"固定资产清单\"。"));
}

frmImportKD2::frmImportKD2(QWidget* parent) : LedgerImportForm(Traits(), LedgerSource::KingdeeNew, {15, 15, 40}, parent) {}

// --- UFIDA card list -----------------------------------------------------------------------

ImportFormTraits frmImportUFIDA1::Traits()
{
    ImportFormTraits s = ledgerSpec("frmImportUFIDA1", "导入用友数据", "卡片编号",
                                    QStringLiteral("提示：数据文件SHEET 的名字必须为 \"Sheet1\"。"));
    s.monthTest = true;
    return s;
}

frmImportUFIDA1::frmImportUFIDA1(QWidget* parent)
    : LedgerImportForm(Traits(), LedgerSource::UfidaCards, {10, 15, 50}, parent)
{
    setModal(false);
    // Needed because the window is modeless: the user can reach the other windows while the
    // import's transaction is open.
    fenceOtherWindows = true;
}

// Returns "" in three cases: no connection, a failed look-up and no such category. Only the failed
// look-up shows an error, so a caller cannot tell them apart by the result.
QString frmImportUFIDA1::GetCardStyleNo(const QString& name)
{
    if (!MainConnection)
        return QString();
    ImportLookups family(*MainConnection);
    const std::optional<QString> id = family.FindStyleByName(name);
    if (!id) {
        ShowError(family.lastError(), QString(), this);
        return QString();
    }
    return *id;
}

// --- the asset ledger ------------------------------------------------------------------------

ImportFormTraits frmImportArmy::Traits()
{
    ImportFormTraits s = ledgerSpec("frmImportArmy", "数据导入", "条码",
                                  QStringLiteral("提示：原Excel文件必须删除前2行的表头。工作表名\"资产帐\"。"));
    s.passFlag = true;
    return s;
}

const QStringList& frmImportArmy::LedgerColumnHeaders()
{
    // The position in this list is the index into LedgerColumnMap: 资产编号 is 1, 保管人 is 10. The map
    // has exactly 22 places and is filled without a bounds check, so both must grow together. The
    // import itself does not use the map; it finds its ten columns on its own.
    static const QStringList headers{"凭证号",   "资产编号", "资产编码", "资产名称", "规格型号", "摘要",
                                     "登记日期", "管理部门", "财务部门", "使用部门", "保管人",   "获取方式",
                                     "使用状况", "物品编码", "原始单价", "原始数量", "原始金额", "现有数量",
                                     "现有价值", "入账标志", "作废标志", "通知单号"};
    return headers;
}

frmImportArmy::frmImportArmy(QWidget* parent) : LedgerImportForm(Traits(), LedgerSource::LedgerLayout1, {15, 15, 50}, parent)
{
    setWindowTitle(QStringLiteral("部队导入"));
    checkBeforeImport = false;
    Label5 = new QLabel(QStringLiteral("Excel文件的工作表名："), this);
    Label5->setObjectName(QStringLiteral("Label5"));
    txtSheetName = new QLineEdit(QStringLiteral("资产帐"), this);
    txtSheetName->setObjectName(QStringLiteral("txtSheetName"));
    txtSheetName->setMinimumWidth(120);
    // The base constructor has already put in the check box and the stretch, so positions 0 to 2
    // place the label, the name field and a gap before them.
    optionsArea()->insertWidget(0, Label5);
    optionsArea()->insertWidget(1, txtSheetName);
    optionsArea()->insertSpacing(2, 16);
}

// LedgerSheetName() has no fixed name for the ledger layouts, so the user's entry stands in for
// it. Blanks around the name are dropped.
QString frmImportArmy::sheetName() const
{
    return txtSheetName->text().trimmed();
}

// Hands back the former question so that a test can restore it. Setting an empty function brings
// back the list dialog.
frmImportArmy::ScrapQuestion frmImportArmy::setScrapQuestion(ScrapQuestion question)
{
    ScrapQuestion old = scrapQuestionSlot();
    scrapQuestionSlot() = std::move(question);
    return old;
}

// Runs as the check's precondition and decides which check and import follow. When it fails,
// source_ and LedgerLayout keep the values of the last detection.
bool frmImportArmy::DetectLedgerLayout()
{
    const QString path = txtFilePath->text();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        ShowVerdict(ImportVerdict::NoFile);
        return false;
    }
    if (sheetName().isEmpty()) {
        ShowImportMessage(Tr2("必须输入工作表名！", "Enter the sheet's name!"), false);
        return false;
    }
    SheetData sheet;
    QString error;
    if (!ReadWorkbookSheet(path, sheetName(), &sheet, &error)) {
        ShowVerdict(ImportVerdict::FormatError);
        ShowError(error + headingRowsHint(), QString(), this);
        return false;
    }
    // The namespace is needed, since the member of the same name hides the free function. A 保管人
    // column means layout 2; without it the sheet is taken as layout 1, whose own check then
    // reports missing columns.
    source_ = temvora::DetectLedgerLayout(sheet);
    LedgerLayout = source_ == LedgerSource::LedgerLayout2 ? QStringLiteral("2") : QStringLiteral("1");
    return true;
}

bool frmImportArmy::CheckLedgerLayout1()
{
    source_ = LedgerSource::LedgerLayout1;
    return checkSheet();
}

bool frmImportArmy::CheckLedgerLayout2()
{
    source_ = LedgerSource::LedgerLayout2;
    // Cleared before reading, so that a workbook that cannot be read does not leave the columns of
    // the one before.
    LedgerColumnMap.fill(0);
    SheetData sheet;
    QString error;
    // A failed read is passed over here because checkSheet() reads the same sheet again and shows
    // the error.
    if (ReadWorkbookSheet(txtFilePath->text(), sheetName(), &sheet, &error)) {
        const QStringList& headers = LedgerColumnHeaders();
        for (int i = 0; i < headers.size(); ++i)
            LedgerColumnMap[size_t(i)] = sheet.headerColumn(headers[i]);
    }
    return checkSheet();
}

void frmImportArmy::ImportLedgerLayout1()
{
    source_ = LedgerSource::LedgerLayout1;
    // Only layout 1 offers the scrap: its import alone notes which assets were in use before the
    // run. Without a successful import there is no list to compare with.
    if (importSheet())
        offerScrap();
}

void frmImportArmy::ImportLedgerLayout2()
{
    source_ = LedgerSource::LedgerLayout2;
    importSheet();
}

void frmImportArmy::runImport()
{
    // Before any detection LedgerLayout is empty, and the import runs as layout 1.
    if (LedgerLayout == QLatin1String("2"))
        ImportLedgerLayout2();
    else
        ImportLedgerLayout1();
}

void frmImportArmy::offerScrap()
{
    // The assets in use before the run, less those the lines met: with A, B and C before and A and
    // C met, B is offered. Assets left unchanged because their number does not fit the line's
    // quantity count as met.
    const QStringList ids = FindUnmetLedgerAssets(outcome_);
    if (ids.isEmpty())
        return;
    QString error;
    // The outcome holds ids only; barcode, name and department are read now for the question.
    const std::optional<std::vector<UnmetAsset>> listed = ReadUnmetLedgerAssets(*MainConnection, ids, &error);
    if (!listed) {
        ShowError(error, QString(), this);
        return;
    }
    const std::vector<UnmetAsset>& unmet = *listed;
    const ScrapQuestion& ask = scrapQuestionSlot();
    const bool yes = ask ? ask(this, unmet) : askScrapByList(this, unmet);
    if (!yes)
        return;
    // The user may take long to answer, so this call looks again at which assets are still in use
    // and leaves out the others. The message below therefore takes its count from the result and
    // not from the list shown.
    const ScrapSaveResult saved = ScrapUnmetLedgerAssets(*MainConnection, unmet, CurrentUserId, CurrentUserName);
    // The import's transaction has ended by now, so a failure here leaves the imported assets in
    // place.
    if (!saved.ok) {
        ShowError(saved.error, QString(), this);
        return;
    }
    // Repeats the import's counts, so that this message can stand in place of the earlier one.
    // Both arg() calls bind to the scrap text alone, before the two texts are joined.
    ShowImportMessage(ImportDoneText(outcome_.importedRows, outcome_.skippedRows)
                          + Tr2("；报废单 %1 报废 %2 个资产", "; scrapping bill %1 scraps %2 assets")
                                .arg(saved.billId)
                                .arg(saved.scrapped),
                      true);
}

} // namespace temvora
