// Opening sizes of windows that hold grids. A window opens wide enough to show
// every column of its grids at the widths the grids give them, as far as the room
// it opens in allows; where that room is too narrow the window takes all of its
// width and the grids scroll. The window is then moved, when it must be, so that
// it lies inside that room.
#pragma once

#include <QRect>

class QWidget;

namespace temvora {

// What the grids shown in window lack in width to show all their columns (the
// widest lack of them; 0 when every column shows). A grid reserves room for its
// vertical scroll bar, which rows that come later may need.
int GridWidthLack(const QWidget* window);

// Widens the shown window (a top-level window or a child window of the main
// window's work area) until its grids show every column, never beyond the width of
// room, and moves it inside room. room is in the coordinates the window is placed
// in (its parent's for a child window, the screen's for a top-level one). A
// maximised window is left alone.
void FitWindowToGrids(QWidget* window, const QRect& room);

// The same, done once when window is first shown: for dialogs and separate windows,
// whose grids are laid out only then. An empty room stands for the area of the
// window's owner (the main window, for a dialog of one of its windows), or
// of the window's screen when it has none.
void FitWindowToGridsWhenShown(QWidget* window, const QRect& room = QRect());

} // namespace temvora
