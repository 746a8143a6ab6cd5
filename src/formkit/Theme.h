// The colour theme: one scheme for every window in place of the plain system grey.
// Forms take it from the application palette (InstallApplicationTheme) and from
// ApplyFormTheme, which themes a form with its frames, tab controls and grids in one
// call; the single setters are there for forms that theme one control at a time.
// Command buttons are never painted. DrawGradient is the two-colour gradient of
// the painted backgrounds, as a pure function and as painting.
#pragma once

#include <QColor>
#include <QLine>
#include <vector>

class QAbstractItemView;
class QMenuBar;
class QPainter;
class QSlider;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QWidget;

namespace temvora {

// --- the colours ----------------------------------------------------------------
inline const QColor ThemeBackground = QColor(228, 233, 243); // forms, frames, tabs, toolbars
inline const QColor ThemeBarColor = QColor(199, 212, 228);   // the main menu bar and status bar
inline const QColor ThemeHeaderColor = QColor(137, 165, 199); // grid headers
inline const QColor ThemeWhite = QColor(255, 255, 255);       // the grids' second colour
inline const QColor ThemeDisabledMenuText = QColor(72, 72, 72); // disabled menu items on the bar colour

// The application palette takes the theme background for windows; call once before
// the first window is shown. Buttons and input fields keep their own colours.
void InstallApplicationTheme();

// Themes form and everything in it: the form, its frames, check boxes, option
// buttons, labels and sliders take the theme background, tab controls are themed,
// grids and item views get the grid header colours.
void ApplyFormTheme(QWidget* form);

// --- one control at a time ----------------------------------------------------------
void SetFormBackColor(QWidget* form);
void SetFrameBackColor(QWidget* frame);
void SetCheckBoxBackColor(QWidget* checkBox);
void SetOptionBackColor(QWidget* optionButton);
void SetLabelBackColor(QWidget* label);
void SetTextBoxBackColor(QWidget* textBox);
// The tab bar and every page show the theme background where the control would
// show the plain button colour.
void SetTabTheme(QTabWidget* tab);
void SetSliderTheme(QSlider* slider);
// A list, table or tree: header sections in the header colour, the area beyond the
// cells white. (The shared spreadsheet grid has SetGridTheme of GridTheme.h.)
void SetFlexGridTheme(QAbstractItemView* view);
// The main window's bars: menu bar and every drop-down menu below it, status bar,
// toolbar. Applying a theme again replaces the previous one.
void SetMenuBarTheme(QMenuBar* menuBar);
void SetStatusBarTheme(QStatusBar* statusBar);
void SetToolbarTheme(QToolBar* toolbar);
// A form's toolbar whose commands read and respond as the form kit's command
// buttons: each one framed, its frame and face lighter under the mouse, darker
// while pressed, grey when disabled, with the hand pointer (also for commands
// added later).
void SetButtonToolbarLook(QToolBar* toolbar);

// The label designer control takes the theme background through its own method.
template <class LabelDesigner>
void SetLabelDefineBackColor(LabelDesigner* designer)
{
    designer->ChangeBackColor(228, 233, 243);
}

// --- gradients ----------------------------------------------------------------------
struct GradientLine {
    QLine line;
    QColor color;
};
// The lines of a two-colour gradient over the rectangle (x, y)-(x2, y2): with
// horizontal true n = x2 vertical lines from left to right, otherwise n = y2
// horizontal lines from top to bottom, for i = 0..n (n + 1 lines). Line i has each
// channel endColor + i * (startColor - endColor) / n (single precision, rounded half
// to even), so the first line has endColor and the last startColor. n = 0 gives one
// line of endColor; n below 0 gives none.
std::vector<GradientLine> DrawGradient(const QColor& endColor, const QColor& startColor, int x, int y, int x2,
                                       int y2, bool horizontal);
// Paints those lines, each with a pen of width 1.
void DrawGradient(QPainter& painter, const QColor& endColor, const QColor& startColor, int x, int y, int x2, int y2,
                  bool horizontal);

} // namespace temvora
