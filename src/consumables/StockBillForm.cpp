// The one stock bill form and the four general-model windows built on it.
#include "consumables/StockBillForm.h"

#include "basedata/TreeSelectButtons.h"
#include "consumables/ItemPicker.h"
#include "core/Fixed.h"
#include "controls/ProgressSession.h"
#include "controls/TAVIXuclDataSelect.h"
#include "controls/uclKeeperSelect.h"
#include "controls/uclProgressOnlyCaption.h"
#include "controls/uclProgressWithCaption.h"
#include "controls/uclSupplierSelect.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "core/SystemSettings.h"
#include "formkit/EditorForm.h"
#include "formkit/GridTheme.h"
#include "formkit/Theme.h"
#include "formkit/ToolbarMode.h"
#include "grid/RecordBuffer.h"
#include "grid/SpreadGrid.h"
#include "grid/mod_SpreadGrid.h"
#include "reportdef/RptSetGrid.h"
#include "reportdef/frm_Prt_PrintView.h"
#include "search/frm_Comm_AdvanceSearch.h"
#include "security/Rights.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace temvora {

namespace {

// The editable flag sets only read-only here, which still lets the text be selected and copied
// while the box is enabled. Callers that want a box greyed out as well disable it themselves.
QLineEdit* stockBillBox(QWidget* parent, const QString& name, bool editable)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(!editable);
    return box;
}

QLabel* stockBillLabel(QWidget* parent, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// The number at the start of a text, 0 when there is none (as the money box reads its boxes).
double leadingNumberOf(const QString& text)
{
    // Takes an optional sign, digits and at most one point, and stops at the first other
    // character. "12.5.3" gives 12.5, "1,200" gives 1 and "1e3" gives 1. An empty text or a lone
    // "-" fails the conversion and gives 0.
    const QString t = text.trimmed();
    qsizetype end = 0;
    bool point = false;
    if (end < t.size() && (t[end] == u'-' || t[end] == u'+'))
        ++end;
    while (end < t.size() && (t[end].isDigit() || (t[end] == u'.' && !point))) {
        point = point || t[end] == u'.';
        ++end;
    }
    bool ok = false;
    const double v = t.left(end).toDouble(&ok);
    return ok ? v : 0.0;
}

// The plain decimal text of a product, without fixed decimals ("7.5"). Exact
// when both texts are decimals of the boxes' places.
QString productText(const QString& price, const QString& qty)
{
    // The exact path multiplies fixed-point values, and the product has as many places as both
    // factors together, so nothing is rounded. If either parse refuses its text, the line below it
    // works in doubles from the leading numbers, with 15 significant digits. That form turns to
    // exponent notation from 1e15 upwards.
    const std::optional<Money> p = Money::parse(price);
    const std::optional<Quantity> q = Quantity::parse(qty);
    if (p && q)
        return p->timesTo<Money::places + Quantity::places>(*q).toPlainString();
    return QString::number(leadingNumberOf(price) * leadingNumberOf(qty), 'g', 15);
}

} // namespace

