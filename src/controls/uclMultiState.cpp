// The multi-mode value editor.
#include "controls/uclMultiState.h"
#include "core/ResText.h"

#include "controls/ControlSupport.h"
#include "controls/KeyAsciiHook.h"
#include "controls/TAVIXuclDataSelect.h"
#include "controls/uclButtonTextBox.h"
#include "core/Messages.h"

#include <QComboBox>
#include <QLineEdit>

namespace temvora {

namespace {

// Four overlapping child controls share one rectangle, and the display mode decides which of them
// is seen. Reads and writes of the name and id go to the control of the current mode, so a value
// written in one mode is not carried over when the mode changes. A host therefore sets the mode
// first and the value after it.
constexpr int kMultiStateHeight = 330; // twips; the control keeps this height

} // namespace

uclMultiState::uclMultiState(QWidget* parent)
    : QWidget(parent), inPPCombobox(new QComboBox(this)), txtName_(new QLineEdit(this)),
      txtID_(new QLineEdit(this)), date_(new TAVIXuclDataSelect(this)), button_(new uclButtonTextBox(this))
{
    // The host relabels a user control through ApplyLanguageToControl, never by walking into it.
    setProperty(UserControlProperty, true);
    setObjectName(QStringLiteral("uclMultiState"));
    txtName_->setObjectName(QStringLiteral("txtName"));
    txtID_->setObjectName(QStringLiteral("txtID"));
    inPPCombobox->setObjectName(QStringLiteral("Combo1"));
    date_->setObjectName(QStringLiteral("TAVIXuclDataSelect1"));
    button_->setObjectName(QStringLiteral("uclButtonTextBox1"));

    txtName_->setFont(SongTiFont(10.5));
    inPPCombobox->setFont(SongTiFont(10.5));
    inPPCombobox->setEditable(false);
    button_->setFont(SongTiFont(9));
    // The id box is left out of showFace(), so no mode brings it back into view.
    txtID_->hide();

    new KeyAsciiHook(txtName_, [this](int& keyAscii) { emit TextKeypress(keyAscii); });
    connect(button_, &uclButtonTextBox::ButtonClick, this, &uclMultiState::ButtonClick);

    setFixedHeight(Twips(kMultiStateHeight));
    resize(sizeHint());
    showFace();
}

uclMultiState::~uclMultiState() = default;

void uclMultiState::setDisplayMode(int mode)
{
    displayMode_ = mode;
    showFace();
}

// A mode outside the four shows the plain text box, though TextName() and TextID() then give an
// empty text.
QWidget* uclMultiState::currentFace() const
{
    switch (displayMode_) {
    case ListMode: return inPPCombobox;
    case DateMode: return date_;
    case ButtonMode: return button_;
    default: return txtName_;
    }
}

void uclMultiState::showFace()
{
    QWidget* face = currentFace();
    for (QWidget* w : {static_cast<QWidget*>(txtName_), static_cast<QWidget*>(inPPCombobox),
                       static_cast<QWidget*>(date_), static_cast<QWidget*>(button_)})
        w->setVisible(w == face);
    // Focus given to the editor lands on the visible control; the proxy has to follow each change
    // of face.
    setFocusProxy(face);
}

QString uclMultiState::TextName() const
{
    switch (displayMode_) {
    case TextMode: return txtName_->text();
    case ListMode: return inPPCombobox->currentIndex() < 0 ? QString() : inPPCombobox->currentText();
    case DateMode: return date_->text();
    case ButtonMode: return button_->TextName();
    default: return {};
    }
}

// The value is also kept in textName_ in every mode, but TextName() reads the control, which the
// operator may have changed since.
void uclMultiState::setTextName(const QString& value)
{
    textName_ = value;
    switch (displayMode_) {
    case TextMode: txtName_->setText(value); break;
    case ListMode: SelectComboItem(inPPCombobox, value); break;
    case DateMode: date_->setText(value); break;
    case ButtonMode: button_->setTextName(value); break;
    default: break;
    }
}

// Only the text and button modes have an id apart from the name; list and date modes give an empty
// text even after setTextID().
QString uclMultiState::TextID() const
{
    switch (displayMode_) {
    case TextMode: return txtID_->text();
    case ButtonMode: return button_->TextID();
    default: return {};
    }
}

void uclMultiState::setTextID(const QString& value)
{
    textId_ = value;
    switch (displayMode_) {
    case TextMode: txtID_->setText(value); break;
    // List and date modes have one control for both id and name, so the later write decides: in
    // date mode setTextID("2024-1-5") followed by setTextName("2024-1-6") shows the 6th.
    case ListMode: SelectComboItem(inPPCombobox, value); break;
    case DateMode: date_->setText(value); break;
    case ButtonMode: button_->setTextID(value); break;
    default: break;
    }
}

int uclMultiState::ListIndex() const
{
    return inPPCombobox->currentIndex();
}

// With three entries -1 to 2 are taken, and -1 leaves the list without a choice.
void uclMultiState::setListIndex(int index)
{
    // An index the list does not have is passed over.
    if (index >= -1 && index < inPPCombobox->count())
        inPPCombobox->setCurrentIndex(index);
}

// The direct clears reach the text, date and button controls whatever the mode; the two setters at
// the end also empty textId_ and textName_.
void uclMultiState::Reset()
{
    txtName_->clear();
    txtID_->clear();
    date_->setText(QString());
    button_->setTextID(QString());
    button_->setTextName(QString());
    TagID.clear();
    TagName.clear();
    // Through the shown face: only there does the list lose its choice.
    setTextID(QString());
    setTextName(QString());
}

QSize uclMultiState::sizeHint() const
{
    return {Twips(2025), Twips(kMultiStateHeight)};
}

void uclMultiState::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Kept at zero or more for an editor narrower than the 10 twips taken off.
    const int faceWidth = std::max(0, width() - Twips(10));
    for (QWidget* w : {static_cast<QWidget*>(txtName_), static_cast<QWidget*>(inPPCombobox),
                       static_cast<QWidget*>(date_), static_cast<QWidget*>(button_)})
        w->setGeometry(0, 0, faceWidth, height());
}

void uclMultiState::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    showFace();
}

} // namespace temvora
