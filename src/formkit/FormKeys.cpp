// The keyboard preview of the forms (one application event filter that hands each
// key press to the form holding its receiver before the receiver sees it), where
// a form's focus starts, and where it goes back when a window closes.
#include "formkit/FormKeys.h"

#include "formkit/ToolbarMode.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QWidget>

namespace temvora {

namespace {

class KeyPreview : public QObject {
public:
    static KeyPreview& instance()
    {
        static KeyPreview* preview = [] {
            auto* p = new KeyPreview;
            qApp->installEventFilter(p);
            return p;
        }();
        return *preview;
    }

    void add(QWidget* form, std::function<bool(QKeyEvent*)> handler)
    {
        if (!forms_.contains(form))
            connect(form, &QObject::destroyed, this, [this, form] { forms_.remove(form); });
        forms_.insert(form, std::move(handler));
    }
    void remove(QWidget* form)
    {
        if (forms_.remove(form))
            disconnect(form, &QObject::destroyed, this, nullptr);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || forms_.isEmpty() || !watched->isWidgetType())
            return false;
        // The filter sees the key at its receiver and again at each parent it is
        // passed on to; a key no form takes at the receiver is no form's at the
        // parents either, so each form is asked about the key it would see.
        auto* w = static_cast<QWidget*>(watched);
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w); sub && sub->widget())
            w = sub->widget(); // the child window's frame itself has the focus
        for (QWidget* p = w; p; p = p->parentWidget()) {
            const auto it = forms_.constFind(p);
            if (it != forms_.constEnd()) {
                // A copy: the handler may close the form, which ends its entry.
                const std::function<bool(QKeyEvent*)> handler = it.value();
                return handler(static_cast<QKeyEvent*>(event));
            }
            if (p->isWindow())
                break;
        }
        return false;
    }

private:
    QHash<QWidget*, std::function<bool(QKeyEvent*)>> forms_;
};

class EnterChooses : public QObject {
public:
    EnterChooses(QAbstractItemView* list, std::function<void()> choose, bool space)
        : QObject(list), list_(list), choose_(std::move(choose)), space_(space)
    {
        list->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Keys typed into a cell being edited go to its editor, not to the list.
        if (watched != list_ || event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (mods != Qt::NoModifier || !(enter || (space_ && key->key() == Qt::Key_Space)))
            return false;
        if (list_->currentIndex().isValid())
            choose_();
        return true;
    }

private:
    QAbstractItemView* list_;
    std::function<void()> choose_;
    bool space_;
};

class TypingOpensPicker : public QObject {
public:
    TypingOpensPicker(QWidget* field, std::function<void(const QString&)> pick)
        : QObject(field), field_(field), pick_(std::move(pick))
    {
        setObjectName(QStringLiteral("PickOnTyping"));
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != field_ || event->type() != QEvent::KeyPress)
            return false;
        if (auto* edit = qobject_cast<QLineEdit*>(field_); edit && !edit->isReadOnly())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        const QString typed = key->text();
        if (typed.isEmpty() || !typed.at(0).isPrint() || typed.at(0).isSpace() || !field_->isEnabled())
            return false;
        pick_(typed);
        return true;
    }

private:
    QWidget* field_;
    std::function<void(const QString&)> pick_;
};

// What counts as a field for the first focus: 1 a box to type or choose in,
// 2 a grid, tree or option box (only when there is no field), 0 nothing.
int fieldRank(const QWidget* w, const QWidget* form)
{
    if (!w->isVisibleTo(form) || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus))
        return 0;
    if (auto* edit = qobject_cast<const QLineEdit*>(w)) {
        const QWidget* host = edit->parentWidget();
        if (qobject_cast<const QComboBox*>(host) || qobject_cast<const QAbstractSpinBox*>(host))
            return 0; // the combo or spin box itself counts
        if (edit->isReadOnly() && !edit->findChild<QObject*>(QStringLiteral("PickOnTyping"), Qt::FindDirectChildrenOnly))
            return 0;
        return 1;
    }
    if (qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
        || qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w))
        return 1;
    if (qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QCheckBox*>(w)
        || qobject_cast<const QRadioButton*>(w))
        return 2;
    return 0;
}

class FirstFocusWhenShown : public QObject {
public:
    explicit FirstFocusWhenShown(QWidget* form) : QObject(form), form_(form)
    {
        setObjectName(QStringLiteral("FirstFocusWhenShown"));
        form->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == form_ && event->type() == QEvent::Show) {
            form_->removeEventFilter(this);
            // A field the form focused itself before it was shown keeps the focus;
            // what the window's activation picks (the first control of the Tab
            // chain, often a toolbar or a combo box far down) does not.
            const QWidget* chosen = form_->focusWidget();
            if (!chosen || !form_->isAncestorOf(chosen) || !fieldRank(chosen, form_)) {
                // After the show has laid the form out and its window was activated.
                QTimer::singleShot(0, form_, [form = form_] { FocusFirstField(form); });
            }
            deleteLater();
        }
        return false;
    }

private:
    QWidget* form_;
};

