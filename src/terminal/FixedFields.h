// Fixed-width GBK fields: every file exchanged with the handheld terminal is a run
// of records read by byte position in GBK, and several printouts align their
// columns the same way. A double-byte character takes two bytes; a cut never
// leaves half of one, and a padded field is exactly its width in bytes.
#pragma once

#include <QString>

namespace temvora {

// The nine fields of one asset line of the terminal's asset lists, already padded
// by their writers (10, 20, 50, 20, 20, 20, 20, 10 and 2 bytes: 172 in all).
struct TerminalAssetLine {
    QString fAssetID;
    QString fBarcode;
    QString fModSpec;
    QString fSerial;
    QString fKeeperName;
    QString fStoreSiteName;
    QString fDepartName;
    QString fOrderDate;
    QString fFixYears;
};

// The text left-aligned in exactly width GBK bytes: padded with blanks, or cut on
// a character boundary with one blank where a double-byte character would split.
// The text is not trimmed.
QString FixLenB(const QString& text, int width);

// The first width GBK bytes of the text. Where the cut falls inside a double-byte
// character: mode 0 keeps its lone first byte (shown as "?"), 1 keeps the whole
// character (one byte more), 2 drops it (one byte less), 3 drops it and adds a
// blank (exactly width bytes); any other mode gives the empty text.
QString CutLenB(const QString& text, int width, int mode);

// The trimmed text padded with blanks to width GBK bytes, or cut to width bytes on
// a character boundary (then padded), so the field never runs wider than width.
QString FixLen(const QString& text, int width);

// The leading characters of the text whose width (2 for a double-byte character,
// 1 otherwise) first reaches width; a double-byte character that crosses the
// limit stays, so the result can be width + 1 wide. The whole text when shorter.
QString LeftByWidth(const QString& text, int width);

// The nine fields joined in their order, without separators.
QString JoinFields9(const TerminalAssetLine& line);

// The text as a field of a terminal file holds it: every control character (a
// line break, a tab, any other C0 or C1 code, DEL) becomes one blank. The
// terminal reads its files a line at a time by byte position, so a line break
// inside a name would cut that record in two and shift every one after it.
// Writers apply it before a field is trimmed, padded or cut to its width.
QString TerminalFieldText(const QString& text);

} // namespace temvora
