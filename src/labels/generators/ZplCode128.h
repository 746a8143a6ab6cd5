// The field data of a ZPL Code 128 barcode in ^BC's default mode: subset B for
// text, subset C for runs of digits, with the invocation codes of the symbology.
#pragma once

#include <QString>

namespace temvora::labels {

// Builds the data: ">:" or ">;" to start in subset B or C, ">5" to change from B
// to C and ">6" from C to B; a >, ^ or ~ of the content is written with its own
// invocation code (">0", "><", ">="), so no character of the content starts a
// command or a subset change. False when the content holds a character subset B
// cannot encode (control characters, anything beyond ASCII).
bool BuildZplCode128Data(const QString& content, QString* data);

} // namespace temvora::labels
