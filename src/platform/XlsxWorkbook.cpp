// The .xlsx side of the workbook reader: the archive opened from memory by libzip,
// each XML part inflated in chunks (counted against the part limit as it inflates)
// and fed to one QXmlStreamReader, so a large sheet is never held inflated whole.
// The reader holds a whole token (a run of text, a tag) in memory before it
// reports it, so what it is fed is bounded per token first (XmlRunLimiter).
// Dates are told by the cells' number formats, hyperlinks come from the sheet's
// relationships.
#include "platform/Workbook.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QXmlStreamReader>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <zip.h>

namespace temvora::workbook_detail {

namespace {

using TokenHandler = std::function<bool(QXmlStreamReader&, QString*)>;

// Whether a name equals a literal: a length test and one compare, whatever the
// optimisation level (element names are compared for every token of a sheet).
template <size_t N>
inline bool is(QStringView name, const char16_t (&literal)[N])
{
    return name.size() == qsizetype(N - 1) && std::memcmp(name.data(), literal, (N - 1) * sizeof(char16_t)) == 0;
}

// The text of a number cell. A file may hold more digits than a double keeps
// (9999999999999999.99 written by a tool that writes decimals): a plain decimal
// is read as the file holds it. A writer that puts down a double's seventeen
// digits (2.6749999999999998 for a typed 2.675) means the double, which reads
// as its shortest text.
QString StoredNumberText(QStringView stored, double value)
{
    const QStringView t = stored.trimmed();
    bool plain = !t.isEmpty();
    int digits = 0;
    for (qsizetype i = 0; i < t.size() && plain; ++i) {
        const QChar c = t[i];
        if (c.isDigit())
            ++digits;
        else if (!(c == u'.' || (i == 0 && c == u'-')))
            plain = false;
    }
    if (!plain || t.count(u'.') > 1 || digits < 17)
        return NumberText(value);
    if (t == QString::number(value, 'g', 17))
        return NumberText(value);
    return t.toString();
}

// Sits between the inflater and the XML reader. QXmlStreamReader buffers a run of
// character data whole before it reports it, and so one cell of a gigabyte of
// blanks would be held in memory (twice over, as UTF-16) before any cell limit is
// tested. This filter follows the markup byte by byte and hands on at most
// TextRunLimit characters of any run of text or CDATA section: the rest of the
// run is dropped, so a cut text still exceeds the cell limit and is refused where
// the cells are read, and a long run that no cell uses (blanks between elements,
// a shared string never referred to) costs no memory. Tags, comments and
// processing instructions may not exceed MarkupLimit code units, and a document
// type declaration is refused as soon as it opens, before the reader buffers it.
//
// The characters of a run are counted so that the count never exceeds the
// length of the text the reader makes of it (a UTF-8 sequence or an entity
// reference counts once, a character beyond the BMP twice, a CR LF pair once), so
// a run within the cell limit is never cut. The part's encoding is told from its
// first bytes as XML itself tells it (UTF-8, UTF-16 or UTF-32, either order).
class XmlRunLimiter {
public:
    static constexpr int TextRunLimit = WorkbookLimits::maxCellChars + 1;
    static constexpr qsizetype MarkupLimit = 4 * 1024 * 1024;
    enum class Verdict { Ok, DocumentType, MarkupTooLong };

    // Appends to *out the bytes of data that the reader may see.
    Verdict filter(const char* data, qsizetype size, QByteArray* out)
    {
        const auto* bytes = reinterpret_cast<const unsigned char*>(data);
        qsizetype i = 0;
        if (width_ == 0) {
            // The encoding comes from the first four bytes; a shorter part is read as UTF-8.
            while (headSize_ < 4 && i < size)
                head_[headSize_++] = bytes[i++];
            if (headSize_ < 4 && i == size)
                return Verdict::Ok; // wait for more (or the end, see finish)
            detectEncoding();
            const Verdict v = run(head_, headSize_, out);
            if (v != Verdict::Ok)
                return v;
        }
        return run(bytes + i, size - i, out);
    }

    // The bytes still held back at the end of the part (a part under four bytes).
    void finish(QByteArray* out)
    {
        if (width_ == 0) {
            out->append(reinterpret_cast<const char*>(head_), headSize_);
            width_ = 1;
        }
    }

private:
    enum class State { Text, Entity, Open, Tag, Bang, Comment, CdataOpen, Cdata, Pi };

