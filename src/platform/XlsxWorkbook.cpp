// The .xlsx side of the workbook reader: the archive opened from memory by libzip,
// each XML part inflated in chunks (counted against the part limit as it inflates)
// and fed to one QXmlStreamReader, so a large sheet is never held inflated whole.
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

struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};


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
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    qint64 inflated = 0;
    bool eof = false;
    auto feed = [&]() -> bool {
        const zip_int64_t n = zip_fread(file.get(), chunk.data(), zip_uint64_t(chunk.size()));
        if (n < 0) {
            *error = DamagedWorkbook(QString::fromUtf8(zip_file_strerror(file.get())));
            return false;
        }
        if (n == 0) {
            eof = true;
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
        xml.addData(QByteArray(chunk.constData(), n));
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
            *error = QStringLiteral("工作簿的部件 %1 含有文档类型声明，不予读取。").arg(name);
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

} // namespace

bool ReadXlsx(const QByteArray& bytes, const QString& sheetName, SheetData* sheet, QString* error)
{
    zip_error_t zerr;
    zip_error_init(&zerr);
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &zerr);
    if (!source) {
        *error = DamagedWorkbook(QString::fromUtf8(zip_error_strerror(&zerr)));
        zip_error_fini(&zerr);
        return false;
    }
    std::unique_ptr<zip_t, ZipCloser> zip(zip_open_from_source(source, ZIP_RDONLY, &zerr));
    if (!zip) {
        zip_source_free(source);
        *error = DamagedWorkbook(QString::fromUtf8(zip_error_strerror(&zerr)));
        zip_error_fini(&zerr);
        return false;
    }
    zip_error_fini(&zerr);

    // The workbook part named by the package's relationships.
    QHash<QString, Relationship> packageRels;
    if (!readRelationships(zip.get(), QStringLiteral("_rels/.rels"), &packageRels, error, true))
        return false;
    QString workbookPart = QStringLiteral("xl/workbook.xml");
    for (const Relationship& r : std::as_const(packageRels))
        if (r.type.endsWith(QLatin1String("/officeDocument")))
            workbookPart = resolvePart(QString(), r.target);
    const QString xlFolder = folderOf(workbookPart);

    // Sheets and the calendar.
    bool date1904 = false;
    QString sheetRelId;
    bool found = false;
    if (!parsePart(
            zip.get(), workbookPart,
            [&](QXmlStreamReader& xml, QString*) {
                if (!xml.isStartElement())
                    return true;
                if (is(xml.name(), u"workbookPr")) {
                    const QString v = attr(xml, QLatin1String("date1904"));
                    date1904 = is(v, u"1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
                } else if (is(xml.name(), u"sheet") && !found &&
                           attr(xml, QLatin1String("name")).compare(sheetName, Qt::CaseInsensitive) == 0) {
                    sheetRelId = relationshipId(xml);
                    found = true;
                }
                return true;
            },
            error))
        return false;
    if (!found) {
        *error = QStringLiteral("工作簿中没有名为“%1”的工作表。").arg(sheetName);
        return false;
    }
    QHash<QString, Relationship> workbookRels;
    if (!readRelationships(zip.get(), xlFolder + QStringLiteral("_rels/") + workbookPart.mid(xlFolder.size()) +
                                          QStringLiteral(".rels"),
                           &workbookRels, error, false))
        return false;
    QString sheetPart;
    QString stylesPart;
    QString stringsPart;
    for (auto it = workbookRels.cbegin(); it != workbookRels.cend(); ++it) {
        if (it.key() == sheetRelId)
            sheetPart = resolvePart(xlFolder, it->target);
        if (it->type.endsWith(QLatin1String("/styles")))
            stylesPart = resolvePart(xlFolder, it->target);
        if (it->type.endsWith(QLatin1String("/sharedStrings")))
            stringsPart = resolvePart(xlFolder, it->target);
    }
    if (sheetPart.isEmpty()) {
        *error = DamagedWorkbook(QStringLiteral("工作表“%1”没有内容部件").arg(sheetName));
        return false;
    }

    // Which cell formats show dates.
    std::vector<int> dateStyle;
    if (!stylesPart.isEmpty()) {
        QHash<int, int> customDates;
        bool inCellXfs = false;
        if (!parsePart(
                zip.get(), stylesPart,
                [&](QXmlStreamReader& xml, QString*) {
                    if (xml.isStartElement()) {
                        if (is(xml.name(), u"numFmt")) {
                            customDates.insert(attr(xml, QLatin1String("numFmtId")).toInt(),
                                               dateFormatKind(attr(xml, QLatin1String("formatCode"))));
                        } else if (is(xml.name(), u"cellXfs")) {
                            inCellXfs = true;
                        } else if (inCellXfs && is(xml.name(), u"xf")) {
                            const int id = attr(xml, QLatin1String("numFmtId")).toInt();
                            dateStyle.push_back(customDates.contains(id) ? customDates.value(id) : builtInDateKind(id));
                        }
                    } else if (xml.isEndElement() && is(xml.name(), u"cellXfs")) {
                        inCellXfs = false;
                    }
                    return true;
                },
                error))
            return false;
    }

    // The shared strings: plain and rich text runs, without phonetic runs.
    QStringList strings;
    if (!stringsPart.isEmpty()) {
        QString current;
        bool inT = false;
        int inPhonetic = 0;
        if (!parsePart(
                zip.get(), stringsPart,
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
                            strings << current;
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
                error))
            return false;
    }

    // Hyperlink targets of the sheet.
    QHash<QString, Relationship> sheetRels;
    const QString sheetFolder = folderOf(sheetPart);
    if (!readRelationships(zip.get(), sheetFolder + QStringLiteral("_rels/") + sheetPart.mid(sheetFolder.size()) +
                                          QStringLiteral(".rels"),
                           &sheetRels, error, true))
        return false;

    // The cells' text takes a fraction of their XML; reserving it saves the pool's
    // regrowth on large sheets.
    {
        zip_stat_t st;
        zip_stat_init(&st);
        const zip_int64_t index = zip_name_locate(zip.get(), sheetPart.toUtf8().constData(), ZIP_FL_NOCASE);
        if (index >= 0 && zip_stat_index(zip.get(), zip_uint64_t(index), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) &&
            st.size <= zip_uint64_t(WorkbookLimits::maxPartBytes))
            sheet->reserveText(qsizetype(st.size / 16));
    }

    // The cells.
    int row = 0;
    int column = 0;
    enum class CellKind { Number, Shared, Formula, Inline, Boolean, Error, Date };
    CellKind type = CellKind::Number;
    int style = 0;
    QString value;
    QString inlineText;
    bool inV = false;
    bool inInline = false;
    bool inT = false;
    int inPhonetic = 0;
    const bool ok = parsePart(
        zip.get(), sheetPart,
        [&](QXmlStreamReader& xml, QString* err) {
            if (xml.isStartElement()) {
                const QStringView name = xml.name();
                if (is(name, u"row")) {
                    const QString r = attr(xml, QLatin1String("r"));
                    bool okRow = true;
                    row = r.isEmpty() ? row + 1 : r.toInt(&okRow);
                    if (!okRow || row < 1 || row > WorkbookLimits::maxRows) {
                        *err = DamagedWorkbook(QStringLiteral("行号“%1”无效").arg(r));
                        return false;
                    }
                    column = 0;
                } else if (is(name, u"c")) {
                    const QXmlStreamAttributes attributes = xml.attributes();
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
                        ++column;
                    } else {
                        int refRow = 0;
                        if (!parseCellRef(ref, &refRow, &column)) {
                            *err = DamagedWorkbook(QStringLiteral("单元格地址“%1”无效").arg(ref));
                            return false;
                        }
                        row = refRow;
                    }
                    type = t.isEmpty() || is(t, u"n") ? CellKind::Number
                           : is(t, u"s")              ? CellKind::Shared
                           : is(t, u"str")            ? CellKind::Formula
                           : is(t, u"inlineStr")      ? CellKind::Inline
                           : is(t, u"b")              ? CellKind::Boolean
                           : is(t, u"e")              ? CellKind::Error
                           : is(t, u"d")              ? CellKind::Date
                                                                  : CellKind::Number;
                    style = s.isEmpty() ? 0 : s.toInt();
                    value.truncate(0);
                    inlineText.truncate(0);
                } else if (is(name, u"v")) {
                    inV = true;
                } else if (is(name, u"is")) {
                    inInline = true;
                } else if (is(name, u"t")) {
                    inT = true;
                } else if (is(name, u"rPh")) {
                    ++inPhonetic;
                } else if (is(name, u"hyperlink")) {
                    int linkRow = 0;
                    int linkColumn = 0;
                    const QString ref = attr(xml, QLatin1String("ref")).section(QLatin1Char(':'), 0, 0);
                    if (parseCellRef(ref, &linkRow, &linkColumn)) {
                        const QString id = relationshipId(xml);
                        // An internal location is no address of a file.
                        sheet->setHyperlink(linkRow, linkColumn,
                                            id.isEmpty() ? QString() : sheetRels.value(id).target);
                    }
                }
            } else if (xml.isEndElement()) {
                const QStringView name = xml.name();
                if (is(name, u"v")) {
                    inV = false;
                } else if (is(name, u"t")) {
                    inT = false;
                } else if (is(name, u"is")) {
                    inInline = false;
                } else if (is(name, u"rPh")) {
                    --inPhonetic;
                } else if (is(name, u"c")) {
                    QString text;
                    const QStringView v = QStringView(value).trimmed();
                    switch (type) {
                    case CellKind::Shared:
                        if (!v.isEmpty()) {
                            bool okIndex = false;
                            const int i = v.toInt(&okIndex);
                            if (!okIndex || i < 0 || i >= strings.size()) {
                                *err = DamagedWorkbook(QStringLiteral("%1 的共享字符串序号无效").arg(CellPlace(row, column)));
                                return false;
                            }
                            text = strings.at(i);
                        }
                        break;
                    case CellKind::Formula:
                        text = value;
                        break;
                    case CellKind::Inline:
                        text = inlineText;
                        break;
                    case CellKind::Boolean:
                        if (!v.isEmpty())
                            text = is(v, u"0") ? QStringLiteral("FALSE") : QStringLiteral("TRUE");
                        break;
                    case CellKind::Error:
                        *err = QStringLiteral("%1 含错误值“%2”，不予读取。").arg(CellPlace(row, column), value);
                        return false;
                    case CellKind::Date: {
                        const QDateTime dt = QDateTime::fromString(v.toString(), Qt::ISODate);
                        text = !dt.isValid() ? value
                               : dt.time() == QTime(0, 0)
                                   ? dt.date().toString(QStringLiteral("yyyy-MM-dd"))
                                   : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                        break;
                    }
                    case CellKind::Number:
                        if (!v.isEmpty()) {
                            bool okNumber = false;
                            const double d = v.toDouble(&okNumber);
                            if (!okNumber) {
                                *err = DamagedWorkbook(QStringLiteral("%1 的数值“%2”无效").arg(CellPlace(row, column), value));
                                return false;
                            }
                            const int kind = style >= 0 && size_t(style) < dateStyle.size() ? dateStyle[size_t(style)] : 0;
                            text = kind != 0 ? SerialToDateText(kind == 1 ? std::floor(d) : d, date1904) : NumberText(d);
                            if (kind != 0 && text.isEmpty())
                                text = NumberText(d);
                        }
                        break;
                    }
                    if (text.size() > WorkbookLimits::maxCellChars) {
                        *err = QStringLiteral("%1 超过32767个字符，不予读取。").arg(CellPlace(row, column));
                        return false;
                    }
                    if (!sheet->setCell(row, column, text)) {
                        *err = DamagedWorkbook(QStringLiteral("%1 的次序不对").arg(CellPlace(row, column)));
                        return false;
                    }
                }
            } else if (xml.isCharacters()) {
                if (inV) {
                    if (value.size() <= WorkbookLimits::maxCellChars)
                        value += xml.text();
                } else if (inInline && inT && inPhonetic == 0) {
                    if (inlineText.size() <= WorkbookLimits::maxCellChars)
                        inlineText += xml.text();
                }
            }
            return true;
        },
        error);
    return ok;
}

} // namespace temvora::workbook_detail
