// The warranty reminder list and the list of confirmed reminders.
#include "assets/frm_Bus_Warranty.h"

#include "assets/frm_Prt_PrintWarrantyReminder.h"
#include "controls/ProgressSession.h"
#include "controls/uclProgressOnlyCaption.h"
#include "controls/uclProgressWithCaption.h"
#include "core/DateText.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "core/ResText.h"
#include "core/SystemSettings.h"
#include "formkit/FormRegistry.h"
#include "formkit/GridTheme.h"
#include "formkit/Theme.h"
#include "grid/ExcelExport.h"
#include "grid/SpreadGrid.h"
#include "security/Rights.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace temvora {

namespace {

// The grid's columns: heading, width in character units, query column (lower
// case: the reminder query names them so) and whether the value is a date.
struct ListColumn {
    const char* heading;
    double width;
    const char* field;
    bool date;
    // Entries that leave this out get -1 and are shown as text; at present only fmoney sets it.
    int decimals = -1; // a number shown with this many decimals; -1 text as read
};
// Entry i fills grid column i + 2, because grid columns count from 1 and the first holds the tick
// box. The barcode has to stay the first entry: kBarcodeCol is fixed at 2, and saving reads the
// key of the asset from that column. A new entry widens the grid by itself, but its field must
// also be delivered by the queries of both lists, or the column stays blank.
const ListColumn kColumns[] = {
    {"资产条码", 10, "fbarcode", false},   {"资产名称", 16, "fmodspec", false},
    {"规格型号", 16, "fspecmod", false},   {"金额", 10, "fmoney", false, 2},
    {"购置日期", 10, "forderdate", true},  {"保修天数", 10, "fservice", false},
    {"过保日期", 10, "fwarrantydate", true}, {"序列号", 10, "fserial", false},
    {"资产分类", 16, "fstylename", false}, {"使用部门", 16, "fdepartname", false},
    {"存放地", 16, "fstoresitename", false}, {"保管人", 10, "fkeepername", false},
};
constexpr int kTickCol = 1;
constexpr int kBarcodeCol = 2;
// The tick column plus the 12 entries above gives 13.
constexpr int kColumnCount = 1 + int(std::size(kColumns));

// Goes through a MessageRequest because that carries the parent window, which the call with a bare
// text does not name.
void showArdentis(const QString& text, QWidget* parent)
{
    MessageRequest r;
    r.text = text;
    r.parent = parent;
    ShowMessage(r);
}

} // namespace

// ---------------------------------------------------------------------------------------
// queries and writes
// ---------------------------------------------------------------------------------------

QString BuildWarrantyConfirmedSql(const QString& departRestrict, const QString& styleRestrict)
{
    // The selected names must match the field names in kColumns, since LoadList finds the columns
    // by name; their order here does not matter. Only assets whose reminder flag is 1 and whose
    // fUseStatus is not '3' are listed.
    QString sql = QStringLiteral("Select fbarcode,fmodspec,fspecmod,fmoney,forderdate,fservice,fwarrantydate,"
                                 "fserial,fstylename,fdepartname,fstoresitename,fkeepername "
                                 "From v_AssetsStock Where fUseStatus<>'3' And fWarrantyReminderFlag=1");
    // An empty restriction adds nothing, so with both empty the two fixed conditions stand alone.
    // Each restriction that is present narrows the list further with its own And.
    for (const QString* clause : {&departRestrict, &styleRestrict})
        if (!clause->isEmpty())
            sql += QStringLiteral(" And ") + RestrictClauseFor(*clause, QString());
    return sql;
}

