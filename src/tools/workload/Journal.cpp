// The journals of a working day (see Journal.h).
#include "tools/workload/Journal.h"
#include "core/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace temvora::workload {

namespace {

// Writes and reads journals as text, one entry a line, its eleven fields separated by tabs.
// JournalWriter appends what FormatLine builds; ReadJournal cuts a file at its newlines and hands
// each line to ParseLine, which must take the fields in the order FormatLine wrote them. Escaping
// keeps tabs and newlines inside a field from being taken for separators. A new field needs a
// change in both functions and in this count.
constexpr int FieldCount = 11;

// Working on the UTF-8 bytes is sound because bytes of a multi-byte character never equal a tab,
// newline or backslash.
QByteArray escaped(const QString& text)
{
    QByteArray out;
    const QByteArray utf8 = text.toUtf8();
    out.reserve(utf8.size());
    for (const char c : utf8) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

QString unescaped(const QByteArray& field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        // A lone backslash at the end of a field has nothing to escape and is kept as it is.
        if (c != '\\' || i + 1 == field.size()) {
            out += c;
            continue;
        }
        const char n = field[++i];
        out += n == 't' ? '\t' : n == 'n' ? '\n' : n == 'r' ? '\r' : n;
    }
    return QString::fromUtf8(out);
}

// The letters are the values of EntryKind as written to the file. A new kind must be added here
// too, or ParseLine rejects its lines and ReadJournal drops them without an error.
bool knownKind(char c)
{
    return QByteArrayView("SBARFLMKDXCHW").contains(c);
}

} // namespace

// Wall-clock time since the epoch, so entries written by separate processes share one scale; 2 s
// and 500000 ns give 2000500.
qint64 NowMicros()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return qint64(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

QString Entry::value(const QString& key) const
{
    for (const QString& part : extra.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        // The first match wins and the value runs to the end of its part. A missing key gives a
        // null string, which ComputeFigures reads as 0 where it wants a number.
        if (eq > 0 && part.left(eq) == key)
            return part.mid(eq + 1);
    }
    return QString();
}

QString ExtraText(const std::vector<std::pair<QString, QString>>& values)
{
    QStringList parts;
    for (const auto& [key, value] : values) {
        QString v = value;
        // Separators inside a value are replaced for good, so "a;b=c" is read back as "a,b:c".
        // Keys are not treated and must contain neither sign.
        v.replace(QLatin1Char(';'), QLatin1Char(',')).replace(QLatin1Char('='), QLatin1Char(':'));
        parts << key + QLatin1Char('=') + v;
    }
    return parts.join(QLatin1Char(';'));
}

JournalWriter::~JournalWriter()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool JournalWriter::open(const QString& path, QString* error)
{
    // O_APPEND keeps the lines already in the file and puts each write at its end; O_CLOEXEC keeps
    // the descriptor out of programs this process starts.
    fd_ = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        *error = QStringLiteral("cannot open %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

bool JournalWriter::write(const Entry& entry)
{
    if (fd_ < 0)
        return false;
    // The newline marks the entry as complete: ReadJournal ignores a last line that lacks it.
    return WriteWholeToFd(fd_, FormatLine(entry) + '\n');
}

QByteArray FormatLine(const Entry& e)
{
    QByteArray line;
    line += char(e.kind);
    line += '\t' + QByteArray::number(e.station);
    line += '\t' + escaped(e.op);
    line += '\t' + escaped(e.what);
    line += '\t' + QByteArray::number(e.t0);
    line += '\t' + QByteArray::number(e.t1);
    line += '\t' + escaped(e.tag);
    line += '\t' + escaped(e.id);
    line += '\t' + escaped(e.assets.join(QLatin1Char(',')));
    line += '\t' + escaped(e.extra);
    line += '\t' + escaped(e.text);
    return line;
}

// On false the entry may already be partly filled, so the caller must discard it.
bool ParseLine(const QByteArray& line, Entry* e)
{
    const QList<QByteArray> f = line.split('\t');
    if (f.size() != FieldCount || f[0].size() != 1 || !knownKind(f[0][0]))
        return false;
    bool ok = true, okAll = true;
    e->kind = EntryKind(f[0][0]);
    e->station = f[1].toInt(&ok);
    okAll &= ok;
    e->op = unescaped(f[2]);
    e->what = unescaped(f[3]);
    e->t0 = f[4].toLongLong(&ok);
    okAll &= ok;
    e->t1 = f[5].toLongLong(&ok);
    okAll &= ok;
    e->tag = unescaped(f[6]);
    e->id = unescaped(f[7]);
    const QString assets = unescaped(f[8]);
    // Splitting an empty string would give a list with one empty asset, so no assets is handled
    // apart.
    e->assets = assets.isEmpty() ? QStringList() : assets.split(QLatin1Char(','));
    e->extra = unescaped(f[9]);
    e->text = unescaped(f[10]);
    return okAll;
}

bool ReadJournal(const QString& path, std::vector<Entry>* entries, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    const QByteArray all = file.readAll();
    qsizetype start = 0;
    while (start < all.size()) {
        const qsizetype end = all.indexOf('\n', start);
        if (end < 0)
            break; // a line its writer did not finish
        Entry e;
        if (ParseLine(all.mid(start, end - start), &e))
            entries->push_back(std::move(e));
        start = end + 1;
    }
    return true;
}

QString StationJournalPath(const QString& folder, int station)
{
    // Padded to two digits, so station 3 gives station-03.journal; ReadStationJournals finds the
    // files by this pattern, which run.journal does not match.
    return QDir(folder).filePath(QStringLiteral("station-%1.journal").arg(station, 2, 10, QLatin1Char('0')));
}

QString RunJournalPath(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("run.journal"));
}

// Entries are appended file by file in name order, keeping each file's line order, which
// ComputeFigures relies on. If one file cannot be read, those already appended remain; a folder
// without journals adds nothing and still returns true.
bool ReadStationJournals(const QString& folder, std::vector<Entry>* entries, QString* error)
{
    const QStringList names = QDir(folder).entryList({QStringLiteral("station-*.journal")}, QDir::Files, QDir::Name);
    for (const QString& name : names)
        if (!ReadJournal(QDir(folder).filePath(name), entries, error))
            return false;
    return true;
}

} // namespace temvora::workload
