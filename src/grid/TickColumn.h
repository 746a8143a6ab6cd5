// The tick column of the lists' multi-select mode: column id "sn", header "选"
// ("Sel" in English), centred check boxes 3 characters wide that the operator can
// click, a ticked cell holding 1 and an unticked one nothing (it reads as 0).
// Inserting it moves every column from its place one to the right and writes no
// row; removing it takes the ticks with it.
#pragma once

namespace temvora {

class SpreadGrid;

// Whether column col is the tick column.
bool HasTickColumn(const SpreadGrid& grid, int col);
// Inserts the tick column at col (every row unticked) unless it is there, and
// lets cells be clicked.
void InsertTickColumn(SpreadGrid& grid, int col);
// Removes the tick column at col when it is there; whole single rows are selected again.
void RemoveTickColumn(SpreadGrid& grid, int col);
// Ticks or clears every row's cell of the tick column at col.
void SetAllTicks(SpreadGrid& grid, int col, bool ticked);
// Whether a row's tick cell holds a non-zero value.
bool IsTicked(const SpreadGrid& grid, int col, int row);

} // namespace temvora