    void detectEncoding()
    {
        const auto at = [this](int k) { return headSize_ > k ? unsigned(head_[k]) : 0x100u; };
        const unsigned b0 = at(0), b1 = at(1), b2 = at(2), b3 = at(3);
        if ((b0 == 0 && b1 == 0 && b2 == 0xFE && b3 == 0xFF) || (b0 == 0 && b1 == 0 && b2 == 0 && b3 == '<')) {
            width_ = 4;
            bigEndian_ = true;
        } else if ((b0 == 0xFF && b1 == 0xFE && b2 == 0 && b3 == 0) || (b0 == '<' && b1 == 0 && b2 == 0 && b3 == 0)) {
            width_ = 4;
        } else if ((b0 == 0xFE && b1 == 0xFF) || (b0 == 0 && b1 == '<')) {
            width_ = 2;
            bigEndian_ = true;
        } else if ((b0 == 0xFF && b1 == 0xFE) || (b0 == '<' && b1 == 0)) {
            width_ = 2;
        } else {
            width_ = 1;
        }
    }

    // How many characters of the reader's text one code unit adds.
    int weight(char32_t u) const
    {
        if (width_ == 1)
            return (u & 0xC0) == 0x80 ? 0 : u >= 0xF0 ? 2 : 1;
        if (width_ == 2)
            return u >= 0xDC00 && u <= 0xDFFF ? 0 : u >= 0xD800 && u <= 0xDBFF ? 2 : 1;
        return u > 0xFFFF ? 2 : 1;
    }

    char* putUnit(char* to, char32_t u) const
    {
        for (int k = 0; k < width_; ++k)
            *to++ = char((u >> (8 * (bigEndian_ ? width_ - 1 - k : k))) & 0xFF);
        return to;
    }

    void startRun(int limit)
    {
        runChars_ = 0;
        runLimit_ = limit;
        cut_ = false;
        afterCr_ = false;
    }

    // One code unit of a run of text: false when it is dropped.
    bool keepText(char32_t u, int chars)
    {
        if (u == '\n' && afterCr_)
            chars = 0; // CR LF reads as one line feed
        afterCr_ = u == '\r';
        if (cut_)
            return false;
        if (chars > 0 && runChars_ >= runLimit_) {
            cut_ = true;
            return false;
        }
        runChars_ += chars;
        return true;
    }

    // A unit inside a tag: a '>' outside quoted values ends it.
    void tagUnit(char32_t u)
    {
        if (quote_ != 0) {
            if (u == quote_)
                quote_ = 0;
        } else if (u == '"' || u == '\'') {
            quote_ = u;
        } else if (u == '>') {
            state_ = State::Text;
            startRun(TextRunLimit);
        }
    }

    // In a single-byte encoding, passes (or drops) in one tight loop what most of a
    // part is: plain text, the rest of a cut run, tags and their attributes. True
    // when it moved on; the byte it stopped at (an entity, a line end, a comment,
    // CDATA, an instruction, a limit) is then taken by the general walk.
    bool skipPlain(const unsigned char* p, qsizetype size, qsizetype* at, char** to)
    {
        const qsizetype from = *at;
        qsizetype i = from;
        if ((state_ == State::Text || state_ == State::Entity) && cut_) {
            const void* lt = std::memchr(p + i, '<', size_t(size - i));
            i = lt ? static_cast<const unsigned char*>(lt) - p : size;
            state_ = State::Text;
        }
        char* o = *to;
        while (i < size) {
            const unsigned char b = p[i];
            if (state_ == State::Text) {
                if (b == '<') {
                    state_ = State::Open;
                    markup_ = 1;
                } else if (b == '&' || b == '\r' || b == '\n') {
                    break;
                } else {
                    const int chars = (b & 0xC0) == 0x80 ? 0 : b >= 0xF0 ? 2 : 1;
                    if (chars > 0 && runChars_ >= runLimit_)
                        break;
                    runChars_ += chars;
                    afterCr_ = false;
                }
            } else if (state_ == State::Open) {
                if (b == '!' || b == '?')
                    break;
                state_ = State::Tag;
                quote_ = 0;
                ++markup_;
            } else if (state_ == State::Tag) {
                if (markup_ >= MarkupLimit)
                    break;
                ++markup_;
                tagUnit(b);
            } else {
                break;
            }
            *o++ = char(b);
            ++i;
        }
        *to = o;
        *at = i;
        return i > from;
    }

