// The keeper picker's type-ahead by pinyin initials, apart from any widget: the
// initials of every entry, the keys typed so far, the idle counter that clears
// them, and the last match. The picker feeds it key releases and timer ticks and
// carries out what it answers.
#pragma once

#include <QString>
#include <QStringList>

namespace temvora {

class PinyinTypeAhead {
public:
    // Key codes as the type-ahead sees them (Windows virtual-key numbers).
    static constexpr int KeyBackspace = 8;
    static constexpr int KeyEnter = 13;
    // What a key release asks of the picker.
    struct Action {
        enum Kind {
            None,    // nothing to do
            Show,    // open the list and bring entry `index` to the top; the choice stays
            Choose,  // choose the first entry named as entry `index`
        } kind = None;
        int index = -1;
    };

    // Builds the initials of every entry (the blank entry included); the last
    // match is forgotten, since its index belonged to the old list.
    void rebuild(const QStringList& names);

    // A released key (a code from keyCodeOf). Enter chooses the last match (the
    // blank entry 0 before any match); any other key is appended to the typed
    // text, which is then looked up.
    Action keyReleased(int keyCode);
    // One tick of the one-second timer: after three idle ticks the next clears
    // the typed text.
    void tick();

    // Index of the first entry whose initials begin with text (upper-cased), -1 none.
    int locate(const QString& text) const;

    const QStringList& pyIndex() const { return pyIndex_; }
    const QString& typedKeys() const { return typedKeys_; }
    int idleTicks() const { return idleTicks_; }
    int lastMatch() const { return lastMatch_; }

    // The code of a released Qt key: Enter and Return 13, Backspace 8, letters their
    // upper-case letter, digits their digit, and every other key a character that
    // no initials contain, so it spoils the typed text until the timer clears it.
    static int keyCodeOf(int qtKey);

private:
    QStringList pyIndex_;
    QString typedKeys_;
    int idleTicks_ = 0;
    int lastMatch_ = -1;
};

} // namespace temvora
