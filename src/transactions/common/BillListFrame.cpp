// The bill list frame.
#include "transactions/common/BillListFrame.h"

#include "controls/uclProgressOnlyCaption.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "core/ResText.h"
#include "formkit/FormKeys.h"
#include "formkit/GridTheme.h"
#include "formkit/KeyFilter.h"
#include "formkit/Theme.h"
#include "formkit/ToolbarMode.h"
#include "grid/SpreadGrid.h"
#include "grid/mod_SpreadGrid.h"
#include "security/Rights.h"
#include "terminal/StockCheckListWidgets.h"
#include "terminal/StockCheckWidgets.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace temvora {

// Builds and runs a bill list window from the data in its BillListKind. Toolbar clicks, shortcuts
// and double clicks on a row all end in press(), which answers a confirmed exit itself and hands
// the other keys to onButton(). The constructor makes the controls; finishLoad() comes after the
// member has placed its condition fields, since it applies language, rights, key filters and theme
// to the window as it then stands. The helpers for changing and deleting a bill work on the row
// given by activeRowOrFirst().
BillListFrame::BillListFrame(const BillListKind& kind, QWidget* parent) : QWidget(parent), kind_(kind)
{
    const BillWindowTop top = MakeBillWindowTop(this, kind.formName, kind.titleZh, kind.titleEn, kind.buttons,
                                                [this](const QString& key) { press(key); }, kind.conditionZh,
                                                kind.conditionEn, kind.resultZh, kind.resultEn, kind.gridName,
                                                kind.bannerZh, kind.bannerEn);
    Toolbar1 = top.toolbar;
    Label1 = top.heading;
    Frame1 = top.frame1;
    conditionGrid_ = top.fields;
    Frame2 = top.frame2;
    grid_ = top.grid;
    grid_->setOperationMode(OperationMode::SingleSelect);
    connect(grid_, &SpreadGrid::dblClick, this, [this](int, int row) {
        // Rows count from 1, so a click that reports row 0 opens nothing. The double click passes
        // the same test as a shortcut: where its button is hidden or disabled, it does nothing.
        const QString key = QString::fromLatin1(kind_.doubleClickButton);
        if (row > 0 && buttonLive(key))
            press(key);
    });
    auto* result = new QVBoxLayout(Frame2);
    result->addWidget(grid_);
    // The preview runs ahead of the focused field, so shortcuts work while the operator is typing
    // a condition.
    PreviewFormKeys(this, [this](QKeyEvent* event) { return formKey(event); });
    FocusFirstFieldWhenShown(this); // the first condition

    uclProgressOnlyCaption1 = HiddenProgress<uclProgressOnlyCaption>(this, "uclProgressOnlyCaption1");
    top.stack(this, {uclProgressOnlyCaption1});
}

void BillListFrame::finishLoad()
{
    ApplyLanguage(this);
    Label1->setText(BillBannerText(this, kind_.bannerZh, kind_.bannerEn));
    ApplyOperateAuth(this, QString::fromLatin1(kind_.rightsKey));
    // The tool tips come from the same table that formKey() matches against, so the key shown is
    // the key that works.
    for (const BillListShortcut& s : kind_.shortcuts)
        ShowKeyInToolTip(toolbarAction(QString::fromLatin1(s.button)), {s.key, s.modifiers, s.anyModifiers});
    InstallKeyFilters(this);
    ApplyFormTheme(this);
    SetFrameBackColor(Frame1);
    SetFrameBackColor(Frame2);
    SetGridTheme(grid_);
    resize(1000, 640);
}