    Verdict run(const unsigned char* p, qsizetype size, QByteArray* out)
    {
        const qsizetype w = width_;
        // Room for every byte and for the "]]" put back at the end of each cut
        // CDATA section (a section is longer than that).
        const qsizetype start = out->size();
        out->resize(start + 2 * (size + pendingSize_) + 16);
        char* const first = out->data() + start;
        char* to = first;
        const auto done = [&](Verdict v) {
            out->resize(start + (to - first));
            return v;
        };
        qsizetype i = 0;
        while (i < size) {
            if (w == 1 && skipPlain(p, size, &i, &to))
                continue;
            char32_t u = 0;
            if (w == 1) {
                u = p[i++];
            } else {
                // A code unit split over two chunks is completed from the bytes kept.
                while (pendingSize_ < w && i < size)
                    pending_[pendingSize_++] = p[i++];
                if (pendingSize_ < w)
                    break;
                pendingSize_ = 0;
                for (qsizetype k = 0; k < w; ++k)
                    u |= char32_t(pending_[k]) << (8 * (bigEndian_ ? w - 1 - k : k));
            }
            bool keep = true;
            switch (state_) {
            case State::Text:
            case State::Entity:
                if (u == '<') {
                    state_ = State::Open;
                    markup_ = 1;
                } else if (state_ == State::Entity && (u == ';' || ++entity_ > 16)) {
                    // An entity reference is one character of the text; one that
                    // runs on is counted as text, so no run escapes the bound.
                    keep = keepText(u, u == ';' ? 0 : weight(u));
                    state_ = State::Text;
                } else if (state_ == State::Entity) {
                    keep = keepText(u, 0);
                } else {
                    keep = keepText(u, weight(u));
                    if (u == '&') {
                        state_ = State::Entity;
                        entity_ = 0;
                    }
                }
                break;
            case State::Open:
                state_ = u == '!' ? State::Bang : u == '?' ? State::Pi : State::Tag;
                quote_ = 0;
                previous_ = u;
                break;
            case State::Bang:
                if (u == '-') {
                    state_ = State::Comment;
                    tail_ = 0;
                } else if (u == '[') {
                    state_ = State::CdataOpen;
                    tail_ = 0;
                } else if (u == 'D' || u == 'd') {
                    return done(Verdict::DocumentType);
                } else {
                    state_ = State::Tag; // malformed; the reader says so
                }
                break;
            case State::CdataOpen:
                // "<![CDATA[": the section's text starts after the second "[".
                if (u == '[') {
                    state_ = State::Cdata;
                    // The section's closing "]]" is counted before it is seen as such.
                    startRun(TextRunLimit + 2);
                    tail_ = 0;
                }
                break;
            case State::Cdata:
                if (u == '>' && tail_ >= 2) {
                    if (cut_) {
                        to = putUnit(to, ']');
                        to = putUnit(to, ']');
                    }
                    startRun(TextRunLimit);
                    state_ = State::Text;
                    break;
                }
                tail_ = u == ']' ? tail_ + 1 : 0;
                keep = keepText(u, weight(u));
                break;
            case State::Tag:
                tagUnit(u);
                break;
            case State::Comment:
            case State::Pi:
                if (u == '>' && (state_ == State::Pi ? previous_ == '?' : tail_ >= 2)) {
                    state_ = State::Text;
                    startRun(TextRunLimit);
                }
                tail_ = u == '-' ? tail_ + 1 : 0;
                previous_ = u;
                break;
            }
            if (state_ != State::Text && state_ != State::Entity && state_ != State::Cdata
                && ++markup_ > MarkupLimit)
                return done(Verdict::MarkupTooLong);
            if (keep && w == 1)
                *to++ = char(u);
            else if (keep)
                to = putUnit(to, u);
        }
        return done(Verdict::Ok);
    }

