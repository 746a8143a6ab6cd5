// The editor-form mode machine, its toolbar and keyboard, and the one keyboard
// preview that gives every editor form its keys before the focused field sees them.
#include "formkit/EditorForm.h"

#include "core/Messages.h"
#include "core/ResText.h"
#include "formkit/ControlsByTag.h"
#include "formkit/KeyFilter.h"
#include "formkit/Theme.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolBar>

namespace temvora {

namespace {

const QString EnabledWord = QStringLiteral("|enabled|");
const QString TempWord = QStringLiteral("|temp|");

// The keyboard preview: an application event filter that hands each key press to
// the editor form holding the focused control, before the control sees it (a line
// edit would otherwise take Ctrl+Insert, Ctrl+Delete and Ctrl+End for itself).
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

    void add(QWidget* form, EditorForm* kit) { forms_.insert(form, kit); }
    void remove(QWidget* form) { forms_.remove(form); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || forms_.isEmpty())
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w)
            return false;
        // Only the first receiver: the event then travels up the parents, and the
        // filter would see it again at each of them.
        QWidget* focus = QApplication::focusWidget();
        if (focus ? w != focus : !w->isWindow())
            return false;
        for (QWidget* p = w; p; p = p->parentWidget()) {
            if (EditorForm* kit = forms_.value(p))
                return kit->handleKey(static_cast<QKeyEvent*>(event));
            if (p->isWindow())
                break;
        }
        return false;
    }

private:
    QHash<QWidget*, EditorForm*> forms_;
};

// Fields where Enter moves on to the next field; multi-line boxes, grids and
// buttons keep Enter for themselves.
bool enterMovesFrom(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w)
        || qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QCheckBox*>(w)
        || qobject_cast<const QRadioButton*>(w);
}

} // namespace

void PrepareForm(QWidget* form)
{
    if (!form)
        return;
    ApplyLanguage(form);
    ApplyFormTheme(form);
    InstallKeyFilters(form);
}

EditorForm::EditorForm(QWidget* form, QToolBar* toolbar, KeySet keys)
    : QObject(form), form_(form), toolbar_(toolbar), keys_(keys)
{
    PrepareForm(form);
    SetControlsByTag(form_, TagEnable, EnabledWord, false);
    SetToolbarMode(toolbar_, mode_);
    if (toolbar_)
        connect(toolbar_, &QToolBar::actionTriggered, this, &EditorForm::buttonClicked);
    form_->installEventFilter(this);
    KeyPreview::instance().add(form_, this);
}

EditorForm::~EditorForm()
{
    KeyPreview::instance().remove(form_);
}

bool EditorForm::setMode(int mode)
{
    const auto done = [](const std::function<bool()>& step) { return !step || step(); };
    switch (mode) {
    case ModeInitial:
        SetControlsByTag(form_, TagClear, TempWord);
        break;
    case ModeAdding:
        SetControlsByTag(form_, TagClear, TempWord);
        SetControlsByTag(form_, TagEnable, EnabledWord, true);
        if (!done(onAdd)) {
            // The form could not start a record: back to browsing as a cancel does.
            setMode(ModeCancel);
            return false;
        }
        break;
    case ModeEditing:
        if (!done(onEdit))
            return false;
        break;
    case ModeSave:
        if (!done(onSave))
            return false; // the input stays, the form stays in its editing mode
        break;
    case ModeCancel:
        if (!done(onCancel))
            return false;
        break;
    case ModeDelete:
        if (!done(onDelete))
            return false;
        break;
    case ModeExit:
        if (!done(onExit))
            return false;
        if (!form_->close())
            return false;
        mode_ = ModeExit;
        emit modeChanged(mode_);
        return true;
    default:
        break;
    }
    enterMode(mode);
    return true;
}

void EditorForm::enterMode(int mode)
{
    mode_ = mode;
    SetControlsByTag(form_, TagEnable, EnabledWord, IsEditingMode(mode));
    SetToolbarMode(toolbar_, mode);
    if (!IsEditingMode(mode) && onBrowse)
        onBrowse();
    emit modeChanged(mode);
}

void EditorForm::buttonClicked(QAction* button)
{
    const QString key = ToolbarKeyOf(button);
    const int mode = ModeOfToolbarKey(key);
    if (mode > 0)
        setMode(mode);
    else if (onButton && !key.isEmpty())
        onButton(key);
}

bool EditorForm::keyUsable(const QString& key) const
{
    if (QAction* button = ToolbarButton(toolbar_, key))
        return button->isEnabled() && button->isVisible();
    return ToolbarKeyEnabled(mode_, key);
}

bool EditorForm::handleKey(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int k = event->key();
    const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;

    QString key;
    if (keys_ != KeySet::None) {
        if (mods == Qt::ControlModifier && k == Qt::Key_Insert)
            key = QStringLiteral("add");
        else if (mods == Qt::NoModifier && k == Qt::Key_F2)
            key = QStringLiteral("update");
        else if (mods == Qt::ControlModifier && enter && keys_ == KeySet::CodeTable)
            key = QStringLiteral("save");
        else if (mods == Qt::NoModifier && k == Qt::Key_Escape && isEditing() && escCancels_)
            key = QStringLiteral("cancel");
        else if (mods == Qt::ControlModifier && k == Qt::Key_Delete)
            key = QStringLiteral("delete");
        else if (mods == Qt::ControlModifier && k == Qt::Key_End)
            key = QStringLiteral("exit");
    }
    if (!key.isEmpty()) {
        // A key does what its button would, and only while the button is usable,
        // so no key throws away a record being typed.
        if (keyUsable(key))
            setMode(ModeOfToolbarKey(key));
        return true;
    }
    if (enter && mods == Qt::NoModifier && enterMovesFocus_ && enterMovesFrom(QApplication::focusWidget())) {
        SendTab();
        return true;
    }
    return false;
}

bool EditorForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == form_ && event->type() == QEvent::Close && confirmClose_ && isEditing()) {
        if (!ConfirmCancel(form_)) {
            event->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace temvora
