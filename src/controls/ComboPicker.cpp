// The paired name and id lists of the code-list pickers.
#include "controls/ComboPicker.h"
#include "core/ResText.h"

#include "controls/ControlSupport.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/Messages.h"

#include <QComboBox>
#include <QEvent>
#include <algorithm>

namespace temvora {

ComboPicker::ComboPicker(const QString& nameListName, const QString& idListName, QWidget* parent)
    : QWidget(parent), nameList_(new QComboBox(this)), idList_(new QComboBox(this))
{
    // The host relabels a user control through ApplyLanguageToControl, never by walking into it.
    setProperty(UserControlProperty, true);
    nameList_->setObjectName(nameListName);
    idList_->setObjectName(idListName);
    nameList_->setEditable(false);
    idList_->setEditable(false);
    // The id list is never shown; it only keeps the ids beside the names.
    idList_->hide();
    nameList_->setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(nameList_);

    // Whatever changes one list's choice (the operator or a write of TextID or
    // TextName) moves the other to the same entry, "no choice" included.
    connect(nameList_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (idList_->currentIndex() != i)
            idList_->setCurrentIndex(i);
    });
    connect(idList_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (nameList_->currentIndex() != i)
            nameList_->setCurrentIndex(i);
    });

    PaintBoxBackground(nameList_, true);
    // In a layout the picker takes any width but keeps the list's height.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    resize(sizeHint());
}

ComboPicker::~ComboPicker() = default;

QString ComboPicker::blankEntryText()
{
    return IsEnglish ? QStringLiteral("[Temp]") : QStringLiteral("[空]");
}

bool ComboPicker::outFFInitMe()
{
    nameList_->clear();
    idList_->clear();
    storedEntry_ = -1;
    QStringList names{blankEntryText()};
    QStringList ids{QString()};

    const Source src = source();
    Recordset rs = OpenRecordset(src.sql, src.params);
    const bool ok = rs.isOpen();
    if (ok) {
        const int nameColumn = rs.indexOf(src.nameColumn);
        const int idColumn = rs.indexOf(src.idColumn);
        names.reserve(rs.recordCount() + 1);
        ids.reserve(rs.recordCount() + 1);
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            names.append(rs.text(nameColumn));
            ids.append(rs.text(idColumn));
        }
    }
    // One insertion per list: long keeper lists fill at once.
    nameList_->addItems(names);
    idList_->addItems(ids);
    // A list that receives its first entry chooses it by itself; a fresh fill
    // starts without a choice.
    nameList_->setCurrentIndex(-1);
    idList_->setCurrentIndex(-1);
    filled();
    return ok;
}

QString ComboPicker::TextID() const
{
    return idList_->currentIndex() < 0 ? QString() : idList_->currentText();
}

void ComboPicker::setTextID(const QString& id)
{
    SelectComboItem(idList_, id);
}

QString ComboPicker::TextName() const
{
    return nameList_->currentIndex() < 0 ? QString() : nameList_->currentText();
}

void ComboPicker::setTextName(const QString& name)
{
    SelectComboItem(nameList_, name);
}

void ComboPicker::showStoredID(const QString& id, const QString& name)
{
    if (storedEntry_ >= 0 && storedEntry_ < idList_->count()) {
        idList_->removeItem(storedEntry_);
        nameList_->removeItem(storedEntry_);
    }
    storedEntry_ = -1;
    if (id.isEmpty()) {
        idList_->setCurrentIndex(-1);
        return;
    }
    setTextID(id);
    if (nameList_->count() == 0 || idList_->findText(id) >= 0)
        return;
    storedEntry_ = idList_->count();
    idList_->addItem(id);
    nameList_->addItem(name.isEmpty() ? id : name);
    idList_->setCurrentIndex(storedEntry_);
}

int ComboPicker::count() const
{
    return nameList_->count();
}

QSize ComboPicker::sizeHint() const
{
    return {Twips(1650), std::max(Twips(300), nameList_->sizeHint().height())};
}

void ComboPicker::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    nameList_->setGeometry(0, 0, width(), height());
}

void ComboPicker::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        PaintBoxBackground(nameList_, isEnabled());
}

} // namespace temvora