    unsigned char head_[4] = {};
    int headSize_ = 0;
    int width_ = 0;  // bytes per code unit; 0 until the encoding is known
    bool bigEndian_ = false;
    unsigned char pending_[4] = {};
    qsizetype pendingSize_ = 0;
    State state_ = State::Text;
    char32_t quote_ = 0;
    char32_t previous_ = 0;
    int tail_ = 0;           // "-" or "]" seen in a row
    int entity_ = 0;         // code units of the entity reference so far
    qsizetype markup_ = 0;   // code units of the tag, comment or instruction so far
    int runChars_ = 0;
    int runLimit_ = TextRunLimit;
    bool cut_ = false;
    bool afterCr_ = false;
};

struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};


QString documentTypeRefused(const QString& part)
{
    return QStringLiteral("工作簿的部件 %1 含有文档类型声明，不予读取。").arg(part);
}

// Parses one part of the archive; a missing part gives false with *missing set.
bool parsePart(zip_t* zip, const QString& name, const TokenHandler& onToken, QString* error, bool* missing = nullptr)
{
    if (missing)
        *missing = false;
    const zip_int64_t index = zip_name_locate(zip, name.toUtf8().constData(), ZIP_FL_NOCASE);
    if (index < 0) {
        if (missing)
            *missing = true;
        *error = DamagedWorkbook(QStringLiteral("缺少部件 %1").arg(name));
        return false;
    }
    // The stated size is refused at once when too large; the inflated bytes are
    // counted as well, and may not exceed what the header states.
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
        *error = DamagedWorkbook(QStringLiteral("部件 %1 没有大小").arg(name));
        return false;
    }
    if (st.size > zip_uint64_t(WorkbookLimits::maxPartBytes)) {
        *error = QStringLiteral("工作簿的部件 %1 解压后超过256 MB，不予读取。").arg(name);
        return false;
    }
    const qint64 stated = qint64(st.size);
    std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(zip, zip_uint64_t(index), 0));
    if (!file) {
        *error = DamagedWorkbook(QString::fromUtf8(zip_strerror(zip)));
        return false;
    }
    QXmlStreamReader xml;
    XmlRunLimiter limiter;
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    QByteArray fed;
    qint64 inflated = 0;
    bool eof = false;
    auto feed = [&]() -> bool {
        const zip_int64_t n = zip_fread(file.get(), chunk.data(), zip_uint64_t(chunk.size()));
        if (n < 0) {
            *error = DamagedWorkbook(QString::fromUtf8(zip_file_strerror(file.get())));
            return false;
        }
        fed.truncate(0);
        if (n == 0) {
            eof = true;
            limiter.finish(&fed);
            if (!fed.isEmpty())
                xml.addData(fed);
            return true;
        }
        inflated += n;
        if (inflated > stated) {
            *error = DamagedWorkbook(QStringLiteral("部件 %1 解压后的大小与文件头不符").arg(name));
            return false;
        }
        if (inflated > WorkbookLimits::maxPartBytes) {
            *error = QStringLiteral("工作簿的部件 %1 解压后超过256 MB，不予读取。").arg(name);
            return false;
        }
        switch (limiter.filter(chunk.constData(), qsizetype(n), &fed)) {
        case XmlRunLimiter::Verdict::Ok:
            break;
        case XmlRunLimiter::Verdict::DocumentType:
            *error = documentTypeRefused(name);
            return false;
        case XmlRunLimiter::Verdict::MarkupTooLong:
            *error = QStringLiteral("工作簿的部件 %1 中有一个标记长于4 MB，不予读取。").arg(name);
            return false;
        }
        xml.addData(fed);
        return true;
    };
    for (;;) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::Invalid) {
            if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && !eof) {
                if (!feed())
                    return false;
                continue;
            }
            *error = DamagedWorkbook(QStringLiteral("%1：%2").arg(name, xml.errorString()));
            return false;
        }
        if (token == QXmlStreamReader::DTD) {
            *error = documentTypeRefused(name);
            return false;
        }
        if (token == QXmlStreamReader::EndDocument)
            return true;
        if (!onToken(xml, error))
            return false;
    }
}

QString attr(const QXmlStreamReader& xml, QLatin1StringView name)
{
    return xml.attributes().value(name).toString();
}

// The relationship id attribute ("r:id" in any namespace spelling).
QString relationshipId(const QXmlStreamReader& xml)
{
    for (const QXmlStreamAttribute& a : xml.attributes())
        if (is(a.name(), u"id") && !a.namespaceUri().isEmpty())
            return a.value().toString();
    return QString();
}

// A part name from a relationship target relative to the folder of its source.
QString resolvePart(const QString& folder, const QString& target)
{
    QString path = target.startsWith(QLatin1Char('/')) ? target.mid(1) : folder + target;
    QStringList out;
    for (const QString& seg : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (seg == QLatin1String(".."))
            out.isEmpty() ? void() : out.removeLast();
        else if (seg != QLatin1String("."))
            out << seg;
    }
    return out.join(QLatin1Char('/'));
}

QString folderOf(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash + 1);
}

struct Relationship {
    QString type;
    QString target;
    bool external = false;
};