// The order matters: the toolbar must exist before EditorForm gets it, and the callbacks and the
// modeChanged connection must be in place before the first setMode at the end.
StockBillForm::StockBillForm(const StockBillShape& shape, QWidget* parent) : QWidget(parent), shape_(shape)
{
    setObjectName(shape_.formName);
    setWindowTitle(shape_.caption);
    buildControls();

    kit_ = new EditorForm(this, Toolbar1, EditorForm::KeySet::Bill);
    kit_->setEscapeCancels(shape_.escCancels);
    // Clearing empties the bill number, so the draft of a new bill carries an empty id until a
    // save returns one. The current user goes into the bill here, while an edited bill keeps the
    // user that loadHeader read.
    kit_->onAdd = [this] {
        ClearExpendableBill();
        SetExpendableBillEditMode(true);
        dstBillDate->setText(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        txtfEUserName->setText(CurrentUserName);
        txtfEUserId->setText(CurrentUserId);
        txtfESummary->setFocus();
        return true;
    };
    // The callbacks return whether the step may go on. A false from beginEdit, saveStep or
    // deleteStep means that the step was refused or failed, and the user has normally been told by
    // then.
    kit_->onEdit = [this] { return beginEdit(); };
    kit_->onSave = [this] { return saveStep(); };
    kit_->onCancel = [this] { return ConfirmCancel(this); };
    kit_->onDelete = [this] { return deleteStep(); };
    kit_->onExit = [this] { return ConfirmExit(this); };
    kit_->onButton = [this](const QString& key) { Toolbar1_ButtonClick(key); };
    connect(kit_, &EditorForm::modeChanged, this, &StockBillForm::modeChanged);

    // Loading: browsing, pickers filled, both grids laid out without rows, rights, theme.
    ClearExpendableBill();
    // Set directly, so that the inputs are already locked and the list is usable while the rest of
    // the constructor runs.
    SetExpendableBillEditMode(false);
    for (QWidget* p : peoplePickers)
        if (auto* combo = qobject_cast<ComboPicker*>(p))
            combo->outFFInitMe();
    // Without a connection the window still gets its controls, but the grids are not laid out and
    // no rights are applied. The condition 1=2 is true for no row, so the queries bring the
    // columns and no data.
    if (MainConnection) {
        ReportFillOptions quiet;
        FillGridFromReportSet(*fpSpread1, shape_.listKey, QStringLiteral(" where 1=2"), quiet);
        if (!shape_.linesKey.isEmpty())
            layOutLines(BoundStatement(QStringLiteral(" where 1=2")));
        // Must come before the admin block below, which shows print and excel again. In the other
        // order the rights could hide them once more.
        ApplyOperateAuth(this, shape_.rightsMenu);
    }
    // The user "admin" is exempt from the rights and sees every button.
    if (CurrentUserId == QLatin1String("admin"))
        for (const char* key : {"print", "excel"})
            if (QAction* b = ToolbarButton(Toolbar1, QString::fromLatin1(key)))
                b->setVisible(true);
    for (QWidget* frame : {static_cast<QWidget*>(framSearch), static_cast<QWidget*>(framList),
                           static_cast<QWidget*>(framBill), static_cast<QWidget*>(framLines)})
        SetFrameBackColor(frame);
    SetGridTheme(fpSpread1);
    SetGridTheme(fpSpread2);
    SetFormBackColor(this);
    kit_->setMode(ModeInitial);
}

StockBillForm::~StockBillForm() = default;

int StockBillForm::mode() const
{
    return kit_->mode();
}

void StockBillForm::buildControls()
{
    // One set of controls serves all bill kinds. On a count bill the three amount boxes change
    // their meaning: txtfEQty is the counted quantity, txtfEPrice the book quantity and txtfEMoney
    // the difference. Code that reads these members has to ask isCount() first.
    const bool count = shape_.isCount();
    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    SetButtonToolbarLook(Toolbar1);
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    Toolbar1->setIconSize(QSize(24, 24));
    AddStandardButtons(Toolbar1, {QStringLiteral("add"), QStringLiteral("update"), QStringLiteral("save"),
                                  QStringLiteral("cancel"), QStringLiteral("delete"), QStringLiteral("checkin"),
                                  QStringLiteral("print"), QStringLiteral("excel"), QStringLiteral("exit")});
    const struct {
        const char* key;
        QStyle::StandardPixmap icon;
    } icons[] = {{"add", QStyle::SP_FileIcon},          {"update", QStyle::SP_FileDialogDetailedView},
                 {"save", QStyle::SP_DialogSaveButton}, {"cancel", QStyle::SP_DialogCancelButton},
                 {"delete", QStyle::SP_TrashIcon},      {"checkin", QStyle::SP_DialogApplyButton},
                 {"print", QStyle::SP_FileDialogContentsView}, {"excel", QStyle::SP_FileDialogListView},
                 {"exit", QStyle::SP_DialogCloseButton}};
    for (const auto& i : icons)
        if (QAction* b = ToolbarButton(Toolbar1, QString::fromLatin1(i.key)))
            b->setIcon(style()->standardIcon(i.icon));
    // The action is used without a null test, here and for excel below, so both keys must stay in
    // the list given to AddStandardButtons. Hiding them at this point lets the constructor's later
    // steps, the rights and the admin exemption, have the last word.
    if (!shape_.printShownAtStart)
        ToolbarButton(Toolbar1, QStringLiteral("print"))->setVisible(false);
    ToolbarButton(Toolbar1, QStringLiteral("excel"))->setVisible(false);

    auto* picture1 = new QFrame(this);
    picture1->setObjectName(QStringLiteral("Picture1"));
    picture1->setProperty("Tag", QStringLiteral("#width"));
    auto* bandLayout = new QHBoxLayout(picture1);
    Label8 = new QLabel(shape_.caption, picture1);
    Label8->setObjectName(QStringLiteral("Label8"));
    QFont titleFont = Label8->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    titleFont.setBold(true);
    Label8->setFont(titleFont);
    bandLayout->addWidget(Label8);
    bandLayout->addStretch();

    // --- search frame and bill list -------------------------------------------------------
    framSearch = new QGroupBox(this);
    framSearch->setObjectName(QStringLiteral("framSearch"));
    auto* searchLayout = new QGridLayout(framSearch);
    auto* caption = new QLabel(shape_.dateLabel, framSearch);
    caption->setObjectName(QStringLiteral("lblCaption2"));
    dstfDate = new TAVIXuclDataSelect(framSearch);
    dstfDate->setObjectName(QStringLiteral("dstfDate"));
    dstfDate->setEnabled(true);
    dstfDate1 = new TAVIXuclDataSelect(framSearch);
    dstfDate1->setObjectName(QStringLiteral("dstfDate1"));
    dstfDate1->setEnabled(true);
    auto* dashes = new QLabel(QStringLiteral("--"), framSearch);
    dashes->setObjectName(QStringLiteral("Label2"));
    imgSearch = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogContentsView), QString(), framSearch);
    imgSearch->setObjectName(QStringLiteral("imgSearch"));
    imgSearch->setToolTip(QStringLiteral("查询"));
    imgAdvance = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogDetailedView), QString(), framSearch);
    imgAdvance->setObjectName(QStringLiteral("imgAdvance"));
    imgAdvance->setToolTip(QStringLiteral("高级查询"));
    for (QPushButton* b : {imgSearch, imgAdvance})
        b->setCursor(Qt::PointingHandCursor);
    searchLayout->addWidget(caption, 0, 0);
    searchLayout->addWidget(dstfDate, 0, 1);
    searchLayout->addWidget(dashes, 0, 2);
    searchLayout->addWidget(dstfDate1, 0, 3);
    searchLayout->addWidget(imgSearch, 0, 4);
    searchLayout->addWidget(imgAdvance, 0, 5);
    searchLayout->setColumnStretch(1, 1);
    searchLayout->setColumnStretch(3, 1);

    framList = new QGroupBox(shape_.listFrameCaption, this);
    framList->setObjectName(shape_.listFrame);
    framList->setProperty("Tag", QStringLiteral("#height"));
    fpSpread1 = new SpreadGrid(framList);
    fpSpread1->setObjectName(QStringLiteral("fpSpread1"));
    fpSpread1->setOperationMode(OperationMode::SingleSelect);
    (new QVBoxLayout(framList))->addWidget(fpSpread1);

    // --- the bill -------------------------------------------------------------------------------
    framBill = new QGroupBox(QStringLiteral("单据信息"), this);
    framBill->setObjectName(shape_.billFrame);
    framBill->setProperty("Tag", QStringLiteral("#height#width"));
    auto* billLayout = new QVBoxLayout(framBill);
    auto* header = new QGridLayout;
    txtBillNo = stockBillBox(framBill, shape_.billNoBox, false);
    // Disabled for good, since SetExpendableBillEditMode does not touch this box. The number comes
    // from loadHeader or from the result of a save, and edit, delete and post all take the bill
    // they work on from here.
    txtBillNo->setEnabled(false);
    dstBillDate = new TAVIXuclDataSelect(framBill);
    dstBillDate->setObjectName(shape_.dateBox);
    txtfESummary = stockBillBox(framBill, QStringLiteral("txtfESummary"), true);
    txtfEUserName = stockBillBox(framBill, QStringLiteral("txtfEUserName"), false);
    txtfEUserName->setEnabled(false);
    // Never shown: it carries the user id beside the visible name, and draftFromScreen reads it
    // back for the save.
    txtfEUserId = stockBillBox(framBill, QStringLiteral("txtfEUserId"), false);
    txtfEUserId->hide();
    header->addWidget(stockBillLabel(framBill, QStringLiteral("单据编号")), 0, 0);
    header->addWidget(txtBillNo, 0, 1);
    header->addWidget(stockBillLabel(framBill, shape_.dateLabel), 0, 2);
    header->addWidget(dstBillDate, 0, 3);
    header->addWidget(stockBillLabel(framBill, QStringLiteral("制单人")), 0, 4);
    header->addWidget(txtfEUserName, 0, 5);
    // Each person takes two grid columns, label then picker: the first gets 0 and 1, the second 2
    // and 3. Pickers are appended in the order of shape_.people, and personId, setPerson,
    // loadHeader and draftFromScreen rely on the two lists having the same index.
    int column = 0;
    for (const StockBillPerson& p : shape_.people) {
        QWidget* picker = nullptr;
        switch (p.picker) {
        case StockBillPerson::Picker::Keeper: picker = new uclKeeperSelect(framBill); break;
        case StockBillPerson::Picker::Supplier: picker = new uclSupplierSelect(framBill); break;
        case StockBillPerson::Picker::Department: picker = new uclDepartmentSelect(framBill); break;
        }
        picker->setObjectName(p.control);
        peoplePickers << picker;
        header->addWidget(stockBillLabel(framBill, p.label), 1, column);
        header->addWidget(picker, 1, column + 1);
        column += 2;
    }
    header->addWidget(stockBillLabel(framBill, QStringLiteral("单据摘要")), 2, 0);
    header->addWidget(txtfESummary, 2, 1, 1, 5);
    for (int c : {1, 3, 5})
        header->setColumnStretch(c, 1);
    billLayout->addLayout(header);

    // The line inputs: count lines show book, counted and difference quantities.
    auto* inputs = new QGridLayout;
    txtfENo = stockBillBox(framBill, QStringLiteral("txtfENo"), false);
    txtfEName = stockBillBox(framBill, QStringLiteral("txtfEName"), false);
    // The object names follow the bill kind while the members keep theirs, so a lookup by object
    // name finds "txtfENewQty" on a count bill and "txtfEQty" on the others.
    txtfEQty = stockBillBox(framBill, count ? QStringLiteral("txtfENewQty") : QStringLiteral("txtfEQty"), true);
    txtfEQty->setProperty("DataField", QStringLiteral("3"));
    txtfEPrice = stockBillBox(framBill, count ? QStringLiteral("txtfEOldQty") : QStringLiteral("txtfEPrice"), !count);
    txtfEMoney = stockBillBox(framBill, count ? QStringLiteral("txtfEDifQty") : QStringLiteral("txtfEMoney"), !count);
    for (QLineEdit* box : {txtfENo, txtfEName, txtfEQty, txtfEPrice, txtfEMoney})
        box->setProperty("Tag", QStringLiteral("#top"));
    if (count) {
        txtfEPrice->setReadOnly(true);
        txtfEMoney->setReadOnly(true);
    }
    txtfENo->setReadOnly(true);
    txtfEName->setReadOnly(true);
    const QStringList labels = count ? QStringList{QStringLiteral("物品编号"), QStringLiteral("物品名称"),
                                                   QStringLiteral("库存数量"), QStringLiteral("盘点数量"),
                                                   QStringLiteral("盈亏数量")}
                                     : QStringList{QStringLiteral("物品编号"), QStringLiteral("物品名称"),
                                                   shape_.qtyLabel, QStringLiteral("单价"), shape_.moneyLabel};
    // Must run parallel to the labels above. A count bill shows the book quantity before the
    // counted one, so txtfEPrice moves ahead of txtfEQty there.
    const QList<QLineEdit*> order = count ? QList<QLineEdit*>{txtfENo, txtfEName, txtfEPrice, txtfEQty, txtfEMoney}
                                          : QList<QLineEdit*>{txtfENo, txtfEName, txtfEQty, txtfEPrice, txtfEMoney};
    // Three label and box pairs to a row. The fifth input, i = 4, lands in row 1 with its label in
    // column 2 and its box in column 3.
    for (int i = 0; i < order.size(); ++i) {
        inputs->addWidget(stockBillLabel(framBill, labels[i]), i / 3, (i % 3) * 2);
        inputs->addWidget(order[i], i / 3, (i % 3) * 2 + 1);
        inputs->setColumnStretch((i % 3) * 2 + 1, 1);
    }
    billLayout->addLayout(inputs);

    framLines = new QGroupBox(shape_.linesFrameCaption, framBill);
    framLines->setObjectName(shape_.linesFrame);
    framLines->setProperty("Tag", QStringLiteral("#height#width"));
    auto* linesLayout = new QVBoxLayout(framLines);
    auto* lineButtons = new QHBoxLayout;
    imgAddSub = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogNewFolder), QStringLiteral("添加"), framLines);
    imgAddSub->setObjectName(QStringLiteral("imgAddSub"));
    imgReduceSub = new QPushButton(style()->standardIcon(QStyle::SP_TrashIcon), QStringLiteral("移除"), framLines);
    imgReduceSub->setObjectName(QStringLiteral("imgReduceSub"));
    for (QPushButton* b : {imgAddSub, imgReduceSub})
        b->setProperty("Tag", QStringLiteral("#left"));
    // Both progress controls share the button row and start hidden. addPickedLines hands this one
    // to its ProgressSession, and exportLines hands over the caption-only one.
    uclProgressWithCaption1 = new uclProgressWithCaption(framLines);
    uclProgressWithCaption1->setObjectName(QStringLiteral("uclProgressWithCaption1"));
    uclProgressWithCaption1->hide();
    uclProgressOnlyCaption2 = new uclProgressOnlyCaption(framLines);
    uclProgressOnlyCaption2->setObjectName(QStringLiteral("uclProgressOnlyCaption2"));
    uclProgressOnlyCaption2->hide();
    lineButtons->addWidget(uclProgressWithCaption1, 1);
    lineButtons->addWidget(uclProgressOnlyCaption2, 1);
    lineButtons->addStretch();
    lineButtons->addWidget(imgAddSub);
    lineButtons->addWidget(imgReduceSub);
    fpSpread2 = new SpreadGrid(framLines);
    fpSpread2->setObjectName(QStringLiteral("fpSpread2"));
    fpSpread2->setOperationMode(OperationMode::SingleSelect);
    linesLayout->addLayout(lineButtons);
    linesLayout->addWidget(fpSpread2, 1);
    billLayout->addWidget(framLines, 1);

    auto* left = new QWidget(this);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(framSearch);
    leftLayout->addWidget(framList, 1);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(left);
    split->addWidget(framBill);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    split->setSizes({420, 640});

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Toolbar1);
    layout->addWidget(picture1);
    layout->addWidget(split, 1);
    resize(1100, 680);

    connect(imgSearch, &QPushButton::clicked, this, &StockBillForm::imgSearch_Click);
    connect(imgAdvance, &QPushButton::clicked, this, &StockBillForm::imgAdvance_Click);
    connect(imgAddSub, &QPushButton::clicked, this, &StockBillForm::imgAddSub_Click);
    connect(imgReduceSub, &QPushButton::clicked, this, &StockBillForm::imgReduceSub_Click);
    // Data rows start at 1, so a click that reports row 0 or less does not load a bill. The lines
    // grid below follows the same rule.
    connect(fpSpread1, &SpreadGrid::clicked, this, [this](int, int row) {
        if (row > 0)
            fpSpread1_Click();
    });
    connect(fpSpread2, &SpreadGrid::clicked, this, [this](int, int row) {
        if (row > 0)
            fpSpread2_Click();
    });
    // The filter selects the whole text when the box gets the focus, so typing replaces the old
    // value. The price box gets it only when the shape asks for it, and not on a count bill, where
    // that box shows the book quantity.
    txtfEQty->installEventFilter(this);
    if (shape_.priceSelectsAll && !count)
        txtfEPrice->installEventFilter(this);
    // editingFinished comes on Enter or when the focus leaves, and setText does not raise it, so a
    // count is worked out once per entry. textChanged in the other branch also fires when code
    // fills a box, which is why its handlers test clearing_.
    if (count) {
        connect(txtfEQty, &QLineEdit::editingFinished, this, &StockBillForm::countedQtyEntered);
    } else {
        connect(txtfEQty, &QLineEdit::textChanged, this, [this](const QString& t) { lineBoxChanged("dfEQty", t); });
        connect(txtfEPrice, &QLineEdit::textChanged, this, [this](const QString& t) { lineBoxChanged("dfEPrice", t); });
        connect(txtfEMoney, &QLineEdit::textChanged, this, [this](const QString& t) {
            // Writes its own cell and starts no recalculation, since money is the result of the
            // other two boxes and not a source for them.
            if (!clearing_ && fpSpread2->activeRow() > 0)
                setCell(fpSpread2, QStringLiteral("dfEMoney"), fpSpread2->activeRow(), t);
        });
    }
}

