// The workbook reader: one content written as .xls (our BIFF8 writer) and as .xlsx
// (openpyxl) reads as the same cells; damaged and hostile files are refused with a
// description, never crash the reader and never take it past a memory budget.
#include "BiffWriter.h"
#include "platform/Workbook.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

using namespace temvora;

namespace {

// The path is joined onto the macro at compile time, so TEMVORA_WORKBOOK_FIXTURES must be a string
// literal naming a directory without a trailing slash.
QString fixture(const char* name)
{
    return QStringLiteral(TEMVORA_WORKBOOK_FIXTURES "/") + QLatin1String(name);
}

// The content of fixtures/same.xlsx, as BIFF8.
test::BiffWriter sameContent()
{
    // These cells must stay in step with same.xlsx, since one table of expected texts is checked
    // against both. "Other" comes first, so a reader that took the first sheet instead of looking
    // up the name would return the wrong text.
    test::BiffWriter w;
    w.addSheet(QStringLiteral("Other"));
    w.text(1, 1, QStringLiteral("not this sheet"));
    w.addSheet(QStringLiteral("sheet1"));
    const char* headers[] = {"资产名称", "资产原值", "净残值率(%)", "入账日期", "公式", "照片"};
    for (int c = 0; c < 6; ++c)
        w.text(1, c + 1, QString::fromUtf8(headers[c]));
    w.text(2, 1, QStringLiteral("台式电脑"));
    w.number(2, 2, 1000);
    w.number(2, 3, 0.05);
    // The cell holds a day serial, not a text: 39462 has to come back as 2008-01-15, which also
    // needs the reader to recognise the cell as a date.
    w.date(2, 4, 39462);
    w.formulaNumber(2, 5, 2000);
    w.text(2, 6, QStringLiteral("照片一"));
    w.hyperlink(2, 6, QStringLiteral("photos/pc.jpg"), true);
    // Row 3 is left out on purpose: the row count must still reach 4, and cells in the gap must
    // read as empty.
    w.text(4, 1, QStringLiteral("打印机"));
    w.number(4, 2, 2.5);
    // The fraction is the time of day: 0.604166... of 24 hours is 14.5 hours, so the text ends in
    // 14:30:00.
    w.dateTime(4, 4, 40242.604166666664);
    return w;
}

// GoogleTest builds a new object of this class for each test, so each test starts with an empty
// directory, which QTemporaryDir removes again when the object goes.
class WorkbookTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Returns the path so that a call can stand inside a table of cases. The QFile is closed and
    // flushed by its destructor on return, so the bytes are on disk before the caller opens the
    // path.
    QString write(const char* name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(QLatin1String(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // A workbook of one sheet "Sheet1" whose part is sheetXml, bytes as given.
    QString writeXlsx(const char* name, const QByteArray& sheetXml)
    {
        const QString path = dir.filePath(QLatin1String(name));
        // The chain the reader has to follow: the sheet name gives r:id rId1, the relationships
        // map rId1 to worksheets/sheet1.xml, and that target is relative to xl/. Renaming one link
        // means changing its partner too.
        const QByteArray parts[][2] = {
            {"xl/workbook.xml",
             "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
             "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
             "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
            {"xl/_rels/workbook.xml.rels",
             "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
             "<Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\" "
             "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\"/>"
             "</Relationships>"},
            {"xl/worksheets/sheet1.xml", sheetXml},
        };
        int zerr = 0;
        // ZIP_TRUNCATE starts from an empty archive, so a loop may write the same file name again
        // without keeping parts of the previous case.
        zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &zerr);
        EXPECT_NE(z, nullptr);
        for (const auto& part : parts) {
            // libzip does not copy this buffer, and the final 0 tells it not to free it. The bytes
            // are read when the archive is closed, so parts has to outlive zip_close.
            zip_source_t* src = zip_source_buffer(z, part[1].constData(), zip_uint64_t(part[1].size()), 0);
            EXPECT_GE(zip_file_add(z, part[0].constData(), src, ZIP_FL_OVERWRITE), 0);
        }
        // The archive is written to disk here; until this succeeds the returned path holds no
        // usable workbook.
        EXPECT_EQ(zip_close(z), 0);
        return path;
    }
};

// The sheet document holding cellXml as the inline text of cell A1, and B1 = 7.
QString sheetWithCell(const QString& cellXml, const QString& encoding = QStringLiteral("UTF-8"))
{
    // cellXml goes in unescaped, so a case can bring its own entities, CDATA, comments or even a
    // closing tag. Both values are filled in by one arg call, so a percent sign with a digit in
    // cellXml is not taken for a placeholder. The encoding only labels the document here; the
    // caller must encode the bytes to match.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>"
                          "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                          "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>%2</t></is></c>"
                          "<c r=\"B1\"><v>7</v></c></row></sheetData></worksheet>")
        .arg(encoding, cellXml);
}

// What a read in a child process did: whether it ended on its own (a sheet or a
// refusal, not killed for want of memory), its refusal, and its peak resident
// size as /usr/bin/time reports it.
struct BoundedRead {
    // Stays false when the pipe cannot be made or the child cannot be waited for, so a failure to
    // set up the run does not pass for a finished read.
    bool ended = false;
    bool read = false;
    QString error;
    long peakKb = 0;
};

// Reads the workbook in a child whose heap may grow by at most budget bytes.
BoundedRead readWithinBudget(const QString& path, qint64 budget)
{
    // The child inherits the memory this process already uses, and the limit counts it. The
    // current size is therefore measured before the fork and added to the budget.
    qint64 dataKb = 0;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmData:"))
                dataKb = line.mid(7).trimmed().split(' ').value(0).toLongLong();
    int out[2];
    if (::pipe(out) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        // With 50000 kB in use and a budget of 314572800 bytes, the ceiling is 51200000 +
        // 314572800 = 365772800 bytes.
        const rlim_t ceiling = rlim_t(dataKb * 1024 + budget);
        // Soft and hard limit are the same. They are set after the fork, in the child, so the test
        // process itself keeps its own limits.
        const rlimit limit{ceiling, ceiling};
        ::setrlimit(RLIMIT_DATA, &limit);
        SheetData sheet;
        QString error;
        const bool read = ReadWorkbookSheet(path, QStringLiteral("Sheet1"), &sheet, &error);
        // The first byte is the result and the rest the refusal in UTF-8. The answer thus has at
        // least one byte, and an empty pipe tells the parent that the child died before answering.
        const QByteArray answer = (read ? QByteArray("1") : QByteArray("0")) + error.toUtf8();
        // The child then leaves through _exit, which skips exit handlers and the flushing of
        // inherited stdio buffers; a normal exit could print the parent's pending output twice.
        const bool sent = ::write(out[1], answer.constData(), size_t(answer.size())) == answer.size();
        ::_exit(sent ? 0 : 1);
    }
    ::close(out[1]);
    // The parent has closed its own write end by now; otherwise the loop below would never see the
    // end of the pipe. It reads before it waits, so a child with a long answer cannot block on a
    // full pipe while the parent waits for it.
    QByteArray answer;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) != 0;)
        if (n > 0)
            answer.append(buffer, n);
        else if (errno != EINTR)
            break;
    ::close(out[0]);
    int wstatus = 0;
    // wait4 reports the usage of this one child, whereas getrusage for children would give the
    // largest of all those run so far.
    rusage usage{};
    BoundedRead r;
    if (::wait4(child, &wstatus, 0, &usage) != child)
        return r;
    // Three things must hold: the child was not killed by a signal, it managed to send its whole
    // answer, and something arrived.
    r.ended = WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0 && !answer.isEmpty();
    r.read = answer.startsWith('1');
    r.error = QString::fromUtf8(answer.mid(1));
    r.peakKb = usage.ru_maxrss;
    return r;
}

} // namespace

