// Checks a window's own keys the way an operator meets them: for each key, with
// the focus in a combo box, a text box, a date box and the grid in turn, the key
// must do exactly what a click on its toolbar button does (the same boxes shown,
// the same windows opened, the window left open or closed alike) and leave the
// focused control as the click leaves it.
//
//   test::CheckFormKeys({{"lending bills", [] { return new frm_Bas_Lendreport; },
//                         {test::As(test::CtrlInsert, "add"), test::As(test::CtrlEnd, "exit")}}});
//
// Message boxes are answered No; a dialog an action opens modally is noted by its
// class and closed. Each run gets a window of its own from make().
#pragma once

#include "MessageRecorder.h"

#include "controls/TAVIXuclDataSelect.h"
#include "formkit/ToolbarMode.h"
#include "grid/SpreadGrid.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace temvora::test {

namespace formkeys {

struct Key {
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* button; // the toolbar button the key stands for
};

struct Window {
    const char* name;
    std::function<QWidget*()> make;
    std::vector<Key> keys;
};

inline const Key CtrlInsert{Qt::Key_Insert, Qt::ControlModifier, nullptr};
inline const Key F2{Qt::Key_F2, Qt::NoModifier, nullptr};
inline const Key CtrlDelete{Qt::Key_Delete, Qt::ControlModifier, nullptr};
inline const Key CtrlEnter{Qt::Key_Return, Qt::ControlModifier, nullptr};
inline const Key CtrlEnd{Qt::Key_End, Qt::ControlModifier, nullptr};

inline Key As(Key key, const char* button)
{
    key.button = button;
    return key;
}

// The kinds of control the focus is put in, each prepared so that a control that
// took the key for itself would show it: a combo box on its first of several
// entries (End would choose the last), a text box and a date box with the cursor
// at the start of a text (End would move it, Ctrl+Delete cut a word), the grid
// on its first cell.
enum class Focus { Combo, Text, Date, Grid };
inline const char* focusName(Focus f)
{
    switch (f) {
    case Focus::Combo: return "combo box";
    case Focus::Text: return "text box";
    case Focus::Date: return "date box";
    case Focus::Grid: return "grid";
    }
    return "";
}

inline bool usable(const QWidget* w, const QWidget* form)
{
    return w->isVisibleTo(form) && w->isEnabled() && w->focusPolicy() != Qt::NoFocus;
}

inline QWidget* target(QWidget* form, Focus kind)
{
    switch (kind) {
    case Focus::Combo:
        for (auto* c : form->findChildren<QComboBox*>())
            if (usable(c, form) && c->count() >= 2)
                return c;
        return nullptr;
    case Focus::Text:
        for (auto* e : form->findChildren<QLineEdit*>()) {
            QWidget* p = e->parentWidget();
            if (usable(e, form) && !e->isReadOnly() && !qobject_cast<QComboBox*>(p) && !qobject_cast<QAbstractSpinBox*>(p)
                && !qobject_cast<TAVIXuclDataSelect*>(p))
                return e;
        }
        return nullptr;
    case Focus::Date:
        for (auto* d : form->findChildren<TAVIXuclDataSelect*>())
            if (auto* e = d->findChild<QLineEdit*>(); e && d->isVisibleTo(form) && e->isEnabled())
                return e;
        for (auto* d : form->findChildren<QDateEdit*>())
            if (usable(d, form))
                return d;
        return nullptr;
    case Focus::Grid:
        for (auto* g : form->findChildren<SpreadGrid*>())
            if (usable(g, form))
                return g;
        return nullptr;
    }
    return nullptr;
}

inline void prepare(QWidget* w)
{
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        c->setCurrentIndex(0);
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
        if (e->text().isEmpty() && !qobject_cast<TAVIXuclDataSelect*>(e->parentWidget()))
            e->setText(QStringLiteral("ab cd"));
        e->setCursorPosition(0);
    } else if (auto* d = qobject_cast<QDateEdit*>(w)) {
        d->setDate(QDate(2026, 3, 4));
        d->setCurrentSection(QDateTimeEdit::YearSection);
    } else if (auto* g = qobject_cast<SpreadGrid*>(w); g && g->maxRows() > 0) {
        g->setActiveCell(1, 1);
    }
}

