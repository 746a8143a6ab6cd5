// Type-ahead by pinyin initials.
#include "controls/PinyinTypeAhead.h"

#include "controls/PinyinInitials.h"

#include <Qt>

namespace temvora {

// Turns released keys into list positions by matching the typed text against each entry's
// initials. The names must come in list order, because the indexes answered later are positions in
// it. Key releases and timer ticks share the typed text and the idle count: a key restarts the
// count, and ticks without keys run it up until the text is dropped.
void PinyinTypeAhead::rebuild(const QStringList& names)
{
    pyIndex_.clear();
    pyIndex_.reserve(names.size());
    for (const QString& name : names)
        pyIndex_.append(PinyinInitials(name));
    lastMatch_ = -1;
}

PinyinTypeAhead::Action PinyinTypeAhead::keyReleased(int keyCode)
{
    idleTicks_ = 0;
    if (keyCode == KeyEnter) {
        if (pyIndex_.isEmpty())
            return {};
        return {Action::Choose, lastMatch_ >= 0 ? lastMatch_ : 0};
    }
    typedKeys_.append(QChar(char16_t(keyCode)));
    const int match = locate(typedKeys_);
    // A miss leaves lastMatch_ alone, so Enter still chooses the earlier hit.
    if (match < 0)
        return {};
    lastMatch_ = match;
    return {Action::Show, match};
}

void PinyinTypeAhead::tick()
{
    if (idleTicks_ >= 3) {
        idleTicks_ = 0;
        typedKeys_.clear();
    } else {
        ++idleTicks_;
    }
}

int PinyinTypeAhead::locate(const QString& text) const
{
    const QString wanted = text.toUpper();
    // List order decides between equal prefixes: with initials "ZS" and "ZL", "Z" finds the first
    // and "ZL" the second.
    for (int i = 0; i < pyIndex_.size(); ++i)
        if (pyIndex_[i].startsWith(wanted))
            return i;
    return -1;
}

int PinyinTypeAhead::keyCodeOf(int qtKey)
{
    if (qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter)
        return KeyEnter;
    if (qtKey == Qt::Key_Backspace)
        return KeyBackspace;
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey; // Qt's codes for these are their upper-case ASCII characters
    // These codes all lie below 'A' (65), so as characters they match no initial.
    switch (qtKey) {
    case Qt::Key_Tab: return 9;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Delete: return 46;
    default: return 0x7F; // no letter: never part of any initials
    }
}

} // namespace temvora
