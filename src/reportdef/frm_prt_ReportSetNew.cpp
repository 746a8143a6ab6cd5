// The operator's report layout editor.
#include "reportdef/frm_prt_ReportSetNew.h"

#include "core/Globals.h"
#include "core/Messages.h"
#include "formkit/GridTheme.h"
#include "formkit/Theme.h"
#include "grid/SpreadGrid.h"
#include "reportdef/ReportLayout.h"
#include "reportdef/frm_prt_ReportSetPreview.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace temvora {

// Lets the operator move report columns between a hidden and a shown list, order the shown ones,
// and change titles and orientation. The first show loads the definition named by inPPRptSetKey,
// so the caller must set that key before showing the dialog. Each list row carries a caption as
// its text and the column's class name as its cell tag; the tags are what is read back into the
// definition. Preview and confirm both apply the lists to the definition in memory, and only
// confirm stores it.
frm_prt_ReportSetNew::frm_prt_ReportSetNew(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frm_prt_ReportSetNew"));
    buildUi();
}

frm_prt_ReportSetNew::~frm_prt_ReportSetNew() = default;

namespace {
// Makes a button that shows a standard icon of the parent's style, with no caption. The name
// becomes the object name, and without a tip the tooltip stays empty.
QPushButton* pictureButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon, const QString& tip = {})
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolTip(tip);
    return b;
}

// Makes one of the two lists. Editing and sorting by the user are turned off because a row stands
// for a column and its place in the list carries the order.
SpreadGrid* columnList(QWidget* parent, const char* name)
{
    auto* g = new SpreadGrid(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setOperationMode(OperationMode::SingleSelect);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setUserColActionSort(false);
    return g;
}
} // namespace

