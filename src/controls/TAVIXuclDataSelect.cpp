// The date box and its drop-down calendar.
#include "controls/TAVIXuclDataSelect.h"
#include "core/ResText.h"

#include "controls/ControlSupport.h"
#include "core/DateText.h"
#include "core/Dialect.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "formkit/KeyFilter.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace temvora {

namespace {
constexpr int kPickerWidth = 300;  // twips
constexpr int kOverlap = 10;       // the picker overlaps the text box by 10 twips
} // namespace

TAVIXuclDataSelect::TAVIXuclDataSelect(QWidget* parent)
    : QWidget(parent), txtDate_(new QLineEdit(this)), dtpDate_(new QToolButton(this)),
      popup_(new QFrame(this, Qt::Popup)), calendar_(new QCalendarWidget(popup_))
{
    // The host relabels a user control through ApplyLanguageToControl, never by walking into it.
    setProperty(UserControlProperty, true);
    setObjectName(QStringLiteral("TAVIXuclDataSelect"));
    txtDate_->setObjectName(QStringLiteral("txtDate"));
    // At most ten characters typed; a text the host writes is shown whole.
    txtDate_->setProperty("MaxLength", 10);
    InstallKeyFilter(txtDate_);
    setTyping(false);
    dtpDate_->setObjectName(QStringLiteral("dtpDate"));
    dtpDate_->setArrowType(Qt::DownArrow);
    dtpDate_->setFocusPolicy(Qt::NoFocus);
    setFocusProxy(txtDate_);

    popup_->setObjectName(QStringLiteral("dtpDatePopup"));
    popup_->setFrameShape(QFrame::Box);
    auto* layout = new QVBoxLayout(popup_);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(calendar_);
    calendar_->setObjectName(QStringLiteral("dtpDateCalendar"));
    calendar_->setGridVisible(true);

    connect(dtpDate_, &QToolButton::clicked, this, &TAVIXuclDataSelect::dropDown);
    connect(calendar_, &QCalendarWidget::clicked, this, &TAVIXuclDataSelect::pickDate);
    connect(calendar_, &QCalendarWidget::activated, this, &TAVIXuclDataSelect::pickDate);
    // A date typed by the operator is checked as the box is left, so a mistake is
    // seen while it can still be mended; the text itself stays as typed.
    connect(txtDate_, &QLineEdit::editingFinished, this, [this] {
        if (Enabled())
            checkDate(true);
    });

    const QDate start = ParseDateText(txtDate_->text());
    pickerValue_ = start.isValid() ? QDateTime(start, QTime(0, 0)) : QDateTime::currentDateTime();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    resize(sizeHint());
}

TAVIXuclDataSelect::~TAVIXuclDataSelect() = default;

QString TAVIXuclDataSelect::text() const
{
    text_ = txtDate_->text();
    return text_;
}

void TAVIXuclDataSelect::setText(const QString& text)
{
    text_ = text;
    txtDate_->setText(text);
    const QDate date = ParseDateText(text);
    pickerValue_ = date.isValid() ? QDateTime(date, QTime(0, 0)) : QDateTime::currentDateTime();
}

TAVIXuclDataSelect::DateState TAVIXuclDataSelect::dateState() const
{
    const QString shown = text();
    if (shown.trimmed().isEmpty())
        return DateState::Empty;
    return ParseDateText(shown).isValid() ? DateState::Valid : DateState::Invalid;
}

QDate TAVIXuclDataSelect::date() const
{
    return ParseDateText(text());
}

QString TAVIXuclDataSelect::notADateMessage(const QString& text)
{
    return IsEnglish
               ? QStringLiteral("\"%1\" is not a date. Please enter a date such as 2024-1-5.").arg(text)
               : QStringLiteral("“%1”不是有效的日期，请输入如 2024-1-5 的日期！").arg(text);
}

bool TAVIXuclDataSelect::sqlValue(QVariant* value, bool showMessage) const
{
    if (MainConnection)
        return sqlValue(MainConnection->dialect(), value, showMessage);
    return sqlValue(Dialect(IsAccess ? Engine::Sqlite : Engine::Postgres), value, showMessage);
}

bool TAVIXuclDataSelect::checkDate(bool showMessage) const
{
    if (dateState() != DateState::Invalid)
        return true;
    if (showMessage)
        ShowMessage(notADateMessage(text()));
    return false;
}

bool TAVIXuclDataSelect::sqlValue(const Dialect& dialect, QVariant* value, bool showMessage) const
{
    switch (dateState()) {
    case DateState::Empty:
        *value = QVariant(QMetaType(QMetaType::QString));
        return true;
    case DateState::Valid:
        *value = dialect.dateParam(date());
        return true;
    case DateState::Invalid:
        break;
    }
    return checkDate(showMessage);
}

bool TAVIXuclDataSelect::Enabled() const
{
    return txtDate_->isEnabled() && !txtDate_->isReadOnly();
}

void TAVIXuclDataSelect::setTyping(bool on)
{
    // A box that only takes picked dates is read-only rather than disabled: the
    // date it shows is live (the drop-down changes it) and must not look greyed.
    // It keeps out of the focus chain as a disabled box does.
    txtDate_->setReadOnly(!on);
    txtDate_->setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
}

void TAVIXuclDataSelect::setEnabled(bool enabled)
{
    // Only the two inner controls: disabling the whole widget through QWidget
    // greys both as well, and enabling it again restores what was set here.
    setTyping(enabled);
    txtDate_->setEnabled(enabled);
    dtpDate_->setEnabled(enabled);
}

void TAVIXuclDataSelect::dropDown()
{
    calendar_->setSelectedDate(pickerValue_.date());
    popup_->adjustSize();
    popup_->move(mapToGlobal(QPoint(0, height())));
    popup_->show();
    calendar_->setFocus();
}

void TAVIXuclDataSelect::pickDate(const QDate& date)
{
    popup_->hide();
    if (!date.isValid())
        return;
    pickerValue_ = QDateTime(date, pickerValue_.time());
    text_ = date.toString(QStringLiteral("yyyy-M-d"));
    txtDate_->setText(text_);
}

bool TAVIXuclDataSelect::isDroppedDown() const
{
    return popup_->isVisible();
}

QSize TAVIXuclDataSelect::sizeHint() const
{
    return {Twips(2580), Twips(345)};
}

void TAVIXuclDataSelect::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int pickerWidth = Twips(kPickerWidth);
    const int boxWidth = std::max(0, width() - pickerWidth);
    const int boxHeight = std::max(0, height() - Twips(50));
    txtDate_->setGeometry(0, 0, boxWidth, boxHeight);
    dtpDate_->setGeometry(boxWidth - Twips(kOverlap), 0, pickerWidth, boxHeight);
}

} // namespace temvora
