// Windows that fit the screen they open on. Forms are designed at sizes that an
// office's smaller screens (1366 x 768 less the panel, or 1920 x 1080 at 150 %)
// cannot hold whole; a window never opens with a part off its screen or off the
// main window's work area: it takes the room there is, down to what its controls
// need (a form's design size counts as far as the room allows), and lies inside
// the room. A dialog that opens without an owner on the screen is centred on
// its screen.
#pragma once

#include <QMargins>
#include <QRect>

class QMdiSubWindow;
class QWidget;

namespace temvora {

// The work area of the screen the window is on (the screen less its panels); the
// primary screen's for a window not yet placed.
QRect ScreenWorkArea(const QWidget* window);

// The frame the window system puts around a top-level window: its own once it is
// shown, else that of another shown window (a window not yet mapped has none), else
// none. Nothing for a child window.
QMargins WindowFrameMargins(const QWidget* window);

// The least size window can be given without squeezing its controls: its layout's
// minimum and the minimums of its parts, not the design size it may carry as its
// minimum size. For a child window of the work area, its frame included.
QSize NeededSize(const QWidget* window);

// Fits window (a top-level window, or a child window of a work area, in the
// coordinates of that area) into room, its frame included: a window larger than
// room is made as large as room, its minimum size lowered as far as its controls
// allow; a window that lies partly outside room is moved inside it, as little as
// it must. False when its controls need more than room (it then lies at room's top
// left). A maximised or full-screen window is left alone.
bool FitWindowToRoom(QWidget* window, const QRect& room);

// Places window so that its centre, frame included, is room's centre, and no part
// of it lies above or left of room.
void CentreWindowInRoom(QWidget* window, const QRect& room);

// Shows a child window of a work area normal, whatever the state of the others:
// after a maximised window the area would maximise it too, and a window sized
// after that is left half maximised, drawn in a corner of the area.
void ShowChildWindowNormal(QMdiSubWindow* child);

// Installs, once, the watch that fits every top-level window of the program to its
// screen's work area whenever it is shown (FitWindowToRoom), and centres a dialog
// of no shown owner on its screen.
void InstallScreenFit();

} // namespace temvora