// --- helpers -----------------------------------------------------------------------------------------

bool StockBillForm::eventFilter(QObject* watched, QEvent* event)
{
    // The event is not consumed, so the box still handles its focus as usual. Passing the box as
    // the timer's context drops the call if the box is destroyed before the timer fires.
    if (event->type() == QEvent::FocusIn)
        if (auto* box = qobject_cast<QLineEdit*>(watched))
            // After the click that gave the focus, which would place the cursor.
            QTimer::singleShot(0, box, &QLineEdit::selectAll);
    return QWidget::eventFilter(watched, event);
}

void StockBillForm::say(const QString& text)
{
    MessageRequest r;
    r.text = text;
    r.parent = this;
    ShowMessage(r);
}

QString StockBillForm::cell(const SpreadGrid* grid, const QString& id, int row) const
{
    // A column that the grid definition lacks reads as an empty text instead of failing, so
    // callers can't tell a missing column from an empty cell.
    const int col = FindSpreadColByID(*grid, id);
    return col < 0 ? QString() : grid->getText(col, row);
}

void StockBillForm::setCell(SpreadGrid* grid, const QString& id, int row, const QString& text)
{
    // A column that is not in the grid is skipped silently. That lets one routine write the fields
    // of differently laid out grids, but a mistyped id goes unnoticed too.
    const int col = FindSpreadColByID(*grid, id);
    if (col >= 0)
        grid->setText(col, row, text);
}

