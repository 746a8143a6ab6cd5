// The INI reader and writer. A file is taken as lines of bytes with their own line
// endings; each line is classified (blank, section header, key line, other) by a
// scan that steps over GBK double-byte characters, so a trail byte that happens to
// be "=", "[" or "]" never splits a name. A write edits the list of lines and puts
// it back together unchanged elsewhere. A file that starts with the UTF-8 byte
// order mark (a settings file saved by a Unicode editor) is read and written as
// UTF-8 instead of GBK, and its first section is still found.
#include "core/IniFile.h"

#include "core/Gbk.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace temvora {

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

struct Line {
    QByteArray text; // without its line ending
    QByteArray eol;  // "\r\n", "\n", or empty for a last line without one
};

enum class LineKind { Blank, Section, Key, Other };

struct Parsed {
    LineKind kind = LineKind::Other;
    QByteArray name;     // section or key name, trimmed
    int valueStart = 0;  // key lines: the value, trimmed, as byte offsets in text
    int valueEnd = 0;
};

struct IniText {
    QList<Line> lines;
    bool utf8 = false;
};

bool isIniBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Bytes a character of the text takes at i: 2 for a GBK double-byte character.
// UTF-8 continuation bytes never look like ASCII, so UTF-8 steps bytewise.
int charStep(const QByteArray& b, int i, bool utf8)
{
    return (!utf8 && quint8(b[i]) >= 0x81 && i + 1 < b.size()) ? 2 : 1;
}

// True when b[from, to) is clean text: no control bytes other than blanks, and
// valid GBK (or valid UTF-8 in a UTF-8 file).
bool isCleanText(const QByteArray& b, int from, int to, bool utf8)
{
    for (int i = from; i < to; ++i) {
        const quint8 c = quint8(b[i]);
        if ((c < 0x20 && !isIniBlank(char(c))) || c == 0x7F)
            return false;
    }
    if (utf8) {
        QStringDecoder dec(QStringDecoder::Utf8);
        (void)QString(dec.decode(QByteArrayView(b.constData() + from, to - from)));
        return !dec.hasError();
    }
    for (int i = from; i < to;) {
        const quint8 c = quint8(b[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        if (c == 0x80 || c == 0xFF || i + 1 >= to)
            return false;
        const quint8 t = quint8(b[i + 1]);
        if (t < 0x40 || t == 0x7F || t == 0xFF)
            return false;
        i += 2;
    }
    return true;
}

void trim(const QByteArray& b, int& from, int& to)
{
    while (from < to && isIniBlank(b[from]))
        ++from;
    while (to > from && isIniBlank(b[to - 1]))
        --to;
}

// Classifies one line. utf8 selects the file's encoding; bomHere marks the first
// line of a UTF-8 file, whose mark is not part of the text.
Parsed classify(const QByteArray& text, bool utf8, bool bomHere)
{
    Parsed p;
    int s = bomHere ? int(kUtf8Bom.size()) : 0;
    int e = int(text.size());
    trim(text, s, e);
    if (s >= e) {
        p.kind = LineKind::Blank;
        return p;
    }
    if (!isCleanText(text, s, e, utf8) || text[s] == ';')
        return p; // garbled line or comment
    if (text[s] == '[') {
        int close = -1;
        for (int i = s + 1; i < e; i += charStep(text, i, utf8))
            if (text[i] == ']')
                close = i;
        if (close < 0)
            return p;
        int ns = s + 1, ne = close;
        trim(text, ns, ne);
        p.kind = LineKind::Section;
        p.name = text.mid(ns, ne - ns);
        return p;
    }
    int eq = -1;
    for (int i = s; i < e; i += charStep(text, i, utf8)) {
        if (text[i] == '=') {
            eq = i;
            break;
        }
    }
    if (eq < 0)
        return p;
    int ns = s, ne = eq;
    trim(text, ns, ne);
    if (ns >= ne)
        return p; // "=value": no name to ask for
    int vs = eq + 1, ve = e;
    trim(text, vs, ve);
    p.kind = LineKind::Key;
    p.name = text.mid(ns, ne - ns);
    p.valueStart = vs;
    p.valueEnd = ve;
    return p;
}

// Names match without regard to ASCII case; double-byte characters match exactly.
bool sameName(const QByteArray& a, const QByteArray& b, bool utf8)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size();) {
        const int step = charStep(a, i, utf8);
        if (step == 2) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1])
                return false;
        } else {
            char x = a[i], y = b[i];
            if (x >= 'a' && x <= 'z')
                x = char(x - 'a' + 'A');
            if (y >= 'a' && y <= 'z')
                y = char(y - 'a' + 'A');
            if (x != y)
                return false;
        }
        i += step;
    }
    return true;
}

QByteArray encodeText(const QString& s, bool utf8)
{
    return utf8 ? s.toUtf8() : GbkEncode(s);
}

QString decodeText(const QByteArray& b, bool utf8)
{
    return utf8 ? QString::fromUtf8(b) : GbkDecode(b);
}

// The text up to its first NUL, as the C interface saw it.
QString uptoNul(const QString& s)
{
    const qsizetype nul = s.indexOf(QChar(0));
    return nul < 0 ? s : s.left(nul);
}

