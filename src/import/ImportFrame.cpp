// The import frame: layout of the common controls, the pass guard, the pass flag
// with its file fingerprint, and the result grid routines.
#include "import/ImportFrame.h"

#include "core/Connection.h"
#include "core/FileDialogs.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "formkit/CommandButton.h"
#include "formkit/GridTheme.h"
#include "formkit/KeyFilter.h"
#include "formkit/Theme.h"
#include "grid/SpreadGrid.h"
#include "grid/mod_SpreadGrid.h"
#include "import/AssetTemplate.h"
#include "import/ImportLookups.h"
#include "platform/Workbook.h"
#include "security/FormParts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCryptographicHash>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace temvora {

namespace {

// Red marks a failure line and any message set with ok false, amber a warning line. Blue serves
// both a good message and the hint label beside the status, so changing it recolours the two
// together.
const QColor FailureColor(255, 0, 0);
const QColor WarningColor(176, 96, 0);
const QColor OkColor(0, 0, 255);

// How often a pass lets the window process its events (so Stop and closing are
// heard): every 100 rows or 50 ms. A pass that did so at every row kept an
// import's write lock that much longer.
constexpr int EventRows = 100;
constexpr qint64 EventMs = 50;
// How often those turns move the progress: ten times a second at most, however
// many rows a second the pass gets through. Each move is painted and, on a
// display, sent to it at once; moved every so many rows, a fast pass spent its
// time on the screen.
constexpr qint64 ProgressMs = 100;

// One chooser serves every frame in the process, since it is a function-local static built on
// first use. While it is empty, imgSelectFile_Click opens the real file dialog.
ImportFrame::FileChooser& chooser()
{
    static ImportFrame::FileChooser c;
    return c;
}

} // namespace

QString ImportVerdictText(ImportVerdict verdict)
{
    // NothingImported breaks out to the return after the switch, so a value without a case of its
    // own also ends in that text and the function never runs off its end.
    switch (verdict) {
    case ImportVerdict::Passed: return Tr2("通过!", "Passed!");
    case ImportVerdict::Failed: return Tr2("错误!", "Error!");
    case ImportVerdict::FormatError: return Tr2("格式错误!", "Format error!");
    case ImportVerdict::NoData: return Tr2("没有数据!", "No data!");
    case ImportVerdict::Stopped: return Tr2("已停止", "Stopped");
    case ImportVerdict::NoFile: return Tr2("没有找到相关文件!", "The file cannot be found!");
    case ImportVerdict::StoppedNothingImported: return Tr2("已停止，没有导入任何数据", "Stopped: nothing was imported");
    case ImportVerdict::FailedNothingImported:
        return Tr2("导入失败，没有导入任何数据", "The import failed: nothing was imported");
    case ImportVerdict::NothingImported: break;
    }
    return Tr2("没有导入任何数据", "Nothing was imported");
}

QString ImportDoneText(int importedRows, int skippedRows)
{
    return Tr2("完成! 导入 %1 行，跳过 %2 行", "Done! %1 rows imported, %2 skipped").arg(importedRows).arg(skippedRows);
}

// Builds the coloured strip with its large white caption. The window becomes the band's parent and
// the band the label's, so neither needs deleting, but the caller still has to place the band in a
// layout. caption is written without a test and must not be null.
QFrame* MakeTitleBand(QWidget* window, const QString& title, QLabel** caption)
{
    auto* band = new QFrame(window);
    band->setObjectName(QStringLiteral("Picture1"));
    band->setAutoFillBackground(true);
    QPalette colour = band->palette();
    colour.setColor(QPalette::Window, ThemeHeaderColor);
    band->setPalette(colour);
    auto* layout = new QHBoxLayout(band);
    auto* label = new QLabel(title, band);
    label->setObjectName(QStringLiteral("Label16"));
    QFont big = label->font();
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    label->setFont(big);
    QPalette white = label->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(white);
    layout->addWidget(label);
    *caption = label;
    return band;
}

// The row layout is created without a parent, so the caller must add it to another layout, which
// then owns it; the constructor does so after appending the browse button. The two widgets belong
// to the window from the start. Both out pointers are written untested.
QHBoxLayout* MakePathRow(QWidget* window, QLabel** label, QLineEdit** path)
{
    auto* row = new QHBoxLayout;
    *label = new QLabel(QStringLiteral("Excel 文件"), window);
    (*label)->setObjectName(QStringLiteral("Label1"));
    *path = new QLineEdit(window);
    (*path)->setObjectName(QStringLiteral("txtFilePath"));
    row->addWidget(*label);
    row->addWidget(*path, 1);
    return row;
}

