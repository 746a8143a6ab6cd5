// The asset view exchange with the terminal.
#include "assets/forms/frm_Bus_AssetsScan.h"

#include "assets/forms/AssetViewExchange.h"
#include "controls/uclProgressOnlyCaption.h"
#include "controls/uclProgressWithCaption.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "core/ResText.h"
#include "formkit/GridTheme.h"
#include "formkit/Theme.h"
#include "grid/SpreadGrid.h"
#include "grid/mod_SpreadGrid.h"
#include "reportdef/ReportScope.h"
#include "search/frm_Comm_PowerSearchNew.h"
#include "security/FormParts.h"
#include "security/Rights.h"
#include "terminal/Ht470.h"
#include "terminal/TerminalTransfer.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace temvora {

namespace {

QAction* addKey(QToolBar* bar, const QString& caption, const QString& key, int resourceId)
{
    QAction* a = bar->addAction(caption);
    // The key is stored as the object name because the constructor reads it from there when it
    // connects the actions.
    a->setObjectName(key);
    a->setProperty("Key", key);
    // A resource id of 0 leaves the action without a tag.
    if (resourceId > 0)
        a->setProperty("Tag", QStringLiteral("[%1]").arg(resourceId));
    return a;
}

// The assets a lookup may show: within the group's data scope.
BoundStatement scoped(const QString& where, const QVariantList& values)
{
    // Adding by id and importing by barcode both go through here, so neither can show an asset
    // outside the group's data scope. Such an asset is simply not returned, and a scan of it
    // counts as unknown. The values stay bound parameters and never become part of the SQL text.
    BoundStatement out(QStringLiteral("SELECT * FROM v_AssetsStock"));
    out.append(WithDataScope(BoundStatement(where, values), DataScopeTerms()));
    return out;
}

} // namespace

