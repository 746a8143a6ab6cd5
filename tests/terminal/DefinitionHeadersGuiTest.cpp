// The column headers of the grids that the asset and stock-check forms fill from
// their definitions: in either language every shown header fits its column on one
// line, as the header draws it (its font, three pixels clear on either side).
#include "TestDb.h"

#include "core/Globals.h"
#include "core/ResText.h"
#include "grid/FontMapper.h"
#include "grid/SpreadGrid.h"
#include "reportdef/RptSetGrid.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

using namespace temvora;

class DefinitionHeadersGuiTest : public test::DbTest {
protected:
    void TearDown() override
    {
        SetRunLanguage(UiLanguage::Chinese);
        IsEnglish = false;
        test::DbTest::TearDown();
    }
    // "key col 'text' width/needed" for each header that does not fit.
    static QStringList clipped(const QString& key)
    {
        SpreadGrid grid;
        FillGridFromReportSet(grid, key, QStringLiteral(" where 1=2"));
        const GridStyle& style = grid.gridStyle();
        const QFontMetrics fm(style.headerFont.family().isEmpty() ? FontMapper::defaultFont() : style.headerFont);
        QStringList out;
        EXPECT_GT(grid.maxCols(), 0) << key.toStdString();
        for (int c = 1; c <= grid.maxCols(); ++c) {
            const int width = grid.columnWidth(c);
            if (width <= 1)
                continue;
            const QString text = grid.headerText(c);
            const int needed = fm.horizontalAdvance(text) + 6;
            if (needed > width)
                out << QStringLiteral("%1 %2 '%3' %4/%5").arg(key).arg(c).arg(text).arg(width).arg(needed);
        }
        return out;
    }
};

TEST_P(DefinitionHeadersGuiTest, EveryShownHeaderFitsItsColumnInBothLanguages)
{
    for (bool english : {false, true}) {
        SetRunLanguage(english ? UiLanguage::English : UiLanguage::Chinese);
        IsEnglish = english;
        QStringList all;
        // The asset list of the summary and the browse; the check list, the
        // execution grid and the plan's detail grid.
        for (const char* key : {"RS05000010", "RS05000011", "RS05000032", "RS05000034"})
            all << clipped(QString::fromLatin1(key));
        EXPECT_TRUE(all.isEmpty()) << (english ? "English: " : "Chinese: ") << all.join(", ").toStdString();
    }
}

TEMVORA_INSTANTIATE_DB_TEST(DefinitionHeadersGuiTest);