// Creates the controls with their Chinese captions and wires the buttons; no definition is needed
// yet. Form_Load puts English captions over these when IsEnglish is set.
void frm_prt_ReportSetNew::buildUi()
{
    setWindowTitle(QStringLiteral("报表设置"));
    auto* root = new QVBoxLayout(this);

    fraInfo = new QGroupBox(QStringLiteral("报表信息"), this);
    fraInfo->setObjectName(QStringLiteral("fraInfo"));
    auto* info = new QGridLayout(fraInfo);
    lblChineseName = new QLabel(QStringLiteral("中 文 名"), fraInfo);
    lblEnglishName = new QLabel(QStringLiteral("英 文 名"), fraInfo);
    txtRs_ChineseName = new QLineEdit(fraInfo);
    txtRs_ChineseName->setObjectName(QStringLiteral("txtRs_ChineseName"));
    txtRs_EnglishName = new QLineEdit(fraInfo);
    txtRs_EnglishName->setObjectName(QStringLiteral("txtRs_EnglishName"));
    info->addWidget(lblChineseName, 0, 0);
    info->addWidget(txtRs_ChineseName, 0, 1);
    info->addWidget(lblEnglishName, 1, 0);
    info->addWidget(txtRs_EnglishName, 1, 1);
    root->addWidget(fraInfo);

    fraHeader = new QGroupBox(QStringLiteral("表头设置"), this);
    fraHeader->setObjectName(QStringLiteral("fraHeader"));
    auto* lists = new QHBoxLayout(fraHeader);
    fpSpread1 = columnList(fraHeader, "fpSpread1");
    fpSpread2 = columnList(fraHeader, "fpSpread2");
    cmdMoveToRight = pictureButton(fraHeader, "cmdMoveToRight", QStyle::SP_ArrowRight);
    cmdMoveToLeft = pictureButton(fraHeader, "cmdMoveToLeft", QStyle::SP_ArrowLeft);
    cmdUpChange = pictureButton(fraHeader, "cmdUpChange", QStyle::SP_ArrowUp, QStringLiteral("向上移动"));
    cmdLowChange = pictureButton(fraHeader, "cmdLowChange", QStyle::SP_ArrowDown, QStringLiteral("向下移动"));
    auto* moves = new QVBoxLayout;
    moves->addStretch();
    moves->addWidget(cmdMoveToRight);
    moves->addWidget(cmdMoveToLeft);
    moves->addStretch();
    auto* order = new QVBoxLayout;
    order->addStretch();
    order->addWidget(cmdUpChange);
    order->addWidget(cmdLowChange);
    order->addStretch();
    lists->addWidget(fpSpread1, 1);
    lists->addLayout(moves);
    lists->addWidget(fpSpread2, 1);
    lists->addLayout(order);
    root->addWidget(fraHeader, 1);

    fraOrientation = new QGroupBox(QStringLiteral("打印方向"), this);
    fraOrientation->setObjectName(QStringLiteral("fraOrientation"));
    auto* orient = new QHBoxLayout(fraOrientation);
    porientation[0] = new QRadioButton(QStringLiteral("纵  向"), fraOrientation);
    porientation[0]->setObjectName(QStringLiteral("porientation_0"));
    porientation[1] = new QRadioButton(QStringLiteral("横  向"), fraOrientation);
    porientation[1]->setObjectName(QStringLiteral("porientation_1"));
    orient->addWidget(porientation[0]);
    orient->addWidget(porientation[1]);
    root->addWidget(fraOrientation);

    auto* buttons = new QHBoxLayout;
    cmdPreview = pictureButton(this, "cmdPreview", QStyle::SP_FileDialogContentsView);
    cmdSaveSet = new QPushButton(QStringLiteral("确认修改(&F)"), this);
    cmdSaveSet->setObjectName(QStringLiteral("cmdSaveSet"));
    cmdCancel = new QPushButton(QStringLiteral("取消修改(&C)"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    buttons->addWidget(cmdPreview);
    buttons->addStretch();
    buttons->addWidget(cmdSaveSet);
    buttons->addWidget(cmdCancel);
    root->addLayout(buttons);

    // Both directions use the same routine with the lists exchanged, so a column leaves one list
    // as it enters the other.
    connect(cmdMoveToRight, &QPushButton::clicked, this, [this] { MoveColumnRow(fpSpread1, fpSpread2); });
    connect(cmdMoveToLeft, &QPushButton::clicked, this, [this] { MoveColumnRow(fpSpread2, fpSpread1); });
    connect(cmdUpChange, &QPushButton::clicked, this, &frm_prt_ReportSetNew::cmdUpChange_Click);
    connect(cmdLowChange, &QPushButton::clicked, this, &frm_prt_ReportSetNew::cmdLowChange_Click);
    connect(cmdPreview, &QPushButton::clicked, this, &frm_prt_ReportSetNew::cmdPreview_Click);
    connect(cmdSaveSet, &QPushButton::clicked, this, &frm_prt_ReportSetNew::cmdSaveSet_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(560, 480);
}

// Loading waits for the first show because the key is set after construction. Later shows skip it,
// which keeps the choices already made in the lists.
void frm_prt_ReportSetNew::showEvent(QShowEvent* event)
{
    if (!loaded_)
        Form_Load();
    QDialog::showEvent(event);
}

void frm_prt_ReportSetNew::Form_Load()
{
    // Set before the work starts, so that another show event arriving meanwhile does not load and
    // fill a second time.
    loaded_ = true;
    QString error;
    definition_ = cls_Sys_RptSet().LoadMe(inPPRptSetKey, &error);
    if (!definition_) {
        if (!error.isEmpty())
            ShowError(error, QString(), this);
        // An empty definition takes the place of one that was not found, so the code below and the
        // button handlers do not meet a null pointer. cmdSaveSet_Click recognises this case by the
        // empty dNo.
        definition_ = std::make_shared<cls_Sys_RptSetPro>();
    }
    // Both lists must be emptied before the fill, because AppendColumnRow adds after the last
    // existing row.
    InitColumnList(fpSpread1);
    InitColumnList(fpSpread2);
    FillColumnLists();
    txtRs_ChineseName->setText(definition_->dRs_ChineseName);
    txtRs_EnglishName->setText(definition_->dRs_EnglishName);
    // Any orientation other than 0 counts as landscape: a stored 2 checks the second button and
    // would be saved back as 1.
    porientation[definition_->dRs_rptPrintOrientation != 0 ? 1 : 0]->setChecked(true);

    if (IsEnglish) {
        setWindowTitle(QStringLiteral("Report Set"));
        lblChineseName->setText(QStringLiteral("Chinese Name"));
        lblEnglishName->setText(QStringLiteral("English Name"));
        fraInfo->setTitle(QStringLiteral("The head set"));
        fraHeader->setTitle(QStringLiteral("Header"));
        cmdSaveSet->setText(QStringLiteral("Con&firm"));
        cmdCancel->setText(QStringLiteral("&Cancel"));
        fraOrientation->setTitle(QStringLiteral("Page Orientation"));
        porientation[0]->setText(QStringLiteral("Portrait"));
        porientation[1]->setText(QStringLiteral("Landscape"));
    }
    SetFrameBackColor(fraInfo);
    SetFrameBackColor(fraHeader);
    SetFrameBackColor(fraOrientation);
    SetGridTheme(fpSpread1);
    SetGridTheme(fpSpread2);
    SetOptionBackColor(porientation[0]);
    SetOptionBackColor(porientation[1]);
    SetFormBackColor(this);
}

// Resets a list to one captioned column without rows, so the first column appended becomes row 1.
void frm_prt_ReportSetNew::InitColumnList(SpreadGrid* list)
{
    list->setMaxRows(0);
    list->setMaxCols(1);
    list->setColWidth(1, 20);
    list->setHeaderText(1, IsEnglish ? QStringLiteral("Column Name") : QStringLiteral("列  名"));
}

// Walks the definition's columns in their order, so each list starts out in that order. Columns
// not open to the user go into neither list: with A shown, B hidden and C not user-settable, the
// right list gets A, the left gets B, and C appears nowhere.
void frm_prt_ReportSetNew::FillColumnLists()
{
    for (const RptSetDetPtr& c : definition_->columns())
        if (c->dRsd_IsUserSet)
            AppendColumnRow(c->dRsd_IsVisible ? fpSpread2 : fpSpread1, *c);
}

// Adds one row at the end. The caption depends on the language and is only for reading; the class
// name in the tag identifies the column when the lists are applied.
void frm_prt_ReportSetNew::AppendColumnRow(SpreadGrid* list, const cls_Sys_RptSetDetPro& column)
{
    const int row = list->maxRows() + 1;
    list->setMaxRows(row);
    list->setText(1, row, column.caption(IsEnglish));
    list->setCellTag(1, row, column.dRsd_ClassName);
}

// Takes the active row out of one list and adds it at the end of the other. With row 2 active in a
// list of three and four rows in the other, the column becomes row 5 there and two rows stay
// behind. An empty source list does nothing.
void frm_prt_ReportSetNew::MoveColumnRow(SpreadGrid* from, SpreadGrid* to)
{
    if (from->maxRows() == 0)
        return;
    int row = from->activeRow();
    // Without a usable active row, for instance after the last row was moved away, the first row
    // is taken.
    if (row < 1 || row > from->maxRows())
        row = 1;
    const int target = to->maxRows() + 1;
    to->setMaxRows(target);
    to->setText(1, target, from->getText(1, row));
    to->setCellTag(1, target, from->cellTag(1, row));
    // Deleted only after text and tag are copied, since the following rows then move up into its
    // place.
    from->deleteRows(row, 1);
}

// Exchanges two rows by their contents. Text and tag must travel together, or a caption would
// stand for another column's class name.
void frm_prt_ReportSetNew::SwapColumnRows(SpreadGrid* list, int rowA, int rowB)
{
    const QString text = list->getText(1, rowA);
    const QString tag = list->cellTag(1, rowA);
    list->setText(1, rowA, list->getText(1, rowB));
    list->setCellTag(1, rowA, list->cellTag(1, rowB));
    list->setText(1, rowB, text);
    list->setCellTag(1, rowB, tag);
}

// Moves the active row by delta places, -1 for up and +1 for down. At either end nothing happens:
// in a list of three, row 3 with +1 gives 4, which is past the last row.
void frm_prt_ReportSetNew::moveActive(SpreadGrid* list, int delta)
{
    const int row = list->activeRow();
    const int other = row + delta;
    if (row < 1 || other < 1 || other > list->maxRows())
        return;
    SwapColumnRows(list, row, other);
    list->setFocus();
    // The active cell follows the moved column, so repeated clicks carry the same column further.
    list->setActiveCell(1, other);
    list->viewport()->update();
}

// Only the shown list can be reordered by the buttons, as its order is the print order.
void frm_prt_ReportSetNew::cmdUpChange_Click()
{
    moveActive(fpSpread2, -1);
}

void frm_prt_ReportSetNew::cmdLowChange_Click()
{
    moveActive(fpSpread2, +1);
}

// Reads the identities back from the tags, so the captions play no part. Row 1 becomes the first
// entry, and an empty list gives an empty result.
QStringList frm_prt_ReportSetNew::listTags(const SpreadGrid* list)
{
    QStringList tags;
    for (int r = 1; r <= list->maxRows(); ++r)
        tags << list->cellTag(1, r);
    return tags;
}

void frm_prt_ReportSetNew::ApplyColumnLists()
{
    // The order of the arguments matters: the hidden columns go first and the shown ones second.
    ReportLayout::ApplyColumnLists(definition_->dCls_Sys_RptSetDet(), listTags(fpSpread1), listTags(fpSpread2));
}

// Applies the lists first because the preview reads the column records and not the lists. Widths
// taken over there stay in definition_ and are stored with the rest on confirming.
void frm_prt_ReportSetNew::cmdPreview_Click()
{
    ApplyColumnLists();
    frm_prt_ReportSetPreview preview(this);
    // The preview works on the editor's own collection through a plain pointer. That holds because
    // exec does not return until the preview is closed, and definition_ keeps the collection alive
    // meanwhile.
    preview.inPPclsDet = &definition_->dCls_Sys_RptSetDet();
    preview.exec();
}

void frm_prt_ReportSetNew::cmdSaveSet_Click()
{
    // Without a loaded definition there is nothing to lay out (a save would insert
    // a new, empty definition instead).
    if (definition_->dNo.isEmpty()) {
        // Leaves as a cancel, so outPPIsUpdated stays false for the caller.
        reject();
        return;
    }
    definition_->dRs_ChineseName = txtRs_ChineseName->text();
    definition_->dRs_EnglishName = txtRs_EnglishName->text();
    definition_->dRs_rptPrintOrientation = porientation[0]->isChecked() ? 0 : 1;
    // The lists must be applied before the save, which writes from definition_ and knows nothing
    // of the controls.
    ApplyColumnLists();
    // Titles, orientation and every column are stored together or not at all; on a
    // failure the editor stays open with the operator's choices.
    QString error;
    if (!ReportLayout::Save(*definition_, &error)) {
        ShowError(error, QString(), this);
        return;
    }
    // Set before accept, so the caller finds it true as soon as the dialog has ended; after a
    // cancel or a failed save it is still false.
    outPPIsUpdated = true;
    accept();
}

} // namespace temvora
