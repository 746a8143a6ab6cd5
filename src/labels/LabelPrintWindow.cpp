// The asset and storage-site label printing windows.
#include "labels/LabelPrintWindow.h"

#include "controls/ProgressSession.h"
#include "controls/uclProgressWithCaption.h"
#include "core/DateText.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "formkit/FormRegistry.h"
#include "formkit/Theme.h"
#include "grid/SpreadGrid.h"
#include "labels/LabelDefine.h"
#include "labels/LabelTemplateStore.h"
#include "labels/frmLabelSetting11.h"
#include "security/FormParts.h"
#include "security/Rights.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QShowEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace temvora::labels {

namespace {

// Fills a grid with asset or storage-site rows, shows one row in the label designer, and prints
// one row or all of them. The base class builds the window and runs loading and printing; the two
// derived windows supply the fields, the range query, the cell texts, the preview and the
// clearing. A record passes through rowTexts into the grid, then through values_ into
// LabelDefine1, which prints the row bound last. Each derived constructor must call loadWindow,
// which sets up the captions and columns used afterwards. Grid rows and columns count from 1,
// field indexes from 0.
LabelPrintWindow::ManagerRunner& managerRunner()
{
    static LabelPrintWindow::ManagerRunner r;
    return r;
}

QPushButton* commandButton(QWidget* parent, const char* name, const char* caption, const char* picture)
{
    // The object name is plain Latin-1, but caption and picture name hold Chinese in UTF-8 and
    // must be decoded as such.
    QPushButton* b = security::MakeImageButton(parent, QString::fromLatin1(name), QString::fromUtf8(caption),
                                               QString::fromUtf8(picture));
    b->setMinimumWidth(88);
    return b;
}

} // namespace

QString NoCurrentPrinterMessage()
{
    // The bare "Error!" leaves a new operator guessing; the second line says where
    // the printer is chosen (the settings window is Chinese in both languages).
    return QStringLiteral("Error!\n")
           + Tr2("没有设置当前标签打印机，请在“系统设置 → 标签打印机设置”中选择打印机并按“确定”。",
                 "No current label printer is set. Choose a printer under System Setting > Label Printer "
                 "Setting and press “确定” (OK).");
}

// Returns true only when a printer name is stored. With none stored it asks once, opens the
// settings window on Yes, and reads the printer again.
bool EnsureCurrentLabelPrinter(QWidget* parent)
{
    if (!MainConnection)
        return false;
    // Keeps a failed read apart from a good read without a printer: readable tells the first, the
    // return value the second. The error of a failed read is shown here, so the callers add
    // nothing.
    const auto current = [parent](bool* readable) {
        LabelPrinterVariables printer;
        QString error;
        *readable = LabelTemplateStore(*MainConnection).readCurrentPrinter(&printer, &error);
        if (!*readable)
            ShowError(error, QString(), parent);
        return *readable && !printer.printerName.isEmpty();
    };
    bool readable = false;
    // Three outcomes meet here: a printer was found (true), the read failed (false), or the read
    // worked but no printer is set, which goes on to the question. The call must stand first,
    // because it writes readable before the second test looks at it.
    if (current(&readable) || !readable)
        return readable;
    MessageRequest ask;
    ask.text = NoCurrentPrinterMessage() + QLatin1Char('\n')
               + Tr2("现在打开标签打印机设置吗？", "Open the label printer settings now?");
    ask.icon = MsgIcon::Exclamation;
    ask.buttons = MsgButtons::YesNo;
    ask.parent = parent;
    if (ShowMessage(ask) != MsgResult::Yes)
        return false;
    QWidget* settings = FormRegistry::instance().create(QStringLiteral("FrmPrintTypeSet"), parent);
    if (!settings)
        return false;
    // exec() returns only when the window has closed, so the second read comes after the
    // operator's choice.
    if (auto* dialog = qobject_cast<QDialog*>(settings))
        dialog->exec();
    // Deleted at once; otherwise the parent would keep each settings window until it is destroyed
    // itself.
    delete settings;
    // Closed without choosing one: nothing is printed, and nothing more is said.
    return current(&readable);
}