TEST_F(WorkbookTest, OneContentReadsAlikeAsXlsAndXlsx)
{
    const QString xls = write("same.xls", sameContent().build());
    struct Cell {
        int row, column;
        const char* text;
    };
    // Rows and columns count from 1. The formula cell is expected as its stored result, 2000, and
    // cells in the gap as well as beyond the last row, such as 5,1, give an empty text.
    const Cell cells[] = {
        {1, 3, "净残值率(%)"}, {2, 1, "台式电脑"}, {2, 2, "1000"}, {2, 3, "0.05"}, {2, 4, "2008-01-15"},
        {2, 5, "2000"},        {2, 6, "照片一"},   {3, 1, ""},     {3, 6, ""},     {4, 1, "打印机"},
        {4, 2, "2.5"},         {4, 3, ""},         {4, 4, "2010-03-05 14:30:00"},  {5, 1, ""},
    };
    for (const QString& path : {xls, fixture("same.xlsx")}) {
        SCOPED_TRACE(path.toStdString());
        SheetData sheet;
        QString error;
        // The sheet is stored as "sheet1" and asked for as "SHEET1", so the lookup must ignore
        // case.
        ASSERT_TRUE(ReadWorkbookSheet(path, QStringLiteral("SHEET1"), &sheet, &error)) << error.toStdString();
        EXPECT_EQ(sheet.rowCount(), 4);
        EXPECT_EQ(sheet.columnCount(), 6);
        for (const Cell& c : cells)
            EXPECT_EQ(sheet.text(c.row, c.column), QString::fromUtf8(c.text)) << c.row << "," << c.column;
        EXPECT_EQ(sheet.hyperlink(2, 6), QStringLiteral("photos/pc.jpg"));
        EXPECT_FALSE(sheet.hasHyperlink(2, 1));
        EXPECT_EQ(sheet.headerColumn(QStringLiteral("照片")), 6);
        // A header that is not in the first row gives 0, which cannot be mistaken for a column
        // because columns start at 1.
        EXPECT_EQ(sheet.headerColumn(QStringLiteral("年 限")), 0);
    }
}

