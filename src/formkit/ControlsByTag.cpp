// Enabling and clearing the controls of a form by the words of their tags.
#include "formkit/ControlsByTag.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace temvora {

namespace {

bool isTextBox(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w)
        || qobject_cast<const QTextEdit*>(w);
}

// The colour goes into all three palette groups because a locked control paints from the Disabled
// group and an open one from Active or Inactive.
void setFieldBackground(QWidget* w, bool enabled)
{
    QPalette p = w->palette();
    // The normal colour comes from the application palette for this kind of widget, since the
    // widget's own palette may still hold LockedFieldColor from an earlier lock.
    const QColor c = enabled ? QApplication::palette(w).color(QPalette::Active, QPalette::Base) : LockedFieldColor;
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(g, QPalette::Base, c);
    w->setPalette(p);
}

void clearControl(QWidget* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->clear();
    else if (auto* e = qobject_cast<QPlainTextEdit*>(w))
        e->clear();
    else if (auto* e = qobject_cast<QTextEdit*>(w))
        e->clear();
    else if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (c->count() > 0)
            c->setCurrentIndex(-1);
    } else if (auto* d = qobject_cast<QDateTimeEdit*>(w))
        d->setDateTime(QDateTime::currentDateTime());
}

} // namespace

QString TagOf(const QWidget* control)
{
    return control ? control->property("Tag").toString() : QString();
}

bool TagHasWord(const QString& tag, const QString& word)
{
    // QString::contains finds an empty string in every text, so without the first test an empty
    // word would select every control.
    return !word.isEmpty() && tag.contains(word, Qt::CaseSensitive);
}

bool SetControlsByTag(QWidget* form, int action, const QString& word, bool enabled)
{
    // The action is checked before the form, so an unknown action gives false even without a form,
    // while a valid action on a null form gives true.
    if (action != TagEnable && action != TagClear)
        return false;
    if (!form)
        return true;
    // The search is recursive but leaves out form itself, so a Tag on the form has no effect here.
    const QList<QWidget*> controls = form->findChildren<QWidget*>();
    for (QWidget* w : controls) {
        if (!TagHasWord(TagOf(w), word))
            continue;
        if (action == TagEnable) {
            w->setEnabled(enabled);
            if (isTextBox(w) || qobject_cast<QComboBox*>(w))
                setFieldBackground(w, enabled);
        } else {
            clearControl(w);
        }
    }
    return true;
}

} // namespace temvora
