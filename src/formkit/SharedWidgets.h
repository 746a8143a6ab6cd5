// The main window's hidden helpers that other parts of the program borrow: a
// spreadsheet grid used as a scratch sheet by the spreadsheet export and the grid
// routines, and a file dialog for file names. The main window sets both when it
// loads; they stay valid for as long as the main window exists (nullptr before).
#pragma once

class QFileDialog;

namespace temvora {

class SpreadGrid;

inline SpreadGrid* MainSpread = nullptr;
inline QFileDialog* MainCommonDialog = nullptr;

} // namespace temvora