// A requested name, encoded for the file and trimmed of blanks.
QByteArray requestedName(const QString& name, bool utf8)
{
    const QByteArray b = encodeText(uptoNul(name), utf8);
    int s = 0, e = int(b.size());
    trim(b, s, e);
    return b.mid(s, e - s);
}

IniText splitLines(const QByteArray& bytes)
{
    IniText t;
    t.utf8 = bytes.startsWith(kUtf8Bom);
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        const qsizetype nl = bytes.indexOf('\n', pos);
        Line line;
        if (nl < 0) {
            line.text = bytes.mid(pos);
            pos = bytes.size();
        } else {
            qsizetype end = nl;
            if (end > pos && bytes[end - 1] == '\r')
                --end;
            line.text = bytes.mid(pos, end - pos);
            line.eol = bytes.mid(end, nl + 1 - end);
            pos = nl + 1;
        }
        t.lines.append(line);
    }
    return t;
}

QByteArray joinLines(const IniText& t)
{
    QByteArray out;
    for (const Line& l : t.lines)
        out += l.text + l.eol;
    return out;
}

QList<Parsed> classifyAll(const IniText& t)
{
    QList<Parsed> parsed;
    parsed.reserve(t.lines.size());
    for (int i = 0; i < t.lines.size(); ++i)
        parsed.append(classify(t.lines[i].text, t.utf8, t.utf8 && i == 0));
    return parsed;
}

// Index of the header of the first section named name, or -1.
int findSection(const QList<Parsed>& parsed, const QByteArray& name, bool utf8)
{
    for (int i = 0; i < parsed.size(); ++i)
        if (parsed[i].kind == LineKind::Section && sameName(parsed[i].name, name, utf8))
            return i;
    return -1;
}

// One past the last line of the section whose header is at header.
int sectionEnd(const QList<Parsed>& parsed, int header)
{
    int i = header + 1;
    while (i < parsed.size() && parsed[i].kind != LineKind::Section)
        ++i;
    return i;
}

int findKey(const QList<Parsed>& parsed, int header, const QByteArray& key, bool utf8)
{
    const int end = sectionEnd(parsed, header);
    for (int i = header + 1; i < end; ++i)
        if (parsed[i].kind == LineKind::Key && sameName(parsed[i].name, key, utf8))
            return i;
    return -1;
}

enum class ReadResult { Ok, Missing, Failed };

ReadResult readFile(const QString& path, QByteArray* bytes)
{
    QFile f(path);
    if (!f.exists())
        return ReadResult::Missing;
    if (!f.open(QIODevice::ReadOnly))
        return ReadResult::Failed;
    *bytes = f.readAll();
    return f.error() == QFileDevice::NoError ? ReadResult::Ok : ReadResult::Failed;
}

bool hasLineBreakOrControl(const QString& s)
{
    for (QChar c : s)
        if ((c.unicode() < 0x20 && c != QLatin1Char('\t')) || c.unicode() == 0x7F)
            return true;
    return false;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

} // namespace

bool WriteFileAtomically(const QString& path, const QByteArray& bytes, unsigned mode,
                         bool exclusive, bool* alreadyExists)
{
    if (alreadyExists)
        *alreadyExists = false;
    // A symbolic link stays a link: its target is the file replaced.
    QString targetPath = path;
    const QFileInfo info(path);
    if (info.isSymLink() && !exclusive) {
        const QString t = info.symLinkTarget();
        if (!t.isEmpty())
            targetPath = t;
    }
    const QByteArray target = QFile::encodeName(targetPath);
    const QFileInfo targetInfo(targetPath);
    QByteArray tmp = QFile::encodeName(targetInfo.absolutePath() + QLatin1String("/.")
                                       + targetInfo.fileName() + QLatin1String(".XXXXXX"));
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, bytes);
    struct stat old {};
    if (ok && ::stat(target.constData(), &old) == 0
        && (old.st_uid != ::geteuid() || old.st_gid != ::getegid()))
        (void)!::fchown(fd, old.st_uid, old.st_gid); // best effort: keep the owner
    ok = ok && ::fchmod(fd, mode_t(mode)) == 0 && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok) {
        if (exclusive) {
            if (::link(tmp.constData(), target.constData()) != 0) {
                if (errno == EEXIST && alreadyExists)
                    *alreadyExists = true;
                ok = false;
            }
            ::unlink(tmp.constData());
        } else if (::rename(tmp.constData(), target.constData()) != 0) {
            ok = false;
            ::unlink(tmp.constData());
        }
    } else {
        ::unlink(tmp.constData());
    }
    if (ok) {
        // Make the new name durable too (best effort).
        const int dfd = ::open(QFile::encodeName(targetInfo.absolutePath()).constData(),
                               O_RDONLY | O_DIRECTORY);
        if (dfd >= 0) {
            (void)::fsync(dfd);
            ::close(dfd);
        }
    }
    return ok;
}

unsigned OrdinaryFileMode()
{
    // The umask can only be read by setting it; it is put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666u & ~unsigned(mask);
}