QString StockBillForm::personId(int index) const
{
    // An index out of range gives a null pointer, the casts of null give null, and the result is
    // an empty id.
    QWidget* w = peoplePickers.value(index);
    if (auto* combo = qobject_cast<ComboPicker*>(w))
        return combo->TextID();
    if (auto* button = qobject_cast<uclButtonTextBox*>(w))
        return button->TextID();
    return QString();
}

void StockBillForm::setPerson(int index, const QString& id, const QString& name)
{
    // Same order of tests as personId, so an id stored here is read back from the same kind of
    // control. ClearExpendableBill uses it with empty texts to reset a picker.
    QWidget* w = peoplePickers.value(index);
    if (auto* combo = qobject_cast<ComboPicker*>(w)) {
        // A stored person or firm the list leaves out is shown and saved back as it is.
        combo->showStoredID(id, name);
    } else if (auto* button = qobject_cast<uclButtonTextBox*>(w)) {
        button->setTextID(id);
        button->setTextName(name);
    }
}

// --- the routines ------------------------------------------------------------------------------------

void StockBillForm::ClearExpendableBill()
{
    // While clearing_ is set, the text handlers don't write to the grid or recalculate. Without
    // it, emptying a box would blank the matching cell of the active line.
    clearing_ = true;
    txtBillNo->clear();
    dstBillDate->setText(QString());
    txtfESummary->clear();
    txtfEUserName->clear();
    txtfEUserId->clear();
    for (int i = 0; i < peoplePickers.size(); ++i)
        setPerson(i, QString(), QString());
    fpSpread2->setMaxRows(0);
    clearing_ = false;
    // Called after the flag is reset because it sets and resets clearing_ itself. The flag is a
    // plain bool and not a counter, so a call inside a guarded stretch would end the guard early.
    ClearExpendableLineInputs();
}

void StockBillForm::ClearExpendableLineInputs()
{
    clearing_ = true;
    for (QLineEdit* box : {txtfENo, txtfEName, txtfEQty, txtfEPrice, txtfEMoney})
        box->clear();
    clearing_ = false;
}

// Switches between two exclusive states: either the bill can be edited, or the search and the list
// can be used. Locking the list during an edit keeps another bill from being loaded over unsaved
// input. Boxes that were made read-only stay so even when enabled.
void StockBillForm::SetExpendableBillEditMode(bool enabled)
{
    dstBillDate->setEnabled(enabled);
    txtfESummary->setEnabled(enabled);
    for (QWidget* p : peoplePickers) {
        // QWidget::setEnabled is not virtual, so the function that runs depends on the static type
        // of the pointer. Keep the cast, because a plain QWidget call would bypass a setEnabled
        // declared by uclButtonTextBox.
        if (auto* button = qobject_cast<uclButtonTextBox*>(p))
            button->setEnabled(enabled);
        else
            p->setEnabled(enabled);
    }
    imgAddSub->setEnabled(enabled);
    imgReduceSub->setEnabled(enabled);
    for (QLineEdit* box : {txtfENo, txtfEName, txtfEQty, txtfEPrice, txtfEMoney})
        box->setEnabled(enabled);
    framSearch->setEnabled(!enabled);
    framList->setEnabled(!enabled);
}

