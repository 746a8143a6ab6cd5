// The date box: a text box holding a date as text, with a drop-down calendar at
// its right-hand end. Hosts show and take the date as text through text(); what
// goes to the database is taken through sqlValue(), which hands over a date value
// (never the text) and refuses a typed text that is not a date, with a message.
//
// The box starts as the designs have it: the text box closed to typing, the
// drop-down enabled, so the operator can pick a date but not type one until the
// host writes setEnabled(true). While the drop-down works the date is shown in
// the live colours; setEnabled(false), or a disabled ancestor, greys both.
#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QWidget>

class QCalendarWidget;
class QFrame;
class QLineEdit;
class QToolButton;

namespace temvora {

class Dialect;

class TAVIXuclDataSelect : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)

public:
    explicit TAVIXuclDataSelect(QWidget* parent = nullptr);
    ~TAVIXuclDataSelect() override;

    // --- the text ------------------------------------------------------------------
    // What the box shows now, typed text included.
    QString text() const;
    // Shows the text unchanged; the drop-down opens on that date when the text is
    // a date, otherwise (the empty text included) on the present date and time.
    void setText(const QString& text);

    // --- the date for the database ---------------------------------------------------
    enum class DateState { Empty, Valid, Invalid };
    DateState dateState() const;
    // The date shown (read as ParseDateText reads dates), or an invalid QDate when
    // the box is empty or not a date.
    QDate date() const;
    // The value to bind for a date column: NULL for an empty box, the date as
    // Dialect::dateParam gives it for a date. For a text that is not a date the
    // operator is told (when showMessage) and false is returned; *value is then
    // left alone, so nothing is stored.
    bool sqlValue(const Dialect& dialect, QVariant* value, bool showMessage = true) const;
    // The same in the dialect of MainConnection.
    bool sqlValue(QVariant* value, bool showMessage = true) const;
    // True when the box is empty or holds a date; otherwise tells the operator
    // (when showMessage) and gives false.
    bool checkDate(bool showMessage = true) const;

    // --- enabled state ---------------------------------------------------------------
    // Whether the text box takes typing.
    bool Enabled() const;
    // Enables or disables the text box and the drop-down together (hides
    // QWidget::setEnabled, which greys the whole control).
    void setEnabled(bool enabled);

    // --- the drop-down ---------------------------------------------------------------
    // The value the drop-down holds and opens on.
    QDateTime pickerValue() const { return pickerValue_; }
    // Opens the calendar on pickerValue().
    void dropDown();
    // A day chosen in the calendar: the calendar closes and the box shows the day
    // as "2024-1-5", whatever it held before.
    void pickDate(const QDate& date);
    bool isDroppedDown() const;
    QCalendarWidget* calendar() const { return calendar_; }

    QSize sizeHint() const override;

    // The message shown for a text that is not a date, in the interface language.
    static QString notADateMessage(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setTyping(bool on);

    QLineEdit* txtDate_;
    QToolButton* dtpDate_;
    QFrame* popup_;
    QCalendarWidget* calendar_;
    mutable QString text_;
    QDateTime pickerValue_;
};

} // namespace temvora
