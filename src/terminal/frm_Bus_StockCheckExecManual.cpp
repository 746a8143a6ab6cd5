// Manual stock counting.
#include "terminal/frm_Bus_StockCheckExecManual.h"

#include "register/ExtendAttributes.h"
#include "controls/TAVIXuclDataSelect.h"
#include "controls/uclProgressWithCaption.h"
#include "core/Globals.h"
#include "core/DateText.h"
#include "core/Messages.h"
#include "core/MessageHook.h"
#include "core/ResText.h"
#include "formkit/FormKeys.h"
#include "formkit/GridTheme.h"
#include "formkit/KeyFilter.h"
#include "formkit/Theme.h"
#include "formkit/ToolbarMode.h"
#include "grid/ExcelExport.h"
#include "grid/SpreadGrid.h"
#include "reportdef/RptSetGrid.h"
#include "terminal/StockCheckListWidgets.h"
#include "terminal/StockCheckStore.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace temvora {

namespace {

// The report-set key shared by the column fill, the row fill and the export. The column ids that
// cell() and setCell() look up must exist in this report set, so a different key needs matching
// "df..." ids.
const QString GridKey = QStringLiteral("RS05000032");

// Makes a line edit with its object name and its Tag property set, so that both are in place
// before the form-wide passes at the end of the constructor run.
QLineEdit* box(const char* name, const char* tag, QWidget* parent)
{
    auto* b = new QLineEdit(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setProperty("Tag", QString::fromLatin1(tag));
    return b;
}

// The boxes the manual form shows without a title.
void plainBox(const QString& text)
{
    ShowMessage(text, QString());
}

} // namespace

// Builds the widgets and fills the grid with its columns but no rows, since " where 1=2" matches
// nothing. The check itself is not loaded here: Timer1 does that once the event loop runs, after
// the constructor has returned.
frm_Bus_StockCheckExecManual::frm_Bus_StockCheckExecManual(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frm_Bus_StockCheckExecManual"));
    setWindowTitle(QStringLiteral("手工盘点操作"));
    // The site picker is held as a replaceable function. The default opens the store-site tree
    // with the current id preset; SearchStoreSite() also copes with an empty function.
    pickSite = [](const QString& preset, QWidget* owner) { return PickTreeNode(TreeKind::StoreSite, preset, owner); };

    auto* root = new QVBoxLayout(this);
    // Builds one button from a key, a text id and a picture. The id is used twice: 30403 gives the
    // text ResString(30403) and the tag "[30403]", the same bracketed form the group boxes carry
    // in their Tag.
    const auto table = [](const char* key, int id, QStyle::StandardPixmap picture) {
        return KeyedButton{key, ResString(id), QStringLiteral("[%1]").arg(id), picture};
    };
    Toolbar3 = MakeKeyedToolbar("Toolbar3",
                                {table("save", 30403, QStyle::SP_DialogSaveButton),
                                 table("export", 30410, QStyle::SP_ArrowDown),
                                 table("exit", 30406, QStyle::SP_DialogCloseButton)},
                                [this](const QString& key) { Toolbar3_ButtonClick(key); }, this);
    root->addWidget(Toolbar3);
    lblTitle = MakeHeadingLabel(QStringLiteral("手工盘点操作"), this);
    root->addWidget(lblTitle);

    // The header.
    Frame1 = new QGroupBox(ResString(21202), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setProperty("Tag", QStringLiteral("[21202]"));
    auto* head = new QGridLayout(Frame1);
    // The check id box is read-only, so the id comes from the opener, from LoadMe() or from a
    // finished save, never from typing.
    txtfCheckID = box("txtfCheckID", "|save||temp|", Frame1);
    txtfCheckID->setReadOnly(true);
    txtfUserID = box("txtfUserID", "|save||temp|", Frame1);
    txtfUserID->setReadOnly(true);
    txtfUserName = box("txtfUserName", "|save||temp||enabled|", Frame1);
    txtfName = box("txtfName", "|save||temp||enabled|", Frame1);
    cmbfMainTitle = new QComboBox(Frame1);
    cmbfMainTitle->setObjectName(QStringLiteral("cmbfMainTitle"));
    cmbfMainTitle->setEditable(true);
    cmbfMainTitle->setProperty("Tag", QStringLiteral("|save|"));
    dstfDate = new TAVIXuclDataSelect(Frame1);
    dstfDate->setObjectName(QStringLiteral("dstfDate"));
    dstfDate->setProperty("Tag", QStringLiteral("|save||temp||enabled|"));
    chkIsOver = new QCheckBox(ResString(21207), Frame1);
    chkIsOver->setObjectName(QStringLiteral("chkIsOver"));
    chkIsOver->setProperty("Tag", QStringLiteral("[21207]"));
    // Display only: LoadMe() sets the tick from fIsOver, and the user can't change it.
    chkIsOver->setEnabled(false);
    head->addWidget(MakeTableLabel(21113, Frame1), 0, 0);
    head->addWidget(txtfCheckID, 0, 1);
    head->addWidget(MakeTableLabel(21102, Frame1), 0, 2);
    head->addWidget(cmbfMainTitle, 0, 3);
    head->addWidget(MakeTableLabel(21206, Frame1), 0, 4);
    head->addWidget(dstfDate, 0, 5);
    head->addWidget(MakeTableLabel(21205, Frame1), 1, 0);
    auto* user = new QHBoxLayout;
    txtfUserID->setMaximumWidth(90);
    user->addWidget(txtfUserID);
    user->addWidget(txtfUserName, 1);
    head->addLayout(user, 1, 1);
    head->addWidget(MakeTableLabel(21204, Frame1), 1, 2);
    head->addWidget(txtfName, 1, 3);
    head->addWidget(chkIsOver, 1, 5);
    head->setColumnStretch(1, 1);
    head->setColumnStretch(3, 2);
    head->setColumnStretch(5, 1);
    root->addWidget(Frame1);

    // The rows and the entry.
    Frame2 = new QGroupBox(ResString(21110), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setProperty("Tag", QStringLiteral("[21110]"));
    auto* detail = new QVBoxLayout(Frame2);
    fpsCheckDetail = new SpreadGrid(Frame2);
    fpsCheckDetail->setObjectName(QStringLiteral("fpsCheckDetail"));
    fpsCheckDetail->setOperationMode(OperationMode::SingleSelect);
    // Row numbers below 1 are not data rows, so a click there leaves the entry boxes as they are.
    connect(fpsCheckDetail, &SpreadGrid::clicked, this, [this](int, int row) {
        if (row > 0)
            GridRowClicked();
    });
    detail->addWidget(fpsCheckDetail, 1);
    auto* entry = new QHBoxLayout;
    entry->addWidget(new QLabel(QStringLiteral("盘点结果："), Frame2));
    cmbResults = new QComboBox(Frame2);
    cmbResults->setObjectName(QStringLiteral("cmbResults"));
    // The order is part of the stored data: ApplyEntry() writes the item's index into dfStatus, 0
    // for 正常 and 1 for 缺失, and tests for index 1 to detect a missing asset. Inserting or
    // reordering items would change the codes.
    cmbResults->addItems({QStringLiteral("正常"), QStringLiteral("缺失")});
    // No result is preselected, so ApplyEntry() refuses the entry until the user, or a clicked
    // row, has chosen one.
    cmbResults->setCurrentIndex(-1);
    cmbResults->setMinimumWidth(90);
    entry->addWidget(cmbResults);
    entry->addSpacing(12);
    entry->addWidget(new QLabel(QStringLiteral("现存放地："), Frame2));
    // The three site boxes are read-only and describe one site together. They are filled from the
    // active row or from the picker, so id, number and name are not typed separately.
    txtfStoreSiteID = box("txtfStoreSiteID", "", Frame2);
    txtfStoreSiteID->setReadOnly(true);
    txtfStoreSiteID->setMaximumWidth(90);
    txtfStoreSiteNo = box("txtfStoreSiteNo", "", Frame2);
    txtfStoreSiteNo->setReadOnly(true);
    txtfStoreSiteNo->setMaximumWidth(90);
    txtfStoreSiteName = box("txtfStoreSiteName", "", Frame2);
    txtfStoreSiteName->setReadOnly(true);
    entry->addWidget(txtfStoreSiteID);
    entry->addWidget(txtfStoreSiteNo);
    entry->addWidget(txtfStoreSiteName, 1);
    imgSearchStoreSite = new QToolButton(Frame2);
    imgSearchStoreSite->setObjectName(QStringLiteral("imgSearchStoreSite"));
    imgSearchStoreSite->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    imgSearchStoreSite->setToolTip(QStringLiteral("现存放地"));
    connect(imgSearchStoreSite, &QToolButton::clicked, this, [this] { SearchStoreSite(); });
    entry->addWidget(imgSearchStoreSite);
    imgOK = new QToolButton(Frame2);
    imgOK->setObjectName(QStringLiteral("imgOK"));
    imgOK->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    imgOK->setText(ResString(30417));
    imgOK->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(imgOK, &QToolButton::clicked, this, [this] { ApplyEntry(); });
    entry->addWidget(imgOK);
    detail->addLayout(entry);
    root->addWidget(Frame2, 1);

    uclProgressWithCaption1 = HiddenProgress<uclProgressWithCaption>(this, "uclProgressWithCaption1");

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // A single short shot. The delay gives the opener time to set its members before the load
    // reads them.
    Timer1->setInterval(50);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this] {
        Timer1->stop();
        // An opener may have set inPPID after the form was made.
        if (txtfCheckID->text().isEmpty() && !inPPID.isEmpty())
            txtfCheckID->setText(inPPID);
        // Runs even with an empty id. When no record is found, LoadMe() puts the current user into
        // the header.
        LoadMe(txtfCheckID->text());
    });

    // Loading: the grid's columns, the id, the titles, the texts and the theme.
    FillGridFromReportSet(*fpsCheckDetail, GridKey, QStringLiteral(" where 1=2"), ReportFillOptions{});
    txtfCheckID->setText(inPPID);
    // The form can be built without a connection; the title list then stays unfilled and LoadMe()
    // stops after setting the id.
    if (MainConnection)
        FillMainTitleCombo(cmbfMainTitle, *MainConnection);
    // Keeps whatever text is there and locks the user name, the name and the date. Operation 1 in
    // OprationIt() unlocks them.
    setTempAndEnabled(false, false);
    Timer1->start();
    ApplyLanguage(this);
    ShowKeyInToolTip(ToolbarButton(Toolbar3, QStringLiteral("exit")), CtrlKey(Qt::Key_End));
    PreviewFormKeys(this, [this](QKeyEvent* event) { return formKey(event); });
    InstallKeyFilters(this);
    ApplyFormTheme(this);
    SetGridTheme(fpsCheckDetail);
    resize(1000, 640);
}

QAction* frm_Bus_StockCheckExecManual::toolbarAction(const QString& key) const
{
    return ToolbarButton(Toolbar3, key);
}

// Looks the column up by id on each call, so the code does not depend on column order. Callers
// treat a result of 0 or less as "no such column".
int frm_Bus_StockCheckExecManual::col(const char* id) const
{
    return fpsCheckDetail->findColById(QString::fromLatin1(id));
}

// A column that is absent reads as an empty string, so callers can't tell it from an empty cell.
QString frm_Bus_StockCheckExecManual::cell(int row, const char* id) const
{
    const int c = col(id);
    return c > 0 ? fpsCheckDetail->getText(c, row) : QString();
}

// Writing to an absent column does nothing, so a report set without one of the optional columns
// does not stop the entry.
void frm_Bus_StockCheckExecManual::setCell(int row, const char* id, const QString& text)
{
    const int c = col(id);
    if (c > 0)
        fpsCheckDetail->setText(c, row, text);
}

// Loads the header first and then the rows. A failed query or an unknown id returns before the
// grid is refilled, so the rows and gridStatement_ keep their earlier content.
void frm_Bus_StockCheckExecManual::LoadMe(const QString& checkId)
{
    txtfCheckID->setText(checkId);
    if (!MainConnection)
        return;
    const Recordset rs = MainConnection->query(
        QStringLiteral("SELECT fMainTitle, fName, fUserID, fUserName, fDate, fIsOver FROM tStockCheck WHERE fCheckID = ?"),
        {checkId});
    if (!rs.isOpen()) {
        ShowError(rs.error(), QString(), this);
        return;
    }
    // No such check: the id box is emptied again and the current user is entered as the one
    // counting. The other header fields are left alone.
    if (rs.recordCount() == 0) {
        txtfCheckID->clear();
        txtfUserName->setText(CurrentUserName);
        txtfUserID->setText(CurrentUserId);
        return;
    }
    // Sets the edit text rather than an index, so a title that is not in the list is still shown.
    cmbfMainTitle->setEditText(rs.text(QStringLiteral("fMainTitle")));
    txtfName->setText(rs.text(QStringLiteral("fName")));
    txtfUserID->setText(rs.text(QStringLiteral("fUserID")));
    txtfUserName->setText(rs.text(QStringLiteral("fUserName")));
    dstfDate->setText(FormatDate(rs.text(QStringLiteral("fDate"))));
    txtfCheckID->setText(checkId);
    // Any nonzero fIsOver counts as finished. The save button is set both ways, so loading an open
    // check after a finished one enables it again.
    const bool over = rs.integer(QStringLiteral("fIsOver")) != 0;
    chkIsOver->setChecked(over);
    toolbarAction(QStringLiteral("save"))->setEnabled(!over);

    // The id travels as a bound parameter and not as part of the SQL text, so quotes in it can't
    // change the condition.
    const ReportFillResult fill = FillGridFromReportSet(
        *fpsCheckDetail, GridKey, BoundStatement(QStringLiteral(" where fCheckID = ?"), {checkId}), ReportFillOptions{});
    // Kept for the export, which is given this statement and the grid key rather than the cells on
    // screen.
    gridStatement_ = fill.bound();
}

// Copies the active row into the entry boxes. It runs on a click and again from ApplyEntry() after
// the move to the next row, so it reads the active row and takes no argument.
void frm_Bus_StockCheckExecManual::GridRowClicked()
{
    const int row = fpsCheckDetail->activeRow();
    if (row < 1 || row > fpsCheckDetail->maxRows())
        return;
    // Shows the word and selects its item when there is one.
    const QString word = cell(row, "dfStatus_");
    // findText() gives -1 for a word that is not in the list, such as an empty one in an uncounted
    // row. Index -1 clears the choice, and ApplyEntry() will then ask for a result.
    const int item = cmbResults->findText(word);
    cmbResults->setCurrentIndex(item);
    // The choice is made once, on the actual id, so all three boxes come from the same side. With
    // book site "12" and no actual id the boxes show 12; with actual id "15" they show the values
    // of 15. The ids mix "_Actual" and "_actual", and the same spellings are used when writing.
    const bool actual = !cell(row, "dfStoreId_Actual").isEmpty();
    txtfStoreSiteID->setText(cell(row, actual ? "dfStoreId_Actual" : "dfStoreId_theory"));
    txtfStoreSiteNo->setText(cell(row, actual ? "dfStoreSiteNo_actual" : "dfStoreSiteNo_theory"));
    txtfStoreSiteName->setText(cell(row, actual ? "dfStoreSiteName_actual" : "dfStoreSiteName_theory"));
}

void frm_Bus_StockCheckExecManual::SearchStoreSite()
{
    // An empty picker function gives an empty result and so follows the same path as a pick
    // without an id.
    const TreePickResult picked = pickSite ? pickSite(txtfStoreSiteID->text(), this) : TreePickResult{};
    txtfStoreSiteID->setText(picked.id);
    txtfStoreSiteName->setText(picked.name);
    // Without an id all three boxes end up empty, and ApplyEntry() refuses the row until a site is
    // chosen.
    if (picked.id.isEmpty()) {
        txtfStoreSiteNo->clear();
        return;
    }
    if (!MainConnection)
        return;
    // The picker returns only id and name here, so the site number is looked up separately.
    const Recordset rs = MainConnection->query(QStringLiteral("SELECT fStoreSiteNo FROM tStoreSite WHERE fStoreID = ?"),
                                               {picked.id});
    if (rs.isOpen() && rs.recordCount() > 0)
        txtfStoreSiteNo->setText(rs.textAt(0, 0));
}

// Writes the chosen result and site into the active row, derives the proposed disposal from them
// and moves on to the next row. Only the grid changes; the database is not touched until save().
void frm_Bus_StockCheckExecManual::ApplyEntry()
{
    const int row = fpsCheckDetail->activeRow();
    if (row < 1 || row > fpsCheckDetail->maxRows())
        return;
    // A row with a check result has already been processed and is locked against manual changes.
    // Blanks alone do not count as a result.
    if (!cell(row, "dfCheckResult").trimmed().isEmpty()) {
        plainBox(QStringLiteral("该条记录已被处理，不可再手工修改盘点状态"));
        return;
    }
    if (cmbResults->currentIndex() < 0) {
        plainBox(QStringLiteral("请选择盘点结果！"));
        return;
    }
    if (txtfStoreSiteID->text().isEmpty()) {
        plainBox(QStringLiteral("请选择现存放地！"));
        return;
    }
    // The book site is the reference for deciding whether a found asset has moved.
    const QString bookSite = cell(row, "dfStoreId_theory");
    const bool missing = cmbResults->currentIndex() == 1;
    // Code and word sit in separate columns and must be written as a pair: save() reads dfStatus,
    // while GridRowClicked() reads the word in dfStatus_.
    setCell(row, "dfStatus", QString::number(cmbResults->currentIndex()));
    setCell(row, "dfStatus_", cmbResults->currentText());
    // A missing asset has no actual site, so the three actual columns are emptied, including
    // values from an earlier entry. The disposal becomes code 3, 报废.
    if (missing) {
        setCell(row, "dfStoreId_Actual", QString());
        setCell(row, "dfStoreSiteNo_actual", QString());
        setCell(row, "dfStoreSiteName_actual", QString());
        setCell(row, "dfCheckDispose", QStringLiteral("3"));
        setCell(row, "dfCheckDispose_", QStringLiteral("报废"));
    } else {
        setCell(row, "dfStoreId_Actual", txtfStoreSiteID->text());
        setCell(row, "dfStoreSiteNo_actual", txtfStoreSiteNo->text());
        setCell(row, "dfStoreSiteName_actual", txtfStoreSiteName->text());
        // With book site "12", an entry of "15" gives disposal 1, 转移, and an entry of "12" gives 0
        // with an empty word. The ids are compared as exact text.
        const bool moved = txtfStoreSiteID->text() != bookSite;
        setCell(row, "dfCheckDispose", moved ? QStringLiteral("1") : QStringLiteral("0"));
        setCell(row, "dfCheckDispose_", moved ? QStringLiteral("转移") : QString());
    }
    // Moves down so that a list can be worked through in order; on the last row the selection
    // stays. GridRowClicked() is called directly because it is wired to the click signal, not to a
    // change of the active cell.
    if (row < fpsCheckDetail->maxRows()) {
        fpsCheckDetail->setActiveCell(1, row + 1);
        GridRowClicked();
    }
}

// The two flags work independently. Clearing also empties the read-only id boxes, while enabling
// touches just the three editable fields. The main title, the finished tick and the grid are not
// affected.
void frm_Bus_StockCheckExecManual::setTempAndEnabled(bool clear, bool enabled)
{
    if (clear) {
        for (QLineEdit* b : {txtfCheckID, txtfUserID, txtfUserName, txtfName})
            b->clear();
        dstfDate->setText(QString());
    }
    for (QWidget* w : {static_cast<QWidget*>(txtfUserName), static_cast<QWidget*>(txtfName),
                       static_cast<QWidget*>(dstfDate)})
        w->setEnabled(enabled);
}

// Collects the header and every grid row, hands them to the store in one call and, on success,
// writes the resulting ids back to the screen. Returns true only when the store reports Saved.
bool frm_Bus_StockCheckExecManual::save()
{
    if (!MainConnection)
        return false;
    // A date that does not pass the check ends the save before anything is collected.
    if (!dstfDate->checkDate(true))
        return false;
    StockCheckHeader header = headerOnScreen();
    header.checkId = txtfCheckID->text(); // the id as it was loaded, blanks and all
    std::vector<StockCheckRow> rows;
    rows.reserve(size_t(fpsCheckDetail->maxRows()));
    // Grid rows count from 1 and the vector from 0, so grid row r is rows[r - 1]. The write-back
    // below relies on this, so no row may be skipped here.
    for (int r = 1; r <= fpsCheckDetail->maxRows(); ++r) {
        StockCheckRow row;
        row.subCheckId = cell(r, "dfSubCheckID");
        row.checkId = cell(r, "dfCheckID");
        row.assetId = cell(r, "dfAssetid");
        row.barcode = cell(r, "dfBarcode");
        row.modSpec = cell(r, "dfModSpec");
        row.status = cell(r, "dfStatus");
        row.storeIdTheory = cell(r, "dfStoreId_theory");
        row.storeIdActual = cell(r, "dfStoreId_Actual");
        row.checkDispose = cell(r, "dfCheckDispose");
        row.checkResult = cell(r, "dfCheckResult");
        row.checkMemo = cell(r, "dfCheckMemo");
        rows.push_back(std::move(row));
    }
    uclProgressWithCaption1->setCaption(QStringLiteral("正在保存，请稍候..."));
    uclProgressWithCaption1->show();
    // Lets the progress display paint before the blocking save. User input is held back meanwhile,
    // so a second click can't start another save from inside this one.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QString error;
    const StockSaveStatus status = SaveStockCheck(*MainConnection, header, rows, &error);
    uclProgressWithCaption1->hide();
    switch (status) {
    case StockSaveStatus::Saved:
        // Takes the ids from header and rows as they stand after the call, so the next save sends
        // those ids and not the earlier screen values.
        txtfCheckID->setText(header.checkId);
        for (int r = 1; r <= fpsCheckDetail->maxRows(); ++r)
            setCell(r, "dfSubCheckID", rows[size_t(r - 1)].subCheckId);
        ShowSaved(this);
        return true;
    case StockSaveStatus::NotFound:
        ShowRecordNotFound(this);
        return false;
    // Both outcomes are reported alike, with the text that SaveStockCheck() put into error.
    case StockSaveStatus::Closed:
    case StockSaveStatus::Failed:
        ShowError(error, QString(), this);
        return false;
    }
    return false;
}

// Works in two passes: the first asks for confirmation where the operation needs it, the second
// changes the form. A refusal returns in between, so neither the fields nor inPPFormOprClass
// change.
void frm_Bus_StockCheckExecManual::OprationIt(int op)
{
    switch (op) {
    case 2:
        if (ShowMessage(QStringLiteral("将根据设定的盘点处理进行处理，确认吗？"), AppTitle, MsgIcon::Question,
                        MsgButtons::YesNo) != MsgResult::Yes)
            return;
        break;
    case 4:
        if (!ConfirmCancel(this))
            return;
        break;
    case 5:
        if (!ConfirmDelete(this))
            return;
        break;
    case 6:
        if (!ConfirmExit(this))
            return;
        // Leaving returns at once, so inPPFormOprClass keeps the previous operation.
        close();
        return;
    default:
        break;
    }
    switch (op) {
    case 1:
        // Clearing must come first, because it empties the user boxes that the next two lines
        // fill.
        setTempAndEnabled(true, true);
        txtfUserID->setText(CurrentUserId);
        txtfUserName->setText(CurrentUserName);
        break;
    case 3:
        // Locks the fields without clearing them; save() still needs their text.
        setTempAndEnabled(false, false);
        save();
        break;
    // These operations share one end state: an empty, locked header.
    case 0:
    case 4:
    case 5:
        setTempAndEnabled(true, false);
        break;
    default:
        break;
    }
    // Reached only after the confirmation was given or none was needed, so the member holds the
    // last operation that went through.
    inPPFormOprClass = op;
}

void frm_Bus_StockCheckExecManual::Toolbar3_ButtonClick(const QString& key)
{
    const QString k = key.toLower();
    if (k == QLatin1String("save"))
        OprationIt(3);
    else if (k == QLatin1String("export"))
        ExportToExcel(gridStatement_, GridKey);
    else if (k == QLatin1String("exit"))
        OprationIt(6);
    else if (k != QLatin1String("view") && k != QLatin1String("add") && k != QLatin1String("cancel")
             && k != QLatin1String("delete"))
        ShowMessage(QStringLiteral("??"));
}

// Ctrl+End leaves by the same confirmed path as the exit button. The key must match the one shown
// in that button's tooltip. Returns true when the key was handled here and false for other keys.
bool frm_Bus_StockCheckExecManual::formKey(QKeyEvent* event)
{
    if (!CtrlKey(Qt::Key_End).matches(event))
        return false;
    OprationIt(6);
    return true;
}

} // namespace temvora
