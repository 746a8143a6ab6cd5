// The Base64 coding in which the connection values of BarCode.wq are stored
// (RFC 4648 alphabet, "=" padding, one line). Text goes through its GBK bytes, so a
// Chinese character is coded as its two bytes. Decoding never fails: it is as
// lenient as the stored files have always been read.
#pragma once

#include <QByteArray>
#include <QString>

namespace temvora {

// The coding of the GBK bytes of text; empty text gives empty text.
QString Base64Encode(const QString& text);
// The text that the GBK bytes decoded from text make, up to its first NUL byte.
QString Base64Decode(const QString& text);

// The same codings on raw bytes, for binary values: no NUL cut, and the "=" that
// pad the last group give no bytes (elsewhere "=" counts as 0, as above).
QString Base64EncodeBytes(const QByteArray& bytes);
QByteArray Base64DecodeBytes(const QString& text);

} // namespace temvora