frm_Bus_AssetsScan::frm_Bus_AssetsScan(QWidget* parent) : QWidget(parent), Pravlink1(this)
{
    setObjectName(QStringLiteral("frm_Bus_AssetsScan"));
    setWindowTitle(QStringLiteral("资产浏览扫描导入导出"));
    auto* root = new QVBoxLayout(this);

    auto* bars = new QHBoxLayout;
    Toolbar2 = new QToolBar(this);
    Toolbar2->setObjectName(QStringLiteral("Toolbar2"));
    Toolbar2->setToolButtonStyle(Qt::ToolButtonTextOnly);
    addKey(Toolbar2, QStringLiteral("导出数据至采集器"), QStringLiteral("loadout"), 21209);
    addKey(Toolbar2, QStringLiteral("从采集器导入数据"), QStringLiteral("loadin"), 21210);
    bars->addWidget(Toolbar2);
    bars->addStretch(1);
    Toolbar3 = new QToolBar(this);
    Toolbar3->setObjectName(QStringLiteral("Toolbar3"));
    Toolbar3->setToolButtonStyle(Qt::ToolButtonTextOnly);
    addKey(Toolbar3, QStringLiteral("清空"), QStringLiteral("clear"), 0);
    addKey(Toolbar3, QStringLiteral("导出"), QStringLiteral("export"), 0);
    addKey(Toolbar3, QStringLiteral("退出"), QStringLiteral("exit"), 30406);
    bars->addWidget(Toolbar3);
    root->addLayout(bars);
    // One handler serves every action of both bars. The bar and key are captured by value, since
    // the loop variables are gone when the signal arrives, and the bar decides which click method
    // gets the key.
    for (QToolBar* bar : {Toolbar2, Toolbar3})
        for (QAction* a : bar->actions()) {
            const QString key = a->objectName();
            connect(a, &QAction::triggered, this, [this, bar, key] {
                if (bar == Toolbar2)
                    Toolbar2_ButtonClick(key);
                else
                    Toolbar3_ButtonClick(key);
            });
        }

    Frame1 = new QGroupBox(QStringLiteral("说明"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* about = new QVBoxLayout(Frame1);
    Text1 = new QTextEdit(Frame1);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Text1->setPlainText(QStringLiteral("本模块可以将资产信息导出到采集器上，通过采集器的资产浏览功能，扫描条码后可在采集器屏幕上显示该资产的信息。\n"
                                       "并能将扫描记录再上传到电脑上，然后导出成Excel。\n"
                                       "注意：1、导出到采集器时，需要先添加资产；2、将采集器的扫描记录导入到这里时，请不要添加任何数据（清空）。\n"));
    Text1->setFixedHeight(Text1->fontMetrics().lineSpacing() * 6);
    about->addWidget(Text1);
    root->addWidget(Frame1);

    auto* choose = new QHBoxLayout;
    auto* terminalLabel = new QLabel(QStringLiteral("终端型号"), this);
    terminalLabel->setObjectName(QStringLiteral("Label1"));
    choose->addWidget(terminalLabel);
    cmbTerminal = new QComboBox(this);
    cmbTerminal->setObjectName(QStringLiteral("cmbTerminal"));
    // These texts are compared literally when a file is written or a transfer starts, so they work
    // as keys and must not be translated.
    cmbTerminal->addItems({QStringLiteral("HT470"), QStringLiteral("WinCE")});
    // Any configured model other than HT470 preselects WinCE.
    cmbTerminal->setCurrentIndex(TerminalModel == QLatin1String("HT470") ? 0 : 1);
    choose->addWidget(cmbTerminal);
    choose->addStretch(1);
    cmdAddSub = security::MakeImageButton(this, QStringLiteral("cmdAddSub"), security::Tr2("添加资产", "Add"));
    cmdReduceSub = security::MakeImageButton(this, QStringLiteral("cmdReduceSub"), security::Tr2("移除", "Remove"));
    choose->addWidget(cmdAddSub);
    choose->addWidget(cmdReduceSub);
    root->addLayout(choose);

    Frame2 = new QGroupBox(QStringLiteral("资产明细"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    auto* detail = new QVBoxLayout(Frame2);
    fpSpread1 = new SpreadGrid(Frame2);
    fpSpread1->setObjectName(QStringLiteral("fpSpread1"));
    detail->addWidget(fpSpread1, 1);
    uclProgressWithCaption1 = new uclProgressWithCaption(Frame2);
    uclProgressWithCaption1->setObjectName(QStringLiteral("uclProgressWithCaption1"));
    // Both progress displays stay hidden until a command shows them, and the command hides them
    // again when it ends.
    uclProgressWithCaption1->hide();
    detail->addWidget(uclProgressWithCaption1);
    uclProgressOnlyCaption1 = new uclProgressOnlyCaption(Frame2);
    uclProgressOnlyCaption1->setObjectName(QStringLiteral("uclProgressOnlyCaption1"));
    uclProgressOnlyCaption1->hide();
    detail->addWidget(uclProgressOnlyCaption1);
    root->addWidget(Frame2, 1);

    connect(cmdAddSub, &QPushButton::clicked, this, [this] { cmdAddSub_Click(); });
    connect(cmdReduceSub, &QPushButton::clicked, this, [this] { cmdReduceSub_Click(); });

    InitScanGrid();
    ApplyLanguage(this);
    ApplyFormTheme(this);
    SetGridTheme(fpSpread1);
    resize(1000, 640);
    // A child window of the main window fills its area: at the normal size the
    // wider English layout would hang off its left edge.
    setWindowState(windowState() | Qt::WindowMaximized);
}

void frm_Bus_AssetsScan::InitScanGrid()
{
    const auto& columns = ViewColumns();
    // This method also carries out the clear command: setting the row count to 0 drops the data,
    // and the columns are then laid out afresh.
    fpSpread1->setMaxRows(0);
    fpSpread1->setMaxCols(int(columns.size()));
    fpSpread1->setColHeaderRows(1);
    fpSpread1->setProtect(true);
    fpSpread1->setLocked(-1, -1, true);
    fpSpread1->setOperationMode(OperationMode::SingleSelect);
    for (int i = 0; i < int(columns.size()); ++i) {
        // The table holds the headers as UTF-8 bytes, so they are converted explicitly. Grid
        // columns count from 1 and the table from 0.
        fpSpread1->setHeaderText(i + 1, QString::fromUtf8(columns[size_t(i)].header));
        fpSpread1->setColWidth(i + 1, columns[size_t(i)].gridWidth);
    }
}

void frm_Bus_AssetsScan::FillScanRow(int row, const Recordset& rs)
{
    const auto& columns = ViewColumns();
    // Reads the record the set currently stands on, so the caller has to position it first. The
    // field names come from the same table as the headers, which keeps captions and contents in
    // step.
    for (int i = 0; i < int(columns.size()); ++i)
        fpSpread1->setText(i + 1, row, rs.text(QLatin1String(columns[size_t(i)].field)));
}

QString frm_Bus_AssetsScan::fileIn(const QString& folder, const QString& name) const
{
    // An empty folder stands for the HT470's cache path. Callers that let the operator choose a
    // folder must therefore catch a cancelled choice before they get here.
    return folder.isEmpty() ? Ht470CachePath(name) : QDir(folder).filePath(name);
}

// ---------------------------------------------------------------------------------------
// adding and removing
// ---------------------------------------------------------------------------------------

void frm_Bus_AssetsScan::cmdAddSub_Click()
{
    frm_Comm_PowerSearchNew picker(this);
    picker.inPPrptSetID = QStringLiteral("RS05000010");
    picker.inPPIsMultiSelect = true;
    picker.inPPIsClassRtn = true;
    // The restriction is appended directly to the first condition, so it has to bring its own
    // connecting word.
    picker.inPPOtherCondition = QStringLiteral("fUseStatus<>'3'") + RestrictConditions(QString());
    picker.exec();
    // No result object means nothing was chosen, and the grid stays as it is.
    if (!picker.OutPPIDClass)
        return;
    QStringList ids;
    // The picker's result counts from 1, so the loop includes Count() itself.
    for (int i = 1; i <= picker.OutPPIDClass->Count(); ++i)
        ids << picker.OutPPIDClass->Item(i).IDString;
    AddAssets(ids);
}

void frm_Bus_AssetsScan::addRowsFrom(Recordset& rs, bool hadRows)
{
    // Rows are appended one at a time at the end, in the order the query delivers them.
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const QString barcode = rs.text(QStringLiteral("fBarCode"));
        int found = 0;
        // A barcode already in column 1 is skipped, so adding an asset a second time does not list
        // it twice. The search is left out when the grid was empty at the start. For instance,
        // adding A1 and A2 to a grid that shows A1 appends only A2.
        if (hadRows && FindSpreadRowByValue(*fpSpread1, 1, barcode, found))
            continue;
        const int target = fpSpread1->maxRows() + 1;
        fpSpread1->setMaxRows(target);
        FillScanRow(target, rs);
    }
}

int frm_Bus_AssetsScan::AddAssets(const QStringList& ids)
{
    if (ids.isEmpty() || !MainConnection)
        return 0;
    // Taken once, before the first batch, because the grid fills up as the batches arrive. Read
    // later, it would be true from the second batch on, even for a grid that started empty.
    const bool hadRows = fpSpread1->maxRows() > 0;
    uclProgressWithCaption1->setMaxValue(int(ids.size()));
    uclProgressWithCaption1->setValue(0);
    uclProgressWithCaption1->setCaption(QStringLiteral("正在添加，请稍候..."));
    uclProgressWithCaption1->show();
    int queries = 0;
    QStringList batch;
    for (int i = 0; i < ids.size(); ++i) {
        // Handling events between the steps lets the progress bar repaint while this loop keeps
        // the window's thread busy.
        QApplication::processEvents();
        batch << ids[i];
        uclProgressWithCaption1->setValue(i + 1);
        // A batch is sent when it is full or when the ids run out. With 120 ids the queries carry
        // 50, 50 and 20, and the method returns 3.
        if (batch.size() == 50 || i == ids.size() - 1) {
            QStringList marks;
            QVariantList values;
            for (const QString& id : batch) {
                // One placeholder per id keeps the marks and the bound values equal in number,
                // whatever the size of the batch.
                marks << QStringLiteral("?");
                values << id;
            }
            // In barcode order, so the grid and the terminal's file list a batch
            // alike on both engines, whatever plan the server picks.
            BoundStatement sql =
                scoped(QStringLiteral(" where fAssetId in (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'), values);
            sql.append(QStringLiteral(" ORDER BY fBarCode, fAssetId"));
            Recordset rs = MainConnection->query(sql.text, sql.values);
            ++queries;
            // A failed query ends the whole run. Rows of earlier batches stay in the grid, and the
            // failed query is included in the returned count.
            if (!rs.isOpen()) {
                ShowError(rs.error(), QString(), this);
                break;
            }
            addRowsFrom(rs, hadRows);
            batch.clear();
        }
        QApplication::processEvents();
    }
    uclProgressWithCaption1->hide();
    return queries;
}

void frm_Bus_AssetsScan::cmdReduceSub_Click()
{
    // An empty grid is passed over without a message. The hint to choose a row appears only when
    // there are rows but none is active.
    if (fpSpread1->maxRows() == 0)
        return;
    const int row = fpSpread1->activeRow();
    if (row > 0)
        fpSpread1->deleteRows(row, 1);
    else
        security::Inform(this, QStringLiteral("请选择一行进行删除！"));
}

// ---------------------------------------------------------------------------------------
// files and transfers
// ---------------------------------------------------------------------------------------

bool frm_Bus_AssetsScan::WriteViewInfoFile(const QString& folder)
{
    std::vector<QStringList> rows;
    // The file is made from what the grid shows, not from a new query. All columns are gathered
    // for either terminal, and ViewInfoBytes leaves out those the HT470 does not take.
    for (int row = 1; row <= fpSpread1->maxRows(); ++row) {
        QStringList cells;
        for (int col = 1; col <= int(ViewColumns().size()); ++col)
            cells << fpSpread1->getText(col, row);
        rows.push_back(cells);
    }
    const QByteArray bytes = ViewInfoBytes(rows, cmbTerminal->currentText() == QLatin1String("HT470"));
    const QString path = fileIn(folder, QStringLiteral("ViewInfo.txt"));
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // export leaves an earlier ViewInfo.txt intact.
    QSaveFile file(path);
    // The steps run from left to right and stop at the first failure, so a short write or a
    // refused permission change never reaches the commit. The file ends up readable and writable
    // by its owner.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) || !file.commit()) {
        ShowError(file.errorString() + QStringLiteral(": ") + path, QString(), this);
        return false;
    }
    return true;
}

bool frm_Bus_AssetsScan::SendViewInfoFile()
{
    TerminalTransfer transfer(this, &Pravlink1, cmbTerminal->currentText());
    const bool ok = transfer.Send({QStringLiteral("ViewInfo.txt")});
    // When the link failed or the transfer was busy, the result message is left out, because no
    // send took place that it could report on.
    if (transfer.linkFailed() || transfer.busy())
        return false;
    TerminalTransfer::ShowSendResult(ok, this);
    return ok;
}

bool frm_Bus_AssetsScan::FetchViewScanFile()
{
    TerminalTransfer transfer(this, &Pravlink1, cmbTerminal->currentText());
    return transfer.Fetch(QStringLiteral("ViewScan.txt"));
}

bool frm_Bus_AssetsScan::LoadViewScanFile(const QString& folder)
{
    const QString path = fileIn(folder, QStringLiteral("ViewScan.txt"));
    QFile file(path);
    // A missing file gets its own message naming the folder; other failures to open it show the
    // system's error text.
    if (!QFile::exists(path)) {
        ShowMessage(QStringLiteral("在指定文件夹中未找到ViewScan.txt！"));
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        ShowError(file.errorString() + QStringLiteral(": ") + path, QString(), this);
        return false;
    }
    const std::vector<ScanLine> lines = ParseViewScan(file.readAll());
    // A scan file can hold thousands of values: each distinct barcode is looked up
    // once, fifty to a statement, and the rows are then filled in scan order.
    scanQueries_ = 0;
    // The list keeps the values in the order first seen and feeds the batches; the set only makes
    // the test for repeats quick.
    QStringList distinct;
    QSet<QString> seen;
    for (const ScanLine& line : lines)
        for (const QString& value : line.values)
            if (!seen.contains(value)) {
                seen.insert(value);
                distinct << value;
            }
    // Every recordset is kept until the rows have been filled. The map stores an index into this
    // vector rather than a pointer, because the vector may move its elements as it grows.
    std::vector<Recordset> found;
    QHash<QString, std::pair<size_t, int>> where; // barcode -> (recordset, row)
    // For 120 distinct barcodes this runs three times, with 50, 50 and 20 values. Without a
    // connection it does not run at all, and every line is then reported as unknown.
    for (qsizetype start = 0; MainConnection && start < distinct.size(); start += 50) {
        const QStringList batch = distinct.mid(start, 50);
        QStringList marks;
        QVariantList values;
        for (const QString& value : batch) {
            marks << QStringLiteral("?");
            values << value;
        }
        const BoundStatement sql =
            scoped(QStringLiteral(" where fBarCode in (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'), values);
        Recordset rs = MainConnection->query(sql.text, sql.values);
        ++scanQueries_;
        // A failed query returns before any row has been added, so the grid is never left with
        // half an import.
        if (!rs.isOpen()) {
            ShowError(rs.error(), QString(), this);
            return false;
        }
        const int barcodeCol = rs.indexOf(QStringLiteral("fBarCode"));
        for (int r = 0; r < rs.recordCount(); ++r) {
            const QString barcode = rs.textAt(r, barcodeCol);
            // found.size() is the index this recordset will have once it is pushed below. The key
            // is the barcode as the database returns it, so a scanned value has to equal that text
            // exactly to be matched later.
            if (!where.contains(barcode)) // the first asset of a barcode, as one lookup would give
                where.insert(barcode, {found.size(), r});
        }
        found.push_back(std::move(rs));
    }
    qint64 scanned = 0;
    qint64 valid = 0;
    QStringList unknownLines;
    for (const ScanLine& line : lines) {
        bool known = false;
        for (const QString& value : line.values) {
            ++scanned;
            const auto hit = where.constFind(value);
            if (hit == where.constEnd())
                continue;
            // The reference is not const because moving to the stored row changes the recordset's
            // position, which FillScanRow then reads from.
            Recordset& rs = found[hit->first];
            rs.move(hit->second);
            const int row = fpSpread1->maxRows() + 1;
            fpSpread1->setMaxRows(row);
            FillScanRow(row, rs);
            ++valid;
            known = true;
        }
        // A line is named only if none of its values was found. If it holds one known and one
        // unknown barcode, the unknown one shows only in the difference between the two counts.
        if (!known)
            unknownLines << QString::number(line.number);
    }
    QString text = QStringLiteral("扫描记录：%1条，导入有效记录：%2条。").arg(scanned).arg(valid);
    // A line without a known barcode is named, so the operator can look it up.
    if (!unknownLines.isEmpty())
        text += security::Tr2("\n以下行没有找到资产：", "\nLines without a known asset: ") + unknownLines.join(QStringLiteral(", "));
    ShowMessage(text);
    return true;
}

void frm_Bus_AssetsScan::Toolbar2_ButtonClick(const QString& key)
{
    const QString k = key.toLower();
    const bool winCe = cmbTerminal->currentText() == QLatin1String("WinCE");
    if (k == QLatin1String("loadout")) {
        // Nothing is exported from an empty grid. This return comes before the progress caption is
        // shown, so the caption never has to be hidden again on this path.
        if (fpSpread1->maxRows() == 0) {
            security::Inform(this, QStringLiteral("请先添加资产再进行导出操作！"));
            return;
        }
        uclProgressOnlyCaption1->showCentred(
            security::Tr2("正在导出数据，请稍候...", "Now exporting to HT470,please wait..."));
        // Lets the caption appear before the work below blocks the window.
        QApplication::processEvents();
        if (winCe) {
            TerminalTransfer transfer(this, &Pravlink1, cmbTerminal->currentText());
            const QString folder = transfer.ChooseFolder(QStringLiteral("请选择导出数据存放路径"));
            // An empty folder means the choice was cancelled. The test is needed because
            // WriteViewInfoFile would take it for the HT470's cache path and write there.
            if (!folder.isEmpty() && WriteViewInfoFile(folder))
                ShowMessage(QStringLiteral("导出完毕！"));
        } else if (WriteViewInfoFile(QString())) {
            // The HT470 takes two steps: the file is written to the local cache first and sent
            // only if that succeeded.
            SendViewInfoFile();
        }
        uclProgressOnlyCaption1->hide();
    } else if (k == QLatin1String("loadin")) {
        // The import appends below existing rows, so a filled grid is refused. Otherwise the
        // assets gathered for an export would mix with the scanned ones.
        if (fpSpread1->maxRows() > 0) {
            security::Inform(this, QStringLiteral("请清空当前数据后再进行导入操作"));
            return;
        }
        uclProgressOnlyCaption1->showCentred(
            security::Tr2("正在导入数据，请稍候...", "Now loading data from HT470,please wait..."));
        QApplication::processEvents();
        if (winCe) {
            TerminalTransfer transfer(this, &Pravlink1, cmbTerminal->currentText());
            const QString folder = transfer.ChooseFolder(QStringLiteral("请选择导入数据存放路径"));
            if (!folder.isEmpty())
                LoadViewScanFile(folder);
        } else if (FetchViewScanFile()) {
            // The empty folder makes the import read from the cache path, and it runs only after
            // the fetch reported success.
            LoadViewScanFile(QString());
        }
        uclProgressOnlyCaption1->hide();
    }
}

void frm_Bus_AssetsScan::Toolbar3_ButtonClick(const QString& key)
{
    const QString k = key.toLower();
    if (k == QLatin1String("clear")) {
        MessageRequest ask;
        ask.text = QStringLiteral("确认要清空表格中所有数据吗？");
        ask.buttons = MsgButtons::YesNo;
        ask.icon = MsgIcon::Critical;
        ask.parent = this;
        // The rows exist only in this grid, so clearing asks first and any answer but yes leaves
        // them in place.
        if (ShowMessage(ask) == MsgResult::Yes)
            InitScanGrid();
    } else if (k == QLatin1String("export")) {
        uclProgressOnlyCaption1->showCentred(QStringLiteral("正在导出，请稍候..."));
        ExportSpreadToExcelNoLog(*fpSpread1);
        uclProgressOnlyCaption1->hide();
    } else if (k == QLatin1String("exit")) {
        close();
    } else if (k != QLatin1String("view") && k != QLatin1String("add")) {
        // The keys view and add are passed over in silence; any other unknown key gets this
        // message.
        security::Inform(this, QStringLiteral("??"));
    }
}

} // namespace temvora
