// The workbook reader: one content written as .xls (our BIFF8 writer) and as .xlsx
// (openpyxl) reads as the same cells; damaged and hostile files are refused with a
// description and never crash the reader.
#include "BiffWriter.h"
#include "platform/Workbook.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace temvora;

namespace {

QString fixture(const char* name)
{
    return QStringLiteral(TEMVORA_WORKBOOK_FIXTURES "/") + QLatin1String(name);
}

// The content of fixtures/same.xlsx, as BIFF8.
test::BiffWriter sameContent()
{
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
    w.date(2, 4, 39462);
    w.formulaNumber(2, 5, 2000);
    w.text(2, 6, QStringLiteral("照片一"));
    w.hyperlink(2, 6, QStringLiteral("photos/pc.jpg"), true);
    w.text(4, 1, QStringLiteral("打印机"));
    w.number(4, 2, 2.5);
    w.dateTime(4, 4, 40242.604166666664);
    return w;
}

class WorkbookTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString write(const char* name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(QLatin1String(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
};

} // namespace

TEST_F(WorkbookTest, OneContentReadsAlikeAsXlsAndXlsx)
{
    const QString xls = write("same.xls", sameContent().build());
    struct Cell {
        int row, column;
        const char* text;
    };
    const Cell cells[] = {
        {1, 3, "净残值率(%)"}, {2, 1, "台式电脑"}, {2, 2, "1000"}, {2, 3, "0.05"}, {2, 4, "2008-01-15"},
        {2, 5, "2000"},        {2, 6, "照片一"},   {3, 1, ""},     {3, 6, ""},     {4, 1, "打印机"},
        {4, 2, "2.5"},         {4, 3, ""},         {4, 4, "2010-03-05 14:30:00"},  {5, 1, ""},
    };
    for (const QString& path : {xls, fixture("same.xlsx")}) {
        SCOPED_TRACE(path.toStdString());
        SheetData sheet;
        QString error;
        ASSERT_TRUE(ReadWorkbookSheet(path, QStringLiteral("SHEET1"), &sheet, &error)) << error.toStdString();
        EXPECT_EQ(sheet.rowCount(), 4);
        EXPECT_EQ(sheet.columnCount(), 6);
        for (const Cell& c : cells)
            EXPECT_EQ(sheet.text(c.row, c.column), QString::fromUtf8(c.text)) << c.row << "," << c.column;
        EXPECT_EQ(sheet.hyperlink(2, 6), QStringLiteral("photos/pc.jpg"));
        EXPECT_FALSE(sheet.hasHyperlink(2, 1));
        EXPECT_EQ(sheet.headerColumn(QStringLiteral("照片")), 6);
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
    EXPECT_EQ(sheet.hyperlink(2, 2), QStringLiteral("file:///tmp/a b.jpg"));
    EXPECT_EQ(sheet.rowCount(), 2);
    EXPECT_EQ(sheet.columnCount(), 2);
}

TEST_F(WorkbookTest, RefusesDamagedAndHostileFiles)
{
    test::BiffWriter errorCell;
    errorCell.addSheet(QStringLiteral("Sheet1"));
    errorCell.text(1, 1, QStringLiteral("a"));
    errorCell.errorValue(2, 1);
    test::BiffWriter formulaError;
    formulaError.addSheet(QStringLiteral("Sheet1"));
    formulaError.formulaError(3, 2);
    QByteArray xls = sameContent().build();
    QByteArray badChain = xls;
    badChain.replace(badChain.size() - 512, 4, QByteArray("\x00\x00\x00\x00", 4)); // the stream's first sector points to itself
    QFile same(fixture("same.xlsx"));
    ASSERT_TRUE(same.open(QIODevice::ReadOnly));
    const QByteArray xlsx = same.readAll();

    struct Case {
        const char* name;
        QString path;
        const char* sheet;
        const char* errorHas;
    };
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
        EXPECT_EQ(sheet.rowCount(), 0);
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
        for (char value : {'\x00', '\x7F', '\xFF'}) {
            QByteArray bytes = xls;
            bytes[at] = value;
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
            f.close();
            SheetData sheet;
            QString error;
            if (!ReadWorkbookSheet(path, QStringLiteral("sheet1"), &sheet, &error)) {
                EXPECT_FALSE(error.isEmpty()) << at;
            }
        }
    }
}

TEST(WorkbookTexts, NumbersAndSerialDates)
{
    struct Case {
        double value;
        const char* number;
    };
    for (const Case& c : {Case{1000, "1000"}, Case{0.05, "0.05"}, Case{-3, "-3"}, Case{0.1 + 0.2, "0.30000000000000004"},
                          Case{1e20, "1e+20"}})
        EXPECT_EQ(NumberText(c.value), QString::fromUtf8(c.number)) << c.value;
    EXPECT_EQ(SerialToDateText(1, false), QStringLiteral("1900-01-01"));
    EXPECT_EQ(SerialToDateText(61, false), QStringLiteral("1900-03-01"));
    EXPECT_EQ(SerialToDateText(39462.5, false), QStringLiteral("2008-01-15 12:00:00"));
    EXPECT_EQ(SerialToDateText(0, true), QStringLiteral("1904-01-01"));
    EXPECT_EQ(SerialToDateText(-1, false), QString());
}