bool StockBillForm::CheckExpendableBillAction(int action)
{
    // Answers whether the action may proceed, and tells the user why when it may not. Edit and
    // delete share one path as both need a stored bill that is not posted. An action not listed is
    // allowed.
    switch (action) {
    case ModeEditing:
    case ModeDelete: {
        const QString id = txtBillNo->text().trimmed();
        if (id.isEmpty()) {
            if (action == ModeEditing)
                ShowNoDataToUpdate(this);
            else
                ShowNoDataToDelete(this);
            return false;
        }
        QString error;
        // The state is read from the database and not judged from the screen, because another
        // workstation may have posted or deleted the bill since it was loaded.
        switch (ReadStockBillState(*MainConnection, shape_, id, &error)) {
        case BillState::Failed:
            ShowError(error, QString(), this);
            return false;
        case BillState::Missing:
            // Deleted by another workstation: nothing of it stays on the screen.
            ClearExpendableBill();
            ShowRecordNotFound(this);
            return false;
        case BillState::Posted:
            say(action == ModeEditing ? QStringLiteral("已登帐，不可修改！") : QStringLiteral("已登帐，不可删除！"));
            return false;
        case BillState::Saved:
            break;
        }
        // Delete asks for confirmation only after the state check, so the user isn't asked about a
        // bill that could not be deleted anyway.
        return action == ModeEditing || ConfirmDelete(this);
    }
    case ModeSave:
        // The empty test comes first so that the user gets the message of this bill kind. A date
        // that is filled in is then left to the date control to judge.
        if (dstBillDate->text().trimmed().isEmpty()) {
            say(shape_.noDateMessage);
            return false;
        }
        return dstBillDate->checkDate(true);
    case ModeCancel:
        return ConfirmCancel(this);
    case ModeExit:
        return ConfirmExit(this);
    default:
        return true;
    }
}

void StockBillForm::DoExpendableBillAction(int action)
{
    kit_->setMode(action);
}

bool StockBillForm::beginEdit()
{
    // The check runs before the inputs are unlocked, so a posted or vanished bill does not become
    // editable.
    if (!CheckExpendableBillAction(ModeEditing))
        return false;
    SetExpendableBillEditMode(true);
    return true;
}

bool StockBillForm::saveStep()
{
    if (!CheckExpendableBillAction(ModeSave))
        return false;
    if (!SaveExpendableBill())
        return false;
    // The search refreshes the list and also clears the bill, so the saved bill has to be picked
    // again to be seen. It uses the two date boxes, which means that a list from the advanced
    // search is replaced.
    imgSearch_Click();
    return true;
}

bool StockBillForm::deleteStep()
{
    if (!CheckExpendableBillAction(ModeDelete))
        return false;
    // Copied before anything is cleared, because both the list search below and the delete itself
    // need the number after the check.
    const QString id = txtBillNo->text().trimmed();
    QString error;
    // Posted and NotFound are handled again although the check has just read the state: another
    // workstation can act while the confirmation is open.
    switch (DeleteStockBill(*MainConnection, shape_, id, &error)) {
    case BillDelete::Deleted:
        break;
    case BillDelete::Posted:
        say(QStringLiteral("已登帐，不可删除！"));
        return false;
    case BillDelete::NotFound:
        ClearExpendableBill();
        ShowRecordNotFound(this);
        return false;
    case BillDelete::Failed:
        ShowError(error, QString(), this);
        return false;
    }
    // The list row of the bill goes too.
    const int col = FindSpreadColByID(*fpSpread1, StockBillShape::gridId(shape_.idColumn));
    // Takes out the one list row with this id and stops, since deleteRows shifts the rows that
    // follow. If the list has no id column, col is negative and the loop does not run.
    for (int row = 1; col >= 0 && row <= fpSpread1->maxRows(); ++row)
        if (fpSpread1->getText(col, row).trimmed() == id) {
            fpSpread1->deleteRows(row, 1);
            break;
        }
    ClearExpendableBill();
    return true;
}

void StockBillForm::modeChanged(int mode)
{
    // browsing_ decides whether a click in the list loads a bill and whether a click on a line
    // moves the focus to the quantity.
    browsing_ = !IsEditingMode(mode);
    SetExpendableBillEditMode(IsEditingMode(mode));
}

StockBillDraft StockBillForm::draftFromScreen() const
{
    // Takes the header alone; SaveExpendableBill adds the lines. The people are stored under their
    // column names, so the order in the shape does not matter to the reader of the draft.
    StockBillDraft draft;
    draft.id = txtBillNo->text().trimmed();
    draft.date = dstBillDate->text();
    draft.summary = txtfESummary->text();
    draft.userId = txtfEUserId->text();
    for (int i = 0; i < shape_.people.size(); ++i)
        draft.people[shape_.people[i].column] = personId(i);
    return draft;
}