// What a control holds that a key would change.
inline QString state(const QWidget* w)
{
    if (auto* c = qobject_cast<const QComboBox*>(w))
        return QStringLiteral("%1 %2").arg(c->currentIndex()).arg(c->currentText());
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return QStringLiteral("%1|%2|%3").arg(e->text()).arg(e->cursorPosition()).arg(e->selectedText());
    if (auto* d = qobject_cast<const QDateEdit*>(w))
        return d->text() + QString::number(int(d->currentSection()));
    if (auto* g = qobject_cast<const SpreadGrid*>(w))
        return QStringLiteral("%1,%2").arg(g->activeRow()).arg(g->activeCol());
    return QString();
}

// What an action did: the boxes it showed, the windows and dialogs it opened,
// and whether its window stayed open.
struct Effect {
    QStringList boxes;
    QStringList windows;
    bool open = true;
    bool operator==(const Effect&) const = default;
    bool any() const { return !boxes.isEmpty() || !windows.isEmpty() || !open; }
    std::string text() const
    {
        return (boxes.join(QLatin1Char('|')) + QStringLiteral(" / ") + windows.join(QLatin1Char('|'))
                + (open ? QStringLiteral(" / open") : QStringLiteral(" / closed")))
            .toStdString();
    }
};

inline QSet<QWidget*> topLevels()
{
    const QWidgetList all = QApplication::topLevelWidgets();
    return QSet<QWidget*>(all.begin(), all.end());
}

inline Effect observe(QWidget* form, const std::function<void()>& act)
{
    Effect effect;
    MessageRecorder recorder;
    recorder.answers = {MsgResult::No, MsgResult::No, MsgResult::No};
    // A dialog an action opens modally is noted and closed, so no action waits.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != form) {
            effect.windows << QString::fromLatin1(modal->metaObject()->className());
            modal->close();
        }
    });
    closer.start(20);
    const QSet<QWidget*> before = topLevels();
    act();
    QApplication::processEvents();
    for (QWidget* w : topLevels() - before)
        if (w->isVisible() && w != form) {
            effect.windows << QString::fromLatin1(w->metaObject()->className());
            w->hide();
            w->deleteLater();
        }
    QApplication::processEvents();
    effect.boxes = recorder.texts();
    effect.open = form->isVisible();
    return effect;
}

inline void press(QWidget* form, const char* button)
{
    for (QToolBar* bar : form->findChildren<QToolBar*>())
        if (QAction* a = ToolbarButton(bar, QLatin1String(button)); a && a->isVisible()) {
            a->trigger();
            return;
        }
    ADD_FAILURE() << "no button " << button;
}

inline std::unique_ptr<QWidget> show(const Window& w)
{
    std::unique_ptr<QWidget> form(w.make());
    form->resize(1100, 720);
    form->show();
    form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    for (Focus kind : {Focus::Combo, Focus::Text, Focus::Date, Focus::Grid})
        if (QWidget* t = target(form.get(), kind))
            prepare(t);
    return form;
}

} // namespace formkeys

using formkeys::As;
using formkeys::CtrlDelete;
using formkeys::CtrlEnd;
using formkeys::CtrlEnter;
using formkeys::CtrlInsert;
using formkeys::F2;
using formkeys::Key;
using formkeys::Window;

inline void CheckFormKeys(const std::vector<Window>& windows)
{
    using namespace formkeys;
    const Focus kinds[] = {Focus::Combo, Focus::Text, Focus::Date, Focus::Grid};
    for (const Window& w : windows) {
        for (const Key& key : w.keys) {
            SCOPED_TRACE(std::string(w.name) + ", key for " + key.button);
            // The reference: the button clicked, and what each control then holds.
            std::unique_ptr<QWidget> clicked = show(w);
            const Effect reference = observe(clicked.get(), [&] { press(clicked.get(), key.button); });
            EXPECT_TRUE(reference.any()) << "the button did nothing";
            std::map<Focus, QString> after;
            for (Focus kind : kinds)
                if (QWidget* t = target(clicked.get(), kind))
                    after[kind] = state(t);
            clicked.reset();
            for (Focus kind : kinds) {
                SCOPED_TRACE(focusName(kind));
                std::unique_ptr<QWidget> form = show(w);
                QWidget* t = target(form.get(), kind);
                if (!t)
                    continue;
                t->setFocus();
                ASSERT_EQ(QApplication::focusWidget(), t);
                const Effect pressed = observe(form.get(), [&] {
                    QTest::keyClick(t, Qt::Key(key.key), key.modifiers);
                });
                EXPECT_EQ(pressed, reference) << pressed.text() << " where the button gave " << reference.text();
                if (pressed.open)
                    EXPECT_EQ(state(t), after[kind]) << "the control acted on the key as well";
            }
            EXPECT_GE(after.size(), 2u) << "the window has too few kinds of control";
        }
    }
}

} // namespace temvora::test