TEST_F(WorkbookTest, XlsFormulaTextsUrlLinksAndTrailingEmptyCells)
{
    test::BiffWriter w;
    w.addSheet(QStringLiteral("Sheet1"));
    w.text(1, 1, QStringLiteral("a"));
    w.formulaText(2, 1, QStringLiteral("由公式得出"));
    w.text(2, 2, QStringLiteral("x"));
    w.hyperlink(2, 2, QStringLiteral("file:///tmp/a b.jpg"));
    w.formulaText(3, 3, QString()); // an empty result adds no used cell
    SheetData sheet;
    QString error;
    ASSERT_TRUE(ReadWorkbookSheet(write("f.xls", w.build()), QStringLiteral("Sheet1"), &sheet, &error))
        << error.toStdString();
    EXPECT_EQ(sheet.text(2, 1), QStringLiteral("由公式得出"));
    // The link comes back as it was stored, with its scheme and its unescaped blank.
    EXPECT_EQ(sheet.hyperlink(2, 2), QStringLiteral("file:///tmp/a b.jpg"));
    // Had the empty formula result at 3,3 been counted, both sizes would be 3 instead of 2.
    EXPECT_EQ(sheet.rowCount(), 2);
    EXPECT_EQ(sheet.columnCount(), 2);
}

