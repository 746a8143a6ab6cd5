// Reading the page header and footer markup.
#include "grid/HeaderMarkup.h"

#include <gtest/gtest.h>

using namespace temvora;

namespace {

QStringList texts(const std::vector<MarkupLine>& lines, int page = 1, int count = 3)
{
    QStringList out;
    for (const MarkupLine& l : lines)
        out << HeaderMarkup::lineText(l, page, count);
    return out;
}

// The zone must hold at least one run, because front() needs a non-empty container. The returned
// reference points into the line, so the parsed lines must outlive it.
const MarkupRun& onlyRun(const MarkupLine& line, MarkupLine::Zone zone)
{
    return line.zones[size_t(zone)].front();
}

} // namespace

TEST(HeaderMarkup, LinesZonesAndCodesReadAsPrinted)
{
    struct Case {
        const char* markup;
        QStringList lines;  // printed on page 2 of 5
    };
    // The blank before /c stays in the left zone, so joining the zones gives "  Page 2 of 5 " with
    // two blanks in front. A line end closes a line without opening the next: "/c标题/n" is one
    // line, "/n" is one empty line and "" is none.
    const Case cases[] = {
        {"/c标题/n", {"标题"}},
        {"/n/n/c标题/n", {"", "", "标题"}},                         // two line ends leave empty lines
        {"左/c中/r右", {"左中右"}},
        {" /c Page /p of /pc ", {"  Page 2 of 5 "}},
        {"/p/pc/pcx", {"255x"}},                                   // /pc before /p
        {"a/xb/", {"a/xb/"}},                                      // unknown codes print as they stand
        {"/fz\"abc\"x", {"x"}},                                    // a bad size is passed over
        {"    四个空格/n", {"    四个空格"}},                      // blanks are kept exactly
        {"", {}},
        {"/n", {""}},
    };
    for (const Case& c : cases) {
        const auto lines = HeaderMarkup::parse(QString::fromUtf8(c.markup));
        EXPECT_EQ(texts(lines, 2, 5), c.lines) << c.markup;
    }
}

TEST(HeaderMarkup, TheGenericPreviewHeaderGivesFourLines)
{
    const QString font1 = QStringLiteral("/fn\"Times\"/fz\"12\"/fb0/fi0/fu1/fk0/fs1");
    // The second /n right after the first makes the empty second line, and the last /n adds no
    // fifth, hence four lines.
    const QString header = font1 + QStringLiteral("数据报表") + QString(280, u' ')
        + QStringLiteral("/n/n/c/fu0/fn\"Times\"/fz\"20\"") + QStringLiteral("资产信息") + QStringLiteral("/n")
        + QStringLiteral("/r/fz\"11\"") + QStringLiteral("打印时间：2024-05-06 07:08:09") + QStringLiteral("/n");
    const auto lines = HeaderMarkup::parse(header);
    ASSERT_EQ(lines.size(), 4u);
    const MarkupRun& org = onlyRun(lines[0], MarkupLine::Left);
    EXPECT_EQ(org.text, QStringLiteral("数据报表") + QString(280, u' '));
    EXPECT_EQ(org.font.name, QStringLiteral("Times"));
    EXPECT_EQ(org.font.size, 12);
    EXPECT_TRUE(org.font.underline);
    EXPECT_TRUE(lines[1].empty());
    // An empty line still has a font, which gives it a height: 12 here, since size 20 is set only
    // after the second /n.
    EXPECT_EQ(lines[1].lineFont.size, 12);
    const MarkupRun& title = onlyRun(lines[2], MarkupLine::Center);
    EXPECT_EQ(title.text, QStringLiteral("资产信息"));
    EXPECT_EQ(title.font.size, 20);
    EXPECT_FALSE(title.font.underline);
    // The font carries over the line end: size 11 is the only change on line 4.
    const MarkupRun& time = onlyRun(lines[3], MarkupLine::Right);
    EXPECT_EQ(time.font.size, 11);
    EXPECT_EQ(time.font.name, QStringLiteral("Times"));
    EXPECT_FALSE(time.font.underline);
}

TEST(HeaderMarkup, FontSwitchesSplitRunsAndFontSlotsRecallAFont)
{
    // /fs1 stores bold italic in slot 1 before A. B turns both off, C adds strike, and /f1 brings
    // the stored font back for D, so the later switches did not touch the slot. A font change
    // before each letter gives five runs.
    const auto lines = HeaderMarkup::parse(QStringLiteral("/fb1/fi1/fs1A/fb0/fi0B/fk1C/f1D/fu1/fz\"8\"E"));
    ASSERT_EQ(lines.size(), 1u);
    const auto& runs = lines[0].zones[MarkupLine::Left];
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_TRUE(runs[0].font.bold && runs[0].font.italic);
    EXPECT_FALSE(runs[1].font.bold || runs[1].font.italic);
    EXPECT_TRUE(runs[2].font.strike);
    // Strike is off again because recalling a slot replaces the whole font instead of adding to
    // the current one.
    EXPECT_TRUE(runs[3].font.bold && runs[3].font.italic && !runs[3].font.strike);
    EXPECT_TRUE(runs[4].font.underline);
    EXPECT_EQ(runs[4].font.size, 8);
}

TEST(HeaderMarkup, PageCodesBecomeRunsOfTheirOwn)
{
    // The runs are "第", the page number, "页 共", the page count and "页". The numbers are filled in
    // only by lineText, so one parse serves whatever page is printed.
    const auto lines = HeaderMarkup::parse(QStringLiteral("/c第/p页 共/pc页"));
    ASSERT_EQ(lines.size(), 1u);
    const auto& runs = lines[0].zones[MarkupLine::Center];
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[1].kind, MarkupRun::PageNumber);
    EXPECT_EQ(runs[3].kind, MarkupRun::PageCount);
    EXPECT_EQ(HeaderMarkup::lineText(lines[0], 1, 3), QStringLiteral("第1页 共3页"));
}