bool readRelationships(zip_t* zip, const QString& relsPart, QHash<QString, Relationship>* out, QString* error,
                       bool optional)
{
    bool missing = false;
    const bool ok = parsePart(
        zip, relsPart,
        [&](QXmlStreamReader& xml, QString*) {
            if (xml.isStartElement() && is(xml.name(), u"Relationship")) {
                Relationship r;
                r.type = attr(xml, QLatin1String("Type"));
                r.target = attr(xml, QLatin1String("Target"));
                r.external = attr(xml, QLatin1String("TargetMode")).compare(QLatin1String("External"),
                                                                              Qt::CaseInsensitive) == 0;
                out->insert(attr(xml, QLatin1String("Id")), r);
            }
            return true;
        },
        error, &missing);
    if (!ok && missing && optional) {
        error->clear();
        return true;
    }
    return ok;
}

// How a number format shows a value: not as a date (0), as a date (1), as a date
// with its time of day (2).
int dateFormatKind(const QString& code)
{
    int kind = 0;
    bool inQuote = false;
    int bracket = 0;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (inQuote) {
            inQuote = c != QLatin1Char('"');
            continue;
        }
        if (c == QLatin1Char('"')) {
            inQuote = true;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i;
        } else if (c == QLatin1Char('[')) {
            ++bracket;
        } else if (c == QLatin1Char(']')) {
            bracket = bracket > 0 ? bracket - 1 : 0;
        } else if (bracket == 0) {
            const QChar l = c.toLower();
            if (l == QLatin1Char('h') || l == QLatin1Char('s'))
                kind = 2;
            else if ((l == QLatin1Char('y') || l == QLatin1Char('m') || l == QLatin1Char('d')) && kind == 0)
                kind = 1;
            if (c == QLatin1Char(';'))
                break; // only the first section decides
        }
    }
    return kind;
}

int builtInDateKind(int id)
{
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) || (id >= 50 && id <= 58))
        return 1;
    if ((id >= 18 && id <= 22) || (id >= 32 && id <= 33) || (id >= 45 && id <= 47))
        return 2;
    return 0;
}

// "AB12" -> row 12, column 28; false for anything else.
bool parseCellRef(QStringView ref, int* row, int* column)
{
    int col = 0;
    qsizetype i = 0;
    while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128) {
        col = col * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        if (col > WorkbookLimits::maxColumns)
            return false;
        ++i;
    }
    if (i == 0 || i == ref.size())
        return false;
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    if (!ok || r < 1 || r > WorkbookLimits::maxRows)
        return false;
    *row = r;
    *column = col;
    return true;
}

using Archive = std::unique_ptr<zip_t, ZipCloser>;

// The archive of the workbook's bytes, read in place.
bool openArchive(const QByteArray& bytes, Archive* zip, QString* error)
{
    zip_error_t zerr;
    zip_error_init(&zerr);
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &zerr);
    if (source)
        zip->reset(zip_open_from_source(source, ZIP_RDONLY, &zerr));
    if (!*zip) {
        if (source)
            zip_source_free(source);
        *error = DamagedWorkbook(QString::fromUtf8(zip_error_strerror(&zerr)));
    }
    zip_error_fini(&zerr);
    return bool(*zip);
}

// The relationships part of a part: "xl/_rels/workbook.xml.rels" of "xl/workbook.xml".
QString relationshipsOf(const QString& part)
{
    const QString folder = folderOf(part);
    return folder + QStringLiteral("_rels/") + part.mid(folder.size()) + QStringLiteral(".rels");
}

// What the reading of one sheet takes from the rest of the workbook.
struct SheetSources {
    bool date1904 = false; // the calendar of the serial dates
    QString sheetPart;
    QString stylesPart;  // empty when the workbook has none
    QString stringsPart; // empty when the workbook has none
};