TEST_F(WorkbookTest, RefusesDamagedAndHostileFiles)
{
    test::BiffWriter errorCell;
    errorCell.addSheet(QStringLiteral("Sheet1"));
    errorCell.text(1, 1, QStringLiteral("a"));
    // The refusal must name this very cell, hence row 2 and column 1 in the expected message. The
    // good cell in row 1 is read before it, which matters for the empty sheet checked at the end.
    errorCell.errorValue(2, 1);
    test::BiffWriter formulaError;
    formulaError.addSheet(QStringLiteral("Sheet1"));
    formulaError.formulaError(3, 2);
    QByteArray xls = sameContent().build();
    QByteArray badChain = xls;
    badChain.replace(badChain.size() - 512, 4, QByteArray("\x00\x00\x00\x00", 4)); // the stream's first sector points to itself
    QFile same(fixture("same.xlsx"));
    ASSERT_TRUE(same.open(QIODevice::ReadOnly));
    // A zip archive keeps its central directory at the end, so the first half of these bytes has
    // lost the list of parts.
    const QByteArray xlsx = same.readAll();

    struct Case {
        const char* name;
        QString path;
        const char* sheet;
        const char* errorHas;
    };
    // The files are written while this table is being built, so each case needs a file name of its
    // own; a repeated name would leave two cases reading the later bytes.
    const Case cases[] = {
        {"missing", dir.filePath("none.xls"), "Sheet1", "找不到文件"},
        {"not a workbook", write("t.xls", "just some text, not a workbook"), "Sheet1", "不是Excel工作簿"},
        {"no such sheet", write("s.xls", xls), "Sheet2", "没有名为“Sheet2”"},
        {"no such sheet xlsx", fixture("same.xlsx"), "Sheet2", "没有名为“Sheet2”"},
        {"error value xls", write("e.xls", errorCell.build()), "Sheet1", "第2行第1列 含错误值"},
        {"formula error xls", write("fe.xls", formulaError.build()), "Sheet1", "第3行第2列 含错误值"},
        {"error value xlsx", fixture("error.xlsx"), "Sheet1", "第2行第1列 含错误值"},
        {"cell over the limit", fixture("longcell.xlsx"), "Sheet1", "超过32767个字符"},
        {"doctype", fixture("doctype.xlsx"), "Sheet1", "文档类型声明"},
        {"bomb", fixture("bomb.xlsx"), "Sheet1", "超过256 MB"},
        {"bomb with a lying header", fixture("lying.xlsx"), "Sheet1", "大小与文件头不符"},
        {"a cell of blanks past its part's stated size", fixture("lyingcell.xlsx"), "Sheet1", "大小与文件头不符"},
        {"truncated xls", write("tr.xls", xls.left(3000)), "Sheet1", "已损坏"},
        {"truncated xlsx", write("tr.xlsx", xlsx.left(xlsx.size() / 2)), "Sheet1", "已损坏"},
        {"looping chain", write("loop.xls", badChain), "Sheet1", "已损坏"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SheetData sheet;
        QString error;
        EXPECT_FALSE(ReadWorkbookSheet(c.path, QString::fromUtf8(c.sheet), &sheet, &error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.errorHas))) << error.toStdString();
        // A refusal must leave no partial rows, even when the fault comes after cells that were
        // read well.
        EXPECT_EQ(sheet.rowCount(), 0);
    }
}

// A part may claim any size under the part limit and then inflate to more, all of
// it inside one cell: the read still ends on its own well within the budget.
TEST_F(WorkbookTest, HostileWorkbooksStayWithinAMemoryBudget)
{
    for (const char* name : {"lyingcell.xlsx", "lying.xlsx", "bomb.xlsx", "longcell.xlsx"}) {
        SCOPED_TRACE(name);
        // The budget is little more than the 256 MB allowed for one part. Plain ASCII doubles in
        // size as UTF-16, so a reader that held such a part whole as a QString would need 512 MB
        // and not finish.
        const BoundedRead r = readWithinBudget(fixture(name), 300LL * 1024 * 1024);
        EXPECT_TRUE(r.ended) << "the read ran out of memory";
        EXPECT_FALSE(r.read);
        EXPECT_FALSE(r.error.isEmpty());
    }
}