bool SetOrdinaryFileMode(const QString& path)
{
    return ::chmod(QFile::encodeName(path).constData(), mode_t(OrdinaryFileMode())) == 0;
}

QString ReadIniString(const QString& section, const QString& key, const QString& path)
{
    QByteArray bytes;
    if (readFile(path, &bytes) != ReadResult::Ok)
        return QString();
    const IniText t = splitLines(bytes);
    const QList<Parsed> parsed = classifyAll(t);
    const QByteArray keyName = requestedName(key, t.utf8);
    if (keyName.isEmpty())
        return QString();
    const int header = findSection(parsed, requestedName(section, t.utf8), t.utf8);
    if (header < 0)
        return QString();
    const int at = findKey(parsed, header, keyName, t.utf8);
    if (at < 0)
        return QString();
    QByteArray value = t.lines[at].text.mid(parsed[at].valueStart,
                                            parsed[at].valueEnd - parsed[at].valueStart);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
        && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return GbkLeft(decodeText(value, t.utf8), IniValueMaxBytes);
}

QStringList ReadIniSection(const QString& section, const QString& path)
{
    QByteArray bytes;
    if (readFile(path, &bytes) != ReadResult::Ok)
        return {};
    const IniText t = splitLines(bytes);
    const QList<Parsed> parsed = classifyAll(t);
    const int header = findSection(parsed, requestedName(section, t.utf8), t.utf8);
    if (header < 0)
        return {};
    QStringList keys;
    QList<QByteArray> seen;
    const int end = sectionEnd(parsed, header);
    for (int i = header + 1; i < end; ++i) {
        if (parsed[i].kind != LineKind::Key)
            continue;
        bool dup = false;
        for (const QByteArray& s : seen)
            dup = dup || sameName(s, parsed[i].name, t.utf8);
        if (dup)
            continue;
        seen.append(parsed[i].name);
        keys.append(decodeText(parsed[i].name, t.utf8));
    }
    return keys;
}

bool WriteIniString(const QString& section, const QString& key, const QString& path,
                    const QString& value, IniFileAccess access)
{
    const QString sectionText = uptoNul(section);
    const QString keyText = uptoNul(key);
    const QString valueText = uptoNul(value);
    // Refuse what one line cannot hold or what would read back as another line kind.
    if (hasLineBreakOrControl(sectionText) || hasLineBreakOrControl(keyText)
        || hasLineBreakOrControl(valueText))
        return false;

    QByteArray bytes;
    const ReadResult read = readFile(path, &bytes);
    if (read == ReadResult::Failed)
        return false;
    IniText t = splitLines(bytes);
    const QByteArray sectionName = requestedName(sectionText, t.utf8);
    const QByteArray keyName = requestedName(keyText, t.utf8);
    if (sectionName.isEmpty() || keyName.isEmpty() || keyName.contains('=')
        || keyName.startsWith('[') || keyName.startsWith(';'))
        return false;
    const QByteArray encodedValue = encodeText(valueText, t.utf8);

    QByteArray eol("\r\n");
    for (const Line& l : t.lines) {
        if (!l.eol.isEmpty()) {
            eol = l.eol;
            break;
        }
    }
    auto endLineAt = [&](int i) {
        if (i >= 0 && i < t.lines.size() && t.lines[i].eol.isEmpty())
            t.lines[i].eol = eol;
    };

    const QList<Parsed> parsed = classifyAll(t);
    const int header = findSection(parsed, sectionName, t.utf8);
    if (header >= 0) {
        const int at = findKey(parsed, header, keyName, t.utf8);
        if (at >= 0) {
            Line& l = t.lines[at];
            // Everything around the value (indent, spacing, trailing blanks) stays.
            l.text = l.text.left(parsed[at].valueStart) + encodedValue
                     + l.text.mid(parsed[at].valueEnd);
        } else {
            int after = header;
            const int end = sectionEnd(parsed, header);
            for (int i = header + 1; i < end; ++i)
                if (parsed[i].kind == LineKind::Key)
                    after = i;
            endLineAt(after);
            t.lines.insert(after + 1, Line{keyName + '=' + encodedValue, eol});
        }
    } else {
        if (!t.lines.isEmpty()) {
            endLineAt(int(t.lines.size()) - 1);
            if (parsed.back().kind != LineKind::Blank)
                t.lines.append(Line{QByteArray(), eol});
        }
        t.lines.append(Line{'[' + sectionName + ']', eol});
        t.lines.append(Line{keyName + '=' + encodedValue, eol});
    }

    const QByteArray out = joinLines(t);
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    const bool exists = read == ReadResult::Ok && ::stat(native.constData(), &st) == 0;
    const unsigned mode = (access == IniFileAccess::OwnerOnly || !exists)
                              ? 0600u
                              : unsigned(st.st_mode & 07777);
    if (exists && out == bytes) {
        // Nothing to change but perhaps who may read it.
        return (st.st_mode & 07777) == mode || ::chmod(native.constData(), mode_t(mode)) == 0;
    }
    return WriteFileAtomically(path, out, mode);
}

} // namespace temvora