// Swaps the chooser for every frame at once and hands back the one it replaced, so that a caller
// can restore it afterwards. Passing an empty function brings the real dialog back.
ImportFrame::FileChooser ImportFrame::setFileChooser(FileChooser c)
{
    FileChooser previous = chooser();
    chooser() = std::move(c);
    return previous;
}

ImportFrame::ImportFrame(const ImportFormTraits& traits, QWidget* parent) : QDialog(parent), traits_(traits)
{
    setObjectName(traits.formName);
    setWindowTitle(traits.title);
    // Closing only hides the window, and the object stays alive until its owner deletes it. The
    // close that endPass queues relies on nothing else destroying the frame here.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 8);

    Picture1 = MakeTitleBand(this, traits.title, &Label16);
    root->addWidget(Picture1);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(10, 4, 10, 0);
    root->addLayout(body);

    QHBoxLayout* pathRow = MakePathRow(this, &Label1, &txtFilePath);
    imgSelectFile = MakeCommandButton(this, QStringLiteral("imgSelectFile"), QStringLiteral("浏览..."));
    pathRow->addWidget(imgSelectFile);
    body->addLayout(pathRow);

    // The row starts out empty. Whatever controls are put into it later count as options:
    // optionState and watchOptions find them by walking this layout, so an option placed elsewhere
    // would not invalidate a passed check.
    options_ = new QHBoxLayout;
    body->addLayout(options_);

    pbar = new QProgressBar(this);
    pbar->setObjectName(QStringLiteral("pbar"));
    pbar->setRange(0, 0);
    pbar->setValue(0);
    pbar->setTextVisible(false);
    // A range of 0 to 0 makes Qt draw a moving busy bar. Raising the maximum to 1 with the value
    // at 0 gives an empty, idle one.
    pbar->setMaximum(1);
    body->addWidget(pbar);
    auto* scale = new QHBoxLayout;
    Label3 = new QLabel(QStringLiteral("0"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    lblCurrentIndex = new QLabel(this);
    lblCurrentIndex->setObjectName(QStringLiteral("lblCurrentIndex"));
    lblCurrentIndex->setAlignment(Qt::AlignCenter);
    lblTotalCount = new QLabel(this);
    lblTotalCount->setObjectName(QStringLiteral("lblTotalCount"));
    lblTotalCount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    scale->addWidget(Label3);
    scale->addWidget(lblCurrentIndex, 1);
    scale->addWidget(lblTotalCount);
    body->addLayout(scale);

    auto* statusRow = new QHBoxLayout;
    Label4 = new QLabel(traits.hint, this);
    Label4->setObjectName(QStringLiteral("Label4"));
    QPalette blue = Label4->palette();
    blue.setColor(QPalette::WindowText, OkColor);
    Label4->setPalette(blue);
    lblStatus = new QLabel(Tr2("检查中...", "Checking..."), this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->hide();
    statusRow->addWidget(Label4, 1);
    statusRow->addWidget(lblStatus);
    body->addLayout(statusRow);

    auto* buttons = new QHBoxLayout;
    imgStop = MakeCommandButton(this, QStringLiteral("imgStop"), QStringLiteral("停止"));
    imgCheck = MakeCommandButton(this, QStringLiteral("imgCheck"), QStringLiteral("检查"));
    imgImport = MakeCommandButton(this, QStringLiteral("imgImport"), QStringLiteral("导入"));
    imgCancel = MakeCommandButton(this, QStringLiteral("imgCancel"), QStringLiteral("退出"));
    buttons->addStretch(1);
    for (QPushButton* b : {imgStop, imgCheck, imgImport, imgCancel})
        buttons->addWidget(b);
    body->addLayout(buttons);

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* frame = new QVBoxLayout(Frame1);
    auto* head = new QHBoxLayout;
    Label2 = new QLabel(QStringLiteral("结果"), Frame1);
    Label2->setObjectName(QStringLiteral("Label2"));
    lblMessage = new QLabel(Frame1);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    imgExport = MakeCommandButton(Frame1, QStringLiteral("imgExport"), QStringLiteral("导出"));
    head->addWidget(Label2);
    head->addWidget(lblMessage, 1);
    head->addWidget(imgExport);
    frame->addLayout(head);
    fpsResult = new SpreadGrid(Frame1);
    fpsResult->setObjectName(QStringLiteral("fpsResult"));
    frame->addWidget(fpsResult, 1);
    body->addWidget(Frame1, 1);

    connect(imgSelectFile, &QPushButton::clicked, this, [this] { imgSelectFile_Click(); });
    connect(imgCheck, &QPushButton::clicked, this, [this] { imgCheck_Click(); });
    connect(imgImport, &QPushButton::clicked, this, [this] { imgImport_Click(); });
    connect(imgStop, &QPushButton::clicked, this, [this] { imgStop_Click(); });
    connect(imgCancel, &QPushButton::clicked, this, [this] { imgCancel_Click(); });
    connect(imgExport, &QPushButton::clicked, this, [this] { imgExport_Click(); });
    // Any change of the path, typed too, makes the last check count for nothing.
    connect(txtFilePath, &QLineEdit::textChanged, this, [this] { clearPass(); });

    InitResultGrid();
    SetFormBackColor(this);
    SetGridTheme(fpsResult);
    SetFrameBackColor(Frame1);
    InstallKeyFilters(this);
    resize(680, 560);
}

// Defaulted here, where SheetData is a complete type, because destroying the sheet held by
// checkedSheet_ needs its full definition.
ImportFrame::~ImportFrame() = default;

// --- result grid and progress -------------------------------------------------------------

void ImportFrame::ShowImportMessage(const QString& text, bool ok)
{
    lblMessage->setText(text);
    QPalette p = lblMessage->palette();
    p.setColor(QPalette::WindowText, ok ? OkColor : FailureColor);
    lblMessage->setPalette(p);
}

// Only Passed is shown in blue; a stop or an empty sheet comes out in red just like an error.
void ImportFrame::ShowVerdict(ImportVerdict verdict)
{
    ShowImportMessage(ImportVerdictText(verdict), verdict == ImportVerdict::Passed);
}

// Sets up the three columns that putRow fills: sheet row number, key and message. The heading of
// the key column comes from the form's traits, as each form may identify its rows differently.
void ImportFrame::InitResultGrid()
{
    fpsResult->setMaxRows(0);
    fpsResult->setMaxCols(3);
    fpsResult->setColHeaderRows(1);
    fpsResult->setProtect(true);
    fpsResult->setLocked(-1, -1, true);
    fpsResult->setHeaderText(1, QStringLiteral("Excel行号"));
    fpsResult->setHeaderText(2, traits_.keyHeader);
    fpsResult->setHeaderText(3, QStringLiteral("结果"));
    fpsResult->setColWidth(0, 6);
    fpsResult->setColWidth(1, 15);
    fpsResult->setColWidth(2, 15);
    fpsResult->setColWidth(3, 40);
}

void ImportFrame::ClearResultGrid()
{
    fpsResult->setMaxRows(0);
}

int ImportFrame::resultRows() const
{
    return fpsResult->maxRows();
}

bool ImportFrame::ShowImportOutcome(const ImportOutcome& out)
{
    // The log is written before anything is shown, so it is there even while an error box waits.
    // It gives the data row as counted by the import, one less than the grid displays: fault row
    // 500 is logged as 500 and listed as 501. The last two texts go into a single arg call, so a
    // percent sign inside one cannot be taken for a placeholder of the other.
    if (out.result == ImportOutcome::Done)
        qCInfo(lcImport).noquote() << QStringLiteral("%1: imported %2 rows, skipped %3")
                                          .arg(objectName()).arg(out.importedRows).arg(out.skippedRows);
    else
        qCWarning(lcImport).noquote() << QStringLiteral("%1: nothing imported (outcome %2)%3%4")
                                             .arg(objectName())
                                             .arg(int(out.result))
                                             .arg(out.faultRow > 0 ? QStringLiteral(", row %1: %2").arg(out.faultRow).arg(out.rowFault)
                                                                   : QString(),
                                                  out.error.isEmpty() ? QString() : QStringLiteral(": ") + out.error);
    if (out.result == ImportOutcome::Done) {
        AddResultRows(out.rows);
        ShowImportMessage(ImportDoneText(out.importedRows, out.skippedRows), true);
        return true;
    }
    // Nothing of the import holds: its lines go, and only the row whose values
    // stopped it is listed, so no barcode of a row that was undone is on show.
    ClearResultGrid();
    // The key stays empty because rowFault already names it where the row has one. AddResultRow
    // also sets the Failed verdict, so this has to come before the switch, whose verdict is the
    // one that must remain.
    if (out.faultRow > 0 && !out.rowFault.isEmpty())
        AddResultRow(out.faultRow, QString(), out.rowFault, false);
    // Failed and MonthRefused open a box after setting the verdict, so the window already tells
    // the result behind it. Cancelled falls to the default, which only says that nothing was
    // imported.
    switch (out.result) {
    case ImportOutcome::Stopped:
        ShowVerdict(ImportVerdict::StoppedNothingImported);
        break;
    case ImportOutcome::Failed:
        ShowVerdict(ImportVerdict::FailedNothingImported);
        ShowError(out.error, QString(), this);
        break;
    case ImportOutcome::MonthRefused:
        ShowVerdict(ImportVerdict::NothingImported);
        ShowMessage({QString::fromUtf8(MonthRefusedText), AppTitle, MsgIcon::None, MsgButtons::Ok, 0, this});
        break;
    default:
        ShowVerdict(ImportVerdict::NothingImported);
        break;
    }
    return false;
}

bool ImportFrame::databaseConnected()
{
    if (MainConnection)
        return true;
    security::Inform(this, QStringLiteral("数据库没有连接。"));
    return false;
}

// False covers three cases, each already reported to the operator: no connection, a month that
// could not be read, and a month already depreciated. The call needs its namespace, since this
// member hides the free function of the same name. The answer holds only for the moment it is
// given, which is why ReadImportClock can repeat the test inside the transaction.
bool ImportFrame::CheckMonthNotDepreciated()
{
    if (!databaseConnected())
        return false;
    QString error;
    const std::optional<bool> ok = temvora::CheckMonthNotDepreciated(*MainConnection, &error);
    if (!ok) {
        ShowError(error, QString(), this);
        return false;
    }
    if (!*ok)
        security::Inform(this, QString::fromUtf8(MonthRefusedText));
    return *ok;
}

// A workbook that cannot be read ends as a format error, with the reader's own text in a box. On
// false the caller only has to return.
bool ImportFrame::readWorkbookSheet(const QString& path, const QString& sheetName, SheetData* sheet)
{
    QString error;
    if (ReadWorkbookSheet(path, sheetName, sheet, &error))
        return true;
    ShowVerdict(ImportVerdict::FormatError);
    ShowError(error, QString(), this);
    return false;
}

bool ImportFrame::readWorkbookSheet(const QString& sheetName, SheetData* sheet)
{
    const QString path = txtFilePath->text();
    // An empty path, a missing file and a folder all get the NoFile verdict without a box, before
    // the reader is tried.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        ShowVerdict(ImportVerdict::NoFile);
        return false;
    }
    return readWorkbookSheet(path, sheetName, sheet);
}

// Reports the endings of a check that leave nothing to judge; on true the caller returns without
// calling judgeCheck. The order decides which one is told: a format error outranks missing data,
// and both outrank a stop.
bool ImportFrame::checkEndedEarly(const QString& formatError, bool noData, bool stopped)
{
    if (!formatError.isEmpty()) {
        ShowVerdict(ImportVerdict::FormatError);
        ShowError(formatError, QString(), this);
        return true;
    }
    if (noData) {
        ShowVerdict(ImportVerdict::NoData);
        return true;
    }
    // StopRequested is looked at as well as the pass's own flag, because Stop may have been
    // pressed after the last row was asked about.
    if (stopped || StopRequested) {
        ShowVerdict(ImportVerdict::Stopped);
        return true;
    }
    return false;
}

// The sheet is moved from only when the check passed; after a failure the caller's object is
// untouched. The verdict must be on show before runCheck returns, as imgCheck_Click then keeps the
// label's text to show it again later.
bool ImportFrame::judgeCheck(bool passed, SheetData&& sheet, const QString& sheetName)
{
    ShowVerdict(passed ? ImportVerdict::Passed : ImportVerdict::Failed);
    if (passed)
        keepCheckedSheet(std::move(sheet), sheetName);
    return passed;
}

// Fills a grid row that must already exist. The header takes up row 1 of the sheet, so data row 1
// is shown as 2; the sum is done in 64 bits so the largest int cannot overflow. A null color
// leaves the message cell as it is.
void ImportFrame::putRow(int row, int rowIndex, const QString& key, const QString& message, const QColor* color)
{
    fpsResult->setRowTexts(row, {{1, QString::number(qint64(rowIndex) + 1)}, {2, key}, {3, message}});
    if (color)
        fpsResult->setForeColor(3, row, *color);
}

void ImportFrame::appendRow(int rowIndex, const QString& key, const QString& message, const QColor* color)
{
    const int row = fpsResult->maxRows() + 1;
    fpsResult->setMaxRows(row);
    putRow(row, rowIndex, key, message, color);
}

// Appends finished lines without touching the verdict, unlike AddResultRow, so the caller sets it.
// With 3 lines in the grid and 2 notes, the grid grows to 5 and rows 4 and 5 are filled. Only
// failures get the form's prefix.
void ImportFrame::AddResultRows(const std::vector<PassNote>& notes)
{
    // The grid grows once for all the lines.
    int row = fpsResult->maxRows();
    fpsResult->setMaxRows(row + int(notes.size()));
    for (const PassNote& n : notes) {
        ++row;
        if (n.kind == PassNote::Done)
            putRow(row, n.dataRow, n.key, n.message, nullptr);
        else if (n.kind == PassNote::Warning)
            putRow(row, n.dataRow, n.key, n.message, &WarningColor);
        else
            putRow(row, n.dataRow, n.key, traits_.failurePrefix + n.message, &FailureColor);
    }
}

// For lines that arrive one at a time during a pass. A failing line also turns the verdict to
// Failed, so a caller wanting another verdict must set it afterwards.
void ImportFrame::AddResultRow(int rowIndex, const QString& key, const QString& message, bool ok)
{
    if (ok) {
        appendRow(rowIndex, key, message, nullptr);
        return;
    }
    appendRow(rowIndex, key, traits_.failurePrefix + message, &FailureColor);
    ShowVerdict(ImportVerdict::Failed);
}

// Leaves the verdict alone: a warning by itself does not fail a pass.
void ImportFrame::AddWarningRow(int rowIndex, const QString& key, const QString& message)
{
    appendRow(rowIndex, key, message, &WarningColor);
}

void ImportFrame::SetImportProgressMax(int n)
{
    // The bar's maximum is never below 1, since 0 would turn it into a busy indicator. The label
    // still shows the true count, 0 included.
    pbar->setMaximum(qMax(1, n));
    lblTotalCount->setText(QString::number(n));
}

void ImportFrame::SetImportProgress(int n)
{
    // QProgressBar ignores a value beyond its maximum, so the value is capped to let the bar fill
    // up. The label gets the row number uncapped.
    pbar->setValue(qMin(n, pbar->maximum()));
    lblCurrentIndex->setText(QString::number(n));
}

// rowIndex counts from 1 and keyList from 0, hence i + 1 when a row leaves itself out. With keys
// A, B, A, rows 1 and 3 are both duplicates and row 2 is not. Empty values match each other too,
// so blank keys are the caller's to exclude. Each call scans the list from the start.
bool ImportFrame::IsDuplicateInList(const QString& value, int rowIndex) const
{
    for (int i = 0; i < keyList.size(); ++i)
        if (i + 1 != rowIndex && keyList.at(i) == value)
            return true;
    return false;
}

// Looks for the sheet's barcodes among those in stock and adds a failure line for each one found.
// Returns true when there are none, false when there are some, and nullopt when the query failed,
// after showing the error. A caller must tell nullopt from false, as no verdict is set for it.
std::optional<bool> ImportFrame::CheckBarcodesInDatabase(Connection& conn)
{
    lblStatus->setText(Tr2("正在检查数据库...", "Checking the database..."));
    // Maps each key to the first row that has it and leaves blanks out. A barcode on rows 2 and 7
    // is asked for once and reported at row 2.
    QHash<QString, int> rowOfKey;
    for (int i = 0; i < keyList.size(); ++i)
        if (!keyList.at(i).isEmpty() && !rowOfKey.contains(keyList.at(i)))
            rowOfKey.insert(keyList.at(i), i + 1);
    QStringList found;
    QString error;
    if (!SelectForValues(conn, QStringLiteral("SELECT fBarCode FROM tAssetsStock WHERE fBarCode IN (%1) ORDER BY fBarCode"),
                         rowOfKey.keys(), QStringLiteral("?"), [&](QSqlQuery& q) { found << q.value(0).toString(); },
                         &error)) {
        ShowError(error, QString(), this);
        return std::nullopt;
    }
    std::vector<PassNote> lines;
    lines.reserve(size_t(found.size()));
    for (const QString& barcode : std::as_const(found))
        lines.push_back({rowOfKey.value(barcode), barcode, QStringLiteral("same 'item_no'(barcode) in database."),
                         PassNote::Failure});
    AddResultRows(lines);
    // AddResultRows does not change the verdict, so it is set here, once for all the lines.
    if (!lines.empty())
        ShowVerdict(ImportVerdict::Failed);
    return lines.empty();
}

// Remembers the row on display, so that endPass can tell whether the display lags behind the pass.
void ImportFrame::showProgress(int row)
{
    shownRow_ = row;
    SetImportProgress(row);
}

bool ImportFrame::rowDone(int row)
{
    // A row before the last starts the rows again (an import after its check).
    const bool again = row < lastRow_;
    lastRow_ = row;
    // Row 1 always takes a turn, as beginPass invalidated the clock. After that a turn comes at
    // rows 101, 201 and so on, or sooner once more than 50 ms have gone by. The progress moves
    // only within such a turn: at 100 rows in 10 ms, roughly one turn in ten moves it. Rows
    // starting again force both, since the difference to eventRow_ would be negative.
    if (!eventClock_.isValid() || again || row - eventRow_ >= EventRows || eventClock_.hasExpired(EventMs)) {
        if (!progressClock_.isValid() || again || progressClock_.hasExpired(ProgressMs)) {
            showProgress(row);
            progressClock_.start();
        }
        // Clicks, closing and Escape are handled inside this call, in the middle of the pass;
        // busy_ keeps those handlers from starting another one. StopRequested must therefore be
        // read after it. The clock restarts afterwards, so time spent on events does not count
        // towards the next 50 ms.
        QCoreApplication::processEvents();
        eventRow_ = row;
        eventClock_.start();
    }
    return !StopRequested;
}

// Lists each note as it comes, as a failure whatever its kind, which also sets the Failed verdict.
// The functions hold a pointer to this frame, so the listener must not outlive it.
PassListener ImportFrame::checkListener()
{
    PassListener listener;
    listener.note = [this](const PassNote& n) { AddResultRow(n.dataRow, n.key, n.message, false); };
    listener.rowDone = [this](int row) { return rowDone(row); };
    return listener;
}

// There is no note function here: the lines of an import come with its outcome and are listed by
// ShowImportOutcome only after the commit. The category-code question is left empty too, for a
// form that needs it to fill in.
PassListener ImportFrame::importListener()
{
    PassListener listener;
    listener.rowDone = [this](int row) { return rowDone(row); };
    return listener;
}

QString ImportFrame::workbookFolder() const
{
    return QFileInfo(txtFilePath->text()).absolutePath();
}

// --- the pass guard ---------------------------------------------------------------------------

bool ImportFrame::beginPass(const QString& status)
{
    // A second pass is refused with nothing changed. Every call that returns true needs its
    // endPass, or the controls stay disabled and the window refuses to close.
    if (busy_)
        return false;
    busy_ = true;
    StopRequested = false;
    // Invalid clocks and zeroed rows make the first rowDone take a turn at once, and let endPass
    // see that nothing lags when a pass ends without any row.
    lastRow_ = shownRow_ = eventRow_ = 0;
    progressClock_.invalidate();
    eventClock_.invalidate();
    disabled_.clear();
    for (QWidget* w : findChildren<QWidget*>()) {
        // Controls that are already disabled are passed over and not recorded, so endPass does not
        // enable something the form had switched off itself.
        if (w == imgStop || !w->isEnabled() || w->isWindow())
            continue;
        // Only the leaves: a disabled parent would take Stop with it.
        if (qobject_cast<QPushButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractButton*>(w) ||
            qobject_cast<SpreadGrid*>(w)) {
            w->setEnabled(false);
            disabled_ << w;
        }
    }
    // The last verdict and its lines belong to the last pass: they go at once.
    lblMessage->clear();
    ClearResultGrid();
    lblStatus->setText(status);
    lblStatus->show();
    return true;
}

void ImportFrame::endPass()
{
    // The progress ends where the pass did.
    if (lastRow_ != shownRow_)
        showProgress(lastRow_);
    for (QWidget* w : std::as_const(disabled_))
        w->setEnabled(true);
    disabled_.clear();
    lblStatus->hide();
    // busy_ has to be cleared before the window closes, because closeEvent would otherwise turn
    // the request down again.
    busy_ = false;
    if (closeAfterPass_) {
        closeAfterPass_ = false;
        // The close is queued and not called directly, so the click handler that called endPass
        // can go on with its remaining steps while the window is still open.
        QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
    }
}

// Identifies the file by path, size, time and a SHA-256 of its content; the digest catches an edit
// that leaves size and time as they were. The whole file is read on each call. A missing file gets
// size -1, and one that cannot be opened keeps an empty digest.
ImportFrame::Fingerprint ImportFrame::fingerprintOf(const QString& path)
{
    Fingerprint f;
    f.path = QFileInfo(path).absoluteFilePath();
    const QFileInfo info(path);
    f.size = info.exists() ? info.size() : -1;
    f.modified = info.lastModified();
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(&file);
        f.digest = hash.result();
    }
    return f;
}

namespace {

// The controls of a widget that hold an operator's choice: the widget itself, or
// those inside it.
QList<QWidget*> inputsOf(QWidget* widget)
{
    // Asking for a checkable button takes in check boxes and radio buttons and leaves ordinary
    // push buttons out, since those hold no choice.
    auto isInput = [](QWidget* w) {
        auto* b = qobject_cast<QAbstractButton*>(w);
        return (b && b->isCheckable()) || qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w);
    };
    // A widget that is itself an input is returned without a look inside, so the line edit within
    // an editable combo box is not counted a second time.
    if (isInput(widget))
        return {widget};
    QList<QWidget*> out;
    for (QWidget* w : widget->findChildren<QWidget*>())
        if (isInput(w))
            out << w;
    return out;
}

// Walks nested layouts in item order and passes over spacers. The fixed order matters, because
// optionState lists are compared position by position.
void collectInputs(QLayout* layout, QList<QWidget*>* out)
{
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->layout())
            collectInputs(item->layout(), out);
        else if (item->widget())
            *out << inputsOf(item->widget());
    }
}

} // namespace