bool StockBillForm::SaveExpendableBill()
{
    StockBillDraft draft = draftFromScreen();
    // Each row through SetSpreadToRs into a record of the line table's columns.
    QStringList columns{shape_.lineIdColumn, shape_.idColumn, QStringLiteral("fENo"), QStringLiteral("fEPrice")};
    // The record's fields must match the bill kind: a count line has old, new and difference
    // values, and any other line has one quantity. The batch column is added just for shapes that
    // name one.
    if (shape_.isCount())
        columns << QStringLiteral("fEOldQty") << QStringLiteral("fENewQty") << QStringLiteral("fEDifQty")
                << QStringLiteral("fEDifMoney");
    else
        columns << QStringLiteral("fEQty");
    if (!shape_.batchColumn.isEmpty())
        columns << shape_.batchColumn;
    // Hidden rows are gathered too, so draft.lines has one entry per grid row. The handling of
    // r.line and r.lineIds after the save depends on that.
    for (int row = 1; row <= fpSpread2->maxRows(); ++row) {
        RecordBuffer record;
        for (const QString& c : columns)
            record.addField(c, RecordBuffer::FieldKind::Text);
        // A row that can't be transferred ends the save here. Nothing has been written at that
        // point, because SaveStockBill runs after the whole grid has been read.
        if (!SetSpreadToRs(*fpSpread2, row, record))
            return false;
        const auto text = [&record](const QString& c) { return record.value(c).toString(); };
        StockBillLine line;
        // Grid column 1 holds the line id. FillExpendableBillLine does not write it, so a line
        // picked in this session gets its id from the result of the save.
        line.lineId = fpSpread2->getText(1, row).trimmed();
        // imgReduceSub_Click hides a row instead of deleting it, and this is where the hidden
        // state becomes the removed mark.
        line.removed = fpSpread2->rowHidden(row);
        line.itemNo = text(QStringLiteral("fENo"));
        line.itemName = cell(fpSpread2, QStringLiteral("dfEName"), row);
        line.price = text(QStringLiteral("fEPrice"));
        line.qty = text(QStringLiteral("fEQty"));
        line.oldQty = text(QStringLiteral("fEOldQty"));
        line.newQty = text(QStringLiteral("fENewQty"));
        if (!shape_.batchColumn.isEmpty())
            line.batchId = text(shape_.batchColumn);
        draft.lines.push_back(line);
    }
    const BillSaveResult r = SaveStockBill(*MainConnection, shape_, draft);
    switch (r.outcome) {
    case BillSave::Saved:
        break;
    case BillSave::NotFound:
        ShowRecordNotFound(this);
        return false;
    case BillSave::Failed:
        ShowError(r.message, QString(), this);
        return false;
    case BillSave::Refused:
    case BillSave::Posted:
        say(r.message);
        // r.line counts from 0 and grid rows from 1, so r.line = 2 puts the cursor on row 3. A
        // negative value means that the message belongs to no particular line.
        if (r.line >= 0)
            fpSpread2->setActiveCell(FindSpreadColByID(*fpSpread2, QStringLiteral("dfENo")), r.line + 1);
        return false;
    }
    // The stored ids on the screen; the removed rows leave the grid.
    txtBillNo->setText(r.id);
    // i counts the lines that were sent, row the rows still in the grid. With rows A, B (hidden)
    // and C, A takes lineIds[0]; B is deleted and C moves up to row 2; C then takes lineIds[2]. So
    // row must not advance after a deletion while i must, and lineIds needs an entry for removed
    // lines too.
    for (int row = 1, i = 0; row <= fpSpread2->maxRows() && i < r.lineIds.size(); ++i) {
        if (fpSpread2->rowHidden(row)) {
            fpSpread2->deleteRows(row, 1);
            continue;
        }
        fpSpread2->setText(1, row, r.lineIds[i]);
        setCell(fpSpread2, StockBillShape::gridId(shape_.idColumn), row, r.id);
        ++row;
    }
    return true;
}

bool StockBillForm::PostExpendableBill()
{
    // Just the bill number is handed on, not the screen's content, so input that has not been
    // saved takes no part in the posting.
    const PostResult r = postBill(txtBillNo->text());
    if (r.outcome == PostOutcome::Failed)
        ShowError(r.message, QString(), this);
    else if (!r.message.isEmpty())
        say(r.message);
    // True for a completed posting and for no other outcome, even if that outcome came with a
    // message. Toolbar1_ButtonClick decides on this value whether to refresh.
    return r.outcome == PostOutcome::Posted;
}

PostResult StockBillForm::postBill(const QString& billId)
{
    return PostStockBill(*MainConnection, shape_, billId, CurrentUserId);
}

void StockBillForm::RecalcExpendableLineMoney()
{
    // Setting the text raises textChanged of the money box, and that handler stores the result in
    // the dfEMoney cell of the active line. With price "2.5" and quantity "3" the box gets "7.5".
    txtfEMoney->setText(productText(txtfEPrice->text(), txtfEQty->text()));
}

void StockBillForm::lineBoxChanged(const QString& column, const QString& text)
{
    if (clearing_)
        return;
    // The text goes to the grid as typed, with no rounding or check. With no active line the cell
    // is left out, but the money box is still recalculated.
    if (fpSpread2->activeRow() > 0)
        setCell(fpSpread2, column, fpSpread2->activeRow(), text);
    RecalcExpendableLineMoney();
}

void StockBillForm::countedQtyEntered()
{
    // Works on the active line, and without one there is nothing to store. The book quantity comes
    // from txtfEPrice, while the real unit price is read from the dfEPrice cell.
    const int row = fpSpread2->activeRow();
    if (row <= 0 || clearing_)
        return;
    // An empty entry counts as 0 for the difference, but the dfENewQty cell receives the text as
    // it was typed.
    const QString counted = txtfEQty->text();
    const double book = leadingNumberOf(txtfEPrice->text());
    QString dif, money;
    if (!CountDifference(txtfEPrice->text(), counted.trimmed().isEmpty() ? QStringLiteral("0") : counted,
                         cell(fpSpread2, QStringLiteral("dfEPrice"), row), &dif, &money, shape_.pricePlaces)) {
        // Used when CountDifference can't work with the texts. With a book quantity of 10, a count
        // of 8 and a price of 2.5, the difference is -2 and its money -5: a shortage is negative,
        // a surplus positive.
        const double d = leadingNumberOf(counted) - book;
        dif = QString::number(d, 'g', 15);
        money = QString::number(d * leadingNumberOf(cell(fpSpread2, QStringLiteral("dfEPrice"), row)), 'g', 15);
    }
    clearing_ = true;
    txtfEMoney->setText(dif);
    clearing_ = false;
    setCell(fpSpread2, QStringLiteral("dfENewQty"), row, counted);
    setCell(fpSpread2, QStringLiteral("dfEDifQty"), row, dif);
    setCell(fpSpread2, QStringLiteral("dfEDifMoney"), row, money);
}

// --- events ---------------------------------------------------------------------------------------------

void StockBillForm::imgSearch_Click()
{
    const QDate from = dstfDate->date();
    const QDate to = dstfDate1->date();
    // Replaces any condition left by the advanced search; both searches keep their latest
    // condition in search_.
    search_ = StockBillSearchCondition(shape_, from, to);
    ReportFillOptions options;
    FillGridFromReportSet(*fpSpread1, shape_.listKey, search_, options);
    // The list has new rows, so the bill that was open may not be among them. Clearing it keeps
    // edit, delete and post from acting on a bill the list no longer shows.
    ClearExpendableBill();
}

void StockBillForm::imgAdvance_Click()
{
    frm_Comm_AdvanceSearch dialog(SystemSettings.AdvancedSearch != 1, this);
    dialog.inPPrptSetID = shape_.listKey;
    dialog.exec();
    search_ = dialog.outPPCondition;
    // The sort order goes on after the condition because ORDER BY has to follow WHERE in the
    // statement.
    search_.append(StockBillListOrder(shape_));
    ReportFillOptions options;
    FillGridFromReportSet(*fpSpread1, shape_.listKey, search_, options);
}

