// The key filter: one rule judged on the text an edit would leave, applied through
// a validator on line edits and combo boxes and through a guard that takes back
// refused edits in multi-line boxes.
#include "formkit/KeyFilter.h"

#include "core/Gbk.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextEdit>
#include <QValidator>

namespace temvora {

namespace {

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

bool charAccepted(InputClass cls, QChar c)
{
    switch (cls) {
    case InputClass::Any: return true;
    case InputClass::Decimal: return isDigit(c) || c == QLatin1Char('.');
    case InputClass::Digits: return isDigit(c);
    case InputClass::Signed: return isDigit(c) || c == QLatin1Char('-');
    case InputClass::NoPunctuation:
        return c != QLatin1Char('\'') && c != QLatin1Char('.') && c != QLatin1Char(',') && c != QLatin1Char(';');
    case InputClass::NoApostrophe: return c != QLatin1Char('\'');
    }
    return true;
}

QString dataFieldOf(const QWidget* w) { return w->property("DataField").toString(); }
int maxBytesOf(const QWidget* w) { return w->property("MaxLength").toInt(); }

// Judges line-edit changes. Text a program sets (setText, a combo box changing its
// item) is recognised by the empty undo history that such a set leaves, and is
// never refused: a refused set would leave the line edit believing its input
// invalid, which silences its editing signals.
class KeyFilterValidator : public QValidator {
public:
    KeyFilterValidator(QWidget* control, QLineEdit* edit, bool lengthLimit)
        : QValidator(edit), control_(control), edit_(edit), lengthLimit_(lengthLimit), last_(edit->text())
    {
        setObjectName(QStringLiteral("KeyFilter"));
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& t) { last_ = t; });
    }

    State validate(QString& input, int&) const override
    {
        if (input == last_ || !edit_->isUndoAvailable())
            return Acceptable;
        const int maxBytes = lengthLimit_ ? maxBytesOf(control_) : 0;
        return FilterKeyPress(dataFieldOf(control_), maxBytes, last_, input) ? Acceptable : Invalid;
    }

private:
    QWidget* control_;
    QLineEdit* edit_;
    bool lengthLimit_;
    QString last_;
};

// Multi-line boxes have no validator: a refused edit is taken back at once, with the
// cursor where it stood.
template <class Edit>
class TextEditGuard : public QObject {
public:
    explicit TextEditGuard(Edit* edit) : QObject(edit), edit_(edit), last_(edit->toPlainText())
    {
        setObjectName(QStringLiteral("KeyFilter"));
        connect(edit, &Edit::textChanged, this, &TextEditGuard::check);
        connect(edit, &Edit::cursorPositionChanged, this, [this] {
            if (!restoring_)
                lastCursor_ = edit_->textCursor().position();
        });
    }

private:
    void check()
    {
        if (restoring_)
            return;
        const QString now = edit_->toPlainText();
        if (now == last_)
            return;
        if (!edit_->document()->isUndoAvailable()
            || FilterKeyPress(dataFieldOf(edit_), maxBytesOf(edit_), last_, now)) {
            last_ = now;
            return;
        }
        restoring_ = true;
        const int cursor = qMin(lastCursor_, int(last_.size()));
        edit_->setPlainText(last_);
        QTextCursor c = edit_->textCursor();
        c.setPosition(cursor);
        edit_->setTextCursor(c);
        restoring_ = false;
    }

    Edit* edit_;
    QString last_;
    int lastCursor_ = 0;
    bool restoring_ = false;
};

bool hasFilter(const QObject* o)
{
    for (const QObject* c : o->children())
        if (c->objectName() == QLatin1String("KeyFilter"))
            return true;
    return false;
}

} // namespace

InputClass InputClassOf(const QString& dataField)
{
    if (dataField.isEmpty())
        return InputClass::Any;
    switch (dataField.at(0).unicode()) {
    case '1':
    case '3': return InputClass::Decimal;
    case '2':
    case '4': return InputClass::Digits;
    case '6': return InputClass::Signed;
    case '7': return InputClass::NoPunctuation;
    default: return InputClass::NoApostrophe;
    }
}

bool FilterKeyPress(const QString& dataField, int maxBytes, const QString& before, const QString& after)
{
    // The inserted part: what lies between the common beginning and the common end.
    const qsizetype limit = qMin(before.size(), after.size());
    qsizetype prefix = 0;
    while (prefix < limit && before.at(prefix) == after.at(prefix))
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < limit - prefix && before.at(before.size() - 1 - suffix) == after.at(after.size() - 1 - suffix))
        ++suffix;
    const QString inserted = after.mid(prefix, after.size() - prefix - suffix);
    if (inserted.isEmpty())
        return true; // a deletion

    if (maxBytes > 0 && GbkLength(after) > maxBytes)
        return false;

    const InputClass cls = InputClassOf(dataField);
    for (QChar c : inserted)
        if (!charAccepted(cls, c))
            return false;
    if (cls == InputClass::Decimal && inserted.contains(QLatin1Char('.')) && after.count(QLatin1Char('.')) > 1)
        return false;
    return true;
}

void InstallKeyFilter(QWidget* control)
{
    if (!control)
        return;
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        // The line edit inside a combo box is filtered through its combo box; the one
        // inside a spin or date box keeps that box's own validator.
        if (qobject_cast<QComboBox*>(edit->parentWidget()) || qobject_cast<QAbstractSpinBox*>(edit->parentWidget())
            || hasFilter(edit))
            return;
        edit->setValidator(new KeyFilterValidator(edit, edit, true));
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        if (!combo->isEditable() || !combo->lineEdit() || hasFilter(combo->lineEdit()))
            return;
        combo->setValidator(new KeyFilterValidator(combo, combo->lineEdit(), false));
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
        if (!hasFilter(plain))
            new TextEditGuard<QPlainTextEdit>(plain);
    } else if (auto* rich = qobject_cast<QTextEdit*>(control)) {
        if (!hasFilter(rich))
            new TextEditGuard<QTextEdit>(rich);
    }
}

void InstallKeyFilters(QWidget* form)
{
    if (!form)
        return;
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QPlainTextEdit*>(w)
            || qobject_cast<QTextEdit*>(w))
            InstallKeyFilter(w);
    }
}

} // namespace temvora
