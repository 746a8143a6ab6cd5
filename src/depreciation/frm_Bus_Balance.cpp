// The depreciation run form.
#include "depreciation/frm_Bus_Balance.h"

#include "controls/ProgressSession.h"
#include "controls/uclProgressWithCaption.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/Log.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "core/ResText.h"
#include "core/SystemSettings.h"
#include "formkit/GridTheme.h"
#include "formkit/KeyFilter.h"
#include "formkit/Theme.h"
#include "grid/SpreadGrid.h"
#include "register/DepreciationMonths.h"
#include "reportdef/RptSetGrid.h"
#include "reportdef/frm_Prt_PrintView.h"
#include "security/FormParts.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace temvora {

using security::Tr2;

namespace {

// Calculates the depreciation of a chosen month into a grid and posts it as a separate second
// step. Toolbar clicks and the Ctrl shortcuts both end in Toolbar1_ButtonClick, which hands over
// to balance(), save(), print() or close(). balance() checks the month and creates run_, which
// fills the grid; save() posts that same run_, so it depends on an earlier calculation. The
// enabled state of the two buttons keeps this order, and choosing a month starts it again. While
// running_ is set, commands and closing are refused.
const QString GridKey = QStringLiteral("RS05000019");

void inform(QWidget* parent, const QString& text)
{
    MessageRequest r;
    r.text = text;
    r.parent = parent;
    ShowMessage(r);
}

// The hourglass for as long as a run goes on.
class WaitCursor {
public:
    // Qt stacks override cursors, so each one set needs exactly one restore. The destructor sees
    // to that on early returns too.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The refusal of a month outside the open one.
void showMonthRefusal(QWidget* parent, const MonthStatus& status)
{
    // Any other kind shows nothing; balance() reports Failed itself before it comes here. The
    // month that is due is named in the Chinese text only.
    if (status.kind == MonthStatus::AlreadyPosted)
        inform(parent, Tr2("本月已进行过批量折旧，不可以再次进行该操作！", "Can not do it!You may be already did!"));
    else if (status.kind == MonthStatus::NotYetDue)
        inform(parent, IsEnglish ? QStringLiteral("Can not do it!The Balance Date is wrong!")
                                 : QStringLiteral("折旧年月错误！本次折旧日期应为") + status.next);
}

ProgressSession::Options notCancellable()
{
    // Calculating and posting both run with these options, so neither offers a cancel that would
    // have to be handled halfway.
    ProgressSession::Options o;
    o.cancellable = false;
    o.confirmCancel = false;
    return o;
}

} // namespace

frm_Bus_Balance::frm_Bus_Balance(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frm_Bus_Balance"));
    setWindowTitle(QStringLiteral("资产折旧"));
    // Must come first, since everything below uses the controls and toolbar actions it creates.
    buildUi();

    // Loading: the current month, the grid's columns without rows, the operator.
    for (int year = 1930; year <= 2100; ++year)
        cmbYear->addItem(QString::number(year));
    // The padding to two digits keeps year and month together at six digits, such as "202403", the
    // text handed to NormalizeYearMonth.
    for (int month = 1; month <= 12; ++month)
        cmbMonth->addItem(QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0')));
    // The server's date decides the preselected month; the local clock is used only when the
    // server gives none.
    const std::optional<QDateTime> now = GetServerNow();
    const QDate today = now ? now->date() : QDate::currentDate();
    SelectComboItem(cmbYear, QString::number(today.year()));
    SelectComboItem(cmbMonth, QStringLiteral("%1").arg(today.month(), 2, 10, QLatin1Char('0')));
    // QComboBox::activated reports choices of the user only, so the period of the preselected
    // month has to be set by hand.
    period_ = NormalizeYearMonth(cmbYear->currentText() + cmbMonth->currentText());

    // The condition 1=2 holds for no row.
    FillGridFromReportSet(*fpSpread1, GridKey, QStringLiteral(" where 1=2"));
    fpSpread1->setProtect(true);
    fpSpread1->setLocked(-1, -1, true);
    setButtons(true, false);
    toolbarButton(QStringLiteral("print"))->setEnabled(true);

    txtfUserName->setText(CurrentUserName);
    txtfUserID->setText(CurrentUserId);

    ApplyLanguage(this);
    // These captions are set after ApplyLanguage so that they have the last word over what it
    // assigns.
    if (IsEnglish) {
        Label1->setText(QStringLiteral("Balance Year"));
        lblCaption->setText(QStringLiteral("Bill Man"));
        toolbarButton(QStringLiteral("balance"))->setText(QStringLiteral("Calculate"));
        toolbarButton(QStringLiteral("print"))->setText(QStringLiteral("Print"));
        setWindowTitle(QStringLiteral("Balance"));
    }
    showLastBalanceMonth();
    ApplyFormTheme(this);
    SetGridTheme(fpSpread1);
    // Qt calls the filter installed last first. The form's own filter therefore has to be added
    // after this call to run ahead of filters placed on the same controls here. The loop reaches
    // only controls that exist by now, so one created later would miss the shortcuts.
    InstallKeyFilters(this);
    // The form sees the keys before its controls (a box would keep Ctrl+End).
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    resize(1040, 640);
}

frm_Bus_Balance::~frm_Bus_Balance() = default;

void frm_Bus_Balance::buildUi()
{
    auto* root = new QVBoxLayout(this);

    Frame1 = new QFrame(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFrameShape(QFrame::StyledPanel);
    Frame1->setProperty("Tag", QStringLiteral("#width"));
    auto* top = new QVBoxLayout(Frame1);

    Toolbar1 = new QToolBar(Frame1);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Text-only tool buttons drawn flat read as labels; these are raised.
    Toolbar1->setStyleSheet(QStringLiteral(
        "QToolBar { border: none; spacing: 6px; }"
        "QToolButton { border: 1px solid #8a9bb8; border-radius: 3px; padding: 3px 14px; "
        "background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #d5deeb); }"
        "QToolButton:hover { border-color: #4f6f9f; }"
        "QToolButton:pressed { background: #c2cfe2; }"
        "QToolButton:disabled { color: #9aa3ad; border-color: #b9c3d0; background: #e8ecf2; }"));
    // A resource of 0 means that the button gets no Tag and keeps its caption until the
    // constructor sets the English one.
    struct Button { const char* key; const char* caption; int resource; };
    for (const Button& b : {Button{"balance", "计提", 0}, Button{"save", "保存", 30403}, Button{"print", "打印", 30412},
                            Button{"exit", "退出", 30406}}) {
        QAction* a = Toolbar1->addAction(QString::fromUtf8(b.caption));
        const QString key = QLatin1String(b.key);
        // The object name is what toolbarButton() searches for, so it has to stay equal to the
        // lower-case key.
        a->setObjectName(key);
        a->setData(key);
        if (b.resource)
            a->setProperty("Tag", QStringLiteral("[%1]").arg(b.resource));
        // The key is captured by value because the loop variable is gone by the time the button is
        // clicked.
        connect(a, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
    }
    top->addWidget(Toolbar1);

    auto* fields = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("折旧年月"), Frame1);
    Label1->setObjectName(QStringLiteral("Label1"));
    cmbYear = new QComboBox(Frame1);
    cmbYear->setObjectName(QStringLiteral("cmbYear"));
    cmbMonth = new QComboBox(Frame1);
    cmbMonth->setObjectName(QStringLiteral("cmbMonth"));
    Label2 = new QLabel(QStringLiteral("上次折旧年月"), Frame1);
    Label2->setObjectName(QStringLiteral("Label2"));
    txtLastBalanceDate = new QLineEdit(Frame1);
    txtLastBalanceDate->setObjectName(QStringLiteral("txtLastBalanceDate"));
    txtLastBalanceDate->setReadOnly(true);
    txtLastBalanceDate->setMaximumWidth(110);
    lblCaption = new QLabel(QStringLiteral("录入人"), Frame1);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    lblCaption->setProperty("Tag", QStringLiteral("[20711]"));
    txtfUserName = new QLineEdit(Frame1);
    txtfUserName->setObjectName(QStringLiteral("txtfUserName"));
    txtfUserName->setReadOnly(true);
    txtfUserName->setMaximumWidth(160);
    // Never shown and in no layout: it only carries the operator's id from the constructor to the
    // post call.
    txtfUserID = new QLineEdit(Frame1);
    txtfUserID->setObjectName(QStringLiteral("txtfUserID"));
    txtfUserID->hide();
    fields->addWidget(Label1);
    fields->addWidget(cmbYear);
    fields->addWidget(cmbMonth);
    fields->addSpacing(24);
    fields->addWidget(Label2);
    fields->addWidget(txtLastBalanceDate);
    fields->addSpacing(24);
    fields->addWidget(lblCaption);
    fields->addWidget(txtfUserName);
    fields->addStretch(1);
    top->addLayout(fields);
    root->addWidget(Frame1);

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    auto* page = new QWidget(SSTab1);
    auto* pageLayout = new QVBoxLayout(page);
    fpSpread1 = new SpreadGrid(page);
    fpSpread1->setObjectName(QStringLiteral("fpSpread1"));
    pageLayout->addWidget(fpSpread1);
    SSTab1->addTab(page, QStringLiteral("折旧列表"));
    root->addWidget(SSTab1, 1);

    // The progress panel is a direct child of the form outside any layout, so it can lie over the
    // grid; resizeEvent keeps it centred.
    uclProgressWithCaption1 = new uclProgressWithCaption(this);
    uclProgressWithCaption1->setObjectName(QStringLiteral("uclProgressWithCaption1"));
    uclProgressWithCaption1->resize(420, 90);
    uclProgressWithCaption1->hide();

    connect(cmbYear, &QComboBox::activated, this, [this] { monthChosen(); });
    connect(cmbMonth, &QComboBox::activated, this, [this] { monthChosen(); });
}

QAction* frm_Bus_Balance::toolbarButton(const QString& key) const
{
    // The key must be one of the four built in buildUi. For another one findChild gives null, and
    // the callers use the result directly.
    return Toolbar1->findChild<QAction*>(key.toLower());
}

// Calculate and save are switched against each other: (true, false) while a month is still to be
// calculated, (false, true) once its lines are ready to be posted.
void frm_Bus_Balance::setButtons(bool balanceOn, bool saveOn)
{
    toolbarButton(QStringLiteral("balance"))->setEnabled(balanceOn);
    toolbarButton(QStringLiteral("save"))->setEnabled(saveOn);
}

void frm_Bus_Balance::monthChosen()
{
    // Saving goes off because run_ still holds the lines calculated before this choice. activated
    // also fires when the same entry is picked again, so that too asks for a new calculation. The
    // grid keeps its old rows until then.
    period_ = NormalizeYearMonth(cmbYear->currentText() + cmbMonth->currentText());
    setButtons(true, false);
}

void frm_Bus_Balance::showLastBalanceMonth()
{
    // When the month cannot be read the field keeps its previous text.
    QString error;
    const std::optional<QString> last = GetLastBalanceMonth(&error);
    if (!last) {
        ShowError(error, QString(), this);
        return;
    }
    txtLastBalanceDate->setText(*last);
}

void frm_Bus_Balance::Toolbar1_ButtonClick(const QString& keyText)
{
    // Events may be handled while a progress session is open, so a second click has to be turned
    // away here and not only by disabled buttons.
    if (running_ || ProgressSession::isBusy(this))
        return;
    const QString key = keyText.toLower();
    if (key == QLatin1String("balance"))
        balance();
    else if (key == QLatin1String("save"))
        save();
    else if (key == QLatin1String("print"))
        print();
    else if (key == QLatin1String("exit") && ConfirmExit(this))
        close();
}

// Checks that the month is open before anything is cleared: a refused month leaves the grid and
// the previous run_ as they were.
void frm_Bus_Balance::balance()
{
    if (!MainConnection)
        return;
    const MonthStatus status = CheckDepreciationMonth(*MainConnection, period_);
    if (status.kind == MonthStatus::Failed) {
        ShowError(status.error, QString(), this);
        return;
    }
    if (status.kind != MonthStatus::Open) {
        showMonthRefusal(this, status);
        return;
    }
    running_ = true;
    const bool ok = CalculateDepreciation();
    running_ = false;
    // After a success only saving is possible, after a failure only calculating again.
    setButtons(!ok, ok);
}

bool frm_Bus_Balance::CalculateDepreciation()
{
    // Cleared first, so that rows of an earlier month do not stay under a run that fails.
    fpSpread1->setMaxRows(0);
    // The new run replaces the previous one and its lines. It is kept as a member because
    // SaveDepreciation posts from it, not from the grid. The UseNAV setting picks the basis at
    // this moment, so a later change of it does not affect a run already made.
    run_ = std::make_unique<DepreciationRun>(*MainConnection, SystemSettings.UseNAV ? DepreciationBasis::NetValue
                                                                                   : DepreciationBasis::Months);
    QString error;
    bool ok = false;
    {
        // The block ends the session and the hourglass before any message is shown below.
        WaitCursor wait;
        // The number of lines is not known before the calculation, so the bar starts with a
        // maximum of 1.
        ProgressSession session(this, uclProgressWithCaption1, 1,
                                Tr2("正在计提，请稍候...", "Please waitting..."), notCancellable());
        if (!session.started())
            return false;
        // The rows go into the grid as they are read; the bar shows them done.
        ok = run_->calculate(period_, &error, &fpSpread1->sheet());
        const int rows = run_->lineCount();
        // Maximum and value are set to the same number to show a full bar. The lower limit of 1
        // covers a run without lines, which shows 1 of 1 instead of 0 of 0.
        uclProgressWithCaption1->setMaxValue(std::max(1, rows));
        uclProgressWithCaption1->setValue(std::max(1, rows));
        session.keepAlive();
    }
    // run_ stays in place after a failure, but balance() then leaves the save button off, so it is
    // not posted.
    if (!ok) {
        qCWarning(lcPosting).noquote() << QStringLiteral("depreciation of %1 failed: %2").arg(period_, error);
        ShowError(error, QString(), this);
        return false;
    }
    qCInfo(lcPosting).noquote() << QStringLiteral("depreciation of %1 calculated: %2 lines").arg(period_).arg(run_->lineCount());
    inform(this, Tr2("提计完成！", "finished!"));
    return true;
}

void frm_Bus_Balance::save()
{
    running_ = true;
    const bool posted = SaveDepreciation();
    running_ = false;
    // The button stays on only when SaveDepreciation returns false, that is, when the same run may
    // be tried again.
    toolbarButton(QStringLiteral("save"))->setEnabled(!posted);
    // Read again after each attempt, failed ones included, so the field follows the database and
    // not the outcome assumed here.
    showLastBalanceMonth();
}

// True means that this run is finished with, not that it was posted: no data, a refused month and
// changed data return true as well. False is kept for a session that does not start and for a
// failed post, where saving the same lines again makes sense.
bool frm_Bus_Balance::SaveDepreciation()
{
    if (!run_ || !MainConnection)
        return true;
    if (run_->lineCount() == 0) {
        ShowNoDataToSave(this);
        return true;
    }
    DepreciationPostResult result;
    {
        WaitCursor wait;
        // At least 1 here, as a run without lines has already returned.
        const int rows = run_->lineCount();
        ProgressSession session(this, uclProgressWithCaption1, rows,
                                Tr2("正在保存数据，请稍候...", "Now is saving,please waitting..."), notCancellable());
        if (!session.started())
            return false;
        result = run_->post(txtfUserID->text(), txtfUserName->text());
        // The bar is filled whatever the result; the switch below tells the user how it ended.
        uclProgressWithCaption1->setValue(rows);
    }
    switch (result.kind) {
    case DepreciationPostResult::Posted:
        // Only once the month is committed is it reported saved.
        ShowSaved(this);
        // Calculate was switched off after the calculation and stays off, so both buttons are off
        // until a month is chosen again.
        return true;
    case DepreciationPostResult::NothingToPost:
        ShowNoDataToSave(this);
        return true;
    case DepreciationPostResult::AlreadyPosted:
    case DepreciationPostResult::NotYetDue:
        // The month is no longer open: the grid cannot be posted under it.
        showMonthRefusal(this, result.status);
        return true;
    // Calculating the same month again is the way on, so this is the one outcome that switches
    // that button on here, while save() turns saving off.
    case DepreciationPostResult::Changed:
        ShowError(result.error, QString(), this);
        ShowSaveFailed(this);
        // The grid is out of date; the month can be calculated again.
        toolbarButton(QStringLiteral("balance"))->setEnabled(true);
        return true;
    // Leaves the switch for the shared error path, the only one after a post that returns false.
    case DepreciationPostResult::Failed:
        break;
    }
    ShowError(result.error, QString(), this);
    ShowSaveFailed(this);
    return false;
}

void frm_Bus_Balance::print()
{
    if (SSTab1->currentIndex() != 0)
        return;
    frm_Prt_PrintView view(this);
    // The preview is given the form's own grid, so it shows the rows last calculated even if
    // another month has been chosen since.
    view.inPPSpreadGrid = fpSpread1;
    view.inPPRptTitle = QStringLiteral("资产折旧报表");
    view.exec();
}

bool frm_Bus_Balance::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Enter on the numeric pad arrives with the keypad modifier. Without removing it, neither
    // comparison below would match that key.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Ctrl+Enter and Ctrl+End act as "save" and "exit", each only while that
    // button can be clicked.
    QString command;
    if (mods == Qt::ControlModifier && enter)
        command = QStringLiteral("save");
    else if (mods == Qt::ControlModifier && key->key() == Qt::Key_End)
        command = QStringLiteral("exit");
    if (!command.isEmpty()) {
        QAction* button = toolbarButton(command);
        // The action is triggered rather than calling save() or close() directly, so the shortcut
        // passes the same checks and exit question as a click.
        if (button->isEnabled() && Toolbar1->isEnabled() && !running_)
            button->trigger();
        // The key is swallowed even when the button is off, so that Ctrl+End does not reach a
        // combo box and change its entry.
        return true;
    }
    // A plain Enter moves on like Tab, but only from edit fields and combo boxes; other controls
    // receive the key as usual.
    if (enter && mods == Qt::NoModifier && (qobject_cast<QLineEdit*>(watched) || qobject_cast<QComboBox*>(watched))) {
        SendTab();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frm_Bus_Balance::closeEvent(QCloseEvent* event)
{
    // A run cannot be left half done: closing waits for its end, silently.
    if (running_) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void frm_Bus_Balance::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    centreProgress();
}

void frm_Bus_Balance::centreProgress()
{
    QWidget* panel = uclProgressWithCaption1;
    const int top = (height() - panel->height()) / 2;
    const int left = (width() - panel->width()) / 2;
    // With the form at 1040 x 640 and the panel at 420 x 90 the panel goes to 310, 275. When the
    // form is no larger than the panel in one direction, the old coordinate is kept there, so the
    // panel never gets a negative position from this.
    panel->move(left > 0 ? left : panel->x(), top > 0 ? top : panel->y());
}

} // namespace temvora
