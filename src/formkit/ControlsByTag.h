// Tag words: a control's dynamic property "Tag" holds words each closed by a
// vertical bar ("#width|save|enabled|temp|"). SetControlsByTag enables or clears
// every control of a form that carries a word; the forms use "|enabled|" for the
// fields that are open only while adding or editing and "|temp|" for the fields
// cleared when a new record starts.
#pragma once

#include <QColor>
#include <QString>

class QWidget;

namespace temvora {

// The background of a text or combo box that SetControlsByTag has disabled.
inline const QColor LockedFieldColor = QColor(224, 224, 224);

// The control's Tag text ("" without one).
QString TagOf(const QWidget* control);
// Whether tag carries word, bars included ("|temp|"): plain case-sensitive
// containment, so "...|enabled" without its closing bar does not count.
bool TagHasWord(const QString& tag, const QString& word);

enum TagAction : int {
    TagEnable = 1,  // enabled state (and, for text and combo boxes, their background)
    TagClear = 2,   // empty text, no selection, the current date and time
};

// Walks every control of form (frames and pages included, in creation order) and
// treats those whose Tag carries word:
//  action 1: sets the enabled state to enabled; a text or combo box also takes
//            the normal field background when enabled, LockedFieldColor when not;
//  action 2: a text box is emptied, a combo box with entries loses its selection
//            (one without entries is left alone), a date or time box is set to now;
//            other controls are left as they are.
// True when the walk of action 1 or 2 completed; any other action does nothing and
// gives false.
bool SetControlsByTag(QWidget* form, int action, const QString& word, bool enabled = true);

} // namespace temvora