// Returns the runner it replaces so that the caller can put it back. An empty runner makes
// OpenTemplateManager use the built-in dialog again.
LabelPrintWindow::ManagerRunner LabelPrintWindow::SetManagerRunner(ManagerRunner runner)
{
    ManagerRunner previous = std::move(managerRunner());
    managerRunner() = std::move(runner);
    return previous;
}

LabelPrintWindow::LabelPrintWindow(QWidget* parent, const QString& name, const QString& banner,
                                   const std::vector<Field>& fields)
    : QDialog(parent), fields_(fields)
{
    setObjectName(name);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 8);
    lblBanner = new QLabel(banner, this);
    lblBanner->setObjectName(QStringLiteral("lblBanner"));
    lblBanner->setStyleSheet(QStringLiteral("QLabel { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, "
                                            "stop:0 #89a5c7, stop:1 #e4e9f3); color: white; font-size: 16pt; "
                                            "font-weight: bold; padding: 10px 16px; }"));
    v->addWidget(lblBanner);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(8, 0, 8, 0);
    // The frame titles and Label1 start in English; loadWindow replaces them when the program runs
    // in Chinese.
    Frame1 = new QGroupBox(QStringLiteral("Data Source"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* f1 = new QVBoxLayout(Frame1);
    auto* range = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("Append Barcodes:"), Frame1);
    Label1->setObjectName(QStringLiteral("Label1"));
    range->addWidget(Label1);
    range->addWidget(new QLabel(QStringLiteral("从"), Frame1));
    txtBarcodeFrom = new QLineEdit(Frame1);
    txtBarcodeFrom->setObjectName(QStringLiteral("txtBarcodeFrom"));
    range->addWidget(txtBarcodeFrom, 1);
    range->addWidget(new QLabel(QStringLiteral("至"), Frame1));
    txtBarcodeTo = new QLineEdit(Frame1);
    txtBarcodeTo->setObjectName(QStringLiteral("txtBarcodeTo"));
    range->addWidget(txtBarcodeTo, 1);
    range->addWidget(new QLabel(QStringLiteral("复制"), Frame1));
    txtCopyNum = new QLineEdit(QStringLiteral("1"), Frame1);
    txtCopyNum->setObjectName(QStringLiteral("txtCopyNum"));
    txtCopyNum->setMaximumWidth(48);
    // Digits only (the box accepts nothing else, not even Backspace would matter:
    // a validator refuses every other character).
    txtCopyNum->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")),
                                                             txtCopyNum));
    range->addWidget(txtCopyNum);
    imgAppendBarcodes = commandButton(Frame1, "imgAppendBarcodes", "添加", "添加.gif");
    range->addWidget(imgAppendBarcodes);
    f1->addLayout(range);
    fpsBarcode = new SpreadGrid(Frame1);
    fpsBarcode->setObjectName(QStringLiteral("fpsBarcode"));
    fpsBarcode->setMinimumSize(520, 300);
    f1->addWidget(fpsBarcode, 1);
    body->addWidget(Frame1, 3);

    Frame2 = new QGroupBox(QStringLiteral("Label"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    auto* f2 = new QVBoxLayout(Frame2);
    LabelDefine1 = new LabelDefine(Frame2);
    LabelDefine1->setObjectName(QStringLiteral("LabelDefine1"));
    auto* scroll = new QScrollArea(Frame2);
    scroll->setWidget(LabelDefine1);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMinimumSize(380, 300);
    f2->addWidget(scroll, 1);
    auto* f2buttons = new QHBoxLayout;
    f2buttons->addStretch(1);
    imgLabelSetting = commandButton(Frame2, "imgLabelSetting", "样式设计", "样式设计.gif");
    imgPreview = commandButton(Frame2, "imgPreview", "预览", "预览.gif");
    f2buttons->addWidget(imgLabelSetting);
    f2buttons->addWidget(imgPreview);
    f2->addLayout(f2buttons);
    body->addWidget(Frame2, 2);
    v->addLayout(body, 1);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(8, 0, 8, 0);
    uclProgressWithCaption1 = new uclProgressWithCaption(this);
    uclProgressWithCaption1->setObjectName(QStringLiteral("uclProgressWithCaption1"));
    uclProgressWithCaption1->setVisible(false);
    bottom->addWidget(uclProgressWithCaption1);
    bottom->addStretch(1);
    imgPrintOne = commandButton(this, "imgPrintOne", "单个打印", "单个打印.gif");
    imgPrintAll = commandButton(this, "imgPrintAll", "全部打印", "全部打印.gif");
    imgClear = commandButton(this, "imgClear", "清除", "清除.gif");
    imgCancel = commandButton(this, "imgCancel", "退出", "退出.gif");
    for (QPushButton* b : {imgPrintOne, imgPrintAll, imgClear, imgCancel})
        bottom->addWidget(b);
    v->addLayout(bottom);

    connect(imgAppendBarcodes, &QPushButton::clicked, this, &LabelPrintWindow::AppendRange);
    connect(imgPreview, &QPushButton::clicked, this, [this] { PreviewRange(); });
    connect(imgLabelSetting, &QPushButton::clicked, this, &LabelPrintWindow::OpenTemplateManager);
    connect(imgClear, &QPushButton::clicked, this, [this] { ClearRows(); });
    connect(imgPrintOne, &QPushButton::clicked, this, &LabelPrintWindow::PrintActiveRow);
    connect(imgPrintAll, &QPushButton::clicked, this, &LabelPrintWindow::PrintAllRows);
    connect(imgCancel, &QPushButton::clicked, this, &QDialog::close);
    connect(txtBarcodeFrom, &QLineEdit::returnPressed, this, [this] { txtBarcodeTo->setFocus(); });
    // A newRow outside the grid's rows is ignored, so the row bound last stays in the designer.
    connect(fpsBarcode, &SpreadGrid::leaveRow, this, [this](int, int newRow) {
        if (newRow >= 1 && newRow <= fpsBarcode->maxRows())
            BindGridRow(newRow);
    });
}

LabelPrintWindow::~LabelPrintWindow() = default;

// Second half of construction, run from the derived constructors once the widgets exist. The
// captions must be filled before the template is loaded, because loading hands them to the
// designer.
void LabelPrintWindow::loadWindow(const QString& chineseTitle, const QString& englishTitle)
{
    // The field captions the designer binds by index, and the spare last slot.
    captions_.clear();
    for (const Field& f : fields_)
        captions_.append(QString::fromUtf8(f.caption));
    captions_.append(QString());
    // Same length as captions_: 21 asset fields give 22 entries. BindGridRow writes only the field
    // entries, so the spare last one stays empty.
    values_ = QStringList(captions_.size(), QString());
    LoadCurrentTemplateAndPrinter();
    fpsBarcode->setMaxCols(fieldCount());
    fpsBarcode->setMaxRows(0);
    for (int c = 0; c < fieldCount(); ++c) {
        fpsBarcode->setHeaderText(c + 1, QString::fromUtf8(fields_[size_t(c)].header));
        fpsBarcode->setColWidth(c + 1, fields_[size_t(c)].width);
    }
    fpsBarcode->setLocked(-1, -1, true);
    fpsBarcode->setProtect(true);
    LabelDefine1->setSettingMode(false);
    if (IsEnglish) {
        setWindowTitle(englishTitle);
    } else {
        Frame1->setTitle(QStringLiteral("条码列表"));
        Frame2->setTitle(QStringLiteral("样式"));
        Label1->setText(QStringLiteral("添加条码"));
        uclProgressWithCaption1->setCaption(QStringLiteral("正在打印条码，请稍候..."));
        setWindowTitle(chineseTitle);
    }
    ApplyFormTheme(this);
    // Comes after the theme, so the designer's own background is the one set last.
    SetLabelDefineBackColor(LabelDefine1);
}

void LabelPrintWindow::inform(const QString& text)
{
    security::Inform(this, text);
}

// Runs when the window is set up and again after the template manager closes, as the current
// template may have changed. A template that cannot be read or loaded ends it before the captions
// are bound and the printer is read.
void LabelPrintWindow::LoadCurrentTemplateAndPrinter()
{
    if (!MainConnection) {
        inform(QStringLiteral("Error!"));
        return;
    }
    LabelTemplateStore store(*MainConnection);
    QString name;
    QString xml;
    QString error;
    const LabelTemplateStore::Result read = store.readCurrent(&name, &xml, &error);
    // Only a failed read has an error text to show first; every result other than Ok then gets the
    // short message below.
    if (read == LabelTemplateStore::Result::Failed)
        ShowError(error, QString(), this);
    // LoadData runs only after a good read, because xml holds no template otherwise.
    if (read != LabelTemplateStore::Result::Ok || !LabelDefine1->LoadData(xml, &error)) {
        inform(QStringLiteral("Error!"));
        return;
    }
    LabelDefine1->SetBindingFields(captions_);
    // ReadCurrentPrinter has already reported its own failure, so only the case of a good read
    // with no printer name is left to tell.
    if (ReadCurrentPrinter() && LabelDefine1->printer().printerName.isEmpty())
        inform(NoCurrentPrinterMessage());
}

// Reads straight into the designer's printer variables. Both print commands call it first, so a
// printer changed since the window opened is taken up. True means that the read worked; the
// printer name may still be empty.
bool LabelPrintWindow::ReadCurrentPrinter()
{
    if (!MainConnection) {
        inform(QStringLiteral("Error!"));
        return false;
    }
    QString error;
    if (!LabelTemplateStore(*MainConnection).readCurrentPrinter(&LabelDefine1->printer(), &error)) {
        ShowError(error, QString(), this);
        inform(QStringLiteral("Error!"));
        return false;
    }
    return true;
}

// The widest a text column grows to show its values whole, in character widths.
constexpr double LabelListTextWidth = 24;

void LabelPrintWindow::appendRow(const QStringList& texts)
{
    {
        // The inner block ends the writer before the columns are widened, so the widths are
        // measured once writing is over.
        SpreadModel::RowWriter rows(fpsBarcode->sheet(), 1);
        writeRow(rows, texts);
    }
    fpsBarcode->widenColumnsToContent(LabelListTextWidth);
}

// Writes one grid row from texts in field order. Missing texts become empty cells and texts beyond
// the last column are dropped, so a short list cannot shift the columns.
void LabelPrintWindow::writeRow(SpreadModel::RowWriter& rows, const QStringList& texts) const
{
    for (int c = 0; c < fieldCount(); ++c)
        rows.set(c + 1, c < texts.size() ? texts[c] : QString());
    rows.endRow();
}

// Reads rs from its current position and leaves it at the end, so one recordset can fill the grid
// only once unless it is moved back.
void LabelPrintWindow::SetDataSource(Recordset& rs)
{
    // Each row is packed once; the grid shows them all at the end.
    {
        SpreadModel::RowWriter rows(fpsBarcode->sheet(), rs.recordCount());
        for (; !rs.eof(); rs.moveNext())
            writeRow(rows, rowTexts(rs));
    }
    // The serials, names and descriptions show whole.
    fpsBarcode->widenColumnsToContent(LabelListTextWidth);
}

// Tells two cases apart: a recordset that is not open is an error, while an open one without rows
// gets the window's own message. The grid is left as it was in both.
void LabelPrintWindow::AppendRange()
{
    Recordset rs = queryRange(txtBarcodeFrom->text().trimmed(), txtBarcodeTo->text().trimmed());
    if (!rs.isOpen()) {
        ShowError(rs.error(), QString(), this);
        return;
    }
    if (rs.eof()) {
        inform(noRowsToAppendMessage());
        return;
    }
    SetDataSource(rs);
}

// Copies the grid texts, not the record, so the label shows what the grid holds: values_[0] comes
// from column 1. Preview and printing share this binding.
void LabelPrintWindow::BindGridRow(int row)
{
    for (int c = 0; c < fieldCount(); ++c)
        values_[c] = fpsBarcode->getText(c + 1, row);
    LabelDefine1->SetDataSource(values_);
}

int LabelPrintWindow::readCopyCount() const
{
    // An empty box or 0 converts to 0 and counts as one copy. The validator lets at most five
    // digits in, so the largest number is 99999.
    const int n = txtCopyNum->text().toInt();
    return n > 0 ? n : 1;
}

void LabelPrintWindow::OpenTemplateManager()
{
    // An installed runner takes the place of the dialog; the reload below follows in either case.
    if (managerRunner()) {
        managerRunner()(this);
    } else {
        frmLabelSetting11 manager(this);
        manager.exec();
    }
    LoadCurrentTemplateAndPrinter();
    const int row = fpsBarcode->activeRow();
    // Binds a row again so that the reloaded template shows values. An active row outside the
    // grid, possible when none is active, falls back to row 1.
    if (fpsBarcode->maxRows() > 0)
        BindGridRow(row >= 1 && row <= fpsBarcode->maxRows() ? row : 1);
}

// Binds before printing, so the label belongs to this row whatever the designer showed before.
// PrintAllRows passes refused to tell a refused label from a failing printer; PrintActiveRow
// leaves it out, as it stops at either.
bool LabelPrintWindow::printRow(int row, QString* error, bool* refused)
{
    BindGridRow(row);
    return LabelDefine1->PrintLabel(error, refused);
}

void LabelPrintWindow::PrintActiveRow()
{
    // Refused during a progress run in this window, since both would bind rows into the same
    // designer.
    if (ProgressSession::isBusy(this))
        return;
    const int copies = readCopyCount();
    if (fpsBarcode->maxRows() == 0) {
        inform(Tr2("无数据可供打印！", "No data can print!"));
        return;
    }
    if (!ReadCurrentPrinter())
        return;
    int row = fpsBarcode->activeRow();
    if (row <= 0 || row > fpsBarcode->maxRows())
        row = 1;
    for (int copy = 0; copy < copies; ++copy) {
        QString error;
        // The first failure ends the job; copies sent before it stay printed, and with success
        // nothing is said.
        if (!printRow(row, &error)) {
            inform(error.isEmpty() ? QStringLiteral("Error!") : error);
            return;
        }
    }
}

void LabelPrintWindow::PrintAllRows()
{
    if (ProgressSession::isBusy(this))
        return;
    const int copies = readCopyCount();
    // Copies and rows are counted once, before the run, so changes made while it goes on do not
    // alter its length.
    const int n = fpsBarcode->maxRows();
    if (n == 0) {
        inform(QStringLiteral("No Barcode!"));
        return;
    }
    if (!ReadCurrentPrinter())
        return;
    ProgressSession::Options options;
    options.cancelQuestion = Tr2("是否要取消当前打印作业？", "Do you cancel current printer opration?");
    int printed = 0; // rows whose copies all went out
    QString failure;
    QStringList refusals; // the labels the printer language cannot carry, and why
    {
        // Multiplied in 64 bits and capped, since 30000 rows of 99999 copies make 2999970000
        // steps, more than an int holds. The block around the session ends it before the closing
        // message appears.
        ProgressSession run(this, uclProgressWithCaption1, int(qMin<qint64>(qint64(n) * copies, INT_MAX)), QString(),
                            options);
        if (!run.started())
            return;
        // A non-empty failure is the stop signal for the whole run.
        for (int r = 1; r <= n && failure.isEmpty(); ++r) {
            // Cancel is looked at between rows: a row that has begun prints all
            // its copies.
            if (run.cancelled())
                break;
            bool rowRefused = false;
            for (int copy = 0; copy < copies; ++copy) {
                run.keepAlive();
                // Rows removed while the run goes on print as empty rows.
                bool refused = false;
                QString error;
                if (!printRow(r, &error, &refused)) {
                    // A label refused for what it holds is left out and the run
                    // goes on; a printer that fails stops it.
                    if (refused) {
                        rowRefused = true;
                        // The row number goes in first; barcode and error then go in together in
                        // one arg() call, so a %3 inside the barcode text is not taken for a
                        // placeholder.
                        refusals << (IsEnglish ? QStringLiteral("Row %1 (%2): %3") : QStringLiteral("第%1行（%2）：%3"))
                                        .arg(r)
                                        .arg(fpsBarcode->getText(1, r), error);
                        // Steps for the refused copy and those not tried, so the bar still reaches
                        // its total: with 5 copies and a refusal at the third, 2 steps are done
                        // and 3 follow here.
                        for (; copy < copies; ++copy)
                            run.step();
                    } else {
                        // Must never be empty, because the outer loop and the closing message both
                        // test this text to see whether the run failed.
                        failure = error.isEmpty() ? QStringLiteral("Error!") : error;
                    }
                    break;
                }
                run.step();
            }
            // Counts a row only when all its copies went out. If row 2 of 10 is refused and the
            // printer fails at row 4, printed is 2.
            if (failure.isEmpty() && !rowRefused)
                ++printed;
        }
    }
    // The labels left out, after what was printed.
    const QString refusedList = refusals.isEmpty()
                                    ? QString()
                                    : QLatin1Char('\n')
                                          + (IsEnglish ? (refusals.size() == 1 ? QStringLiteral("1 label was not printed:")
                                                                                    : QStringLiteral("%1 labels were not printed:")
                                                                                          .arg(refusals.size()))
                                                       : QStringLiteral("%1个标签未打印：").arg(refusals.size()))
                                          + QLatin1Char('\n') + refusals.join(QLatin1Char('\n'));
    if (!failure.isEmpty()) {
        // The count is filled into its own literal before the texts are joined, so a percent sign
        // in an error or a barcode stays as it is.
        inform(failure + QLatin1Char('\n') +
               (IsEnglish ? QStringLiteral("Printing stopped; %1 rows were printed completely.").arg(printed)
                          : QStringLiteral("打印已停止，已完整打印 %1 行。").arg(printed))
               + refusedList);
        return;
    }
    // A cancelled run ends here too, with the rows finished before the cancel.
    if (IsEnglish)
        inform((printed == 1 ? QStringLiteral("1 barcode printed.") : QStringLiteral("%1 barcodes printed.").arg(printed))
               + refusedList);
    else
        inform(QString::number(printed) + QStringLiteral("个条码被打印！请查收！") + refusedList);
}

// --- frmPrint ----------------------------------------------------------------------------

namespace {

// Each entry gives the caption handed to the designer, the grid header and the column width. The
// order is fixed by position: kAssetColumns, rowTexts and AppendAsset rely on the same indexes, so
// a field added or moved here must change there too.
std::vector<LabelPrintWindow::Field> assetFields()
{
    return {{"条码", "条码", 8},          {"序号", "序号", 8},          {"名称", "名称", 8},
            {"描述", "描述", 10},         {"原编码", "资产原编码", 15}, {"资产分类", "资产分类", 8},
            {"规格型号", "规格型号", 10}, {"使用部门", "使用部门", 10}, {"使用部门编号", "使用部门编号", 10},
            {"存放地点", "存放地点", 10}, {"存放地点编号", "存放地点编号", 10}, {"资产原值", "资产原值", 8},
            {"使用年限", "使用年限", 8},  {"入帐日期", "入帐日期", 8},  {"保管人", "保管人", 8},
            {"产权单位", "产权单位", 15}, {"资产用途", "资产用途", 15}, {"购置日期", "购置日期", 10},
            {"运行环境", "运行环境", 10}, {"温度", "温度", 8},          {"相对湿度", "相对湿度", 8}};
}

// The v_AssetsStock column of each asset field, in field order.
const char* const kAssetColumns[] = {
    "fBarCode",       "fSerial",          "fModSpec",        "fBriefDscp",        "foldAssetId",
    "fStyleName",     "fSpecMod",         "fDepartName",     "fDepartNo",         "fStoreSiteName",
    "fStoreSiteNo",   "fMoney",           "fFixYears",       "fAccountDate",      "fKeeperName",
    "fPropertyRightName", "fUseOfAssetName", "fOrderDate",   "fRuntimeEnvironment", "fTemperature",
    "fRelativeTemperature"};

// A date as "yyyy-m-d" (no leading zeros); empty stays empty.
QString shortDate(const QString& stored)
{
    const QDate d = ParseDateText(stored);
    // Text that does not parse as a date passes through unchanged; 5 March 2024 becomes 2024-3-5.
    return d.isValid() ? d.toString(QStringLiteral("yyyy-M-d")) : stored;
}

// The range rule both windows share: from only or to only is that one number,
// both are the closed range compared as text.
QString rangeCondition(const QString& column, const QString& from, const QString& to, QVariantList* params)
{
    // No condition and no parameters when both are empty; the caller decides what that means.
    // frmPrint then selects nothing, frm_PrintLocation every storage site.
    if (from.isEmpty() && to.isEmpty())
        return QString();
    if (from.isEmpty() || to.isEmpty()) {
        params->append(from.isEmpty() ? to : from);
        return QStringLiteral(" WHERE %1 = ?").arg(column);
    }
    // Appended in the order of the two question marks. Because text is compared, from 2 to 10
    // finds nothing: "10" sorts before "2". The column name goes into the SQL as it stands, so it
    // must be a fixed name; the typed values travel as parameters.
    params->append(from);
    params->append(to);
    return QStringLiteral(" WHERE %1 >= ? AND %1 <= ?").arg(column);
}

} // namespace

frmPrint::frmPrint(QWidget* parent)
    : LabelPrintWindow(parent, QStringLiteral("frmPrint"), QStringLiteral("条码打印"), assetFields())
{
    loadWindow(QStringLiteral("条码打印"), QStringLiteral("条码打印"));
}

void frmPrint::showEvent(QShowEvent* event)
{
    LabelPrintWindow::showEvent(event);
    // A window gets a show event each time it is shown again. Only the first may load BarcodeRs,
    // which has been read to its end by then; it must be filled before the window is shown.
    if (shownOnce_)
        return;
    shownOnce_ = true;
    if (BarcodeRs.isOpen()) {
        SetDataSource(BarcodeRs);
        if (fpsBarcode->maxRows() > 0)
            BindGridRow(1);
    }
}

Recordset frmPrint::queryRange(const QString& from, const QString& to)
{
    if (!MainConnection)
        return Recordset::failed(QStringLiteral("数据库未连接。"));
    QVariantList params;
    QString where = rangeCondition(QStringLiteral("fBarCode"), from, to, &params);
    // Also keeps the clause from being empty, so the text of RestrictConditions, appended below,
    // always follows a WHERE.
    if (where.isEmpty())
        where = QStringLiteral(" WHERE 1 = 0"); // both boxes empty: nothing
    // A range reaches no further than the group's data scope, as every list does.
    return MainConnection->query(QStringLiteral("SELECT * FROM v_AssetsStock") + where + RestrictConditions(QString()),
                                 params);
}

QStringList frmPrint::rowTexts(const Recordset& rs) const
{
    QStringList out;
    for (int i = 0; i < 21; ++i) {
        const QString column = QString::fromLatin1(kAssetColumns[i]);
        const QString text = rs.text(column);
        // Indexes 13 and 17 are fAccountDate and fOrderDate, the two date columns; the other texts
        // stay as stored.
        out.append(i == 13 || i == 17 ? shortDate(text) : text);
    }
    return out;
}

QString frmPrint::noRowsToAppendMessage() const
{
    return Tr2("无条码可添加!", "No Barcode!");
}

// The boxes must be filled first, because PreviewRange takes its range from them, runs the query
// and loads the grid.
void frmPrint::SetBarcodes(const QString& barcodeFrom, const QString& barcodeTo)
{
    txtBarcodeFrom->setText(barcodeFrom);
    txtBarcodeTo->setText(barcodeTo);
    PreviewRange();
}

// Unlike the storage-site window, this preview queries the range and loads the rows before it
// binds one. A range without rows gives no message.
void frmPrint::PreviewRange()
{
    Recordset rs = queryRange(txtBarcodeFrom->text().trimmed(), txtBarcodeTo->text().trimmed());
    if (!rs.isOpen()) {
        ShowError(rs.error(), QString(), this);
        return;
    }
    SetDataSource(rs);
    if (fpsBarcode->maxRows() > 0) {
        const int row = fpsBarcode->activeRow();
        BindGridRow(row >= 1 && row <= fpsBarcode->maxRows() ? row : 1);
    }
}

void frmPrint::ClearRows()
{
    if (ProgressSession::isBusy(this))
        return;
    const int first = fpsBarcode->selBlockRow();
    const int last = fpsBarcode->selBlockRow2();
    // With a selected block only that block goes, cut off at the last row: a block from 3 to 8 in
    // a grid of 5 rows deletes 5 - 3 + 1 = 3 rows. Without a usable block the whole grid is
    // emptied. The range boxes are cleared either way.
    if (first >= 1 && last >= first && first <= fpsBarcode->maxRows())
        fpsBarcode->deleteRows(first, qMin(last, fpsBarcode->maxRows()) - first + 1);
    else
        fpsBarcode->setMaxRows(0);
    txtBarcodeFrom->clear();
    txtBarcodeTo->clear();
}

// The arguments do not follow the column order: oldAssetId comes second but belongs at index 4.
// The 16 remaining fields stay empty, and the new row is not bound to the designer.
void frmPrint::AppendAsset(const QString& barcode, const QString& oldAssetId, const QString& serial,
                           const QString& modSpec, const QString& briefDscp)
{
    QStringList texts(21, QString());
    texts[0] = barcode;
    texts[1] = serial;
    texts[2] = modSpec;
    texts[3] = briefDscp;
    texts[4] = oldAssetId;
    appendRow(texts);
}

// --- frm_PrintLocation ----------------------------------------------------------------

frm_PrintLocation::frm_PrintLocation(QWidget* parent)
    : LabelPrintWindow(parent, QStringLiteral("frm_PrintLocation"), QStringLiteral("打印存放位置条码"),
                       {{"条码", "Barcode", 8}, {"序号", "SN", 8}, {"名称", "Name", 10}, {"描述", "Description", 15}})
{
    loadWindow(QStringLiteral("条码打印"), QStringLiteral("打印存放位置条码"));
}

Recordset frm_PrintLocation::queryRange(const QString& from, const QString& to)
{
    if (!MainConnection)
        return Recordset::failed(QStringLiteral("数据库未连接。"));
    QVariantList params;
    const QString where = rangeCondition(QStringLiteral("fStoreSiteNo"), from, to, &params);
    // With both boxes empty there is no WHERE, so every storage site is listed.
    return MainConnection->query(QStringLiteral("SELECT * FROM tStoreSite") + where, params);
}

QStringList frm_PrintLocation::rowTexts(const Recordset& rs) const
{
    // Follows the field order barcode, serial, name, description; the empty strings hold the
    // places of serial and description, which would otherwise shift the name.
    return {rs.text(QStringLiteral("fStoreSiteNo")), QString(), rs.text(QStringLiteral("fStoreSiteName")), QString()};
}

QString frm_PrintLocation::noRowsToAppendMessage() const
{
    return QStringLiteral("No Barcode!");
}

// Queries and loads the rows itself, because PreviewRange of this window only binds a row already
// in the grid.
void frm_PrintLocation::SetBarcodes(const QString& barcodeFrom, const QString& barcodeTo)
{
    txtBarcodeFrom->setText(barcodeFrom);
    txtBarcodeTo->setText(barcodeTo);
    Recordset rs = queryRange(barcodeFrom.trimmed(), barcodeTo.trimmed());
    if (!rs.isOpen()) {
        inform(QStringLiteral("Error!"));
        return;
    }
    SetDataSource(rs);
    PreviewRange();
}

void frm_PrintLocation::PreviewRange()
{
    if (fpsBarcode->maxRows() == 0)
        return;
    const int row = fpsBarcode->activeRow();
    // The active row is bound when it lies in the grid, otherwise the first; the test above makes
    // sure that row 1 exists.
    BindGridRow(row >= 1 && row <= fpsBarcode->maxRows() ? row : 1);
}

void frm_PrintLocation::ClearRows()
{
    if (ProgressSession::isBusy(this))
        return;
    // Empties the whole grid whatever is selected, unlike the asset window, which can delete just
    // a selected block.
    fpsBarcode->setMaxRows(0);
    txtBarcodeFrom->clear();
    txtBarcodeTo->clear();
}

void frm_PrintLocation::AppendAsset(const QString& barcode, const QString& serial, const QString& modSpec,
                                    const QString& briefDscp)
{
    // The arguments already stand in column order, and the four of them fill the whole row.
    appendRow({barcode, serial, modSpec, briefDscp});
}

// Must run before either window is asked for by name. The registry gets a function for each, so a
// window is built only on request; the asset window is modeless, the storage-site window modal.
void RegisterLabelPrintWindows()
{
    FormRegistry::instance().add(QStringLiteral("frmPrint"), FormKind::Modeless,
                                 [](QWidget* parent) { return new frmPrint(parent); });
    FormRegistry::instance().add(QStringLiteral("frm_PrintLocation"), FormKind::Modal,
                                 [](QWidget* parent) { return new frm_PrintLocation(parent); });
}

} // namespace temvora::labels
