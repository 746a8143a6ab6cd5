// Pinyin initials of a name, for the keeper picker's type-ahead: one upper-case
// letter per Chinese character of the first level of GB2312 (the level that is
// ordered by pinyin), found by the GBK code of the character.
#pragma once

#include <QString>

namespace temvora {

// The initials of text: for each character whose GBK code lies in the first-level
// range B0A1..D7F9, the letter of the pinyin range it falls in; every other
// character (single-byte letters and digits, symbols, second-level and extension
// characters, characters GBK cannot hold) adds nothing. May be shorter than text.
QString PinyinInitials(const QString& text);

// The letter of one GBK code, or a null QChar outside the first level.
QChar PinyinInitialOfCode(int gbkCode);

} // namespace temvora
