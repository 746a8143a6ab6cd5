// The numeric input box: the inner line edit wired to the key filter and the rewrite.
#include "numinput/txtNum.h"

#include "grid/FontMapper.h"
#include "numinput/NumberText.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>

namespace temvora::numinput {

txtNum::txtNum(QWidget* parent)
    : QWidget(parent)
{
    txtNumber_ = new QLineEdit(this);
    txtNumber_->setObjectName(QStringLiteral("txtNumber"));
    txtNumber_->move(0, 0);
    txtNumber_->setFont(FontMapper::font(QStringLiteral("宋体"), 12));
    // No input method may type into the box: it takes digits only.
    txtNumber_->setAttribute(Qt::WA_InputMethodEnabled, false);
    // Keys go to the inner box, not to this widget, so they have to be caught there.
    txtNumber_->installEventFilter(this);
    setFocusProxy(txtNumber_);
    applyColours();
    // Connected before the first setText, so the starting text passes through the rewrite as well.
    connect(txtNumber_, &QLineEdit::textChanged, this, [this] { normalise(); });
    txtNumber_->setText(QStringLiteral("123"));
}

// With the high bit set, the low byte is a system colour index looked up in the application's
// palette: 0x80000008 has index 8 and gives the text colour. Otherwise red is in the lowest byte,
// so 0x00FF8000 gives red 0, green 128, blue 255.
QColor txtNum::ColourOf(quint32 oleColour)
{
    if (oleColour & 0x80000000u) {
        const QPalette pal;
        switch (oleColour & 0xFFu) {
        case 5: return pal.color(QPalette::Base);         // window background
        case 8: return pal.color(QPalette::Text);         // window text
        case 15: return pal.color(QPalette::Button);      // button face
        case 18: return pal.color(QPalette::ButtonText);  // button text
        default: return pal.color(QPalette::WindowText);
        }
    }
    return QColor(int(oleColour & 0xFFu), int((oleColour >> 8) & 0xFFu), int((oleColour >> 16) & 0xFFu));
}

// Starts from the box's current palette, so the roles other than Base and Text keep their colours.
void txtNum::applyColours()
{
    QPalette pal = txtNumber_->palette();
    pal.setColor(QPalette::Base, ColourOf(backColor_));
    pal.setColor(QPalette::Text, ColourOf(foreColor_));
    txtNumber_->setPalette(pal);
}

void txtNum::setBackColor(quint32 colour)
{
    backColor_ = colour;
    applyColours();
    emit propertyChanged(QStringLiteral("BackColor"));
}

void txtNum::setForeColor(quint32 colour)
{
    foreColor_ = colour;
    applyColours();
    emit propertyChanged(QStringLiteral("ForeColor"));
}

void txtNum::setEnabledProperty(bool enabled)
{
    // Only the control itself: the inner box keeps its own setting.
    setEnabled(enabled);
    emit propertyChanged(QStringLiteral("Enabled"));
}

QFont txtNum::Font() const
{
    return txtNumber_->font();
}

void txtNum::setFontProperty(const QFont& font)
{
    txtNumber_->setFont(font);
    emit propertyChanged(QStringLiteral("Font"));
}

QString txtNum::Text() const
{
    return txtNumber_->text();
}

void txtNum::setText(const QString& text)
{
    txtNumber_->setText(text);
    // The rewrite has already run inside setText, so a listener that reads Text() gets the final
    // text: after "007" it sees "0".
    emit propertyChanged(QStringLiteral("Text"));
}

// Runs on each change of the inner text. The setText below emits textChanged again before it
// returns; normalising_ makes that nested call return at once. One rewrite is enough, because
// NormaliseNumberText already gives the text at which repeated passes would settle.
void txtNum::normalise()
{
    if (normalising_)
        return;
    normalising_ = true;
    const QString text = txtNumber_->text();
    const QString shown = NormaliseNumberText(text);
    if (shown != text)
        txtNumber_->setText(shown);
    // Also done when the text was left as it was, so the cursor goes to the end after an edit in
    // the middle too.
    txtNumber_->setCursorPosition(int(shown.size()));
    normalising_ = false;
}

// Returning true swallows the key before the line edit sees it. Only key presses are filtered;
// text that arrives another way meets just the rewrite in normalise().
bool txtNum::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtNumber_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            return true;
        // Ctrl with a letter types a control character (Ctrl+C, V, X, Z...): discarded.
        if ((key->modifiers() & Qt::ControlModifier) && key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z)
            return true;
        // A key without text, such as an arrow, skips the loop and reaches the box.
        const QString text = key->text();
        for (QChar ch : text) {
            if (!NumberKeyAllowed(ch))
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void txtNum::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Multiplied before dividing, as 999 / 1000 alone would be 0 in integers. A control of 200 by
    // 50 gives a box of 199 by 49.
    txtNumber_->setGeometry(0, 0, width() * 999 / 1000, height() * 98 / 100);
}

// Sets the fields and the inner box directly, so loading emits no propertyChanged.
void txtNum::readProperties(const QVariantMap& bag, const QFont& ambientFont)
{
    backColor_ = bag.value(QStringLiteral("BackColor"), DefaultBackColor).toUInt();
    foreColor_ = bag.value(QStringLiteral("ForeColor"), DefaultForeColor).toUInt();
    applyColours();
    setEnabled(bag.value(QStringLiteral("Enabled"), true).toBool());
    const QVariant font = bag.value(QStringLiteral("Font"));
    // A missing key gives an invalid variant, which cannot convert to a font, so the ambient font
    // is taken.
    txtNumber_->setFont(font.canConvert<QFont>() ? font.value<QFont>() : ambientFont);
    // The default "NumberText" survives the rewrite, which keeps letters.
    txtNumber_->setText(bag.value(QStringLiteral("Text"), DefaultText).toString());
}

// Omitted values are filled in by readProperties from the same defaults, so the two must stay in
// step. A font equal to the ambient one is not saved and follows the ambient font given at the
// next load. The constructor's "123" differs from DefaultText and is therefore saved.
QVariantMap txtNum::writeProperties(const QFont& ambientFont) const
{
    QVariantMap bag;
    if (backColor_ != DefaultBackColor)
        bag.insert(QStringLiteral("BackColor"), backColor_);
    if (foreColor_ != DefaultForeColor)
        bag.insert(QStringLiteral("ForeColor"), foreColor_);
    if (!isEnabled())
        bag.insert(QStringLiteral("Enabled"), false);
    if (Font() != ambientFont)
        bag.insert(QStringLiteral("Font"), Font());
    if (Text() != DefaultText)
        bag.insert(QStringLiteral("Text"), Text());
    return bag;
}

} // namespace temvora::numinput