// Turns the options into a list of texts that can be compared as a whole: a ticked box followed by
// a field holding ABC gives "1", "ABC". A control added to the row later lengthens the list and so
// makes it differ from an earlier one.
QStringList ImportFrame::optionState() const
{
    QList<QWidget*> inputs;
    collectInputs(options_, &inputs);
    QStringList state;
    for (QWidget* w : std::as_const(inputs)) {
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            state << (b->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            state << e->text();
        else if (auto* c = qobject_cast<QComboBox*>(w))
            state << c->currentText();
    }
    return state;
}

// Runs after each passed check, when the option row has been filled. watched_ keeps a control from
// being connected twice when further checks pass.
void ImportFrame::watchOptions()
{
    QList<QWidget*> inputs;
    collectInputs(options_, &inputs);
    for (QWidget* w : std::as_const(inputs)) {
        if (watched_.contains(w))
            continue;
        watched_ << w;
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            connect(b, &QAbstractButton::toggled, this, &ImportFrame::optionChanged);
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            connect(e, &QLineEdit::textChanged, this, &ImportFrame::optionChanged);
        else if (auto* c = qobject_cast<QComboBox*>(w))
            connect(c, &QComboBox::currentIndexChanged, this, &ImportFrame::optionChanged);
    }
}

// Unticking a box after a passed check withdraws the pass and its verdict; ticking it again brings
// both back without a new check, as passedPath_ and the kept sheet survive. Nothing is redrawn
// during a pass or when the result stays the same.
void ImportFrame::optionChanged()
{
    // The passed check holds for exactly the options it ran under, and its verdict
    // shows only while they are set.
    const bool held = CheckPassed;
    CheckPassed = passedPath_ && optionState() == checkedOptions_;
    if (busy_ || !passedPath_ || held == CheckPassed)
        return;
    if (CheckPassed)
        ShowImportMessage(passedVerdict_, true);
    else
        lblMessage->clear();
}

// Goes further than optionChanged: with passedPath_ false and the sheet dropped, no change of
// options can restore the pass, only a new check.
void ImportFrame::clearPass()
{
    passedPath_ = false;
    CheckPassed = false;
    checkedSheet_.reset();
}

// Called from within the check, before CheckPassed is set. If the check is then stopped,
// imgCheck_Click drops the sheet again.
void ImportFrame::keepCheckedSheet(SheetData&& sheet, const QString& sheetName)
{
    checkedSheet_ = std::make_unique<SheetData>(std::move(sheet));
    checkedSheetName_ = sheetName;
}

// Gives the kept sheet only while the pass holds and only under the name it was read by. The frame
// keeps ownership, and the pointer dies with the next clearPass or check.
const SheetData* ImportFrame::checkedSheet(const QString& sheetName) const
{
    return CheckPassed && checkedSheet_ && checkedSheetName_ == sheetName ? checkedSheet_.get() : nullptr;
}

// Saves a second reading of the workbook when the checked sheet still holds. Otherwise readSheet
// fills the caller's object, which must then outlive the returned pointer. Null means the reading
// failed.
const SheetData* ImportFrame::sheetToImport(const QString& sheetName, SheetData* read,
                                            const std::function<bool(SheetData*)>& readSheet) const
{
    if (const SheetData* kept = checkedSheet(sheetName))
        return kept;
    return readSheet(read) ? read : nullptr;
}

// --- the buttons ---------------------------------------------------------------------------------

void ImportFrame::imgSelectFile_Click()
{
    std::optional<QString> path;
    if (chooser()) {
        path = chooser()(this, traits_.fileFilters);
    } else {
        const QString chosen = ChooseOpenFile(this, QString(), txtFilePath->text(),
                                             traits_.fileFilters.join(QStringLiteral(";;")));
        if (!chosen.isEmpty())
            path = chosen;
    }
    if (path)
        txtFilePath->setText(*path);
    // Needed although textChanged calls it too: choosing the same path again changes no text and
    // sends no signal, yet the file behind it may be a different one.
    clearPass();
}

void ImportFrame::imgCheck_Click()
{
    if (busy_ || !checkPrecondition())
        return;
    // checkPrecondition comes first, while the controls and the last result are still in place.
    // The guard is tested again here before anything is touched.
    if (!beginPass(Tr2("检查中...", "Checking...")))
        return;
    const QString path = txtFilePath->text();
    checkedSheet_.reset();
    // The file as the check is about to read it: a change made while the check
    // runs counts as a change since the check.
    const Fingerprint before = fingerprintOf(path);
    // The window shows the pass begun (controls disabled, the status said, no
    // verdict) before the workbook is read, which can take a while.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // runCheck has to come first in this test: a stop pressed while it ran shows only afterwards,
    // and a stopped check must not count as passed.
    const bool passed = runCheck() && !StopRequested;
    passedPath_ = CheckPassed = passed;
    if (!passed)
        checkedSheet_.reset();
    if (passed) {
        // The fingerprint taken before the reading is stored, while the options and the verdict
        // text are taken as they stand now. These are what imgImport_Click and optionChanged
        // compare against.
        checked_ = before;
        checkedOptions_ = optionState();
        passedVerdict_ = lblMessage->text();
        watchOptions();
    }
    endPass();
}

void ImportFrame::imgImport_Click()
{
    if (busy_)
        return;
    if (ShowMessage({QStringLiteral("你确定要执行导入数据吗？"), QStringLiteral("提示"), MsgIcon::Information,
                     MsgButtons::YesNo, 0, this}) != MsgResult::Yes)
        return;
    // Forms without passFlag import with no check before it; for the others both tests below must
    // hold.
    if (traits_.passFlag) {
        // The options are compared once more although optionChanged follows them, because some
        // changes send no watched signal, such as text typed into an editable combo box.
        if (!CheckPassed || optionState() != checkedOptions_) {
            CheckPassed = false;
            ShowMessage({QStringLiteral("请先检查通过后再可导入！"), AppTitle, MsgIcon::None, MsgButtons::Ok, 0, this});
            return;
        }
        // The file is read and hashed again, so an edit made in another program since the check is
        // refused even though the path in the window is the same.
        if (!(fingerprintOf(txtFilePath->text()) == checked_)) {
            CheckPassed = false;
            ShowMessage({QStringLiteral("文件在检查之后已被改动，请重新检查！"), AppTitle, MsgIcon::None, MsgButtons::Ok, 0,
                         this});
            return;
        }
    }
    if (!beginPass(Tr2("导入中...", "Importing...")))
        return;
    ClearResultGrid();
    runImport();
    endPass();
    // Runs after endPass, so the form's follow-up finds the controls enabled and no pass under
    // way, whatever the import's result was.
    afterImport();
}

void ImportFrame::imgStop_Click()
{
    // Only raises the flag. The pass ends when rowDone next returns false, and what was done until
    // then is undone by the import itself.
    StopRequested = true;
}

void ImportFrame::imgCancel_Click()
{
    // During a pass this button only stops it and leaves the window open, whereas closing the
    // window also makes it go once the pass has ended.
    if (busy_) {
        StopRequested = true;
        return;
    }
    if (ConfirmExit(this))
        close();
}

void ImportFrame::imgExport_Click()
{
    if (!busy_)
        ExportSpreadToExcelNoLog(*fpsResult);
}

void ImportFrame::closeEvent(QCloseEvent* event)
{
    // Such a form raises the flag even with no pass running; beginPass lowers it again, so it does
    // not harm a later pass.
    if (traits_.stopOnClose)
        StopRequested = true;
    if (busy_) {
        // Closing during a pass means Stop; the window goes once the pass has ended.
        StopRequested = true;
        closeAfterPass_ = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Escape reaches a dialog through here and not through closeEvent, so the rule has to stand in
// both. Without it the window would vanish while a pass was still using it.
void ImportFrame::reject()
{
    // Escape follows the close rule: during a pass it means Stop.
    if (traits_.stopOnClose)
        StopRequested = true;
    if (busy_) {
        StopRequested = true;
        closeAfterPass_ = true;
        return;
    }
    QDialog::reject();
}

void ImportFrame::keyPressEvent(QKeyEvent* event)
{
    // Enter is handed to SendTab and goes no further, because QDialog would otherwise press the
    // default button with it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        SendTab();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace temvora
