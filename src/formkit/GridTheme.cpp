// The spreadsheet grid's theme through the grid's look settings.
#include "formkit/GridTheme.h"

#include "formkit/Theme.h"
#include "grid/SpreadGrid.h"

namespace temvora {

void SetGridTheme(SpreadGrid* grid)
{
    if (!grid)
        return;
    grid->setRow(SpreadHeader);
    grid->setHeaderColors(ThemeHeaderColor, grid->gridStyle().headerFore);
    grid->setGrayAreaColor(ThemeWhite);
}

} // namespace temvora
