/*
 * Runs a short Python script over a file and turns the JSON it prints into lines of decoded text
 * with their byte lengths. Bytes in memory take the same path by way of a temporary file, and the
 * field check decodes both sides of a cut through it. A failed run leaves readable false, so
 * callers test that before the lines.
 */
#include "GbkChecker.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryFile>

namespace temvora::test {

namespace {
// Splitting "a\r\n" gives "a" and an empty part, so the last part is dropped when the data ends in
// CR LF. Only the pair splits: a lone CR or LF stays inside its line.
const char Script[] = R"PY(
import codecs, json, sys
data = open(sys.argv[1], 'rb').read()
parts = data.split(b'\r\n')
ends = data.endswith(b'\r\n')
if ends:
    parts = parts[:-1]
out = {'ends': ends, 'lines': []}
for p in parts:
    try:
        out['lines'].append({'n': len(p), 't': codecs.decode(p, 'gbk', 'strict'), 'ok': True})
    except UnicodeDecodeError:
        out['lines'].append({'n': len(p), 't': '', 'ok': False})
sys.stdout.write(json.dumps(out))
)PY";
} // namespace

GbkFile ReadGbkFile(const QString& path)
{
    GbkFile file;
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(Script), path});
    if (!python.waitForFinished(20000) || python.exitCode() != 0) {
        file.error = QString::fromUtf8(python.readAllStandardError());
        return file;
    }
    const QJsonObject root = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    file.readable = true;
    file.endsWithCrLf = root.value(QStringLiteral("ends")).toBool();
    for (const QJsonValue& v : root.value(QStringLiteral("lines")).toArray()) {
        const QJsonObject o = v.toObject();
        file.lines.push_back({o.value(QStringLiteral("n")).toInt(), o.value(QStringLiteral("t")).toString(),
                              o.value(QStringLiteral("ok")).toBool()});
    }
    return file;
}

GbkFile ReadGbkBytes(const QByteArray& bytes)
{
    QTemporaryFile temp;
    if (!temp.open() || temp.write(bytes) != bytes.size() || !temp.flush()) {
        GbkFile file;
        file.error = QStringLiteral("cannot write a temporary file");
        return file;
    }
    return ReadGbkFile(temp.fileName());
}

// For startByte 31 the line is cut into its first 30 bytes and the rest. A cut through a
// double-byte character leaves a lone lead byte in front, which strict decoding refuses.
QString GbkFieldAtByte(const QByteArray& line, const QString& field, int startByte)
{
    const GbkFile before = ReadGbkBytes(line.left(startByte - 1));
    const GbkFile from = ReadGbkBytes(line.mid(startByte - 1));
    if (!before.readable || !from.readable)
        return before.error + from.error;
    if (before.lines.size() != 1 || !before.lines[0].ok)
        return QStringLiteral("the bytes before %1 do not decode whole").arg(startByte);
    if (from.lines.size() != 1 || !from.lines[0].ok || !from.lines[0].text.startsWith(field))
        return QStringLiteral("from byte %1: \"%2\"").arg(startByte).arg(from.lines.empty() ? QString() : from.lines[0].text);
    return QString();
}

} // namespace temvora::test
