// Checks that the commands of a toolbar read and respond as command buttons: a
// frame darker than the face, a face that changes under the mouse, the hand
// pointer. Shared by the tests of the forms whose toolbars carry the look.
#pragma once

#include <QAction>
#include <QApplication>
#include <QHoverEvent>
#include <QImage>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace temvora::test {

inline void ExpectCommandButtons(QToolBar* bar, const std::string& where)
{
    ASSERT_NE(bar, nullptr) << where;
    QApplication::processEvents(); // as the operator's first look at the window does
    int checked = 0;
    for (QAction* action : bar->actions()) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
        if (!button || !button->isVisible())
            continue;
        ++checked;
        const std::string name = where + " / " + action->text().toStdString();
        EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor) << name;
        const QImage plain = button->grab().toImage();
        const int mid = plain.height() / 2;
        // The left edge is the frame; just inside it, above the caption, the face.
        const QColor frame = plain.pixelColor(0, mid);
        const QColor face = plain.pixelColor(plain.width() / 2, 2);
        EXPECT_GT(face.lightness() - frame.lightness(), 30) << name << ": no frame";
        if (!button->isEnabled())
            continue; // a disabled command does not answer the mouse
        const QPointF centre(button->width() / 2.0, button->height() / 2.0);
        QHoverEvent enter(QEvent::HoverEnter, centre, button->mapToGlobal(centre), QPointF(-1, -1));
        button->setAttribute(Qt::WA_UnderMouse, true);
        QApplication::sendEvent(button, &enter);
        const QImage hovered = button->grab().toImage();
        QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(-1, -1), centre);
        button->setAttribute(Qt::WA_UnderMouse, false);
        QApplication::sendEvent(button, &leave);
        EXPECT_NE(plain, hovered) << name << ": no change under the mouse";
    }
    EXPECT_GT(checked, 0) << where;
}

} // namespace temvora::test