// Cell texts are bounded while they stream, by a count that never exceeds the
// text's length: a text at the limit reads whole however it is written, one
// character more is refused, and a long run outside any cell is no harm.
TEST_F(WorkbookTest, CellTextsAtTheLimitReadWholeHoweverWritten)
{
    // The texts below rely on this limit being odd. For 32767, limit / 2 is 16383, and 16383 pairs
    // plus one character make exactly 32767; with an even limit they would be one over.
    const int limit = WorkbookLimits::maxCellChars;
    // In UTF-8 this text takes 98301 bytes, so a reader that counted bytes against the limit would
    // refuse it wrongly.
    const QString han(limit, QChar(0x8D44));                  // 资, three bytes in UTF-8
    QString pairs;                                            // 𠀀 (two UTF-16 units) ... and one more
    for (int i = 0; i < limit / 2; ++i)
        pairs += QString::fromUcs4(U"\U00020000", 1);
    pairs += QLatin1Char('x');
    // The raw text has 16383 * 3 + 1 = 49150 characters, but each CR LF is read as one LF, which
    // leaves 16383 * 2 + 1 = 32767. Counting before that step would refuse it.
    QString lines;                                            // "a" CR LF, read as "a" LF
    for (int i = 0; i < limit / 2; ++i)
        lines += QStringLiteral("a\r\n");
    lines += QLatin1Char('x');
    struct Case {
        const char* name;
        QString cellXml;
        QStringConverter::Encoding encoding;
        QString text;            // the text read, or null when refused
        const char* errorHas;
    };
    // Null stands for a refusal, and the check below asks isNull, so an expected text that is
    // merely empty must not be written as QString().
    const auto none = QString();
    // Entities count as the one character they stand for, and a comment's 98301 characters count
    // as none. The CDATA case puts brackets right up to its last character, so they must not be
    // taken for the end mark. The blanks case closes the text element early and opens a second
    // one, which leaves 131068 blanks outside both. The oversized tag has no cell text at fault:
    // its 5 MB attribute breaks a separate limit.
    const Case cases[] = {
        {"UTF-8", han, QStringConverter::Utf8, han, ""},
        {"UTF-8, one over", han + QLatin1Char('x'), QStringConverter::Utf8, none, "超过32767个字符"},
        {"UTF-16LE", han, QStringConverter::Utf16LE, han, ""},
        {"UTF-16BE, one over", han + QLatin1Char('x'), QStringConverter::Utf16BE, none, "超过32767个字符"},
        {"pairs of units", pairs, QStringConverter::Utf8, pairs, ""},
        {"UTF-16 pairs", pairs, QStringConverter::Utf16LE, pairs, ""},
        {"entities", QStringLiteral("&amp;").repeated(limit), QStringConverter::Utf8, QString(limit, QLatin1Char('&')), ""},
        {"entities, one over", QStringLiteral("&#x41;").repeated(limit + 1), QStringConverter::Utf8, none,
         "超过32767个字符"},
        {"line breaks", lines, QStringConverter::Utf8, QString(lines).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), ""},
        {"CDATA", QStringLiteral("<![CDATA[") + QString(limit - 1, QLatin1Char(']')) + QStringLiteral("x]]>"),
         QStringConverter::Utf8, QString(limit - 1, QLatin1Char(']')) + QLatin1Char('x'), ""},
        {"CDATA, far over", QStringLiteral("<![CDATA[") + QString(5 * limit, QLatin1Char('<')) + QStringLiteral("]]>"),
         QStringConverter::Utf8, none, "超过32767个字符"},
        {"text around a comment", QStringLiteral("a<!-- ") + QString(3 * limit, QLatin1Char('c'))
             + QStringLiteral(" -->b"), QStringConverter::Utf8, QStringLiteral("ab"), ""},
        {"blanks between elements", QStringLiteral("z</t>") + QString(4 * limit, QLatin1Char(' ')) + QStringLiteral("<t>"),
         QStringConverter::Utf8, QStringLiteral("z"), ""},
        {"a tag over 4 MB", QStringLiteral("<r a=\"") + QString(5 << 20, QLatin1Char('a')) + QStringLiteral("\"/>"),
         QStringConverter::Utf8, none, "长于4 MB"},
        {"a document type declaration", QStringLiteral("<!DOCTYPE x>"), QStringConverter::Utf8, none, "文档类型声明"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The encoder keeps state and writes the byte order mark only at the start of its stream,
        // so each case needs a new one.
        QStringEncoder encode(c.encoding, QStringConverter::Flag::WriteBom);
        // Both byte orders are declared simply as UTF-16; the byte order mark tells the reader
        // which one it has.
        const QString name = c.encoding == QStringConverter::Utf8 ? QStringLiteral("UTF-8") : QStringLiteral("UTF-16");
        const QByteArray xml = encode(sheetWithCell(c.cellXml, name));
        SheetData sheet;
        QString error;
        const bool read = ReadWorkbookSheet(writeXlsx("cell.xlsx", xml), QStringLiteral("Sheet1"), &sheet, &error);
        EXPECT_EQ(read, !c.text.isNull()) << error.toStdString();
        if (read) {
            // The lengths are compared as well, so a cut or doubled text shows as two numbers
            // beside the very long strings.
            EXPECT_EQ(sheet.text(1, 1).size(), c.text.size());
            EXPECT_EQ(sheet.text(1, 1), c.text);
            // The neighbouring cell shows that the reader finds its place again after the long
            // text.
            EXPECT_EQ(sheet.text(1, 2), QStringLiteral("7"));
        } else {
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.errorHas))) << error.toStdString();
        }
    }
}

