// Code page 936 (GBK): every fixed-width field, byte-length check and terminal
// file goes through here. Characters GBK cannot hold become one "?" byte each, as
// the Windows conversion does; cuts never split a double-byte character.
#pragma once

#include <QByteArray>
#include <QString>

namespace temvora {

QByteArray GbkEncode(const QString& text);
// Bytes that are not valid GBK become "?" (an orphan lead byte, a bad trail).
QString GbkDecode(const QByteArray& bytes);
// Length of the text in GBK bytes (every byte counts, control characters too).
int GbkLength(const QString& text);
// The longest beginning of text whose GBK form has at most maxBytes bytes.
QString GbkLeft(const QString& text, int maxBytes);
// Cut to at most width bytes on a character boundary, then padded with blanks to
// exactly width bytes (as GBK bytes).
QByteArray GbkFixed(const QString& text, int width);
// The same as text: GbkDecode(GbkFixed(text, width)).
QString GbkPad(const QString& text, int width);
// True when the text holds a character that takes two GBK bytes.
bool GbkHasDoubleByte(const QString& text);
// The GBK code of one character: 0..0x7F for ASCII, 0x8140..0xFEFE for a
// double-byte character, -1 when GBK cannot hold it.
int GbkCode(QChar c);

} // namespace temvora
