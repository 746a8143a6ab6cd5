// The keeper picker and its pinyin type-ahead.
#include "controls/uclKeeperSelect.h"

#include "controls/PinyinInitials.h"
#include "controls/TickSource.h"
#include "core/SystemSettings.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>

namespace temvora {

uclKeeperSelect::uclKeeperSelect(QWidget* parent)
    : ComboPicker(QStringLiteral("cmbKeeperName"), QStringLiteral("cmbKeeperID"), parent)
{
    setObjectName(QStringLiteral("uclKeeperSelect"));
    // Keys reach the closed list, or the list's view while it is dropped down.
    nameList()->installEventFilter(this);
    nameList()->view()->installEventFilter(this);
    setTickSource(std::make_unique<QtTickSource>());
}

uclKeeperSelect::~uclKeeperSelect()
{
    if (ticks_)
        ticks_->stop();
}

QString uclKeeperSelect::GetPy(const QString& text) const
{
    return PinyinInitials(text);
}

void uclKeeperSelect::setTickSource(std::unique_ptr<TickSource> source)
{
    if (ticks_)
        ticks_->stop();
    ticks_ = std::move(source);
    if (ticks_)
        ticks_->start(1000, [this] { typeAhead_.tick(); });
}

ComboPicker::Source uclKeeperSelect::source() const
{
    const bool byNumber = SystemSettings.KeeperSort == 1;
    return {byNumber ? QStringLiteral("select fKeepID, fKeeperName from tKeeper order by fKeeperNo")
                     : QStringLiteral("select fKeepID, fKeeperName from tKeeper order by fKeeperName"),
            {}, QStringLiteral("fKeepId"), QStringLiteral("fKeeperName")};
}

void uclKeeperSelect::filled()
{
    QStringList names;
    names.reserve(nameList()->count());
    for (int i = 0; i < nameList()->count(); ++i)
        names.append(nameList()->itemText(i));
    typeAhead_.rebuild(names);
    nameList()->setProperty("Tag", QString());
}

bool uclKeeperSelect::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != nameList() && watched != nameList()->view())
        return ComboPicker::eventFilter(watched, event);
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const bool letterOrDigit = (key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z)
                               || (key->key() >= Qt::Key_0 && key->key() <= Qt::Key_9);
    if (event->type() == QEvent::KeyPress)
        // The lists' own first-letter search would change the choice; typed
        // letters belong to the type-ahead alone.
        return plain && letterOrDigit;
    if (!key->isAutoRepeat())
        keyReleased(key->key());
    return plain && letterOrDigit;
}

void uclKeeperSelect::keyReleased(int qtKey)
{
    const PinyinTypeAhead::Action action = typeAhead_.keyReleased(PinyinTypeAhead::keyCodeOf(qtKey));
    QComboBox* list = nameList();
    switch (action.kind) {
    case PinyinTypeAhead::Action::None:
        break;
    case PinyinTypeAhead::Action::Show: {
        list->setProperty("Tag", QString::number(action.index));
        QAbstractItemView* view = list->view();
        if (!view->isVisible())
            list->showPopup();
        const QModelIndex index = list->model()->index(action.index, list->modelColumn());
        // Highlighted and at the top; the choice itself waits for Enter. A list
        // just dropped down lays its rows out later; do it now, so the scroll
        // range already holds every row.
        view->doItemsLayout();
        view->setCurrentIndex(index);
        view->scrollTo(index, QAbstractItemView::PositionAtTop);
        break;
    }
    case PinyinTypeAhead::Action::Choose:
        if (list->view()->isVisible())
            list->hidePopup();
        setTextName(list->itemText(action.index));
        break;
    }
}

} // namespace temvora