void StockBillForm::fpSpread1_Click()
{
    // A click must not replace a bill that is being added or edited, even if it gets past the
    // disabled list frame.
    if (!browsing_)
        return;
    // The line boxes still show a line of the previous bill, which doesn't belong to the one about
    // to be loaded.
    ClearExpendableLineInputs();
    if (fpSpread1->maxRows() == 0) {
        ShowNoDataToUpdate(this);
        return;
    }
    const int row = fpSpread1->activeRow() > 0 ? fpSpread1->activeRow() : 1;
    const QString id = cell(fpSpread1, StockBillShape::gridId(shape_.idColumn), row).trimmed();
    // The header is read afresh by its id and not copied from the list row, which may be out of
    // date. The view and column names come from the shape, and the id is passed as a bound value.
    const Recordset header = MainConnection->query(
        QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(shape_.headerView, shape_.idColumn), {id});
    if (!header.isOpen()) {
        ShowError(header.error(), QString(), this);
        return;
    }
    if (header.recordCount() == 0) {
        // Deleted by another workstation: the previous bill must not stay for update, delete or post.
        ClearExpendableBill();
        ShowRecordNotFound(this);
        return;
    }
    loadHeader(header);
    // Sorting by the line id gives the same line order at each load, which a query without ORDER
    // BY does not promise.
    layOutLines(BoundStatement(QStringLiteral(" where %1 = ? order by %2").arg(shape_.idColumn, shape_.lineIdColumn),
                               {id}));
}

void StockBillForm::loadHeader(const Recordset& h)
{
    txtBillNo->setText(h.text(shape_.idColumn));
    dstBillDate->setText(h.text(shape_.dateColumn));
    txtfESummary->setText(h.text(QStringLiteral("fESummary")));
    txtfEUserName->setText(h.text(QStringLiteral("fEUserName")));
    txtfEUserId->setText(h.text(QStringLiteral("fEUserId")));
    for (int i = 0; i < shape_.people.size(); ++i) {
        const StockBillPerson& p = shape_.people[i];
        // The name goes along with the id so that a person who is missing from the picker's list
        // can still be shown. A shape without a name column passes an empty name.
        setPerson(i, h.text(p.column), p.nameColumn.isEmpty() ? QString() : h.text(p.nameColumn));
    }
}

void StockBillForm::layOutLines(const BoundStatement& condition)
{
    ReportFillOptions options;
    FillGridFromReportSet(*fpSpread2, shape_.linesKey, condition, options);
}

void StockBillForm::fpSpread2_Click()
{
    if (fpSpread2->maxRows() == 0)
        return;
    // Falls back to the first row when no row is active; the grid has at least one row at this
    // point.
    const int row = fpSpread2->activeRow() > 0 ? fpSpread2->activeRow() : 1;
    txtfENo->setText(cell(fpSpread2, QStringLiteral("dfENo"), row));
    txtfEName->setText(cell(fpSpread2, QStringLiteral("dfEName"), row));
    if (shape_.isCount()) {
        // The boxes only mirror the stored cells here, so the guard marks the filling as not being
        // an entry by the operator.
        clearing_ = true;
        txtfEPrice->setText(cell(fpSpread2, QStringLiteral("dfEOldQty"), row));
        txtfEQty->setText(cell(fpSpread2, QStringLiteral("dfENewQty"), row));
        txtfEMoney->setText(cell(fpSpread2, QStringLiteral("dfEDifQty"), row));
        clearing_ = false;
    } else {
        // As the boxes change, their handlers write the cells back and the money follows.
        txtfEQty->setText(cell(fpSpread2, QStringLiteral("dfEQty"), row));
        txtfEPrice->setText(cell(fpSpread2, QStringLiteral("dfEPrice"), row));
        // A money the operator typed stays; an empty cell takes price x quantity.
        const QString money = cell(fpSpread2, QStringLiteral("dfEMoney"), row);
        if (!money.isEmpty())
            txtfEMoney->setText(money);
    }
    if (!browsing_) {
        // Focus and selection are set just while editing, as the box is disabled otherwise. The
        // explicit selectAll also covers a box that already has the focus, where no FocusIn event
        // would reach the filter.
        txtfEQty->setFocus();
        txtfEQty->selectAll();
    }
}

std::optional<QStringList> StockBillForm::pickIds()
{
    // Multi-select together with the collection result makes the picker return the ticked ids in
    // OutPPIDClass. These inputs must be set before exec(), which lists the items.
    frm_Exp_ExpendableSelect picker(this);
    picker.inPPIsMultiSelect = true;
    picker.inPPIsClassRtn = true;
    picker.SelectNoZero = shape_.pickInStockOnly;
    picker.exec();
    // No value means that nothing was chosen, and it is passed on as such so that imgAddSub_Click
    // leaves the bill untouched.
    if (!picker.OutPPIDClass)
        return std::nullopt;
    QStringList ids;
    for (const auto& e : *picker.OutPPIDClass)
        ids << e.IDString;
    return ids;
}

BoundStatement StockBillForm::pickedRows(const QStringList& ids)
{
    // One bound value per id, in step with the marks from InListMarks. The columns selected must
    // cover what FillExpendableBillLine reads and the column used for the duplicate test. IN does
    // not keep the order of the ids, so lines may arrive in another order than they were ticked.
    QVariantList values;
    for (const QString& id : ids)
        values << id;
    return BoundStatement(QStringLiteral("SELECT fEID, fENo, fEName, fESpecMod, fEUnit, fEPrice, fEQty FROM "
                                         "v_Expendable WHERE fEID IN (%1)")
                              .arg(InListMarks(ids.size())),
                          values);
}

void StockBillForm::imgAddSub_Click()
{
    const std::optional<QStringList> ids = pickIds();
    if (ids)
        addPickedLines(*ids);
}

