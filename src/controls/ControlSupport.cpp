// Colours, fonts and painting shared by the input controls.
#include "controls/ControlSupport.h"

#include "formkit/ControlsByTag.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPalette>
#include <QWidget>

namespace temvora {

QColor WindowColor()
{
    return QApplication::palette().color(QPalette::Active, QPalette::Base);
}

QFont SongTiFont(double points)
{
    QFont f(QStringLiteral("宋体"));
    f.setPointSizeF(points);
    return f;
}

void PaintBoxBackground(QWidget* box, bool enabled)
{
    const QColor colour = enabled ? WindowColor() : LockedFieldColor;
    QPalette p = box->palette();
    // A combo box without typing draws its face with the button role, a text box
    // with the base role; both groups, so the grey shows on a disabled box too.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Base, colour);
        p.setColor(group, QPalette::Button, colour);
    }
    box->setPalette(p);
}

QColor BoxBackground(const QWidget* box)
{
    return box->palette().color(QPalette::Active, QPalette::Base);
}

void BuildPanelFace(QFrame* picture, QLabel* title, int widthTwips, int heightTwips, const QRect& titleTwips)
{
    picture->setObjectName(QStringLiteral("Picture1"));
    picture->setFrameShape(QFrame::StyledPanel);
    picture->setFrameShadow(QFrame::Raised);
    picture->setAutoFillBackground(true);
    picture->setGeometry(0, 0, Twips(widthTwips), Twips(heightTwips));

    title->setObjectName(QStringLiteral("lblTitle"));
    title->setFont(SongTiFont(10.5));
    title->setAlignment(Qt::AlignCenter);
    title->setGeometry(Twips(titleTwips.x()), Twips(titleTwips.y()), Twips(titleTwips.width()),
                       Twips(titleTwips.height()));
    title->setText(QStringLiteral("正在保存，请稍候..."));
}

} // namespace temvora