// Every byte of the compound file's header and tables set to each of a few
// values: the reader answers (a sheet or a refusal) and never reads out of bounds
// (run under valgrind or a sanitizer to see the latter).
TEST_F(WorkbookTest, MutatedCompoundFilesNeverCrash)
{
    const QByteArray xls = sameContent().build();
    const QString path = dir.filePath("m.xls");
    const qsizetype tables = xls.size() - 1024; // directory and allocation table
    for (qsizetype at : {qsizetype(0x1E), qsizetype(0x2C), qsizetype(0x30), qsizetype(0x3C), qsizetype(0x44),
                         qsizetype(0x4C), tables + 0x74, tables + 0x78, tables + 0x80 + 0x74, tables + 512,
                         tables + 516, qsizetype(512 + 4), qsizetype(512 + 6)}) {
        // The 13 offsets and 3 values give 39 files. A value may equal the byte already there,
        // which leaves the workbook intact, so a successful read has to be accepted too.
        for (char value : {'\x00', '\x7F', '\xFF'}) {
            // Each round starts from the intact bytes, so exactly one byte is set at a time and a
            // failure points to one offset.
            QByteArray bytes = xls;
            bytes[at] = value;
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
            f.close();
            SheetData sheet;
            QString error;
            // Either outcome passes, but a refusal must carry a description.
            if (!ReadWorkbookSheet(path, QStringLiteral("sheet1"), &sheet, &error)) {
                EXPECT_FALSE(error.isEmpty()) << at;
            }
        }
    }
}

// A number cell reads as the file stores it when that says more than a double
// keeps, and as its double's shortest text when the file holds the double's
// seventeen digits.
TEST_F(WorkbookTest, NumberCellsReadAsTheFileStoresThem)
{
    // As a double, 9999999999999999.99 becomes 10000000000000000 and the fraction .78 becomes .75,
    // so those texts must come from the file. 2.6749999999999998 is the same double as 2.675, so
    // there the shorter text is expected.
    const struct {
        const char* stored;
        const char* text;
    } cases[] = {{"9999999999999999.99", "9999999999999999.99"}, {"12345678901234.56", "12345678901234.56"},
                 {"2.6749999999999998", "2.675"},                {"0.10000000000000001", "0.1"},
                 {"-1234567890123456.78", "-1234567890123456.78"}, {"1E+16", "1e+16"},
                 {"5200", "5200"}};
    QString row;
    int column = 0;
    // The column letter is counted up from A, which works for up to 26 cases; the seven here fill
    // A1 to G1.
    for (const auto& c : cases)
        row += QStringLiteral("<c r=\"") + QChar(u'A' + column++) + QStringLiteral("1\"><v>") + QLatin1String(c.stored)
               + QStringLiteral("</v></c>");
    const QByteArray xml = QStringLiteral("<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                          "<sheetData><row r=\"1\">%1</row></sheetData></worksheet>")
                               .arg(row)
                               .toUtf8();
    SheetData sheet;
    QString error;
    ASSERT_TRUE(ReadWorkbookSheet(writeXlsx("numbers.xlsx", xml), QStringLiteral("Sheet1"), &sheet, &error))
        << error.toStdString();
    column = 0;
    for (const auto& c : cases)
        EXPECT_EQ(sheet.text(1, ++column), QLatin1String(c.text)) << c.stored;
}

TEST(WorkbookTexts, NumbersAndSerialDates)
{
    struct Case {
        double value;
        const char* number;
    };
    // The text is the shortest that gives the same double back: 0.05 stays short, while 0.1 + 0.2
    // needs all seventeen digits to differ from 0.3.
    for (const Case& c : {Case{1000, "1000"}, Case{0.05, "0.05"}, Case{-3, "-3"}, Case{0.1 + 0.2, "0.30000000000000004"},
                          Case{1e20, "1e+20"}})
        EXPECT_EQ(NumberText(c.value), QString::fromUtf8(c.number)) << c.value;
    EXPECT_EQ(SerialToDateText(1, false), QStringLiteral("1900-01-01"));
    // January and February 1900 have 59 days, so 1 March would be serial 60. Excel's calendar
    // counts a 29 February 1900 that never was, so serials from 61 on are one day further along.
    EXPECT_EQ(SerialToDateText(61, false), QStringLiteral("1900-03-01"));
    // Half a day adds 12:00:00; a whole serial gives the date alone.
    EXPECT_EQ(SerialToDateText(39462.5, false), QStringLiteral("2008-01-15 12:00:00"));
    // The flag selects the 1904 date system, whose first day is serial 0 rather than 1.
    EXPECT_EQ(SerialToDateText(0, true), QStringLiteral("1904-01-01"));
    EXPECT_EQ(SerialToDateText(-1, false), QString());
}