void StockBillForm::addPickedLines(const QStringList& ids)
{
    // Taken once, before the first line is added. If the grid starts empty, the duplicate search
    // is skipped for the whole run; if it had rows, the search also covers lines added earlier in
    // this run.
    const bool hadRows = fpSpread2->maxRows() > 0;
    ProgressSession run(this, uclProgressWithCaption1, int(ids.size()));
    if (!run.started())
        return;
    const int keyCol = FindSpreadColByID(*fpSpread2, duplicateColumn());
    constexpr int group = 50;
    // The ids go to the database 50 at a time, which bounds the number of bound values in a query:
    // 120 ids make three queries of 50, 50 and 20. An empty list makes no query at all.
    for (qsizetype start = 0; start < ids.size(); start += group) {
        const QStringList part = ids.mid(start, group);
        const BoundStatement query = pickedRows(part);
        const Recordset rs = MainConnection->query(query.text, query.values);
        // A failed query ends the run, but lines from earlier groups stay in the grid.
        if (!rs.isOpen()) {
            ShowError(rs.error(), QString(), this);
            return;
        }
        for (int i = 0; i < rs.recordCount(); ++i) {
            int found = 0;
            // Grid column ids are the database names with a "d" in front, so dropping the first
            // character gives the field to read: "dfENo" becomes "fENo".
            const QString key = rs.textAt(i, rs.indexOf(duplicateColumn().mid(1)));
            if (!(hadRows && keyCol >= 0 && FindSpreadRowByValue(*fpSpread2, keyCol, key, found))) {
                const int row = fpSpread2->maxRows() + 1;
                fpSpread2->setMaxRows(row);
                // Makes the new line the active one before it is filled, so after the run the last
                // added line is active. Column 1 stands in when the key column is not in the grid.
                fpSpread2->setActiveCell(keyCol > 0 ? keyCol : 1, row);
                FillExpendableBillLine(rs, i, row);
            }
        }
        // Counts the ids asked for and not the rows returned, so the progress reaches its total
        // even if some ids bring no row or are already in the bill. When step() refuses, the run
        // stops and the lines added so far remain.
        for (qsizetype n = 0; n < part.size(); ++n)
            if (!run.step())
                return;
    }
}

void StockBillForm::FillExpendableBillLine(const Recordset& item, int itemRow, int gridRow)
{
    const auto v = [&](const char* column) { return item.textAt(itemRow, item.indexOf(QString::fromLatin1(column))); };
    clearing_ = true;
    setCell(fpSpread2, QStringLiteral("dfENo"), gridRow, v("fENo"));
    setCell(fpSpread2, QStringLiteral("dfEName"), gridRow, v("fEName"));
    setCell(fpSpread2, QStringLiteral("dfESpecMod"), gridRow, v("fESpecMod"));
    setCell(fpSpread2, QStringLiteral("dfEUnit"), gridRow, v("fEUnit"));
    const QString price = Money::fromValue(item.valueAt(itemRow, item.indexOf(QStringLiteral("fEPrice")))).toPlainString();
    setCell(fpSpread2, QStringLiteral("dfEPrice"), gridRow, price);
    // A count line starts as if the count agreed with the book: a stock of 12 gives 12 for both
    // quantities and 0 for the difference and its money.
    if (shape_.isCount()) {
        const QString stock =
            Quantity::fromValue(item.valueAt(itemRow, item.indexOf(QStringLiteral("fEQty")))).toPlainString();
        setCell(fpSpread2, QStringLiteral("dfEOldQty"), gridRow, stock);
        setCell(fpSpread2, QStringLiteral("dfENewQty"), gridRow, stock);
        setCell(fpSpread2, QStringLiteral("dfEDifQty"), gridRow, QStringLiteral("0"));
        setCell(fpSpread2, QStringLiteral("dfEDifMoney"), gridRow, QStringLiteral("0"));
    } else {
        // A new line starts with quantity 1, so its money equals the unit price. Shapes without
        // moneyOnNewLine leave the money cell empty.
        setCell(fpSpread2, QStringLiteral("dfEQty"), gridRow, QStringLiteral("1"));
        setCell(fpSpread2, QStringLiteral("dfEMoney"), gridRow, shape_.moneyOnNewLine ? price : QString());
    }
    clearing_ = false;
}

void StockBillForm::imgReduceSub_Click()
{
    if (fpSpread2->maxRows() == 0)
        return;
    const int row = fpSpread2->activeRow();
    if (row <= 0) {
        say(QStringLiteral("请选择一行进行删除！"));
        return;
    }
    // Hidden and not deleted, because the next save has to learn which stored line was removed.
    // SaveExpendableBill passes the mark on and takes the row out of the grid once the save has
    // succeeded.
    fpSpread2->setRowHidden(row, true);
    ClearExpendableLineInputs();
}

void StockBillForm::Toolbar1_ButtonClick(const QString& key)
{
    const QString k = key.toLower();
    // A positive result is a mode of the editor and goes through kit_, whose callbacks do the
    // work. The other keys are commands that leave the mode alone, and a key known to neither side
    // gets the message at the end.
    const int mode = ModeOfToolbarKey(k);
    if (mode > 0) {
        kit_->setMode(mode);
    } else if (k == QLatin1String("checkin")) {
        const bool posted = PostExpendableBill();
        // The search also clears the bill from the screen. Without searchAfterFailedPost a refused
        // posting leaves the bill in view, so the operator can deal with the message and try
        // again.
        if (posted || shape_.searchAfterFailedPost)
            imgSearch_Click();
    } else if (k == QLatin1String("print")) {
        printBill();
    } else if (k == QLatin1String("excel")) {
        exportLines();
    } else {
        say(QStringLiteral("异常"));
    }
}

void StockBillForm::printBill()
{
    frm_Prt_PrintView view(this);
    view.inPPSpreadGrid = fpSpread2;
    view.exec();
}

void StockBillForm::exportLines()
{
    // A named object, so that it lives until the export below has returned; a temporary would be
    // gone before the export starts.
    ProgressSession run(this, uclProgressOnlyCaption2,
                        IsEnglish ? QStringLiteral("Now is Exporting data,please wait...")
                                  : QStringLiteral("正在导出数据，请稍候..."));
    if (!run.started())
        return;
    ExportSpreadToExcel(*fpSpread2, true);
}

// --- the general-model windows ------------------------------------------------------------------------

frm_Exp_ExpendableRuku::frm_Exp_ExpendableRuku(QWidget* parent)
    : StockBillForm(StockBillShapeOf(StockBillKind::GoodsIn), parent)
{
}

// Like its sister windows, this one adds no behaviour of its own here. The shape passed to the
// base decides the tables, captions, pickers and rules, so a difference between the bill kinds
// belongs in StockBillShapeOf.
frm_Exp_ExpendableChuku::frm_Exp_ExpendableChuku(QWidget* parent)
    : StockBillForm(StockBillShapeOf(StockBillKind::Issue), parent)
{
}

frm_Exp_ExpendableBaofei::frm_Exp_ExpendableBaofei(QWidget* parent)
    : StockBillForm(StockBillShapeOf(StockBillKind::Scrap), parent)
{
}

frm_Exp_ExpendablePanDian::frm_Exp_ExpendablePanDian(QWidget* parent)
    : StockBillForm(StockBillShapeOf(StockBillKind::Count), parent)
{
}

} // namespace temvora
