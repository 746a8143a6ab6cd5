// The value rules and the check pass of the asset template, without a database:
// what counts as a number or a date, the version rule, headers the import reads,
// and the faulty cells the check lists by row.
#include "TemplateSheets.h"
#include "import/AssetTemplate.h"
#include "import/ImportValues.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace temvora;
using temvora::test::GoodRow;
using temvora::test::MakeSheet;
using temvora::test::TemplateHeaders;

// Each table pairs a text with its expected value, and the text streamed after the check names the
// failing case.
TEST(ImportValues, NumbersLeadingNumbersDatesAndQuantities)
{
    struct Num {
        const char* text;
        double value;
    };
    // The strict parse needs the whole text to be a number once outer blanks are gone: " 3 " gives
    // 3, but "1,000" gives 0, not 1 or 1000. A result of 0 therefore does not tell a typed zero
    // from an empty or unreadable cell.
    for (const Num& c : {Num{"12.50", 12.5}, Num{"", 0}, Num{"abc", 0}, Num{" 3 ", 3}, Num{"-0.5", -0.5},
                         Num{"1e3", 1000}, Num{"1,000", 0}})
        EXPECT_DOUBLE_EQ(ParseImportNumber(QString::fromUtf8(c.text)), c.value) << c.text;
    struct Lead {
        const char* text;
        double value;
        bool found;
    };
    // The lenient parse drops blanks even between digits, so " 1 2.5" reads as 12.5, and it stops
    // at the first text after the number, so "5年" reads as 5. The flag is what separates "no
    // number" from a real 0.
    for (const Lead& c : {Lead{"5年", 5, true}, Lead{" 1 2.5", 12.5, true}, Lead{"2.5", 2.5, true}, Lead{"abc", 0, false},
                          Lead{"", 0, false}, Lead{"\t-3\n", -3, true}}) {
        bool found = false;
        EXPECT_DOUBLE_EQ(LeadingImportNumber(QString::fromUtf8(c.text), &found), c.value) << c.text;
        EXPECT_EQ(found, c.found) << c.text;
    }
    struct Day {
        const char* text;
        QDate date;
    };
    // A time after the date is dropped, and month 13 yields no date instead of rolling into the
    // next year. No result and a null date compare equal here.
    for (const Day& c : {Day{"2008.3.5", QDate(2008, 3, 5)}, Day{"2008-01-15", QDate(2008, 1, 15)},
                         Day{"2010-03-05 14:30:00", QDate(2010, 3, 5)}, Day{"2008/5/1", QDate(2008, 5, 1)},
                         Day{"", QDate()}, Day{"明天", QDate()}, Day{"2008.13.1", QDate()}})
        EXPECT_EQ(ParseImportDate(QString::fromUtf8(c.text)).value_or(QDate()), c.date) << c.text;
    EXPECT_EQ(ParseImportWholeNumber(QStringLiteral("3")), 3);
    EXPECT_EQ(ParseImportWholeNumber(QStringLiteral("3.0")), 3);
    // A fraction is refused, not rounded or cut to 2, while "3.0" above passes because its value
    // is whole.
    EXPECT_FALSE(ParseImportWholeNumber(QStringLiteral("2.5")));
    EXPECT_FALSE(ParseImportWholeNumber(QStringLiteral("三")));
}

TEST(TemplateCheck, VersionRuleAndHeadersOnlyTheImportReads)
{
    struct Case {
        QStringList headers;
        const char* version;
        const char* missing; // "" when complete
    };
    // One extra maker column must not lift a 1.0 sheet to a later version.
    QStringList noSupplierButMaker = TemplateHeaders("1.0");
    noSupplierButMaker << "生产商";
    // The sheet must still be recognised as 1.1 and fail for the lost header, not pass as a 1.0
    // sheet.
    QStringList v11WithoutTotal = TemplateHeaders("1.1");
    v11WithoutTotal.removeAll("累计折旧");
    // The disk and CPU columns come as a pair: one without the other is a format error.
    QStringList v12DiskOnly = TemplateHeaders("1.2");
    v12DiskOnly << "硬盘";
    // Headers match with their inner blank, so "年限" does not stand in for "年 限".
    QStringList noSpace = TemplateHeaders("1.0");
    noSpace.replace(noSpace.indexOf("年 限"), "年限");
    const Case cases[] = {
        {TemplateHeaders("1.0"), "1.0", ""},
        {noSupplierButMaker, "1.0", ""},
        {TemplateHeaders("1.1"), "1.1", ""},
        {TemplateHeaders("1.2", true, true), "1.2", ""},
        {v11WithoutTotal, "1.1", "累计折旧"},
        {v12DiskOnly, "1.2", "CPU"},
        {noSpace, "1.0", "年 限"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.headers.join(',').toStdString());
        // One sound row, so that only the headers decide the outcome.
        const SheetData sheet = MakeSheet(c.headers, {GoodRow(1)});
        const TemplateCheck check = CheckTemplateSheet(sheet, {}, QString(), {});
        EXPECT_EQ(check.layout.version, QString::fromUtf8(c.version));
        if (*c.missing) {
            EXPECT_FALSE(check.passed);
            EXPECT_TRUE(check.formatError.contains(QString::fromUtf8(c.missing))) << check.formatError.toStdString();
        } else {
            EXPECT_TRUE(check.passed) << check.formatError.toStdString();
        }
    }
}

