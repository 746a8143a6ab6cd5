// The .xls side of the workbook reader. freexl reads the cell values; what it does
// not hand out (hyperlinks, the cached results of formula cells, error values) comes
// from our own walk of the sheet's BIFF8 records, over a compound-file reader in
// which every sector number, chain and length is checked against the file before
// it is followed.
#include "platform/Workbook.h"

#include <QHash>
#include <QtEndian>
#include <freexl.h>
#include <optional>
#include <vector>

namespace temvora::workbook_detail {

namespace {

// A chain ends at this value. chain() stops on it and reports damage on FreeSector, since a sector
// in use cannot lead to a free one.
constexpr quint32 EndOfChain = 0xFFFFFFFEu;
constexpr quint32 FreeSector = 0xFFFFFFFFu;


// Does no bounds check of its own, so the caller must have made sure that two bytes exist at the
// offset.
quint16 u16(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}
quint32 u32(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

// A compound file held in memory; streams are read through checked chains.
class CompoundFile {
public:
    // Reads the tables in the order they depend on each other: header, sector allocation table,
    // directory, then the mini stream that the root entry points to. Call it once per object,
    // because fat_, miniFat_ and entries_ are appended to and never cleared.
    bool open(const QByteArray& bytes, QString* error)
    {
        bytes_ = bytes;
        // The header fields and the 109 table slots read below end exactly at byte 512 (0x4C + 109
        // * 4), so this one test covers them all.
        if (bytes.size() < 512)
            return fail(error, QStringLiteral("文件头不完整"));
        const quint16 shift = u16(bytes, 0x1E);
        const quint16 miniShift = u16(bytes, 0x20);
        // Sectors are 512 bytes (shift 9) or 4096 (shift 12). Mini sectors must be 64 bytes (shift
        // 6), which stream() relies on when it passes a literal 64.
        if ((shift != 9 && shift != 12) || miniShift != 6)
            return fail(error, QStringLiteral("扇区大小无效"));
        sectorSize_ = 1 << shift;
        miniCutoff_ = u32(bytes, 0x38);
        // Counts the sectors after the header, with a partial last one included: 1536 bytes at
        // sector size 512 give 2, and 1600 bytes give 3.
        sectorCount_ = quint32((bytes.size() - sectorSize_ + sectorSize_ - 1) / sectorSize_);
        // The sectors of the allocation table: 109 in the header, the rest in a chain.
        QList<quint32> fatSectors;
        const quint32 fatCount = u32(bytes, 0x2C);
        // The table cannot take more sectors than the file has. Testing this first also keeps the
        // reserve() below in proportion to the file size.
        if (fatCount > sectorCount_)
            return fail(error, QStringLiteral("分配表过大"));
        for (int i = 0; i < 109 && quint32(fatSectors.size()) < fatCount; ++i)
            fatSectors << u32(bytes, 0x4C + 4 * i);
        quint32 difat = u32(bytes, 0x44);
        quint32 guard = 0;
        // Each sector of this chain holds sector numbers and, in its last four bytes, the number
        // of the next one: 127 entries and a link at size 512. An end marker is larger than any
        // sector count and so ends the loop.
        while (quint32(fatSectors.size()) < fatCount && difat < sectorCount_) {
            // A chain that visits more sectors than exist must have come back to one of them.
            if (++guard > sectorCount_)
                return fail(error, QStringLiteral("分配表链循环"));
            const qsizetype at = offset(difat);
            for (int i = 0; i < sectorSize_ / 4 - 1 && quint32(fatSectors.size()) < fatCount; ++i)
                fatSectors << u32(bytes, at + 4 * i);
            difat = u32(bytes, at + sectorSize_ - 4);
        }
        if (quint32(fatSectors.size()) < fatCount)
            return fail(error, QStringLiteral("分配表不完整"));
        fat_.reserve(qsizetype(fatCount) * (sectorSize_ / 4));
        for (quint32 s : std::as_const(fatSectors)) {
            if (s >= sectorCount_)
                return fail(error, QStringLiteral("分配表扇区越界"));
            const qsizetype at = offset(s);
            for (int i = 0; i < sectorSize_ / 4; ++i)
                fat_ << u32(bytes, at + 4 * i);
        }
        // The directory.
        QByteArray dir;
        // The header is not asked for a directory length, so -1 takes the chain to its end marker.
        if (!chain(u32(bytes, 0x30), fat_, sectorSize_, -1, &dir, error, false))
            return false;
        for (qsizetype at = 0; at + 128 <= dir.size(); at += 128) {
            Entry e;
            // The stored length is in bytes and includes the terminating zero: 18 bytes for
            // "Workbook" give 18 / 2 - 1 = 8 characters. The cap of 64 is the room the name has in
            // its entry.
            const int nameBytes = qMin<int>(u16(dir, at + 0x40), 64);
            e.name = QString::fromUtf16(reinterpret_cast<const char16_t*>(dir.constData() + at),
                                        qMax(0, nameBytes / 2 - 1));
            e.type = quint8(dir.at(at + 0x42));
            e.start = u32(dir, at + 0x74);
            e.size = u32(dir, at + 0x78);
            // Unused entries are kept as well. stream() passes over them by type, and the root has
            // to stay at index 0.
            entries_ << e;
        }
        if (entries_.isEmpty() || entries_.first().type != 5)
            return fail(error, QStringLiteral("没有根目录"));
        // The mini stream and its table, for small streams.
        const Entry& root = entries_.first();
        // The mini stream is itself an ordinary chain of full sectors, so it is loaded here,
        // before any small stream can be read out of it.
        if (!chain(root.start, fat_, sectorSize_, qint64(root.size), &miniStream_, error, false))
            return false;
        QByteArray miniFat;
        // A file without small streams has an end marker here, which is not below sectorCount_, so
        // miniFat_ stays empty and this is no error.
        if (u32(bytes, 0x3C) < sectorCount_ && !chain(u32(bytes, 0x3C), fat_, sectorSize_, -1, &miniFat, error, false))
            return false;
        for (qsizetype i = 0; i + 4 <= miniFat.size(); i += 4)
            miniFat_ << u32(miniFat, i);
        return true;
    }

    // The stream of that name (a stream entry), or false.
    bool stream(const QString& name, QByteArray* out, QString* error) const
    {
        // A missing stream returns false with *error untouched, while a damaged one returns false
        // with *error set. ReadXls tells the two apart by that.
        for (const Entry& e : entries_) {
            if (e.type != 2 || e.name.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            // The size alone decides where a stream lives: with a cutoff of 4096, one of 4095
            // bytes is in mini sectors and one of 4096 in full sectors. The start number counts in
            // different units in the two cases.
            if (e.size < miniCutoff_)
                return chain(e.start, miniFat_, 64, qint64(e.size), out, error, true);
            return chain(e.start, fat_, sectorSize_, qint64(e.size), out, error, false);
        }
        return false;
    }

private:
    struct Entry {
        QString name;
        quint8 type = 0;
        quint32 start = 0;
        quint32 size = 0;
    };

    // Returns false so that a caller can set the message and leave in one statement.
    static bool fail(QString* error, const QString& what)
    {
        *error = DamagedWorkbook(what);
        return false;
    }
    // The header takes the place of one whole sector, hence the + 1: at size 512, sector 0 starts
    // at byte 512 and sector 3 at 2048. Callers test the number against sectorCount_ first.
    qsizetype offset(quint32 sector) const { return qsizetype(sector + 1) * sectorSize_; }

    // Follows a chain through table, copying unit-sized chunks; size < 0 takes the
    // whole chain. Each step is checked: sector in range, chain no longer than the
    // table (so a loop ends), the declared size covered.
    bool chain(quint32 start, const QList<quint32>& table, int unit, qint64 size, QByteArray* out, QString* error,
               bool mini) const
    {
        out->clear();
        // An empty stream may have any start value, so the chain is not looked at.
        if (size == 0)
            return true;
        // Refuses an impossible length before anything is copied; a small stream is measured
        // against the mini stream it is cut from.
        if (size > 0 && size > (mini ? miniStream_.size() : bytes_.size()))
            return fail(error, QStringLiteral("流长度超出文件"));
        quint32 s = start;
        // One flag per table entry: meeting a sector twice means a loop, and the walk stops there.
        std::vector<bool> seen(size_t(table.size()), false);
        // With a known size the walk stops once enough is copied, even if the chain goes on.
        while (s != EndOfChain && (size < 0 || out->size() < size)) {
            if (s == FreeSector || s >= quint32(table.size()) || seen[s])
                return fail(error, QStringLiteral("扇区链无效"));
            seen[s] = true;
            if (mini) {
                const qsizetype at = qsizetype(s) * unit;
                if (at + unit > miniStream_.size())
                    return fail(error, QStringLiteral("小扇区越界"));
                out->append(miniStream_.constData() + at, unit);
            } else {
                // The table is made of whole sectors and may have entries for sectors past the end
                // of the file, so a number valid in the table still needs this test.
                if (s >= sectorCount_)
                    return fail(error, QStringLiteral("扇区越界"));
                const qsizetype at = offset(s);
                // The last sector of a file may be cut short, and then only the bytes present are
                // taken. The test above guarantees at least one; a stream that needed the rest
                // fails the size check below.
                const qsizetype n = qMin<qsizetype>(unit, bytes_.size() - at);
                out->append(bytes_.constData() + at, n);
            }
            s = table.at(s);
        }
        if (size > 0) {
            if (out->size() < size)
                return fail(error, QStringLiteral("流不完整"));
            // Drops the padding of the last unit: a 1000-byte stream in 512-byte sectors arrives
            // as 1024 bytes.
            out->truncate(size);
        }
        return true;
    }

    QByteArray bytes_;
    int sectorSize_ = 512;
    quint32 sectorCount_ = 0;
    quint32 miniCutoff_ = 4096;
    QList<quint32> fat_;
    QList<quint32> miniFat_;
    QByteArray miniStream_;
    QList<Entry> entries_;
};

// What the record walk adds to freexl's values.
struct SheetExtras {
    // Keyed by cellKey(). A key present here takes precedence over freexl's value in ReadXls, even
    // when its text is empty.
    QHash<quint64, QString> formulaTexts; // cached results (text of the value)
    QHash<quint64, QString> links;
    // The first error cell in record order; its presence makes ReadXls refuse the sheet.
    std::optional<std::pair<int, int>> errorCell; // 1-based
};

// Packs a 1-based row into the high 32 bits and the column into the low 32: row 3, column 2 gives
// 0x300000002. ReadXls unpacks it the same way for the links.
quint64 cellKey(int row, int column)
{
    return (quint64(quint32(row)) << 32) | quint32(column);
}

// Reads a UTF-16 text of n characters at p, with b the end; false when it runs over.
bool utf16At(const QByteArray& rec, qsizetype* p, quint32 chars, QString* out)
{
    // The count comes from the file, so it is limited before it is multiplied. On failure neither
    // *p nor *out changes.
    if (chars > quint32(WorkbookLimits::maxCellChars) || *p + qsizetype(chars) * 2 > rec.size())
        return false;
    *out = QString::fromUtf16(reinterpret_cast<const char16_t*>(rec.constData() + *p), chars);
    *p += qsizetype(chars) * 2;
    // Stored counts may include the terminating zero. *p has already moved past the full count, so
    // trimming does not shift what is read next.
    while (out->endsWith(QChar(0)))
        out->chop(1);
    return true;
}

// A UTF-16 text preceded by its 32-bit character count.
bool countedUtf16At(const QByteArray& rec, qsizetype* p, QString* out)
{
    if (*p + 4 > rec.size())
        return false;
    const quint32 chars = u32(rec, *p);
    *p += 4;
    return utf16At(rec, p, chars, out);
}

// The address a HLINK record carries: a URL moniker's URL, a file moniker's path
// (the long form when present); a location-only link gives "".
QString hyperlinkAddress(const QByteArray& rec)
{
    static const QByteArray urlMoniker = QByteArray::fromHex("E0C9EA79F9BACE118C8200AA004BA90B");
    static const QByteArray fileMoniker = QByteArray::fromHex("0303000000000000C000000000000046");
    // The optional parts follow one another without an index, so each one present must be read to
    // find the next, even when its text is not wanted. A part that runs over the record ends the
    // reading with an empty address.
    qsizetype p = 8 + 16; // cell range, then the link's own class id
    if (p + 8 > rec.size())
        return QString();
    const quint32 flags = u32(rec, p + 4);
    p += 8;
    QString ignored;
    if ((flags & 0x14) == 0x14) { // description
        if (!countedUtf16At(rec, &p, &ignored))
            return QString();
    }
    if (flags & 0x80) { // target frame
        if (!countedUtf16At(rec, &p, &ignored))
            return QString();
    }
    if (!(flags & 0x01))
        return QString();
    // In this form the path stands in place of the moniker, so no class id follows it.
    if (flags & 0x100) { // UNC path as a plain string
        QString unc;
        if (!countedUtf16At(rec, &p, &unc))
            return QString();
        return unc;
    }
    if (p + 16 > rec.size())
        return QString();
    const QByteArray clsid = rec.mid(p, 16);
    p += 16;
    if (clsid == urlMoniker) {
        if (p + 4 > rec.size())
            return QString();
        const quint32 bytes = u32(rec, p);
        p += 4;
        QString url;
        // The length is stored in bytes, utf16At() wants 16-bit units: 40 bytes are 20 units.
        if (!utf16At(rec, &p, bytes / 2, &url))
            return QString();
        return url;
    }
    if (clsid == fileMoniker) {
        if (p + 6 > rec.size())
            return QString();
        const quint16 up = u16(rec, p);
        const quint32 ansiLen = u32(rec, p + 2);
        p += 6;
        if (ansiLen > 32768 || p + qsizetype(ansiLen) > rec.size())
            return QString();
        // Keeps what comes before the first zero character. This short path is the fallback when
        // no readable long form follows.
        QString path = QString::fromLatin1(rec.constData() + p, qsizetype(ansiLen)).section(QChar(0), 0, 0);
        // Steps over the text and 24 fixed bytes. This may land past the end of the record, which
        // the next test catches.
        p += ansiLen + 2 + 2 + 20;
        if (p + 4 <= rec.size()) {
            const quint32 extra = u32(rec, p);
            p += 4;
            // The block must at least hold its own 4-byte length and the 2 bytes after it, 6 in
            // all, before the long path starts.
            if (extra >= 6 && p + 6 <= rec.size()) {
                const quint32 unicodeBytes = u32(rec, p);
                p += 6;
                QString wide;
                if (utf16At(rec, &p, unicodeBytes / 2, &wide))
                    path = wide;
            }
        }
        // Parent folders are stored as a count, not in the path: a count of 2 with "a.doc" gives
        // "../../a.doc". It applies to the short and the long form alike.
        for (int i = 0; i < up; ++i)
            path.prepend(QStringLiteral("../"));
        return path;
    }
    return QString();
}

// Walks the records of the worksheet named sheetName. Missing or odd records leave
// the extras empty: the values freexl reads still stand.
bool walkSheet(const QByteArray& stream, const QString& sheetName, SheetExtras* extras, QString* error)
{
    // Reads the four-byte header (type, length) and the body at an offset. False at the end of the
    // stream or for a body that runs over it, which ends either loop below.
    auto recordAt = [&](qsizetype at, quint16* type, QByteArray* body) {
        if (at + 4 > stream.size())
            return false;
        *type = u16(stream, at);
        const quint16 len = u16(stream, at + 2);
        if (at + 4 + len > stream.size())
            return false;
        *body = stream.mid(at + 4, len);
        return true;
    };
    // The sheet's stream offset from its BOUNDSHEET record in the globals.
    qsizetype at = 0;
    qsizetype sheetAt = -1;
    quint16 type = 0;
    QByteArray body;
    while (recordAt(at, &type, &body)) {
        // Moves on before the record is looked at, so a continue below cannot stall the loop; each
        // pass advances by at least four bytes.
        at += 4 + body.size();
        if (type == 0x000A)
            break;
        if (type == 0x0085 && body.size() >= 8) {
            const quint8 chars = quint8(body.at(6));
            const bool wide = body.at(7) & 1;
            if (8 + chars * (wide ? 2 : 1) > body.size())
                continue;
            const QString name = wide ? QString::fromUtf16(reinterpret_cast<const char16_t*>(body.constData() + 8), chars)
                                      : QString::fromLatin1(body.constData() + 8, chars);
            // Type 0 is a worksheet; charts and macro sheets are passed over. The first match
            // wins.
            if (sheetAt < 0 && quint8(body.at(5)) == 0 && name.compare(sheetName, Qt::CaseInsensitive) == 0)
                sheetAt = qsizetype(u32(body, 0));
        }
    }
    if (sheetAt < 0 || sheetAt >= stream.size())
        return true;
    at = sheetAt;
    // The cell whose text result is still to come: FORMULA only announces a string, and a later
    // STRING record carries it without a cell address.
    std::optional<quint64> pendingString;
    bool first = true;
    while (recordAt(at, &type, &body)) {
        at += 4 + body.size();
        if (first) {
            first = false;
            // The offset comes from the file, so it is trusted only if a BOF record stands there.
            if (type != 0x0809)
                return true;
            continue;
        }
        if (type == 0x000A)
            break;
        if (type == 0x0006 && body.size() >= 14) { // FORMULA with its cached result
            const int row = u16(body, 0) + 1;
            const int col = u16(body, 2) + 1;
            const quint64 key = cellKey(row, col);
            // The eight result bytes hold a double unless the last two are 0xFFFF; then the first
            // byte tells the kind: 0 text, 1 boolean, 2 error, anything else an empty result.
            if (u16(body, 12) == 0xFFFF) {
                switch (quint8(body.at(6))) {
                case 0:
                    pendingString = key;
                    break;
                case 1:
                    extras->formulaTexts.insert(key, body.at(8) ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
                    break;
                case 2:
                    if (!extras->errorCell)
                        extras->errorCell = std::make_pair(row, col);
                    break;
                default:
                    extras->formulaTexts.insert(key, QString());
                }
            } else {
                extras->formulaTexts.insert(key, NumberText(qFromLittleEndian<double>(body.constData() + 6)));
            }
        } else if (type == 0x0207 && pendingString && body.size() >= 3) { // STRING after a FORMULA
            const quint16 chars = u16(body, 0);
            const bool wide = body.at(2) & 1;
            QString text;
            qsizetype p = 3;
            if (wide) {
                if (!utf16At(body, &p, chars, &text))
                    text.clear();
            } else if (p + chars <= body.size()) {
                text = QString::fromLatin1(body.constData() + p, chars);
            }
            extras->formulaTexts.insert(*pendingString, text);
            // Cleared so that a further STRING record cannot overwrite this cell's text.
            pendingString.reset();
        } else if (type == 0x0205 && body.size() >= 8) { // BOOLERR
            // Byte 7 tells an error value from a boolean. Booleans are left to freexl.
            if (body.at(7) && !extras->errorCell)
                extras->errorCell = std::make_pair(u16(body, 0) + 1, u16(body, 2) + 1);
        } else if (type == 0x01B8 && body.size() >= 32) { // HLINK
            // The record covers a range: first row at 0, first column at 4. Only the top left cell
            // gets the link, and the first record for a cell wins.
            const int row = u16(body, 0) + 1;
            const int col = u16(body, 4) + 1;
            const quint64 key = cellKey(row, col);
            if (!extras->links.contains(key))
                extras->links.insert(key, hyperlinkAddress(body));
        }
    }
    (void)error;
    return true;
}

QString freexlError(int code)
{
    return DamagedWorkbook(QStringLiteral("freexl 错误 %1").arg(code));
}

} // namespace

// The bytes serve our own record walk, while freexl opens the file by path, so both must be the
// same file. *error must be empty on entry, since an empty message after stream() is taken to mean
// that the stream is not there.
bool ReadXls(const QString& path, const QByteArray& bytes, const QString& sheetName, SheetData* sheet, QString* error)
{
    CompoundFile cfb;
    if (!cfb.open(bytes, error))
        return false;
    QByteArray stream;
    SheetExtras extras;
    if (cfb.stream(QStringLiteral("Workbook"), &stream, error)) {
        if (!walkSheet(stream, sheetName, &extras, error))
            return false;
    } else if (!error->isEmpty()) {
        // Reached only for a damaged stream. A file that merely lacks one of this name goes on
        // with freexl's values and no extras.
        return false;
    }

    const void* handle = nullptr;
    int rc = freexl_open(path.toLocal8Bit().constData(), &handle);
    if (rc != FREEXL_OK) {
        if (handle)
            freexl_close(handle);
        *error = freexlError(rc);
        return false;
    }
    // From here on every return closes the handle.
    struct Closer {
        const void* h;
        ~Closer() { freexl_close(h); }
    } closer{handle};

    unsigned int sheets = 0;
    // Without a count no sheet can match, so this ends in the "no such sheet" message below.
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK)
        sheets = 0;
    int chosen = -1;
    // freexl takes the sheet index as an unsigned short, which the limit keeps the cast within.
    // Names are compared without regard to case, as in walkSheet().
    for (unsigned int i = 0; i < sheets && i < 65535; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(handle, static_cast<unsigned short>(i), &name) == FREEXL_OK && name &&
            QString::fromUtf8(name).compare(sheetName, Qt::CaseInsensitive) == 0) {
            chosen = int(i);
            break;
        }
    }
    if (chosen < 0) {
        *error = QStringLiteral("工作簿中没有名为“%1”的工作表。").arg(sheetName);
        return false;
    }
    // The dimensions and cell values read below are those of the active sheet, so the selection
    // has to come first.
    if ((rc = freexl_select_active_worksheet(handle, static_cast<unsigned short>(chosen))) != FREEXL_OK) {
        *error = freexlError(rc);
        return false;
    }
    unsigned int rows = 0;
    unsigned short columns = 0;
    if ((rc = freexl_worksheet_dimensions(handle, &rows, &columns)) != FREEXL_OK) {
        *error = freexlError(rc);
        return false;
    }
    // Tested before the loops, whose length is rows times columns as the file states them.
    if (rows > unsigned(WorkbookLimits::maxRows) || columns > WorkbookLimits::maxColumns) {
        *error = DamagedWorkbook(QStringLiteral("表格范围过大"));
        return false;
    }
    if (extras.errorCell) {
        *error = QStringLiteral("%1 含错误值，不予读取。").arg(CellPlace(extras.errorCell->first, extras.errorCell->second));
        return false;
    }
    // Cells go in row by row, left to right, with blanks included as empty text. freexl counts
    // from 0, the sheet and the extras from 1.
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < columns; ++c) {
            const quint64 key = cellKey(int(r) + 1, int(c) + 1);
            QString text;
            const auto formula = extras.formulaTexts.constFind(key);
            if (formula != extras.formulaTexts.cend()) {
                text = *formula;
            } else {
                FreeXL_CellValue value;
                if ((rc = freexl_get_cell_value(handle, r, c, &value)) != FREEXL_OK) {
                    *error = freexlError(rc);
                    return false;
                }
                switch (value.type) {
                case FREEXL_CELL_INT:
                    text = QString::number(value.value.int_value);
                    break;
                case FREEXL_CELL_DOUBLE:
                    text = NumberText(value.value.double_value);
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_TIME:
                    text = QString::fromUtf8(value.value.text_value);
                    break;
                case FREEXL_CELL_DATETIME: {
                    text = QString::fromUtf8(value.value.text_value);
                    // A midnight time means a plain date: "2024-03-01 00:00:00" loses its last 9
                    // characters and becomes "2024-03-01".
                    if (text.endsWith(QLatin1String(" 00:00:00")))
                        text.chop(9);
                    break;
                }
                default:
                    break;
                }
            }
            if (text.size() > WorkbookLimits::maxCellChars) {
                *error = QStringLiteral("%1 超过32767个字符，不予读取。").arg(CellPlace(int(r) + 1, int(c) + 1));
                return false;
            }
            if (!sheet->setCell(int(r) + 1, int(c) + 1, text)) {
                *error = DamagedWorkbook(CellPlace(int(r) + 1, int(c) + 1));
                return false;
            }
        }
    }
    // The hash gives no particular order, which does no harm as each cell has at most one link.
    for (auto it = extras.links.cbegin(); it != extras.links.cend(); ++it)
        sheet->setHyperlink(int(it.key() >> 32), int(it.key() & 0xFFFFFFFFu), *it);
    return true;
}

} // namespace temvora::workbook_detail
