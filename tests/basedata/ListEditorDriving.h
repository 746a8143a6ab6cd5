// Driving the list editors (code lists, suppliers) as an operator does: toolbar
// buttons, typing into a box, a mouse click on a line of the list.
#pragma once

#include "formkit/ToolbarMode.h"

#include <QAction>
#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

namespace temvora::test::listeditor {

inline void click(QToolBar* toolbar, const char* key)
{
    QAction* button = ToolbarButton(toolbar, QString::fromLatin1(key));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled()) << key;
    button->trigger();
}

// Latin text is typed key by key, Chinese text arrives as input-method commits,
// one character each, as an input method sends them.
inline void type(QLineEdit* box, const QString& text)
{
    ASSERT_NE(box, nullptr);
    box->setFocus();
    box->clear();
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClicks(box, QString(c));
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QApplication::sendEvent(box, &commit);
        }
    }
}

// A mouse click on a line of the list.
inline void pick(QTableWidget* list, int row)
{
    ASSERT_GE(row, 0);
    QTableWidgetItem* item = list->item(row, 1);
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

} // namespace temvora::test::listeditor
