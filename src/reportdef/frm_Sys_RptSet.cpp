// The report definition editor and its list of definitions.
#include "reportdef/frm_Sys_RptSet.h"

#include "core/MessageHook.h"
#include "core/Messages.h"
#include "core/ResText.h"
#include "formkit/ControlsByTag.h"
#include "formkit/GridTheme.h"
#include "formkit/KeyFilter.h"
#include "formkit/Theme.h"
#include "grid/SpreadGrid.h"
#include "reportdef/ReportDefinitionStore.h"
#include "reportdef/RptSetGrid.h"
#include "reportdef/frm_Sys_RptSetEffect.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace temvora {

namespace {
// Headings and widths of the column grid, in the store's column order; a width
// below 0 keeps the grid's default.
struct GridColumn {
    // UTF-8 text; InitColumnGrid decodes it with fromUtf8.
    const char* heading;
    // 0 is a real width and is applied, which collapses the two key columns at the front. Only a
    // negative value is skipped.
    double width;
};
// An entry's position is its column number less one, and other code relies on it:
// SaveReportDefinition writes back to columns 1, 2 and 16 by number. Inserting or moving an entry
// means changing those numbers and the store's column list as well.
const GridColumn kGridColumns[] = {
    {"Rsd_No", 0},        {"父表编号", 0},    {"字段中文含意", 10}, {"字段英文含意", 10},
    {"中文表达式", -1},   {"英文表达式", -1}, {"类名", 10},         {"所属表名", 10},
    {"字段名称", 10},     {"字段类型", 10},   {"显示宽度", 10},     {"Is显示", 10},
    {"Is用户", -1},       {"Is编辑", 10},     {"Is本地字段", 10},   {"顺序号", 2},
};

QPushButton* commandButton(QWidget* parent, const char* name, const char* caption)
{
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setProperty("Tag", QStringLiteral("#top"));
    return b;
}

// The tag is what makes a field take part in ClearDefinition, which clears the controls tagged
// "|temp|". A master field created without it would keep its old text after "new".
QLineEdit* masterField(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setProperty("Tag", QStringLiteral("|save|temp|"));
    return e;
}
} // namespace

// ---------------------------------------------------------------------------------------
// frm_Sys_RptSet
// ---------------------------------------------------------------------------------------

frm_Sys_RptSet::frm_Sys_RptSet(QWidget* parent) : QWidget(parent)
{
    // buildUi has to come first because the later calls work on the frames and the grid it
    // creates. InitColumnGrid precedes SetColumnGridWidths, which loops over the column count set
    // there.
    setObjectName(QStringLiteral("frm_Sys_RptSet"));
    setWindowTitle(QStringLiteral("报表设置"));
    buildUi();
    InitColumnGrid();
    SetColumnGridWidths();
    SetFrameBackColor(Frame1);
    SetFrameBackColor(Frame2);
    SetGridTheme(fpsSub);
    SetFormBackColor(this);
    InstallKeyFilters(this);
}

frm_Sys_RptSet::~frm_Sys_RptSet() = default;

