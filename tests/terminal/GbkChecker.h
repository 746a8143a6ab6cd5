// Reads a terminal file with Python's own GBK codec, which nobody here wrote, so
// a fixed-width writer cannot agree with itself by mistake.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace temvora::test {

struct GbkLine {
    int bytes = 0;      // length in bytes, without the CR LF
    QString text;       // decoded strictly; empty with ok false when not valid GBK
    bool ok = false;
};

struct GbkFile {
    bool readable = false;  // python ran and read the file
    bool endsWithCrLf = false;
    std::vector<GbkLine> lines;
    QString error;
};

// The file split at CR LF, each line decoded by Python's "gbk" codec in strict mode.
GbkFile ReadGbkFile(const QString& path);
// The same for bytes in memory.
GbkFile ReadGbkBytes(const QByteArray& bytes);

// Where a field of a fixed-width GBK line begins: "" when the bytes before
// startByte (1-based) decode whole and the text from there begins with field;
// otherwise what was read instead.
QString GbkFieldAtByte(const QByteArray& line, const QString& field, int startByte);

} // namespace temvora::test