QLineEdit* BillListFrame::conditionBox(const char* name) const
{
    // Frame1 owns the box, but no layout holds it yet; the caller has to place it.
    auto* box = new QLineEdit(Frame1);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// An empty result means the operator has already been told why, so the caller can simply stop.
QString BillListFrame::chosenBillId(int col) const
{
    const int row = activeRowOrFirst();
    if (row == 0) {
        ShowMessage(QStringLiteral("无数据可修改！"));
        return QString();
    }
    const QString billId = grid_->getText(col, row).trimmed();
    // A cell reading ID, as a heading would, is refused like a blank one.
    if (billId.isEmpty() || billId == QStringLiteral("ID")) {
        ShowMessage(QStringLiteral("No Information"));
        return QString();
    }
    return billId;
}

std::optional<QStringList> BillListFrame::readBillHeader(const QString& sql, const QString& billId)
{
    if (!MainConnection)
        return std::nullopt;
    // billId is passed as a bound value, so sql needs one placeholder for it and no quoted id.
    const Recordset rs = MainConnection->query(sql, {billId});
    // A failed query shows the database's error; a query that ran but found no row is reported
    // below as a record that may have been deleted.
    if (!rs.isOpen()) {
        ShowError(rs.error(), QString(), this);
        return std::nullopt;
    }
    if (rs.recordCount() == 0) {
        ShowMessage(Tr2("找到不到要修改的这条记录！请查看该条记录是否被删除！", "Can't Find This Record!"));
        return std::nullopt;
    }
    // Only the first record is read, and its texts keep the order of the SELECT's fields, so
    // callers pick them by position.
    QStringList header;
    for (int c = 0; c < rs.fieldCount(); ++c)
        header << rs.textAt(0, c);
    return header;
}

BillListFrame::DeleteChoice BillListFrame::confirmBillDelete(int col, const QString& billZh)
{
    DeleteChoice choice;
    const int row = activeRowOrFirst();
    if (row == 0) {
        ShowMessage(QStringLiteral("无数据可删除！"));
        return choice;
    }
    // Filled before the question, so it is set even when the operator declines; only row tells
    // whether to delete.
    choice.shown = grid_->getText(col, row);
    MessageRequest ask;
    ask.text = QStringLiteral("确认要删除单号为") + choice.shown + QStringLiteral("的") + billZh + QStringLiteral("吗？");
    ask.buttons = MsgButtons::YesNo;
    ask.icon = MsgIcon::Exclamation;
    ask.parent = this;
    // Without a connection even a Yes leaves row unset, so no deletion starts.
    if (ShowMessage(ask) == MsgResult::Yes && MainConnection)
        choice.row = row;
    return choice;
}

QAction* BillListFrame::toolbarAction(const QString& key) const
{
    return ToolbarButton(Toolbar1, key);
}

bool BillListFrame::buttonLive(const QString& key) const
{
    const QAction* a = toolbarAction(key);
    return a && a->isVisible() && a->isEnabled();
}

void BillListFrame::press(const QString& key)
{
    // The key is compared without regard to case, and the return stands outside the question, so
    // onButton() does not see exit even when the operator stays.
    if (kind_.confirmedExit && key.compare(QLatin1String("exit"), Qt::CaseInsensitive) == 0) {
        if (ConfirmExit(this))
            close();
        return;
    }
    onButton(key);
}

int BillListFrame::activeRowOrFirst() const
{
    // 0 is the callers' sign for an empty grid, which they test before reading a cell.
    if (grid_->maxRows() < 1)
        return 0;
    const int row = grid_->activeRow();
    // With 5 rows, an active row of 3 gives 3, while 0 or 7 falls back to 1.
    return row < 1 || row > grid_->maxRows() ? 1 : row;
}

void BillListFrame::exportGrid()
{
    uclProgressOnlyCaption1->setCaption(
        IsEnglish ? QStringLiteral("Now is Exporting data,please wait...") : QStringLiteral("正在导出数据，请稍候..."));
    uclProgressOnlyCaption1->show();
    // The export holds up the event loop, so the panel has to be painted now or it would stay
    // blank until the export ends.
    QApplication::processEvents();
    ExportSpreadToExcel(*grid_, true);
    QApplication::processEvents();
    uclProgressOnlyCaption1->hide();
}

bool BillListFrame::formKey(QKeyEvent* event)
{
    for (const BillListShortcut& s : kind_.shortcuts) {
        if (FormKey{s.key, s.modifiers, s.anyModifiers}.matches(event)) {
            const QString key = QString::fromLatin1(s.button);
            if (buttonLive(key))
                press(key);
            // The key counts as handled even when its button is not live, so it does not go on to
            // the focused field.
            return true;
        }
    }
    // Tested after the table, so a kind that lists Ctrl+End itself gets its own button instead of
    // exit.
    if (CtrlKey(Qt::Key_End).matches(event)) {
        press(QStringLiteral("exit"));
        return true;
    }
    return false;
}

void BillListFrame::keyPressEvent(QKeyEvent* event)
{
    // The form's own keys came first (formKey); Enter, which no field took, moves on.
    if (!HandleFormKeys(event, [this] { press(QStringLiteral("exit")); }))
        QWidget::keyPressEvent(event);
}

} // namespace temvora
