// The date picker that takes typed dates.
#include "controls/TypedDateEdit.h"

#include "core/DateText.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

namespace temvora {

namespace {

// A text on its way to a date: digits with at most two separators between them.
bool partialDate(const QString& text)
{
    static const QRegularExpression partial(QStringLiteral("^[0-9]{0,8}$|^[0-9]{1,4}[-/.][0-9]{0,2}([-/.][0-9]{0,2})?$"));
    return partial.match(text.trimmed()).hasMatch();
}

bool typedDateKey(const QKeyEvent* event)
{
    const QString text = event->text();
    if (text.size() != 1 || (event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)))
        return false;
    const QChar c = text.at(0);
    return c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('/') || c == QLatin1Char('.');
}

} // namespace

TypedDateEdit::TypedDateEdit(QWidget* parent) : TypedDateEdit(QDate(2000, 1, 1), parent) {}

TypedDateEdit::TypedDateEdit(const QDate& date, QWidget* parent) : QDateEdit(date, parent)
{
    // The date is read from the text once it is whole: a text on its way, such as
    // "2026-1-1" on the way to "2026-1-15", is a date of its own, and taking it
    // would rewrite the text under the cursor and leave that date behind when the
    // text ends as no date.
    setKeyboardTracking(false);
    connect(this, &QAbstractSpinBox::editingFinished, this, [this] { fresh_ = true; });
}

void TypedDateEdit::focusInEvent(QFocusEvent* event)
{
    fresh_ = true;
    QDateEdit::focusInEvent(event);
}

void TypedDateEdit::keyPressEvent(QKeyEvent* event)
{
    if (!typedDateKey(event) || isReadOnly()) {
        QDateEdit::keyPressEvent(event);
        return;
    }
    // Digits and separators go into the text as typed (through the validator
    // below), not section by section; typing over the empty special value or a
    // whole selection starts the text afresh.
    QLineEdit* line = lineEdit();
    const QString before = line->text();
    if (fresh_ || (!specialValueText().isEmpty() && before == specialValueText()))
        line->selectAll();
    fresh_ = false;
    line->insert(event->text());
    // A key the text cannot take is the picker's own (a digit within a section).
    if (line->text() == before)
        QDateEdit::keyPressEvent(event);
}

QValidator::State TypedDateEdit::validate(QString& input, int& pos) const
{
    const QString special = specialValueText();
    if (!special.isEmpty() && input == special)
        return QValidator::Acceptable;
    const QDate typed = ParseDateText(input.trimmed());
    if (typed.isValid())
        return typed >= minimumDate() && typed <= maximumDate() ? QValidator::Acceptable : QValidator::Intermediate;
    if (partialDate(input))
        return QValidator::Intermediate;
    return QDateEdit::validate(input, pos);
}

void TypedDateEdit::fixup(QString& input) const
{
    // A text that is no date stays as it is, so the box goes back to the date it
    // showed. The picker's own mending would make a date of it: "2026-02-30" the
    // 28th, "2026-2-30" the 3rd.
    Q_UNUSED(input);
}

QDateTime TypedDateEdit::dateTimeFromText(const QString& text) const
{
    const QDate typed = ParseDateText(text.trimmed());
    if (typed.isValid())
        return QDateTime(typed, QTime(0, 0));
    return QDateEdit::dateTimeFromText(text);
}

} // namespace temvora