TEST(TemplateCheck, ListsEveryFaultyCellByRow)
{
    QTemporaryDir dir;
    QFile photo(dir.filePath("pc.jpg"));
    ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
    photo.write("JPEG");
    photo.close();
    // All rows start as copies of one, so every note carries the same key and only the row number
    // tells them apart.
    std::vector<test::TemplateRow> rows(8, GoodRow(1));
    rows[0]["资产名称"] = "";
    rows[0]["使用部门"] = "";
    rows[1]["资产名称"] = " "; // one blank is filled
    rows[1]["年 限"] = "2.5年"; // a life is whole years
    rows[2]["入账日期"] = "去年";
    rows[3]["资产原值"] = "一千";
    // No leading number at all gives "not a number", whereas "2.5年" above has one and fails only
    // for not being whole.
    rows[3]["年 限"] = "长期";
    rows[4]["资产数量"] = "2.5";
    // Zero is a fault here because the check runs with splitting on, the third option below.
    rows[5]["资产数量"] = "0";
    rows[6]["照片"] = "missing.jpg";
    rows[7]["照片"] = "pc.jpg"; // relative to the workbook's folder
    rows[7]["购置日期"] = "";    // an empty optional date is no fault
    const SheetData sheet = MakeSheet(TemplateHeaders("1.2", false, true), rows);
    std::vector<PassNote> notes;
    PassListener listener;
    listener.note = [&](const PassNote& n) { notes.push_back(n); };
    const TemplateCheck check = CheckTemplateSheet(sheet, {true, false, true}, dir.path(), listener);
    EXPECT_FALSE(check.passed);
    // Rows are counted, not faults: rows 1 and 4 have two each, so seven rows give nine notes.
    EXPECT_EQ(check.failedRows, 7);
    struct Expected {
        int row;
        const char* message;
    };
    // Rows count from 1, so rows[0] is row 1. The order matters, as the notes are compared one by
    // one.
    const Expected expected[] = {{1, "'资产名称'为空"},      {1, "'部门名称' 为空"},       {2, "'年 限' 必须是整数"},
                                 {3, "'入账日期' 不是日期"},
                                 {4, "'资产原值' 不是数字"}, {4, "'年 限' 不是数字"},     {5, "'资产数量' 不是整数"},
                                 {6, "'资产数量' 必须大于0"}, {7, "照片找不到"}};
    // Must stop the test on a mismatch, since the loop indexes both lists by the same number.
    ASSERT_EQ(notes.size(), std::size(expected));
    for (size_t i = 0; i < notes.size(); ++i) {
        EXPECT_EQ(notes[i].dataRow, expected[i].row);
        EXPECT_EQ(notes[i].message, QString::fromUtf8(expected[i].message));
        EXPECT_EQ(notes[i].key, QStringLiteral("OLD1"));
        EXPECT_EQ(notes[i].kind, PassNote::Failure);
    }
}

TEST(TemplateCheck, StopEndsBeforeTheNextRowAndNeverPasses)
{
    const SheetData sheet = MakeSheet(TemplateHeaders("1.0"), std::vector<test::TemplateRow>(5, GoodRow(1)));
    int seen = 0;
    PassListener listener;
    // Returning false asks for a stop: row 1 gives true, row 2 gives false, and rows 3 to 5 are
    // never reported.
    listener.rowDone = [&](int row) {
        seen = row;
        return row < 2;
    };
    const TemplateCheck check = CheckTemplateSheet(sheet, {}, QString(), listener);
    EXPECT_EQ(seen, 2);
    EXPECT_TRUE(check.stopped);
    // No fault was found, yet a stopped check may not count as passed, because the remaining rows
    // were not tested.
    EXPECT_FALSE(check.passed);
}