// Sets the flag of all given barcodes or of none. Each way to return false first fills error when
// the caller passed one. An empty list runs no update but still commits and returns true, so a
// save with nothing ticked counts as a success.
bool WriteWarrantyReminderFlags(const QStringList& barcodes, int flag, QString* error)
{
    if (!MainConnection) {
        if (error)
            *error = QStringLiteral("No database connection");
        return false;
    }
    Connection& db = *MainConnection;
    // Without an open transaction each update would stand on its own (or join
    // one already open), so a later failure could not take the earlier back.
    Transaction tx(db);
    if (!tx.isActive()) {
        if (error)
            *error = db.lastError();
        return false;
    }
    // Flag and barcode are bound as values, so a quote inside a barcode cannot break the
    // statement. A barcode that matches no row is not an error in SQL and does not stop the loop.
    for (const QString& barcode : barcodes) {
        if (!db.exec(QStringLiteral("UPDATE tAssetsStock SET fWarrantyReminderFlag=? WHERE fBarCode=?"),
                     {flag, barcode})) {
            if (error)
                *error = db.lastError();
            return false; // the transaction rolls back
        }
    }
    // The updates become permanent only here; a commit that fails is reported like a failed
    // update.
    if (!tx.commit()) {
        if (error)
            *error = db.lastError();
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// WarrantyListForm
// ---------------------------------------------------------------------------------------

WarrantyListForm::WarrantyListForm(QWidget* parent, const QString& name, const QString& heading,
                                   const QString& tickHeader)
    : QWidget(parent), tickHeader_(tickHeader)
{
    // Only the parts common to both lists are built here. The list is not loaded yet, because a
    // virtual call from this constructor would not reach the listSql of the derived form; the
    // derived constructors call finishUi for that.
    setObjectName(name);
    setWindowTitle(heading);
    root_ = new QVBoxLayout(this);

    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    SetButtonToolbarLook(Toolbar1);
    Toolbar1->setProperty("Tag", QStringLiteral("#top"));
    root_->addWidget(Toolbar1);

    lblTitle = new QLabel(heading, this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont big = lblTitle->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    lblTitle->setFont(big);
    lblTitle->setAlignment(Qt::AlignCenter);
    root_->addWidget(lblTitle);

    Frame2 = new QGroupBox(QStringLiteral("资产明细"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    auto* detail = new QVBoxLayout(Frame2);
    chkSelectAll = new QCheckBox(QStringLiteral("全选"), Frame2);
    chkSelectAll->setObjectName(QStringLiteral("chkSelectAll"));
    // The clicked signal comes only from the operator. Setting the box from code would not run the
    // handler and so would not overwrite the ticks in the grid.
    connect(chkSelectAll, &QCheckBox::clicked, this, [this] { chkSelectAll_Click(); });
    detail->addWidget(chkSelectAll);
    fpSpread1 = new SpreadGrid(Frame2);
    fpSpread1->setObjectName(QStringLiteral("fpSpread1"));
    detail->addWidget(fpSpread1, 1);
    root_->addWidget(Frame2, 1);

    // The progress bar is a child of the form but is in no layout, so it takes no space from the
    // list; it stays hidden until a ProgressSession uses it.
    uclProgressWithCaption1 = new uclProgressWithCaption(this);
    uclProgressWithCaption1->setObjectName(QStringLiteral("uclProgressWithCaption1"));
    uclProgressWithCaption1->hide();
    resize(960, 600);
}

WarrantyListForm::~WarrantyListForm() = default;

// The key serves as object name, for toolbarAction, and is captured by the handler, which passes
// it on to Toolbar1_ButtonClick. The toolbar owns the action.
QAction* WarrantyListForm::addToolbarButton(const QString& caption, const QString& key)
{
    QAction* a = Toolbar1->addAction(caption);
    a->setObjectName(key);
    a->setData(key);
    connect(a, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
    return a;
}

// The search is case sensitive and uses the lowered key, so buttons must be added with lower-case
// keys to be found. An unknown key gives null.
QAction* WarrantyListForm::toolbarAction(const QString& key) const
{
    return Toolbar1->findChild<QAction*>(key.toLower());
}

// Must be the last call in a derived constructor: it runs listSql, which reaches the derived form
// only once that form's own constructor is running, and the buttons have to exist before the
// language and theme are applied. The exit button is added here so that it stands after the
// buttons of the derived form.
void WarrantyListForm::finishUi()
{
    addToolbarButton(ResString(30406), QStringLiteral("exit"));
    // The grid needs its columns and cell types before rows are written into it.
    InitGrid();
    LoadList();
    ApplyLanguage(this);
    ApplyFormTheme(this);
    SetGridTheme(fpSpread1);
}

void WarrantyListForm::InitGrid()
{
    fpSpread1->setMaxRows(0);
    fpSpread1->setMaxCols(kColumnCount);
    fpSpread1->setColHeaderRows(1);
    fpSpread1->setProtect(true);
    fpSpread1->setLocked(-1, -1, true);
    // Has to follow the lock on the whole grid, which would otherwise close the tick column again.
    // It is the one column the operator can change.
    fpSpread1->setLocked(kTickCol, -1, false);
    fpSpread1->setCellType(kTickCol, -1, CellType::CheckBox);
    fpSpread1->setHAlign(kTickCol, -1, HAlign::Center);
    fpSpread1->setHeaderText(kTickCol, tickHeader_);
    fpSpread1->setColWidth(kTickCol, 8);
    for (int i = 0; i < int(std::size(kColumns)); ++i) {
        fpSpread1->setHeaderText(i + 2, QString::fromUtf8(kColumns[i].heading));
        fpSpread1->setColWidth(i + 2, kColumns[i].width);
        // The column gets a number type with fixed decimals, so an amount of 1200 is shown with
        // two decimals.
        if (kColumns[i].decimals >= 0)
            fpSpread1->setTypeNumber(i + 2, -1, kColumns[i].decimals);
    }
}

// Without a connection the list simply stays empty. A query that fails is reported and also leaves
// the grid without rows, because InitGrid has just set the row count to 0.
void WarrantyListForm::LoadList()
{
    if (!MainConnection)
        return;
    Recordset rs = MainConnection->query(listSql());
    if (!rs.isOpen()) {
        showArdentis(rs.error(), this);
        return;
    }
    ProgressSession::Options options;
    // Loading cannot be cancelled, so the operator never gets a list that stops partway and looks
    // complete.
    options.cancellable = false;
    ProgressSession run(this, uclProgressWithCaption1, rs.recordCount(), QStringLiteral("正在加载，请稍候..."),
                        options);
    if (!run.started())
        return;
    // Each row is packed once and the grid shows them all at the end; the tick
    // column stays empty (unticked) until the operator ticks.
    std::vector<int> fields;
    // The positions are looked up once, before the loop, instead of by name in every row. A column
    // the query does not deliver gets a negative position, and its cells are left blank below.
    for (const auto& column : kColumns)
        fields.push_back(rs.indexOf(QString::fromLatin1(column.field)));
    SpreadModel::RowWriter rows(fpSpread1->sheet(), rs.recordCount());
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        run.step();
        for (int i = 0; i < int(std::size(kColumns)); ++i) {
            const int f = fields[size_t(i)];
            // NULL and a missing column both become an empty text, which date columns still pass
            // through FormatDate.
            const QString value = f < 0 || rs.isNull(f) ? QString() : rs.text(f);
            // For i = 0 the barcode goes to column 2, and for i = 11 the keeper's name goes to
            // column 13.
            rows.set(i + 2, kColumns[i].date ? FormatDate(value) : value);
        }
        rows.endRow();
    }
    rows.finish();
    fpSpread1->widenColumnsToContent(); // serial numbers and amounts show whole
}

// Writes the whole column, so ticks set one by one before are replaced. "1" is the ticked state
// that tickedBarcodes and saveFlags compare with; an empty text is unticked.
void WarrantyListForm::chkSelectAll_Click()
{
    fpSpread1->sheet().setColumnText(kTickCol, chkSelectAll->isChecked() ? QStringLiteral("1") : QString());
}

// Rows count from 1, and the barcodes come in the order of the grid. saveFlags repeats this test
// in its own loop to move the progress bar, so a change to what counts as ticked belongs in both.
QStringList WarrantyListForm::tickedBarcodes() const
{
    QStringList out;
    for (int row = 1; row <= fpSpread1->maxRows(); ++row)
        if (fpSpread1->getText(kTickCol, row) == QLatin1String("1"))
            out << fpSpread1->getText(kBarcodeCol, row);
    return out;
}

void WarrantyListForm::Toolbar1_ButtonClick(const QString& keyText)
{
    // A click that arrives while a load or save is under way is dropped.
    if (ProgressSession::isBusy(this))
        return;
    const QString key = keyText.toLower();
    if (key == QLatin1String("save")) {
        saveFlags();
    } else if (key == QLatin1String("exit")) {
        close();
    } else if (!otherKey(key)) {
        ShowMessage(QStringLiteral("??"));
    }
}

// The base form knows no further keys. A derived form that adds buttons beyond save and exit
// overrides this.
bool WarrantyListForm::otherKey(const QString&)
{
    return false;
}

void WarrantyListForm::saveFlags()
{
    // The rows are walked with the progress bar as they are read; the ticked ones
    // are written together, so either all of them change or none does.
    const int rows = fpSpread1->maxRows();
    ProgressSession::Options options;
    options.cancellable = false;
    QString error;
    // Result and error text are declared outside the block because the progress session ends with
    // it; the messages and the close come only after the session is over.
    bool ok = false;
    {
        // One step for each row read and one more for the write: 40 rows make 41 steps, so the bar
        // is full only when the database has answered.
        ProgressSession run(this, uclProgressWithCaption1, rows + 1, QStringLiteral("正在保存，请稍候..."), options);
        if (!run.started())
            return;
        QStringList barcodes;
        for (int row = 1; row <= rows; ++row) {
            run.step();
            if (fpSpread1->getText(kTickCol, row) == QLatin1String("1"))
                barcodes << fpSpread1->getText(kBarcodeCol, row);
        }
        // The derived form supplies the value through flagValue, so the same code can confirm
        // reminders and take confirmations back.
        ok = WriteWarrantyReminderFlags(barcodes, flagValue(), &error);
        run.step();
    }
    // After a failure the form stays open with its ticks, and the operator can save again without
    // choosing the rows anew.
    if (!ok) {
        showArdentis(error, this);
        return;
    }
    showArdentis(savedMessage(), this);
    // The rows just changed are not taken out of the grid; the form closes instead, and opening it
    // again runs the query afresh.
    close();
}

// ---------------------------------------------------------------------------------------
// frm_Bus_WarrantyReminder
// ---------------------------------------------------------------------------------------

frm_Bus_WarrantyReminder::frm_Bus_WarrantyReminder(QWidget* parent)
    : WarrantyListForm(parent, QStringLiteral("frm_Bus_WarrantyReminder"), QStringLiteral("即将过保资产列表"),
                       QStringLiteral("确认选择"))
{
    // The key "save" leads to saveFlags of the base form; only the caption differs between the two
    // lists.
    addToolbarButton(QStringLiteral("确认"), QStringLiteral("save"));
    addToolbarButton(QStringLiteral("打印"), QStringLiteral("print"));
    addToolbarButton(QStringLiteral("导出"), QStringLiteral("export"));

    Frame1 = new QGroupBox(QStringLiteral("说明"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* notes = new QVBoxLayout(Frame1);
    for (const char* text : {"下表为在过保提醒范围内即将过保的资产。",
                             "如某个资产已做过保处理或不需要在此表中列出，请勾选后点击确认。"}) {
        // The notes are read-only line edits without a frame, so they look like labels but their
        // text can be selected.
        auto* line = new QLineEdit(QString::fromUtf8(text), Frame1);
        line->setReadOnly(true);
        line->setFrame(false);
        notes->addWidget(line);
    }
    auto* range = new QHBoxLayout;
    range->addWidget(new QLabel(QStringLiteral("当前设定的"), Frame1));
    range->addWidget(new QLabel(QStringLiteral("提醒范围为："), Frame1));
    txtWarrantyReminderDay = new QLineEdit(Frame1);
    txtWarrantyReminderDay->setObjectName(QStringLiteral("txtWarrantyReminderDay"));
    txtWarrantyReminderDay->setReadOnly(true);
    txtWarrantyReminderDay->setMaximumWidth(60);
    txtWarrantyReminderDay->setAlignment(Qt::AlignCenter);
    range->addWidget(txtWarrantyReminderDay);
    lblDay = new QLabel(Frame1);
    lblDay->setObjectName(QStringLiteral("lblDay"));
    range->addWidget(lblDay);
    range->addStretch();
    notes->addLayout(range);
    // At this point the base layout holds the toolbar at 0, the title at 1 and the grid group at
    // 2. Inserting at 2 puts the notes between the title and the list.
    root_->insertWidget(2, Frame1);

    // Mode 1 counts in days and any other value in months. With mode 1 and a day setting of 30 the
    // form shows "30 天"; with another mode and a month setting of 3 it shows "3 月". The settings
    // are read once, when the form is built.
    const bool days = SystemSettings.WarrantyReminderMode == 1;
    txtWarrantyReminderDay->setText(
        QString::number(days ? SystemSettings.WarrantyReminderDay : SystemSettings.WarrantyReminderYue));
    lblDay->setText(days ? QStringLiteral("天") : QStringLiteral("月"));

    uclProgressOnlyCaption1 = new uclProgressOnlyCaption(this);
    uclProgressOnlyCaption1->setObjectName(QStringLiteral("uclProgressOnlyCaption1"));
    uclProgressOnlyCaption1->hide();
    finishUi();
}

QString frm_Bus_WarrantyReminder::listSql() const
{
    // The export runs this same query text, so the list and the file follow one selection.
    return WarrantyReminderSql;
}

QString frm_Bus_WarrantyReminder::savedMessage() const
{
    return QStringLiteral("确认已保存！");
}

bool frm_Bus_WarrantyReminder::otherKey(const QString& key)
{
    if (key == QLatin1String("print")) {
        // The printout runs the reminder query itself: every asset, ticked or not.
        frm_Prt_PrintWarrantyReminder printout(this);
        printout.inPPRptTitle = QStringLiteral("即将过保资产报表");
        printout.exec();
        return true;
    }
    if (key == QLatin1String("export")) {
        // This session is started without a row count, since the export does its own reading and
        // the loop is not in this form.
        ProgressSession run(this, uclProgressOnlyCaption1, QStringLiteral("正在导出，请稍候..."));
        if (!run.started())
            return true;
        // The query runs again instead of the grid being read, so ticks play no part, and changes
        // made since the list was loaded can show up in the file.
        ExportToExcel(WarrantyReminderSql, QStringLiteral("OTHER"));
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------
// frm_Bus_WarrantyCheck
// ---------------------------------------------------------------------------------------

frm_Bus_WarrantyCheck::frm_Bus_WarrantyCheck(QWidget* parent)
    : WarrantyListForm(parent, QStringLiteral("frm_Bus_WarrantyCheck"), QStringLiteral("过保提醒已确认列表"),
                       QStringLiteral("选择"))
{
    // Uses the save key as well, so the ticked rows go through the same write with this form's own
    // flagValue. The button comes before finishUi, which needs to be last.
    addToolbarButton(QStringLiteral("取消确认"), QStringLiteral("save"));
    finishUi();
}

QString frm_Bus_WarrantyCheck::listSql() const
{
    // The two restriction texts are read each time the list is loaded, not kept in the form.
    return BuildWarrantyConfirmedSql(DepartRestrictSql, StyleRestrictSql);
}

QString frm_Bus_WarrantyCheck::savedMessage() const
{
    return QStringLiteral("已取消所选择的资产的确认状态！");
}

// ---------------------------------------------------------------------------------------
// registration
// ---------------------------------------------------------------------------------------

void RegisterWarrantyForms()
{
    // Each entry ties a form name to a function that makes a new instance on every call. The two
    // lists open as child windows of the main window. The printout is modal, and is also opened
    // directly by the print button of the reminder list.
    FormRegistry& forms = FormRegistry::instance();
    forms.add(QStringLiteral("frm_Bus_WarrantyReminder"), FormKind::MdiChild,
              [](QWidget* parent) { return new frm_Bus_WarrantyReminder(parent); });
    forms.add(QStringLiteral("frm_Bus_WarrantyCheck"), FormKind::MdiChild,
              [](QWidget* parent) { return new frm_Bus_WarrantyCheck(parent); });
    forms.add(QStringLiteral("frm_Prt_PrintWarrantyReminder"), FormKind::Modal,
              [](QWidget* parent) { return new frm_Prt_PrintWarrantyReminder(parent); });
}

} // namespace temvora
