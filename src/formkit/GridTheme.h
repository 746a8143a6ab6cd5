// The theme of the shared spreadsheet grid: the column headers in the header
// colour, the space beyond the cells white. Forms call it for each grid they own
// (ApplyFormTheme themes plain item views; the grid has its own look settings).
#pragma once

namespace temvora {

class SpreadGrid;

// Makes the column-header row the grid's current row (it stays so), then gives the
// header the header colour and the area beyond the cells white.
void SetGridTheme(SpreadGrid* grid);

} // namespace temvora
