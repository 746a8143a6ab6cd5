// The colour theme through palettes and style sheets, and the gradient routine.
#include "formkit/Theme.h"

#include "formkit/GridTheme.h"
#include "grid/SpreadGrid.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QRadioButton>
#include <QSlider>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <cmath>

namespace temvora {

namespace {

void setRole(QPalette& p, QPalette::ColorRole role, const QColor& c)
{
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(g, role, c);
}

void fillWith(QWidget* w, QPalette::ColorRole role, const QColor& c)
{
    if (!w)
        return;
    QPalette p = w->palette();
    setRole(p, role, c);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

QString rgb(const QColor& c)
{
    return QStringLiteral("rgb(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

void themeHeader(QHeaderView* header)
{
    if (!header)
        return;
    header->setStyleSheet(QStringLiteral("QHeaderView::section { background-color: %1; border: 1px solid %2; "
                                         "padding: 2px; }")
                              .arg(rgb(ThemeHeaderColor), rgb(ThemeHeaderColor.darker(120))));
}

} // namespace

void InstallApplicationTheme()
{
    QPalette p = QApplication::palette();
    setRole(p, QPalette::Window, ThemeBackground);
    QApplication::setPalette(p);
}

void SetFormBackColor(QWidget* form) { fillWith(form, QPalette::Window, ThemeBackground); }
void SetFrameBackColor(QWidget* frame) { fillWith(frame, QPalette::Window, ThemeBackground); }
void SetCheckBoxBackColor(QWidget* checkBox) { fillWith(checkBox, QPalette::Window, ThemeBackground); }
void SetOptionBackColor(QWidget* optionButton) { fillWith(optionButton, QPalette::Window, ThemeBackground); }
void SetLabelBackColor(QWidget* label) { fillWith(label, QPalette::Window, ThemeBackground); }

void SetTextBoxBackColor(QWidget* textBox)
{
    if (!textBox)
        return;
    QPalette p = textBox->palette();
    setRole(p, QPalette::Base, ThemeBackground);
    textBox->setPalette(p);
}

void SetTabTheme(QTabWidget* tab)
{
    if (!tab)
        return;
    QPalette p = tab->palette();
    setRole(p, QPalette::Window, ThemeBackground);
    setRole(p, QPalette::Button, ThemeBackground);
    tab->setPalette(p);
    tab->setAutoFillBackground(true);
    for (int i = 0; i < tab->count(); ++i)
        fillWith(tab->widget(i), QPalette::Window, ThemeBackground);
}

void SetSliderTheme(QSlider* slider) { fillWith(slider, QPalette::Window, ThemeBackground); }

void SetFlexGridTheme(QAbstractItemView* view)
{
    if (!view)
        return;
    if (auto* table = qobject_cast<QTableView*>(view)) {
        themeHeader(table->horizontalHeader());
        themeHeader(table->verticalHeader());
    } else if (auto* tree = qobject_cast<QTreeView*>(view)) {
        themeHeader(tree->header());
    }
    QPalette p = view->palette();
    setRole(p, QPalette::Base, ThemeWhite);
    view->setPalette(p);
}

void SetMenuBarTheme(QMenuBar* menuBar)
{
    if (!menuBar)
        return;
    // The sheet reaches every drop-down menu, since they are children of the bar.
    // Disabled items are drawn dark enough to read on the bar colour (contrast
    // above 4.5:1), yet plainly lighter than the black of enabled items.
    const QString sheet = QStringLiteral("QMenuBar, QMenu { background-color: %1; color: black; }"
                                         "QMenuBar::item { background: transparent; }"
                                         "QMenuBar::item:disabled, QMenu::item:disabled { color: %2; }"
                                         "QMenuBar::item:selected, QMenu::item:selected { "
                                         "background-color: palette(highlight); color: palette(highlighted-text); }"
                                         "QMenu::item:disabled:selected { background-color: %3; color: %2; }")
                              .arg(rgb(ThemeBarColor), rgb(ThemeDisabledMenuText), rgb(ThemeBarColor));
    // Setting a sheet polishes every menu under the bar again, hundreds in the
    // main window: the same sheet is not set twice.
    if (menuBar->styleSheet() != sheet)
        menuBar->setStyleSheet(sheet);
}

void SetStatusBarTheme(QStatusBar* statusBar) { fillWith(statusBar, QPalette::Window, ThemeBarColor); }

void SetToolbarTheme(QToolBar* toolbar)
{
    if (!toolbar)
        return;
    const QString sheet = QStringLiteral("QToolBar { background-color: %1; border: none; }").arg(rgb(ThemeBackground));
    if (toolbar->styleSheet() != sheet)
        toolbar->setStyleSheet(sheet);
}

namespace {

// Gives every command button of a toolbar the hand pointer, also to buttons of
// commands added later (set when the bar is shown and after each addition, once
// the bar has made the button).
void pointAtButtons(QToolBar* toolbar)
{
    for (QToolButton* button : toolbar->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly))
        button->setCursor(Qt::PointingHandCursor);
}

class ToolbarPointer : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* toolbar = qobject_cast<QToolBar*>(watched);
        if (toolbar && event->type() == QEvent::Show)
            pointAtButtons(toolbar);
        else if (toolbar && event->type() == QEvent::ActionAdded)
            QMetaObject::invokeMethod(this, [toolbar] { pointAtButtons(toolbar); }, Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void SetButtonToolbarLook(QToolBar* toolbar)
{
    if (!toolbar)
        return;
    // Text-only commands get room around their caption; a picture above the
    // caption already gives the button its size.
    const bool textOnly = toolbar->toolButtonStyle() == Qt::ToolButtonTextOnly;
    toolbar->setStyleSheet(QStringLiteral(
        "QToolBar { border: none; spacing: %1px; }"
        "QToolButton { border: 1px solid #7f93b0; border-radius: 3px; padding: %2; min-width: %3px;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #cfd9e8); }"
        "QToolButton:hover { border-color: #3d6aa8;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #e4ecf7); }"
        "QToolButton:pressed { background: #b9c8de; }"
        // A button reached by Tab shows where the focus is.
        "QToolButton:focus { border-color: #1f4f96; background: #d5e3f7; }"
        "QToolButton:disabled { color: #9a9a9a; border-color: #b8c2d0; background: #e6eaf0; }"
        // The overflow arrow of a narrow bar stays the bar's own small arrow.
        "QToolBarExtension { border: none; background: transparent; padding: 0; min-width: 0; }")
                               .arg(textOnly ? 6 : 2)
                               .arg(textOnly ? QStringLiteral("3px 10px") : QStringLiteral("1px 2px"))
                               .arg(textOnly ? 40 : 0));
    if (!toolbar->property("handPointer").toBool()) {
        toolbar->setProperty("handPointer", true);
        toolbar->installEventFilter(new ToolbarPointer(toolbar));
        // The padding depends on the button style, which a form may set after its buttons.
        QObject::connect(toolbar, &QToolBar::toolButtonStyleChanged, toolbar,
                         [toolbar](Qt::ToolButtonStyle) { SetButtonToolbarLook(toolbar); });
    }
    pointAtButtons(toolbar);
}

void ApplyFormTheme(QWidget* form)
{
    if (!form)
        return;
    SetFormBackColor(form);
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (auto* tab = qobject_cast<QTabWidget*>(w))
            SetTabTheme(tab);
        else if (auto* grid = qobject_cast<SpreadGrid*>(w))
            SetGridTheme(grid);
        else if (auto* view = qobject_cast<QAbstractItemView*>(w))
            SetFlexGridTheme(view);
        else if (auto* slider = qobject_cast<QSlider*>(w))
            SetSliderTheme(slider);
        else if (qobject_cast<QGroupBox*>(w))
            SetFrameBackColor(w);
        else if (auto* bar = qobject_cast<QToolBar*>(w))
            SetButtonToolbarLook(bar);
        // Labels, check boxes, option buttons and plain frames show the form's
        // background through the palette they inherit.
    }
}

std::vector<GradientLine> DrawGradient(const QColor& endColor, const QColor& startColor, int x, int y, int x2,
                                       int y2, bool horizontal)
{
    std::vector<GradientLine> lines;
    const int n = horizontal ? x2 : y2;
    if (n < 0)
        return lines;
    const int endC[3] = {endColor.red(), endColor.green(), endColor.blue()};
    const int startC[3] = {startColor.red(), startColor.green(), startColor.blue()};
    float step[3];
    for (int k = 0; k < 3; ++k)
        step[k] = n == 0 ? 0.0f : float(startC[k] - endC[k]) / float(n);
    lines.reserve(size_t(n) + 1);
    for (int i = 0; i <= n; ++i) {
        int c[3];
        for (int k = 0; k < 3; ++k) {
            const float v = float(endC[k]) + float(i) * step[k];
            c[k] = std::clamp(int(std::nearbyint(v)), 0, 255); // default rounding: halves to even
        }
        const QLine line = horizontal ? QLine(x + i, y, x + i, y2) : QLine(x, y + i, x2, y + i);
        lines.push_back({line, QColor(c[0], c[1], c[2])});
    }
    return lines;
}

void DrawGradient(QPainter& painter, const QColor& endColor, const QColor& startColor, int x, int y, int x2, int y2,
                  bool horizontal)
{
    for (const GradientLine& l : DrawGradient(endColor, startColor, x, y, x2, y2, horizontal)) {
        painter.setPen(QPen(l.color, 1));
        painter.drawLine(l.line);
    }
}

} // namespace temvora
