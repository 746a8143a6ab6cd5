// The two rules of the numeric input box, as pure functions of the text: which
// typed characters may enter, and how the box's text is rewritten after a change
// (a minus sign only first, one decimal point, no leading zeros on whole numbers).
#pragma once

#include "numinput/TiddexExport.h"

#include <QChar>
#include <QString>

namespace temvora::numinput {

// Digits, ".", "-" and Backspace (code 8) may be typed; every other character,
// Enter and the control characters of Ctrl+C/V/X/Z included, is discarded.
TIDDEX_EXPORT bool NumberKeyAllowed(QChar ch);

// One pass of the rewrite: trim; a leading minus kept alone in front (a point
// right behind it leaves a lone minus), other minus signs dropped; every point
// after the first dropped; a whole number starting with 0 becomes "0" ("-0" with
// a minus). Letters and other characters are kept: only typing is filtered.
TIDDEX_EXPORT QString NormaliseNumberTextOnce(const QString& text);

// The text the box shows: what the pass repeated until the text stops changing
// gives, as the box's own change notifications repeat it ("--.5" gives "-"),
// found in one pass over the text.
TIDDEX_EXPORT QString NormaliseNumberText(const QString& text);

} // namespace temvora::numinput