// Creates the controls and wires them. The commands exist twice, as push buttons connected
// directly to their methods and as toolbar actions that go through Toolbar1_ButtonClick with a
// key.
void frm_Sys_RptSet::buildUi()
{
    auto* root = new QVBoxLayout(this);

    // One row per command. The button member is held by address so that the loop can assign it,
    // and the key has to match a branch in Toolbar1_ButtonClick.
    struct Cmd {
        QPushButton** button;
        const char* name;
        const char* caption;
        const char* key;
    };
    const Cmd cmds[] = {
        {&cmdView, "cmdView", "查询(&V)", "view"},         {&cmdCopy, "cmdCopy", "复制(&C)", "copy"},
        {&cmdRefrash, "cmdRefrash", "刷新(&R)", "reflash"}, {&cmdNew, "cmdNew", "新增(&A)", "add"},
        {&cmdSave, "cmdSave", "保存(&S)", "save"},         {&cmdDelete, "cmdDelete", "删除(&D)", "delete"},
        {&cmdEffect, "cmdEffect", "效果(&E)", "effect"},   {&cmdExit, "cmdExit", "退出(&X)", "exit"},
    };
    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setProperty("Tag", QStringLiteral("#top"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* commands = new QHBoxLayout;
    for (const Cmd& c : cmds) {
        *c.button = commandButton(this, c.name, c.caption);
        commands->addWidget(*c.button);
        QAction* a = Toolbar1->addAction(QString::fromUtf8(c.caption));
        a->setObjectName(QString::fromLatin1(c.key));
        // Copied into a QString of its own and captured by value, as the loop variable and the
        // table are gone by the time the action fires.
        const QString key = QString::fromLatin1(c.key);
        connect(a, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
    }
    commands->addStretch();
    root->addWidget(Toolbar1);
    root->addLayout(commands);

    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setProperty("Tag", QStringLiteral("#width"));
    auto* form = new QFormLayout(Frame1);
    txtRS_No = masterField(Frame1, "txtRS_No");
    txtRs_ClassName = masterField(Frame1, "txtRs_ClassName");
    txtRs_TableName = masterField(Frame1, "txtRs_TableName");
    txtRs_ChineseName = masterField(Frame1, "txtRs_ChineseName");
    txtRs_EnglishName = masterField(Frame1, "txtRs_EnglishName");
    txtRs_KeyName = masterField(Frame1, "txtRs_KeyName");
    txtRs_rptSearchSql = masterField(Frame1, "txtRs_rptSearchSql");
    // Setting the property replaces the whole tag, so the "|save|temp|" part from masterField is
    // repeated along with the width mark.
    txtRs_rptSearchSql->setProperty("Tag", QStringLiteral("|save|temp|#width"));
    txtRs_Memo = masterField(Frame1, "txtRs_Memo");
    form->addRow(QStringLiteral("系统编号"), txtRS_No);
    form->addRow(QStringLiteral("类名"), txtRs_ClassName);
    form->addRow(QStringLiteral("表名"), txtRs_TableName);
    form->addRow(QStringLiteral("中文名"), txtRs_ChineseName);
    form->addRow(QStringLiteral("英文名"), txtRs_EnglishName);
    form->addRow(QStringLiteral("主键名"), txtRs_KeyName);
    form->addRow(QStringLiteral("SQL字串:Between Form to Where"), txtRs_rptSearchSql);
    form->addRow(QStringLiteral("备注"), txtRs_Memo);
    root->addWidget(Frame1);

    Frame2 = new QGroupBox(QStringLiteral("数据列明细表"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setProperty("Tag", QStringLiteral("#width#height"));
    auto* detail = new QHBoxLayout(Frame2);
    fpsSub = new SpreadGrid(Frame2);
    fpsSub->setObjectName(QStringLiteral("fpsSub"));
    fpsSub->setProperty("Tag", QStringLiteral("#width#height"));
    // Row order is part of the definition, because saving reads the rows from top to bottom.
    // Sorting by a heading click would rearrange it.
    fpsSub->setUserColActionSort(false);
    fpsSub->setProtect(false); // the administrator types into every column
    detail->addWidget(fpsSub, 1);
    auto* side = new QVBoxLayout;
    // Assigns the member through its address, as the command table does. The buttons start as
    // children of the form and move to Frame2 when the side layout is added to the frame's layout.
    auto sideButton = [this, side](QPushButton** b, const char* name, QStyle::StandardPixmap icon, const QString& tip) {
        *b = new QPushButton(this);
        (*b)->setObjectName(QString::fromLatin1(name));
        (*b)->setIcon(style()->standardIcon(icon));
        (*b)->setToolTip(tip);
        (*b)->setProperty("Tag", QStringLiteral("#left"));
        side->addWidget(*b);
    };
    sideButton(&cmdSubAdd, "cmdSubAdd", QStyle::SP_FileDialogNewFolder, QString());
    sideButton(&cmdSubInsert, "cmdSubInsert", QStyle::SP_FileDialogListView, QStringLiteral("插入一行"));
    sideButton(&cmdUpChange, "cmdUpChange", QStyle::SP_ArrowUp, QString());
    sideButton(&cmdLowChange, "cmdLowChange", QStyle::SP_ArrowDown, QString());
    sideButton(&cmdSubReduce, "cmdSubReduce", QStyle::SP_TrashIcon, QString());
    side->addStretch();
    detail->addLayout(side);
    root->addWidget(Frame2, 1);

    connect(cmdView, &QPushButton::clicked, this, &frm_Sys_RptSet::ViewDefinition);
    connect(cmdCopy, &QPushButton::clicked, this, &frm_Sys_RptSet::CopyReportDefinition);
    // Reloads whatever key stands in the number field; a successful load overwrites unsaved edits
    // in the fields and the grid.
    connect(cmdRefrash, &QPushButton::clicked, this, [this] { LoadMe(txtRS_No->text()); });
    connect(cmdNew, &QPushButton::clicked, this, &frm_Sys_RptSet::ClearDefinition);
    connect(cmdSave, &QPushButton::clicked, this, &frm_Sys_RptSet::SaveReportDefinition);
    connect(cmdDelete, &QPushButton::clicked, this, &frm_Sys_RptSet::DeleteReportDefinition);
    connect(cmdEffect, &QPushButton::clicked, this, &frm_Sys_RptSet::ShowEffect);
    connect(cmdExit, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdSubAdd, &QPushButton::clicked, this, &frm_Sys_RptSet::AddColumnRow);
    connect(cmdSubInsert, &QPushButton::clicked, this, &frm_Sys_RptSet::InsertColumnRow);
    connect(cmdUpChange, &QPushButton::clicked, this, &frm_Sys_RptSet::MoveColumnUp);
    connect(cmdLowChange, &QPushButton::clicked, this, &frm_Sys_RptSet::MoveColumnDown);
    resize(980, 640);
}

// The order is the order of the values in the stored master record: LoadMe and
// SaveReportDefinition both go by position, and the key must stay first because saving reads it
// back from index 0.
QList<QLineEdit*> frm_Sys_RptSet::masterFields() const
{
    return {txtRS_No,          txtRs_ClassName, txtRs_TableName,    txtRs_ChineseName,
            txtRs_EnglishName, txtRs_KeyName,   txtRs_rptSearchSql, txtRs_Memo};
}

// Sets up the columns with no rows. Each column takes its heading from kGridColumns and its id
// from the store, so the store's list must have at least as many entries as the table.
void frm_Sys_RptSet::InitColumnGrid()
{
    fpsSub->setMaxRows(0);
    fpsSub->setMaxCols(int(std::size(kGridColumns)));
    const QStringList& columns = ReportDefinitionStore::detailColumns();
    for (int c = 1; c <= fpsSub->maxCols(); ++c) {
        fpsSub->setHeaderText(c, QString::fromUtf8(kGridColumns[c - 1].heading));
        fpsSub->setColId(c, columns[c - 1]);
    }
}

// Indexes kGridColumns by the grid's column count, so the grid must never have more columns than
// the table.
void frm_Sys_RptSet::SetColumnGridWidths()
{
    for (int c = 1; c <= fpsSub->maxCols(); ++c)
        if (kGridColumns[c - 1].width >= 0)
            fpsSub->setColWidth(c, kGridColumns[c - 1].width);
}

// Replaces the form's content with the stored definition. If nothing is found the form is left
// untouched, and a message appears only when the store gives an error text.
void frm_Sys_RptSet::LoadMe(const QString& key)
{
    QString error;
    const auto def = ReportDefinitionStore().load(key, &error);
    if (!def) {
        if (!error.isEmpty())
            ShowError(error, QString(), this);
        return;
    }
    const QList<QLineEdit*> fields = masterFields();
    // value() yields an empty string for a missing entry, so a short master record blanks the
    // remaining fields instead of failing.
    for (int i = 0; i < fields.size(); ++i)
        fields[i]->setText(def->master.value(i));
    // Going through zero rows drops the old cells first, so nothing from the previous definition
    // remains in the new rows.
    fpsSub->setMaxRows(0);
    fpsSub->setMaxRows(int(def->rows.size()));
    for (int r = 0; r < int(def->rows.size()); ++r)
        for (int c = 0; c < fpsSub->maxCols(); ++c)
            fpsSub->setText(c + 1, r + 1, def->rows[size_t(r)].value(c));
    SetColumnGridWidths();
}

// The chosen key comes back in outPPID. Leaving through the exit button makes it empty, and LoadMe
// then changes nothing as long as the store finds no definition for an empty key.
void frm_Sys_RptSet::ViewDefinition()
{
    frm_Sys_RptSetView view(this);
    view.exec();
    LoadMe(view.outPPID);
}

// Empties only the form, the key field included; the stored definition is not touched.
// DeleteReportDefinition also uses it after a successful removal.
void frm_Sys_RptSet::ClearDefinition()
{
    SetControlsByTag(this, TagClear, QStringLiteral("|temp|"));
    fpsSub->setMaxRows(0);
}

// Collects the fields and every grid row as text, blank rows included, and hands them to the store
// in one call. Returns false after showing the error, with the form still holding what was typed.
bool frm_Sys_RptSet::SaveReportDefinition()
{
    ReportDefinitionStore::Definition def;
    for (QLineEdit* f : masterFields())
        def.master << f->text();
    for (int r = 1; r <= fpsSub->maxRows(); ++r) {
        QStringList row;
        for (int c = 1; c <= fpsSub->maxCols(); ++c)
            row << fpsSub->getText(c, r);
        def.rows.push_back(row);
    }
    // Master and columns are stored together or not at all.
    QString error;
    if (!ReportDefinitionStore().save(def, &error)) {
        ShowError(error, QString(), this);
        return false;
    }
    // The key, and below it the row key, parent key and sequence number, are taken back from def
    // so that the form shows the same values as the saved record. A later save or copy starts from
    // these.
    txtRS_No->setText(def.master.value(0));
    for (int r = 1; r <= fpsSub->maxRows(); ++r) {
        fpsSub->setText(1, r, def.rows[size_t(r - 1)].value(0));
        fpsSub->setText(2, r, def.rows[size_t(r - 1)].value(1));
        // Grid column 16 is index 15 of the row, the sequence number at the end of kGridColumns.
        fpsSub->setText(16, r, def.rows[size_t(r - 1)].value(15));
    }
    fpsSub->setRow(1);
    ShowMessage(QStringLiteral("保存完毕！"));
    return true;
}

// The store copies by key, so the copy is made from the saved definition and not from edits still
// on the form. The form then switches to the copy.
void frm_Sys_RptSet::CopyReportDefinition()
{
    if (txtRS_No->text().isEmpty()) {
        ShowMessage(QStringLiteral("无数据可供复制！"));
        return;
    }
    if (ShowMessage(QStringLiteral("要开始复制吗？"), AppTitle, MsgIcon::None, MsgButtons::YesNo) != MsgResult::Yes)
        return;
    QString error;
    const QString newKey = ReportDefinitionStore().copy(txtRS_No->text(), &error);
    // An empty key is the sign of failure; the form stays on the original definition.
    if (newKey.isEmpty()) {
        ShowError(error, QString(), this);
        return;
    }
    LoadMe(newKey);
    ShowMessage(QStringLiteral("复制成功了！"));
}

// Asks twice before removing. Answering no to the first question skips the second, and a no to
// either ends with the same message. The form is cleared only once the store has removed the
// definition.
void frm_Sys_RptSet::DeleteReportDefinition()
{
    const QString key = txtRS_No->text();
    if (key.isEmpty()) {
        ShowNoDataToDelete(this);
        return;
    }
    if (ShowMessage(ResString(30642), AppTitle, MsgIcon::None, MsgButtons::YesNo) != MsgResult::Yes
        || ShowMessage(ResString(30611), AppTitle, MsgIcon::None, MsgButtons::YesNo) != MsgResult::Yes) {
        ShowMessage(ResString(30652));
        return;
    }
    QString error;
    if (!ReportDefinitionStore().remove(key, &error)) {
        ShowMessage(error);
        return;
    }
    ClearDefinition();
}

// Opens a separate window and returns at once. It has no parent and is destroyed by its own close,
// so no pointer to it is kept. It receives the key, not the edits on the form.
void frm_Sys_RptSet::ShowEffect()
{
    auto* effect = new frm_Sys_RptSetEffect(nullptr);
    effect->setAttribute(Qt::WA_DeleteOnClose);
    effect->inPPMotherForm = this;
    effect->inPPrptSetID = txtRS_No->text();
    effect->show();
}

// Appends an empty row at the end; like the other row commands it changes the grid alone until the
// definition is saved.
void frm_Sys_RptSet::AddColumnRow()
{
    fpsSub->setMaxRows(fpsSub->maxRows() + 1);
}

// Inserts at the active row, pushing that row down. Without an active row it inserts at the top.
void frm_Sys_RptSet::InsertColumnRow()
{
    int row = fpsSub->activeRow();
    if (row < 1)
        row = 1;
    // An active row past the end becomes an append: with 5 rows and row 7 active, the new row is
    // 6. In an empty grid the result is row 1.
    if (row > fpsSub->maxRows())
        row = fpsSub->maxRows() + 1;
    fpsSub->insertRows(row, 1);
}

// Swaps the active row with the one above. The first row, or no valid active row, does nothing.
void frm_Sys_RptSet::MoveColumnUp()
{
    const int row = fpsSub->activeRow();
    if (row <= 1 || row > fpsSub->maxRows())
        return;
    // Without an active column, column 1 is used, as the cell must exist to be activated.
    const int col = std::max(1, fpsSub->activeCol());
    SwapGridRows(row, row - 1, *fpsSub);
    fpsSub->setFocus();
    // The active cell follows the moved row, so pressing the button again moves the same row
    // further: from 4 to 3, then to 2.
    fpsSub->setActiveCell(col, row - 1);
}

// The mirror of MoveColumnUp; the last row stays where it is because there is no row to swap with.
void frm_Sys_RptSet::MoveColumnDown()
{
    const int row = fpsSub->activeRow();
    if (row < 1 || row >= fpsSub->maxRows())
        return;
    const int col = std::max(1, fpsSub->activeCol());
    SwapGridRows(row, row + 1, *fpsSub);
    fpsSub->setFocus();
    fpsSub->setActiveCell(col, row + 1);
}

// Lower-cases the key, so the caller's spelling in capitals does not matter. An unknown key is
// ignored.
void frm_Sys_RptSet::Toolbar1_ButtonClick(const QString& keyText)
{
    const QString key = keyText.toLower();
    if (key == QLatin1String("view"))
        ViewDefinition();
    else if (key == QLatin1String("copy"))
        CopyReportDefinition();
    else if (key == QLatin1String("reflash"))
        LoadMe(txtRS_No->text());
    else if (key == QLatin1String("add"))
        ClearDefinition();
    else if (key == QLatin1String("save"))
        SaveReportDefinition();
    else if (key == QLatin1String("effect"))
        ShowEffect();
    else if (key == QLatin1String("exit"))
        close();
    // "delete" has no action of its own: the command button deletes.
}

// Enter moves on to the next control like Tab, except in the column grid, which keeps the key for
// itself. Returning without the base call ends the handling there.
void frm_Sys_RptSet::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !fpsSub->hasFocus()) {
        SendTab();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------
// frm_Sys_RptSetView
// ---------------------------------------------------------------------------------------

frm_Sys_RptSetView::frm_Sys_RptSetView(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_Sys_RptSetView"));
    setWindowTitle(QStringLiteral("报表设置查"));
    auto* root = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    imgSelect = new QToolButton(this);
    imgSelect->setObjectName(QStringLiteral("imgSelect"));
    imgSelect->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    imgSelect->setCursor(Qt::PointingHandCursor);
    imgExit = new QToolButton(this);
    imgExit->setObjectName(QStringLiteral("imgExit"));
    imgExit->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    imgExit->setCursor(Qt::PointingHandCursor);
    bar->addWidget(imgSelect);
    bar->addWidget(imgExit);
    bar->addStretch();
    root->addLayout(bar);
    Frame1 = new QGroupBox(QStringLiteral("主表"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setProperty("Tag", QStringLiteral("#height#width"));
    auto* inner = new QVBoxLayout(Frame1);
    fpSpread1 = new SpreadGrid(Frame1);
    fpSpread1->setObjectName(QStringLiteral("fpSpread1"));
    fpSpread1->setProperty("Tag", QStringLiteral("#height#width"));
    fpSpread1->setOperationMode(OperationMode::SingleSelect);
    fpSpread1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    inner->addWidget(fpSpread1);
    root->addWidget(Frame1, 1);
    resize(720, 480);

    connect(imgSelect, &QToolButton::clicked, this, &frm_Sys_RptSetView::imgSelect_Click);
    connect(imgExit, &QToolButton::clicked, this, &frm_Sys_RptSetView::imgExit_Click);
    // Double-clicking a data row selects it like the button; row 0 or less is not a data row and
    // is ignored.
    connect(fpSpread1, &SpreadGrid::dblClick, this, [this](int, int row) {
        if (row > 0)
            imgSelect_Click();
    });
    LoadDefinitionList();
    SetFrameBackColor(Frame1);
    SetGridTheme(fpSpread1);
    SetFormBackColor(this);
}

frm_Sys_RptSetView::~frm_Sys_RptSetView() = default;

// On failure the error is shown and the dialog still opens, with an empty list.
void frm_Sys_RptSetView::LoadDefinitionList()
{
    QString error;
    const Recordset rs = ReportDefinitionStore().list(&error);
    if (!rs.isOpen()) {
        ShowError(error, QString(), this);
        return;
    }
    fpSpread1->setMaxRows(0);
    fpSpread1->bindRecordset(rs, SpreadModel::BindHeaders::FromResult);
    const char* headings[] = {"系统编号", "类名", "表名", "中文名称", "英文名称", "自定义名"};
    // Bounded on both sides: a result with fewer columns is not overrun, and columns beyond the
    // sixth keep the heading from the result.
    for (int c = 1; c <= fpSpread1->maxCols() && c <= 6; ++c)
        fpSpread1->setHeaderText(c, QString::fromUtf8(headings[c - 1]));
}

// Hands over the first column, the definition's key, of the active row, or of row 1 when none is
// active. An empty list still accepts the dialog but leaves outPPID as it was.
void frm_Sys_RptSetView::imgSelect_Click()
{
    if (fpSpread1->maxRows() > 0) {
        const int row = fpSpread1->activeRow() >= 1 ? fpSpread1->activeRow() : 1;
        outPPID = fpSpread1->getText(1, row);
    }
    accept();
}

void frm_Sys_RptSetView::imgExit_Click()
{
    // Cleared so that the caller, which reads outPPID without checking the dialog's result, does
    // not load a selection.
    outPPID.clear();
    reject();
}

// Enter acts as Tab here and does not reach QDialog's default-button handling. Other keys do, so
// Escape still rejects the dialog.
void frm_Sys_RptSetView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        SendTab();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace temvora
