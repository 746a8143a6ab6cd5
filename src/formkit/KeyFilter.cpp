// The key filter: one rule judged on the text an edit would leave, applied through
// a validator on line edits and combo boxes and through a guard that takes back
// refused edits in multi-line boxes.
#include "formkit/KeyFilter.h"

#include "core/Gbk.h"
#include "core/Globals.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolTip>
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

// Says in the status line of the main window (the one the field's window belongs
// to, else the program's) that a paste was cut; without a main window, beside
// the field.
void tellCut(QWidget* field, int maxBytes)
{
    const QString text = IsEnglish
                           ? QStringLiteral("This field holds at most %1 bytes: the pasted text was cut to fit.").arg(maxBytes)
                           : QStringLiteral("该栏最多 %1 个字节，粘贴的内容已截断。").arg(maxBytes);
    QStatusBar* bar = nullptr;
    for (QWidget* w = field; w && !bar; w = w->parentWidget())
        if (auto* main = qobject_cast<QMainWindow*>(w))
            bar = main->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<QMainWindow*>(top); !bar && main && main->isVisible())
            bar = main->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly);
    if (bar)
        bar->showMessage(text, 10000);
    else
        QToolTip::showText(field->mapToGlobal(QPoint(0, field->height())), text, field);
}

// The edit a box takes in place of one refused for its length; nothing when the
// edit is refused whole. A paste of more than one character that had to be cut
// (or could not be taken at all) is told.
std::optional<FittedEdit> fitted(QWidget* field, int maxBytes, const QString& before, const QString& after)
{
    std::optional<FittedEdit> fit = FitEditToLimit(dataFieldOf(field), maxBytes, before, after);
    if (!fit)
        return std::nullopt;
    if (fit->offered > 1)
        tellCut(field, maxBytes);
    if (fit->text == before)
        return std::nullopt;
    return fit;
}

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

    State validate(QString& input, int& pos) const override
    {
        if (input == last_ || !edit_->isUndoAvailable())
            return Acceptable;
        const int maxBytes = lengthLimit_ ? maxBytesOf(control_) : 0;
        if (FilterKeyPress(dataFieldOf(control_), maxBytes, last_, input))
            return Acceptable;
        // The line edit takes a changed input as its text.
        const std::optional<FittedEdit> fit = fitted(control_, maxBytes, last_, input);
        if (!fit)
            return Invalid;
        input = fit->text;
        pos = fit->cursor;
        return Acceptable;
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
        int cursor = qMin(lastCursor_, int(last_.size()));
        if (const std::optional<FittedEdit> fit = fitted(edit_, maxBytesOf(edit_), last_, now)) {
            last_ = fit->text;
            cursor = fit->cursor;
        }
        restoring_ = true;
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

namespace {

// What an edit inserts: the part between the common beginning and the common end
// of the texts before and after it.
struct Insertion {
    qsizetype prefix = 0;
    qsizetype suffix = 0;
    QString text;
};

Insertion insertionOf(const QString& before, const QString& after)
{
    Insertion in;
    const qsizetype limit = qMin(before.size(), after.size());
    while (in.prefix < limit && before.at(in.prefix) == after.at(in.prefix))
        ++in.prefix;
    while (in.suffix < limit - in.prefix
           && before.at(before.size() - 1 - in.suffix) == after.at(after.size() - 1 - in.suffix))
        ++in.suffix;
    in.text = after.mid(in.prefix, after.size() - in.prefix - in.suffix);
    return in;
}

bool charactersAccepted(const QString& dataField, const QString& inserted, const QString& after)
{
    const InputClass cls = InputClassOf(dataField);
    for (QChar c : inserted)
        if (!charAccepted(cls, c))
            return false;
    return !(cls == InputClass::Decimal && inserted.contains(QLatin1Char('.')) && after.count(QLatin1Char('.')) > 1);
}

} // namespace

bool FilterKeyPress(const QString& dataField, int maxBytes, const QString& before, const QString& after)
{
    const Insertion in = insertionOf(before, after);
    if (in.text.isEmpty())
        return true; // a deletion
    if (maxBytes > 0 && GbkLength(after) > maxBytes)
        return false;
    return charactersAccepted(dataField, in.text, after);
}

std::optional<FittedEdit> FitEditToLimit(const QString& dataField, int maxBytes, const QString& before,
                                         const QString& after)
{
    if (maxBytes <= 0 || GbkLength(after) <= maxBytes)
        return std::nullopt;
    const Insertion in = insertionOf(before, after);
    if (in.text.isEmpty() || !charactersAccepted(dataField, in.text, after))
        return std::nullopt;
    const QString head = after.left(in.prefix);
    const QString tail = after.right(in.suffix);
    const QString kept = GbkLeft(in.text, maxBytes - GbkLength(head) - GbkLength(tail));
    FittedEdit fitted;
    fitted.text = head + kept + tail;
    fitted.cursor = int(head.size() + kept.size());
    fitted.offered = int(in.text.size());
    fitted.kept = int(kept.size());
    return fitted;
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
        // Tab moves on to the next field from a multi-line box too, so a form is
        // worked through by keyboard; a remark never holds a typed tab.
        plain->setTabChangesFocus(true);
        if (!hasFilter(plain))
            new TextEditGuard<QPlainTextEdit>(plain);
    } else if (auto* rich = qobject_cast<QTextEdit*>(control)) {
        rich->setTabChangesFocus(true);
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
