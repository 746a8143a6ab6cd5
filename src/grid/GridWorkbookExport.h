// A grid's cells written as a workbook sheet: the column-header rows first (the
// captions once, as the first rows), then the data rows. Numbers go in as numbers
// (number and check-box cells, and columns filled with numbers from a result set),
// dates as dates; hidden rows and columns stay hidden, widths follow the grid.
#pragma once

#include <QString>

namespace temvora {

class SpreadModel;

class GridWorkbookExport {
public:
    // With includeHeaderRows the grid's column-header rows are written first.
    static bool save(const SpreadModel& sheet, const QString& path, const QString& sheetName,
                     bool includeHeaderRows, QString* error);
};

} // namespace temvora
