// The button text box.
#include "controls/uclButtonTextBox.h"
#include "core/ResText.h"

#include "controls/ControlSupport.h"
#include "controls/KeyAsciiHook.h"

#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

namespace temvora {

namespace {

constexpr int kButtonTextBoxHeight = 330;        // twips; the control keeps this height
constexpr int kButtonWidth = 300;   // twips

// A 19 x 18 magnifying glass.
QIcon magnifierIcon()
{
    QPixmap pm(19, 18);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 2));
    p.setBrush(QColor(200, 225, 250));
    p.drawEllipse(QRectF(2, 1.5, 10, 10));
    p.setPen(QPen(QColor(40, 40, 40), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(11, 10.5), QPointF(16, 15.5));
    return QIcon(pm);
}

} // namespace

uclButtonTextBox::uclButtonTextBox(QWidget* parent)
    : QWidget(parent), txtName_(new QLineEdit(this)), cmdSearch_(new QToolButton(this)),
      txtID_(new QLineEdit(this))
{
    // The host relabels a user control through ApplyLanguageToControl, never by walking into it.
    setProperty(UserControlProperty, true);
    setObjectName(QStringLiteral("uclButtonTextBox"));
    txtName_->setObjectName(QStringLiteral("txtName"));
    cmdSearch_->setObjectName(QStringLiteral("cmdSearch"));
    txtID_->setObjectName(QStringLiteral("txtID"));
    txtID_->hide(); // holds the id; never seen
    txtName_->clear();
    txtID_->clear();
    // The name box starts disabled: a value is picked in the host's dialog. Its
    // colour stays as designed until the host writes Enabled.
    txtName_->setEnabled(false);
    cmdSearch_->setIcon(magnifierIcon());
    cmdSearch_->setIconSize(QSize(19, 18));
    cmdSearch_->setFocusPolicy(Qt::TabFocus);

    connect(cmdSearch_, &QToolButton::clicked, this, &uclButtonTextBox::ButtonClick);
    new KeyAsciiHook(txtName_, [this](int& keyAscii) { emit TextKeypress(keyAscii); });

    setFixedHeight(Twips(kButtonTextBoxHeight));
    resize(sizeHint());
}

uclButtonTextBox::~uclButtonTextBox() = default;

QString uclButtonTextBox::TextName() const
{
    return txtName_->text();
}

void uclButtonTextBox::setTextName(const QString& name)
{
    txtName_->setText(name);
}

QString uclButtonTextBox::TextID() const
{
    return txtID_->text();
}

void uclButtonTextBox::setTextID(const QString& id)
{
    txtID_->setText(id);
}

bool uclButtonTextBox::Enabled() const
{
    return txtName_->isEnabled();
}

void uclButtonTextBox::setEnabled(bool enabled)
{
    txtName_->setEnabled(enabled);
    cmdSearch_->setEnabled(enabled);
    PaintBoxBackground(txtName_, enabled);
}

void uclButtonTextBox::setAppearance(int appearance)
{
    appearance_ = appearance;
    cmdSearch_->setAutoRaise(appearance == 0);
}

QSize uclButtonTextBox::sizeHint() const
{
    return {Twips(2025), Twips(kButtonTextBoxHeight)};
}

void uclButtonTextBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int buttonWidth = Twips(kButtonWidth);
    const int boxHeight = Twips(315);
    const int nameWidth = std::max(0, width() - buttonWidth);
    txtName_->setGeometry(0, 0, nameWidth, boxHeight);
    cmdSearch_->setGeometry(nameWidth, 0, buttonWidth, boxHeight);
}

} // namespace temvora
