// The tick column of the lists' multi-select mode.
#include "grid/TickColumn.h"

#include "core/Globals.h"
#include "grid/SpreadGrid.h"

namespace temvora {

bool HasTickColumn(const SpreadGrid& grid, int col)
{
    return grid.maxCols() >= col && grid.colId(col) == QLatin1String("sn");
}

void InsertTickColumn(SpreadGrid& grid, int col)
{
    if (HasTickColumn(grid, col))
        return;
    grid.insertCols(col, 1);
    grid.setHeaderText(col, IsEnglish ? QStringLiteral("Sel") : QStringLiteral("选"));
    grid.setColId(col, QStringLiteral("sn"));
    grid.setCellType(col, -1, CellType::CheckBox);
    grid.setHAlign(col, -1, HAlign::Center);
    grid.setLocked(col, -1, false);
    grid.setColWidth(col, 3);
    grid.setOperationMode(OperationMode::Normal);
}

void RemoveTickColumn(SpreadGrid& grid, int col)
{
    if (HasTickColumn(grid, col))
        grid.deleteCols(col, 1);
    grid.setOperationMode(OperationMode::SingleSelect);
}

void SetAllTicks(SpreadGrid& grid, int col, bool ticked)
{
    if (!HasTickColumn(grid, col))
        return;
    SpreadModel& sheet = grid.sheet();
    sheet.setColumnText(col, ticked ? QStringLiteral("1") : QString());
    // A totals row is no asset to choose: it stays after the rows (sorting keeps
    // it there), so only the last rows can be one.
    if (ticked)
        for (int r = sheet.maxRows(); r >= 1 && sheet.isTotalsRow(r); --r)
            sheet.setText(col, r, QString());
}

bool IsTicked(const SpreadGrid& grid, int col, int row)
{
    const QString t = grid.getText(col, row).trimmed();
    return !t.isEmpty() && t != QLatin1String("0") && t.toDouble() != 0.0;
}

} // namespace temvora
