// The BIFF8 test writer: records appended little-endian, the stream put into a
// version-3 compound file with 512-byte sectors.
#include "BiffWriter.h"

#include <QFile>
#include <QtEndian>
#include <cstring>

namespace temvora::test {

namespace {

// Builds a BIFF8 workbook in memory. Cell calls append finished records to the sheet added last,
// so addSheet() has to come first, and the records keep the order of the calls. Texts go into one
// string table shared by the sheets, and a text cell holds its index there. build() joins globals,
// string table and sheets into one stream, fills in the sheet offsets and wraps the stream in a
// compound file, which save() writes to disk. Rows and columns count from 1 in the calls and from
// 0 in the records.
void put16(QByteArray& b, quint16 v)
{
    char x[2];
    qToLittleEndian(v, x);
    b.append(x, 2);
}
void put32(QByteArray& b, quint32 v)
{
    char x[4];
    qToLittleEndian(v, x);
    b.append(x, 4);
}
void putDouble(QByteArray& b, double v)
{
    char x[8];
    qToLittleEndian(v, x);
    b.append(x, 8);
}
// Writes neither length nor terminator; callers add what their record needs. A character outside
// the basic plane takes two units, as QString::size() also counts it.
void putUtf16(QByteArray& b, const QString& s)
{
    for (QChar c : s)
        put16(b, c.unicode());
}
// The length field has 16 bits and leaves out the 4-byte head: a 10-byte body takes 14 bytes.
void record(QByteArray& out, quint16 type, const QByteArray& body)
{
    put16(out, type);
    put16(out, quint16(body.size()));
    out += body;
}
// Row 1, column 3 is stored as 0 and 2. Row or column 0 would wrap to 65535.
QByteArray cellHead(int row, int column, quint16 xf)
{
    QByteArray b;
    put16(b, quint16(row - 1));
    put16(b, quint16(column - 1));
    put16(b, xf);
    return b;
}
// These are positions in the list of XF records written by build(): fifteen style records take 0
// to 14, then come these three. The order there has to match.
constexpr quint16 GeneralXf = 15;
constexpr quint16 DateXf = 16;
constexpr quint16 DateTimeXf = 17;

QByteArray bof(quint16 kind)
{
    QByteArray b;
    put16(b, 0x0600);
    put16(b, kind);
    put16(b, 0x0DBB);
    put16(b, 0x07CC);
    put32(b, 0);
    put32(b, 0x06);
    return b;
}

QByteArray xf(quint16 format, bool style)
{
    QByteArray b;
    put16(b, 0);      // font
    put16(b, format); // number format
    put16(b, style ? 0xFFF5 : 0x0001);
    put16(b, 0x0020);
    put32(b, 0);
    put32(b, 0);
    put32(b, 0);
    put16(b, 0x20C0);
    return b;
}

} // namespace

void BiffWriter::addSheet(const QString& name)
{
    Sheet s;
    s.name = name;
    sheets_ << s;
}

// Keeps the largest row and column counted from 1. That equals one past the last when counted from
// 0, the form the dimensions record needs: a last row of 5 covers rows 0 to 4.
void BiffWriter::touch(int row, int column)
{
    sheets_.last().lastRow = qMax(sheets_.last().lastRow, row);
    sheets_.last().lastColumn = qMax(sheets_.last().lastColumn, column);
}

// Equal texts share one entry: adding "a", "b", "a" returns 0, 1, 0. The index is the position in
// strings_, so that list may only grow at its end.
int BiffWriter::sst(const QString& value)
{
    const auto it = index_.constFind(value);
    if (it != index_.cend())
        return *it;
    strings_ << value;
    index_.insert(value, int(strings_.size() - 1));
    return int(strings_.size() - 1);
}

void BiffWriter::text(int row, int column, const QString& value)
{
    touch(row, column);
    QByteArray b = cellHead(row, column, GeneralXf);
    put32(b, quint32(sst(value)));
    record(sheets_.last().cells, 0x00FD, b);
}

// Dates are plain numbers in the file; the XF index alone makes a reader show them as dates.
void BiffWriter::numberIn(int row, int column, double value, int xf)
{
    touch(row, column);
    QByteArray b = cellHead(row, column, quint16(xf));
    putDouble(b, value);
    record(sheets_.last().cells, 0x0203, b);
}

void BiffWriter::number(int row, int column, double value)
{
    numberIn(row, column, value, GeneralXf);
}

// build() selects the 1900 date system, so serial 45292 is 1 January 2024.
void BiffWriter::date(int row, int column, double serial)
{
    numberIn(row, column, serial, DateXf);
}

// The fraction is the time of day: 45292.5 is noon on 1 January 2024.
void BiffWriter::dateTime(int row, int column, double serial)
{
    numberIn(row, column, serial, DateTimeXf);
}

namespace {
// The result has to be exactly 8 bytes. The formula itself is the constant 1 whatever the result
// says, so a reader that takes the cached value can be told from one that recalculates.
QByteArray formulaBody(int row, int column, const QByteArray& result)
{
    QByteArray b = cellHead(row, column, GeneralXf);
    b += result;
    put16(b, 0);          // flags
    put32(b, 0);          // chn
    put16(b, 3);          // cce: one ptgInt
    b.append(char(0x1E)); // ptgInt 1
    put16(b, 1);
    return b;
}
} // namespace

void BiffWriter::formulaNumber(int row, int column, double cached)
{
    touch(row, column);
    QByteArray r;
    putDouble(r, cached);
    record(sheets_.last().cells, 0x0006, formulaBody(row, column, r));
}

void BiffWriter::formulaText(int row, int column, const QString& cached)
{
    touch(row, column);
    // Six zero bytes and 0xFFFF fill the 8-byte result: the ending says it is not a number, the
    // leading 0 that it is a text. The text follows in a record of its own, which has to come
    // directly after the formula.
    QByteArray r(6, '\0');
    put16(r, 0xFFFF);
    record(sheets_.last().cells, 0x0006, formulaBody(row, column, r));
    QByteArray s;
    put16(s, quint16(cached.size()));
    s.append(char(1));
    putUtf16(s, cached);
    record(sheets_.last().cells, 0x0207, s);
}

// The leading 2 marks an error and the third byte is its code; padding and 0xFFFF complete the 8
// bytes.
void BiffWriter::formulaError(int row, int column)
{
    touch(row, column);
    QByteArray r;
    r.append(char(2));
    r.append(char(0));
    r.append(char(0x2A)); // #N/A
    r.append(3, '\0');
    put16(r, 0xFFFF);
    record(sheets_.last().cells, 0x0006, formulaBody(row, column, r));
}

void BiffWriter::errorValue(int row, int column)
{
    touch(row, column);
    QByteArray b = cellHead(row, column, GeneralXf);
    b.append(char(0x2A));
    // Marks the byte before it as an error code; 0 here would make it a boolean.
    b.append(char(1));
    record(sheets_.last().cells, 0x0205, b);
}

// Links are collected apart from the cells because build() writes them after the sheet's cell
// records. The range covers a single cell, hence each row and column is written twice.
void BiffWriter::hyperlink(int row, int column, const QString& address, bool fileMoniker)
{
    QByteArray b;
    put16(b, quint16(row - 1));
    put16(b, quint16(row - 1));
    put16(b, quint16(column - 1));
    put16(b, quint16(column - 1));
    b += QByteArray::fromHex("D0C9EA79F9BACE118C8200AA004BA90B");
    put32(b, 2);
    // Gives 0x17 for a web address and 0x15 for a file. A reader decides by these bits which parts
    // follow, so they have to agree with what is written below.
    put32(b, 0x01 | 0x14 | (fileMoniker ? 0 : 0x02));
    const QString description = QStringLiteral("link");
    // Counted in characters with the terminator: "link" gives 5.
    put32(b, quint32(description.size() + 1));
    putUtf16(b, description);
    put16(b, 0);
    if (fileMoniker) {
        b += QByteArray::fromHex("0303000000000000C000000000000046");
        put16(b, 0);
        const QByteArray ansi = address.toLatin1();
        put32(b, quint32(ansi.size() + 1));
        b += ansi;
        b.append(char(0));
        put16(b, 0xFFFF);
        put16(b, 0xDEAD);
        b.append(20, '\0');
        // A size of 0 says that no Unicode path follows, so the Latin-1 path above is the only
        // one.
        put32(b, 0);
    } else {
        b += QByteArray::fromHex("E0C9EA79F9BACE118C8200AA004BA90B");
        // Counted in bytes here, unlike the description: an address of 3 characters gives (3 + 1)
        // * 2 = 8.
        put32(b, quint32((address.size() + 1) * 2));
        putUtf16(b, address);
        put16(b, 0);
    }
    record(sheets_.last().links, 0x01B8, b);
}

// Changes nothing in the writer, so it can be called again after more cells were added.
QByteArray BiffWriter::build() const
{
    // --- the Workbook stream: globals, then each sheet ---------------------------------
    QByteArray globals;
    record(globals, 0x0809, bof(0x0005));
    {
        QByteArray cp;
        put16(cp, 1200);
        record(globals, 0x0042, cp);
        QByteArray dm;
        put16(dm, 0);
        record(globals, 0x0022, dm);
        QByteArray font;
        put16(font, 200);
        put16(font, 0);
        put16(font, 0x7FFF);
        put16(font, 400);
        put16(font, 0);
        font.append(char(0));
        font.append(char(0));
        font.append(char(0));
        font.append(char(0));
        // The length of the font name below; the two have to change together.
        font.append(char(5));
        font.append(char(1));
        putUtf16(font, QStringLiteral("Arial"));
        for (int i = 0; i < 5; ++i)
            record(globals, 0x0031, font);
        for (int i = 0; i < 15; ++i)
            record(globals, 0x00E0, xf(0, true));
        record(globals, 0x00E0, xf(0, false));  // 15: general
        record(globals, 0x00E0, xf(14, false)); // 16: built-in date
        record(globals, 0x00E0, xf(22, false)); // 17: built-in date and time
    }
    QVector<qsizetype> sheetOffsetPlaces;
    for (const Sheet& s : sheets_) {
        QByteArray b;
        put32(b, 0); // filled in below
        b.append(char(0));
        b.append(char(0));
        b.append(char(s.name.size()));
        b.append(char(1));
        putUtf16(b, s.name);
        // The offset field is the first in the body, after the 4-byte record head: with 1000 bytes
        // of globals so far it lies at 1004.
        sheetOffsetPlaces << globals.size() + 4;
        record(globals, 0x0085, b);
    }
    {
        // The string table in records of at most 8224 bytes: CONTINUE records carry
        // the rest, each starting at a whole string.
        QByteArray b;
        put32(b, quint32(strings_.size()));
        put32(b, quint32(strings_.size()));
        quint16 type = 0x00FC;
        for (const QString& s : strings_) {
            QByteArray one;
            put16(one, quint16(s.size()));
            one.append(char(1));
            putUtf16(one, s);
            // A text of 20 characters takes 2 + 1 + 40 = 43 bytes, so after 8200 bytes it opens a
            // new record. One text has to fit a record alone, which allows 4110 characters.
            if (b.size() + one.size() > 8224) {
                record(globals, type, b);
                type = 0x003C;
                b.clear();
            }
            b += one;
        }
        // Written even without texts; the record then holds just the two counts.
        record(globals, type, b);
    }
    record(globals, 0x000A, QByteArray());

    QByteArray stream = globals;
    for (int i = 0; i < sheets_.size(); ++i) {
        const Sheet& s = sheets_[i];
        // The sheet starts at the current end of the stream, so the offset is filled in before its
        // first record is appended. The globals lie at the front, which keeps the noted places
        // valid.
        qToLittleEndian(quint32(stream.size()), stream.data() + sheetOffsetPlaces[i]);
        record(stream, 0x0809, bof(0x0010));
        QByteArray dim;
        put32(dim, 0);
        put32(dim, quint32(s.lastRow));
        put16(dim, 0);
        put16(dim, quint16(s.lastColumn));
        put16(dim, 0);
        record(stream, 0x0200, dim);
        stream += s.cells;
        stream += s.links;
        record(stream, 0x000A, QByteArray());
    }
    // Streams under 4096 bytes would live in the mini stream; the padding keeps
    // this writer to the plain sector chain.
    const qsizetype streamSize = qMax<qsizetype>(stream.size(), 4096);
    stream.resize(streamSize, '\0');

    // --- the compound file ---------------------------------------------------------------
    const quint32 streamSectors = quint32((streamSize + 511) / 512);
    // A FAT sector holds 128 entries and the table also covers the directory and itself. With 126
    // stream sectors one is enough (126 + 1 + 1 = 128); with 127 a second is needed.
    quint32 fatSectors = 1;
    while ((streamSectors + 1 + fatSectors + 127) / 128 > fatSectors)
        ++fatSectors;
    // Sector numbers start after the header: stream from 0, then the directory, then the FAT. The
    // file is put together in this same order at the end.
    const quint32 dirSector = streamSectors;
    const quint32 firstFat = streamSectors + 1;
    QByteArray header;
    header += QByteArray::fromHex("D0CF11E0A1B11AE1");
    header.append(16, '\0');
    put16(header, 0x003E);
    put16(header, 0x0003);
    put16(header, 0xFFFE);
    // Sizes are powers of two: 9 means 512-byte sectors, the 6 below 64-byte mini sectors.
    put16(header, 9);
    put16(header, 6);
    header.append(6, '\0');
    put32(header, 0);          // directory sectors (version 3)
    put32(header, fatSectors); // FAT sectors
    put32(header, dirSector);
    put32(header, 0);
    put32(header, 4096);
    put32(header, 0xFFFFFFFE); // no mini FAT
    put32(header, 0);
    put32(header, 0xFFFFFFFE); // no DIFAT chain
    put32(header, 0);
    // The header has room for 109 FAT sectors and no further list is written, so the file is
    // limited to 109 * 128 = 13952 sectors.
    for (quint32 i = 0; i < 109; ++i)
        put32(header, i < fatSectors ? firstFat + i : 0xFFFFFFFF);

    QByteArray dir;
    // Each entry is 128 bytes, 64 of them for the name. "Workbook" gets 48 bytes of padding and
    // the length (8 + 1) * 2 = 18, terminator included.
    auto entry = [&](const QString& name, quint8 type, quint32 child, quint32 start, quint32 size) {
        QByteArray e;
        putUtf16(e, name);
        e.append((32 - name.size()) * 2, '\0');
        put16(e, quint16(name.isEmpty() ? 0 : (name.size() + 1) * 2));
        e.append(char(type));
        e.append(char(1)); // black
        put32(e, 0xFFFFFFFF);
        put32(e, 0xFFFFFFFF);
        put32(e, child);
        e.append(16 + 4 + 16, '\0');
        put32(e, start);
        put32(e, size);
        put32(e, 0);
        dir += e;
    };
    // Child 1 is the position of the "Workbook" entry below. The two empty entries bring the
    // directory to four, exactly one sector.
    entry(QStringLiteral("Root Entry"), 5, 1, 0xFFFFFFFE, 0);
    entry(QStringLiteral("Workbook"), 2, 0xFFFFFFFF, 0, quint32(streamSize));
    entry(QString(), 0, 0xFFFFFFFF, 0xFFFFFFFF, 0);
    entry(QString(), 0, 0xFFFFFFFF, 0xFFFFFFFF, 0);

    QByteArray fat;
    // Each entry names the next sector: with 8 sectors, 0 points to 1 and so on, and 7 holds the
    // end mark.
    for (quint32 i = 0; i < streamSectors; ++i)
        put32(fat, i + 1 < streamSectors ? i + 1 : 0xFFFFFFFE);
    put32(fat, 0xFFFFFFFE); // directory
    for (quint32 i = 0; i < fatSectors; ++i)
        put32(fat, 0xFFFFFFFD);
    // Marks the rest of the last FAT sector as free.
    while (fat.size() < qsizetype(fatSectors) * 512)
        put32(fat, 0xFFFFFFFF);

    QByteArray file = header;
    file.resize(512, '\0');
    file += stream;
    // Fills up the last stream sector, so the directory starts at the sector number given in the
    // header: 4100 bytes take 9 sectors and it begins at byte 5120.
    file.resize(512 + qsizetype(streamSectors) * 512, '\0');
    file += dir;
    file += fat;
    return file;
}

bool BiffWriter::save(const QString& path) const
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = build();
    // The flush matters for the result, because a buffered write may fail only when it reaches the
    // disk.
    return f.write(bytes) == bytes.size() && f.flush();
}

} // namespace temvora::test