// The workbook part named by the package's relationships, then the sheet named
// sheetName (case-insensitive), the calendar and the parts beside them.
bool findSheetSources(zip_t* zip, const QString& sheetName, SheetSources* out, QString* error)
{
    QHash<QString, Relationship> packageRels;
    if (!readRelationships(zip, QStringLiteral("_rels/.rels"), &packageRels, error, true))
        return false;
    QString workbookPart = QStringLiteral("xl/workbook.xml");
    for (const Relationship& r : std::as_const(packageRels))
        if (r.type.endsWith(QLatin1String("/officeDocument")))
            workbookPart = resolvePart(QString(), r.target);

    QString sheetRelId;
    bool found = false;
    const bool read = parsePart(
        zip, workbookPart,
        [&](QXmlStreamReader& xml, QString*) {
            if (!xml.isStartElement())
                return true;
            if (is(xml.name(), u"workbookPr")) {
                const QString v = attr(xml, QLatin1String("date1904"));
                out->date1904 = is(v, u"1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            } else if (is(xml.name(), u"sheet") && !found &&
                       attr(xml, QLatin1String("name")).compare(sheetName, Qt::CaseInsensitive) == 0) {
                sheetRelId = relationshipId(xml);
                found = true;
            }
            return true;
        },
        error);
    if (!read)
        return false;
    if (!found) {
        *error = QStringLiteral("工作簿中没有名为“%1”的工作表。").arg(sheetName);
        return false;
    }

    QHash<QString, Relationship> workbookRels;
    if (!readRelationships(zip, relationshipsOf(workbookPart), &workbookRels, error, false))
        return false;
    const QString xlFolder = folderOf(workbookPart);
    for (auto it = workbookRels.cbegin(); it != workbookRels.cend(); ++it) {
        if (it.key() == sheetRelId)
            out->sheetPart = resolvePart(xlFolder, it->target);
        if (it->type.endsWith(QLatin1String("/styles")))
            out->stylesPart = resolvePart(xlFolder, it->target);
        if (it->type.endsWith(QLatin1String("/sharedStrings")))
            out->stringsPart = resolvePart(xlFolder, it->target);
    }
    if (out->sheetPart.isEmpty()) {
        *error = DamagedWorkbook(QStringLiteral("工作表“%1”没有内容部件").arg(sheetName));
        return false;
    }
    return true;
}

// Which cell formats (by their index in cellXfs) show dates: 0 none, 1 a date,
// 2 a date with its time of day.
bool readDateStyles(zip_t* zip, const QString& stylesPart, std::vector<int>* dateStyle, QString* error)
{
    QHash<int, int> customDates;
    bool inCellXfs = false;
    return parsePart(
        zip, stylesPart,
        [&](QXmlStreamReader& xml, QString*) {
            if (xml.isStartElement()) {
                if (is(xml.name(), u"numFmt")) {
                    customDates.insert(attr(xml, QLatin1String("numFmtId")).toInt(),
                                       dateFormatKind(attr(xml, QLatin1String("formatCode"))));
                } else if (is(xml.name(), u"cellXfs")) {
                    inCellXfs = true;
                } else if (inCellXfs && is(xml.name(), u"xf")) {
                    const int id = attr(xml, QLatin1String("numFmtId")).toInt();
                    dateStyle->push_back(customDates.contains(id) ? customDates.value(id) : builtInDateKind(id));
                }
            } else if (xml.isEndElement() && is(xml.name(), u"cellXfs")) {
                inCellXfs = false;
            }
            return true;
        },
        error);
}

// The shared strings: plain and rich text runs, without phonetic runs.
bool readSharedStrings(zip_t* zip, const QString& stringsPart, QStringList* strings, QString* error)
{
    QString current;
    bool inT = false;
    int inPhonetic = 0;
    return parsePart(
        zip, stringsPart,
        [&](QXmlStreamReader& xml, QString*) {
            if (xml.isStartElement()) {
                if (is(xml.name(), u"si"))
                    current.truncate(0);
                else if (is(xml.name(), u"t"))
                    inT = true;
                else if (is(xml.name(), u"rPh"))
                    ++inPhonetic;
            } else if (xml.isEndElement()) {
                if (is(xml.name(), u"si"))
                    *strings << current;
                else if (is(xml.name(), u"t"))
                    inT = false;
                else if (is(xml.name(), u"rPh"))
                    --inPhonetic;
            } else if (xml.isCharacters() && inT && inPhonetic == 0) {
                if (current.size() <= WorkbookLimits::maxCellChars)
                    current += xml.text();
            }
            return true;
        },
        error);
}

// The cells' text takes a fraction of their XML; reserving it saves the pool's
// regrowth on large sheets.
void reserveSheetText(zip_t* zip, const QString& sheetPart, SheetData* sheet)
{
    zip_stat_t st;
    zip_stat_init(&st);
    const zip_int64_t index = zip_name_locate(zip, sheetPart.toUtf8().constData(), ZIP_FL_NOCASE);
    if (index >= 0 && zip_stat_index(zip, zip_uint64_t(index), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) &&
        st.size <= zip_uint64_t(WorkbookLimits::maxPartBytes))
        sheet->reserveText(qsizetype(st.size / 16));
}

// The cells of a sheet part, taken token by token into the sheet: rows and cells
// placed by their references (or one after the other without them), each cell's
// value turned into its text by its type and number format, hyperlinks resolved
// through the sheet's relationships.
class SheetCellReader {
public:
    SheetCellReader(SheetData* sheet, const QStringList& strings, const std::vector<int>& dateStyle, bool date1904,
                    const QHash<QString, Relationship>& links)
        : sheet_(sheet), strings_(strings), dateStyle_(dateStyle), date1904_(date1904), links_(links)
    {
    }

    bool token(QXmlStreamReader& xml, QString* error)
    {
        if (xml.isStartElement())
            return startElement(xml, error);
        if (xml.isEndElement())
            return endElement(xml.name(), error);
        if (xml.isCharacters()) {
            if (inV_) {
                if (value_.size() <= WorkbookLimits::maxCellChars)
                    value_ += xml.text();
            } else if (inInline_ && inT_ && inPhonetic_ == 0) {
                if (inlineText_.size() <= WorkbookLimits::maxCellChars)
                    inlineText_ += xml.text();
            }
        }
        return true;
    }

private:
    enum class CellKind { Number, Shared, Formula, Inline, Boolean, Error, Date };

    bool startElement(QXmlStreamReader& xml, QString* error)
    {
        const QStringView name = xml.name();
        if (is(name, u"row"))
            return startRow(attr(xml, QLatin1String("r")), error);
        if (is(name, u"c"))
            return startCell(xml.attributes(), error);
        if (bool* inside = textElement(name))
            *inside = true;
        else if (is(name, u"rPh"))
            ++inPhonetic_;
        else if (is(name, u"hyperlink"))
            addHyperlink(xml);
        return true;
    }

    bool endElement(QStringView name, QString* error)
    {
        if (bool* inside = textElement(name))
            *inside = false;
        else if (is(name, u"rPh"))
            --inPhonetic_;
        else if (is(name, u"c"))
            return finishCell(error);
        return true;
    }

    // Whether the reader is inside an element that holds a cell's text: the
    // value, the inline string and its runs. Null for any other element.
    bool* textElement(QStringView name)
    {
        return is(name, u"v") ? &inV_ : is(name, u"is") ? &inInline_ : is(name, u"t") ? &inT_ : nullptr;
    }

    bool startRow(const QString& r, QString* error)
    {
        bool okRow = true;
        row_ = r.isEmpty() ? row_ + 1 : r.toInt(&okRow);
        if (!okRow || row_ < 1 || row_ > WorkbookLimits::maxRows) {
            *error = DamagedWorkbook(QStringLiteral("行号“%1”无效").arg(r));
            return false;
        }
        column_ = 0;
        return true;
    }

    bool startCell(const QXmlStreamAttributes& attributes, QString* error)
    {
        QStringView ref;
        QStringView t;
        QStringView s;
        for (const QXmlStreamAttribute& a : attributes) {
            const QStringView n = a.name();
            if (is(n, u"r"))
                ref = a.value();
            else if (is(n, u"t"))
                t = a.value();
            else if (is(n, u"s"))
                s = a.value();
        }
        if (ref.isEmpty()) {
            ++column_;
        } else {
            int refRow = 0;
            if (!parseCellRef(ref, &refRow, &column_)) {
                *error = DamagedWorkbook(QStringLiteral("单元格地址“%1”无效").arg(ref));
                return false;
            }
            row_ = refRow;
        }
        type_ = t.isEmpty() || is(t, u"n") ? CellKind::Number
                : is(t, u"s")              ? CellKind::Shared
                : is(t, u"str")            ? CellKind::Formula
                : is(t, u"inlineStr")      ? CellKind::Inline
                : is(t, u"b")              ? CellKind::Boolean
                : is(t, u"e")              ? CellKind::Error
                : is(t, u"d")              ? CellKind::Date
                                           : CellKind::Number;
        style_ = s.isEmpty() ? 0 : s.toInt();
        value_.truncate(0);
        inlineText_.truncate(0);
        return true;
    }

    void addHyperlink(const QXmlStreamReader& xml)
    {
        int linkRow = 0;
        int linkColumn = 0;
        const QString ref = attr(xml, QLatin1String("ref")).section(QLatin1Char(':'), 0, 0);
        if (!parseCellRef(ref, &linkRow, &linkColumn))
            return;
        const QString id = relationshipId(xml);
        // An internal location is no address of a file.
        sheet_->setHyperlink(linkRow, linkColumn, id.isEmpty() ? QString() : links_.value(id).target);
    }

    bool finishCell(QString* error)
    {
        QString text;
        if (!cellText(&text, error))
            return false;
        if (text.size() > WorkbookLimits::maxCellChars) {
            *error = QStringLiteral("%1 超过32767个字符，不予读取。").arg(CellPlace(row_, column_));
            return false;
        }
        if (!sheet_->setCell(row_, column_, text)) {
            *error = DamagedWorkbook(QStringLiteral("%1 的次序不对").arg(CellPlace(row_, column_)));
            return false;
        }
        return true;
    }

    // The text of the cell just ended, by its type.
    bool cellText(QString* text, QString* error) const
    {
        const QStringView v = QStringView(value_).trimmed();
        switch (type_) {
        case CellKind::Shared:
            if (!v.isEmpty()) {
                bool okIndex = false;
                const int i = v.toInt(&okIndex);
                if (!okIndex || i < 0 || i >= strings_.size()) {
                    *error = DamagedWorkbook(QStringLiteral("%1 的共享字符串序号无效").arg(CellPlace(row_, column_)));
                    return false;
                }
                *text = strings_.at(i);
            }
            return true;
        case CellKind::Formula:
            *text = value_;
            return true;
        case CellKind::Inline:
            *text = inlineText_;
            return true;
        case CellKind::Boolean:
            if (!v.isEmpty())
                *text = is(v, u"0") ? QStringLiteral("FALSE") : QStringLiteral("TRUE");
            return true;
        case CellKind::Error:
            *error = QStringLiteral("%1 含错误值“%2”，不予读取。").arg(CellPlace(row_, column_), value_);
            return false;
        case CellKind::Date: {
            const QDateTime dt = QDateTime::fromString(v.toString(), Qt::ISODate);
            *text = !dt.isValid()                ? value_
                    : dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("yyyy-MM-dd"))
                                               : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            return true;
        }
        case CellKind::Number:
            break;
        }
        return v.isEmpty() || numberText(v, text, error);
    }

    // A number cell: a serial date where its format shows one, else its number.
    bool numberText(QStringView v, QString* text, QString* error) const
    {
        bool okNumber = false;
        const double d = v.toDouble(&okNumber);
        if (!okNumber) {
            *error = DamagedWorkbook(QStringLiteral("%1 的数值“%2”无效").arg(CellPlace(row_, column_), value_));
            return false;
        }
        const int kind = style_ >= 0 && size_t(style_) < dateStyle_.size() ? dateStyle_[size_t(style_)] : 0;
        *text = kind != 0 ? SerialToDateText(kind == 1 ? std::floor(d) : d, date1904_) : StoredNumberText(v, d);
        if (kind != 0 && text->isEmpty())
            *text = NumberText(d);
        return true;
    }

    SheetData* sheet_;
    const QStringList& strings_;
    const std::vector<int>& dateStyle_;
    const bool date1904_;
    const QHash<QString, Relationship>& links_;

    int row_ = 0;
    int column_ = 0;
    CellKind type_ = CellKind::Number;
    int style_ = 0;
    QString value_;
    QString inlineText_;
    bool inV_ = false;
    bool inInline_ = false;
    bool inT_ = false;
    int inPhonetic_ = 0;
};

} // namespace

bool ReadXlsx(const QByteArray& bytes, const QString& sheetName, SheetData* sheet, QString* error)
{
    Archive zip;
    if (!openArchive(bytes, &zip, error))
        return false;
    SheetSources sources;
    if (!findSheetSources(zip.get(), sheetName, &sources, error))
        return false;
    std::vector<int> dateStyle;
    if (!sources.stylesPart.isEmpty() && !readDateStyles(zip.get(), sources.stylesPart, &dateStyle, error))
        return false;
    QStringList strings;
    if (!sources.stringsPart.isEmpty() && !readSharedStrings(zip.get(), sources.stringsPart, &strings, error))
        return false;
    QHash<QString, Relationship> links; // the hyperlinks' targets
    if (!readRelationships(zip.get(), relationshipsOf(sources.sheetPart), &links, error, true))
        return false;
    reserveSheetText(zip.get(), sources.sheetPart, sheet);
    SheetCellReader cells(sheet, strings, dateStyle, sources.date1904, links);
    return parsePart(
        zip.get(), sources.sheetPart, [&](QXmlStreamReader& xml, QString* err) { return cells.token(xml, err); }, error);
}

} // namespace temvora::workbook_detail
