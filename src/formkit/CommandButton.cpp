// The forms' command buttons.
#include "formkit/CommandButton.h"

#include "core/AppPaths.h"
#include "core/ResText.h"

#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace temvora {

CommandButton::CommandButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Never the dialog's default: Enter belongs to the field that has the focus.
    setAutoDefault(false);
    setDefault(false);
    setMinimumHeight(28);
}

void CommandButton::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier
        && !event->isAutoRepeat()) {
        if (isEnabled())
            animateClick();
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void CommandButton::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    if (!hasFocus())
        return;
    // The style marks the focus only after keyboard navigation; a clicked or
    // programmatically focused button is marked as well, so the operator always
    // sees which button Space and Enter will press.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(palette().color(QPalette::Highlight), 2);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5), 3, 3);
}

CommandButton* MakeCommandButton(QWidget* parent, const QString& name, const QString& caption,
                                 const QString& pictureFile, int resourceId)
{
    QString text = caption;
    if (resourceId > 0) {
        text = FindResString(resourceId).value_or(caption);
    }
    auto* b = new CommandButton(text, parent);
    b->setObjectName(name);
    if (resourceId > 0)
        b->setProperty("Tag", QStringLiteral("[%1]").arg(resourceId));
    if (!pictureFile.isEmpty())
        SetCommandButtonPicture(b, pictureFile);
    return b;
}

void SetCommandButtonPicture(QAbstractButton* button, const QString& pictureFile)
{
    const QIcon icon(ProgramPath(QStringLiteral("images/buttons/button/") + pictureFile));
    if (!icon.isNull() && !icon.availableSizes().isEmpty())
        button->setIcon(icon);
}

} // namespace temvora