// Activates again the window below a window of its own that closed while active.
class FocusReturn : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Hide || !watched->isWidgetType())
            return false;
        auto* closing = static_cast<QWidget*>(watched);
        if (!closing->isWindow() || !closing->parentWidget()
            || (closing->windowType() != Qt::Window && closing->windowType() != Qt::Dialog))
            return false;
        // Only a window that had the front (or lost it as it hid, perhaps to the
        // window below already) hands it back.
        QPointer<QWidget> below = closing->parentWidget()->window();
        if (QWidget* active = QApplication::activeWindow(); active && active != closing && active != below)
            return false;
        QPointer<QWidget> gone = closing;
        QTimer::singleShot(0, below, [below, gone] {
            QWidget* active = QApplication::activeWindow();
            if (!below || !below->isVisible() || below->isMinimized() || (active && active != gone && active != below))
                return; // another window took the front meanwhile
            below->activateWindow();
            if (QWidget* field = below->focusWidget(); field && field->isVisible() && field->isEnabled())
                field->setFocus(Qt::ActiveWindowFocusReason);
        });
        return false;
    }
};

QString keyName(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return QStringLiteral("Enter");
    case Qt::Key_Insert: return QStringLiteral("Insert");
    case Qt::Key_Delete: return QStringLiteral("Delete");
    case Qt::Key_End: return QStringLiteral("End");
    case Qt::Key_Home: return QStringLiteral("Home");
    case Qt::Key_Escape: return QStringLiteral("Esc");
    case Qt::Key_Space: return QStringLiteral("Space");
    default: break;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return QString(QChar(key));
    return QString();
}

} // namespace

bool FormKey::matches(const QKeyEvent* event) const
{
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool sameKey = enter ? event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter : event->key() == key;
    if (!sameKey)
        return false;
    if (anyModifiers)
        return true;
    const Qt::KeyboardModifiers held =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return held == modifiers;
}

QString FormKey::text() const
{
    QString out;
    if (!anyModifiers) {
        if (modifiers & Qt::ControlModifier)
            out += QStringLiteral("Ctrl+");
        if (modifiers & Qt::AltModifier)
            out += QStringLiteral("Alt+");
        if (modifiers & Qt::ShiftModifier)
            out += QStringLiteral("Shift+");
    }
    return out + keyName(key);
}

void PreviewFormKeys(QWidget* form, std::function<bool(QKeyEvent*)> handler)
{
    if (form && handler)
        KeyPreview::instance().add(form, std::move(handler));
}

void StopPreviewingFormKeys(QWidget* form)
{
    KeyPreview::instance().remove(form);
}

void PickOnTyping(QWidget* field, std::function<void(const QString& typed)> pick)
{
    if (field && pick && !field->findChild<QObject*>(QStringLiteral("PickOnTyping"), Qt::FindDirectChildrenOnly))
        new TypingOpensPicker(field, std::move(pick));
}

bool FocusFirstField(QWidget* form)
{
    if (!form)
        return false;
    QWidget* best = nullptr;
    int bestRank = 0;
    QRect bestAt;
    for (QWidget* w : form->findChildren<QWidget*>()) {
        const int rank = fieldRank(w, form);
        if (!rank || (bestRank && rank > bestRank))
            continue;
        const QRect at(w->mapTo(form, QPoint(0, 0)), w->size());
        // Reading order: the upper row first; boxes of one row (their middles
        // within half a box of each other) from the left.
        const int tolerance = best ? qMin(at.height(), bestAt.height()) / 2 : 0;
        const int dy = at.center().y() - (best ? bestAt.center().y() : 0);
        const bool better = !best || rank < bestRank || dy < -tolerance || (qAbs(dy) <= tolerance && at.x() < bestAt.x());
        if (better) {
            best = w;
            bestRank = rank;
            bestAt = at;
        }
    }
    if (!best)
        return false;
    best->setFocus(Qt::OtherFocusReason);
    return true;
}

void FocusFirstFieldWhenShown(QWidget* form)
{
    if (form && !form->findChild<QObject*>(QStringLiteral("FirstFocusWhenShown"), Qt::FindDirectChildrenOnly))
        new FirstFocusWhenShown(form);
}

void ReturnFocusOnClose()
{
    static FocusReturn* installed = [] {
        auto* f = new FocusReturn;
        qApp->installEventFilter(f);
        return f;
    }();
    Q_UNUSED(installed);
}

void ChooseOnEnter(QAbstractItemView* list, std::function<void()> choose, bool space)
{
    if (list && choose)
        new EnterChooses(list, std::move(choose), space);
}

void GiveAccessKey(QAbstractButton* button, QChar letter)
{
    if (!button || button->text().contains(QLatin1Char('&')))
        return;
    QString caption = button->text();
    const qsizetype at = caption.indexOf(letter, 0, Qt::CaseInsensitive);
    bool latin = !caption.isEmpty();
    for (QChar c : caption)
        latin = latin && c.unicode() < 0x80;
    if (latin && at >= 0)
        caption.insert(at, QLatin1Char('&'));
    else
        caption += QStringLiteral("(&%1)").arg(letter.toUpper());
    button->setText(caption);
}

void ShowKeyInToolTip(QAction* button, const FormKey& key)
{
    if (!button)
        return;
    const QString shown = QStringLiteral("(%1)").arg(key.text());
    const QString tip = button->toolTip();
    if (!tip.endsWith(shown))
        button->setToolTip(tip + QLatin1Char(' ') + shown);
}

void ShowKeysInToolTips(const QToolBar* toolbar, const std::vector<std::pair<QString, FormKey>>& keys)
{
    for (const auto& [button, key] : keys)
        ShowKeyInToolTip(ToolbarButton(toolbar, button), key);
}

} // namespace temvora
