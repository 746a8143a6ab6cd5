// The waiting panel.
#include "controls/uclProgressOnlyCaption.h"
#include "core/ResText.h"

#include "controls/ControlSupport.h"

#include <QFrame>
#include <QLabel>

namespace temvora {

namespace {
// Shows a single title line on a panel of fixed design proportions. The two sizes are in twips and
// feed the face, the first size and sizeHint, so a change here reaches all three.
constexpr int kOnlyCaptionWidth = 5775; // twips
constexpr int kOnlyCaptionHeight = 930;
} // namespace

uclProgressOnlyCaption::uclProgressOnlyCaption(QWidget* parent)
    : QWidget(parent), picture_(new QFrame(this)), lblTitle_(new QLabel(picture_))
{
    // The host relabels a user control through ApplyLanguageToControl, never by walking into it.
    setProperty(UserControlProperty, true);
    setObjectName(QStringLiteral("uclProgressOnlyCaption"));
    BuildPanelFace(picture_, lblTitle_, kOnlyCaptionWidth, kOnlyCaptionHeight, QRect(30, 330, 5610, 360));

    resize(Twips(kOnlyCaptionWidth), Twips(kOnlyCaptionHeight));
}

uclProgressOnlyCaption::~uclProgressOnlyCaption() = default;

QString uclProgressOnlyCaption::Caption() const
{
    return lblTitle_->text();
}

void uclProgressOnlyCaption::setCaption(const QString& caption)
{
    lblTitle_->setText(caption);
}

QSize uclProgressOnlyCaption::sizeHint() const
{
    return {Twips(kOnlyCaptionWidth), Twips(kOnlyCaptionHeight)};
}

void uclProgressOnlyCaption::showCentred(const QString& caption)
{
    setCaption(caption);
    // Returns the panel to its sizeHint; this must come before the move, which reads width and
    // height.
    adjustSize();
    // Positions are relative to the parent: a panel 400 wide in a host 1000 wide lands at x 300.
    // Without a parent the position is left alone.
    if (const QWidget* host = parentWidget())
        move((host->width() - width()) / 2, (host->height() - height()) / 2);
    show();
    // Siblings created or raised later would otherwise cover the panel.
    raise();
}

} // namespace temvora
