// The progress panel with its cancel button.
#include "controls/uclProgressWithCaption.h"
#include "core/ResText.h"

#include "controls/ControlSupport.h"
#include "controls/uclProgressBar.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QToolBar>
#include <algorithm>

namespace temvora {

namespace {

// Combines a title, a progress bar and a toolbar with one cancel action on a face of fixed size.
// The value, range, colour and caption font calls pass straight to the inner bar, which holds that
// state, so its rules apply here too. The panel itself keeps only the cancel button's visibility
// and caption. A click travels from the toolbar out through CancelClick, and nothing in the panel
// changes as a result. The layout is computed from the design constants rather than the current
// size.
constexpr int kWithCaptionWidth = 5775;   // twips: the size of the face
constexpr int kWithCaptionHeight = 1185;

} // namespace

uclProgressWithCaption::uclProgressWithCaption(QWidget* parent)
    : QWidget(parent), picture_(new QFrame(this)), lblTitle_(new QLabel(picture_)),
      bar_(new uclProgressBar(picture_)), toolbar_(new QToolBar(picture_))
{
    // The host relabels a user control through ApplyLanguageToControl, never by walking into it.
    setProperty(UserControlProperty, true);
    setObjectName(QStringLiteral("uclProgressWithCaption"));
    BuildPanelFace(picture_, lblTitle_, kWithCaptionWidth, kWithCaptionHeight, QRect(30, 105, 5610, 285));

    bar_->setObjectName(QStringLiteral("uclProgressBar1"));
    bar_->setFont(SongTiFont(9));
    bar_->setCaptionFont(SongTiFont(9));
    bar_->setGeometry(Twips(45), Twips(480), Twips(5610), Twips(270));

    // Below the bar, centred, so the button never covers the percentage.
    toolbar_->setObjectName(QStringLiteral("Toolbar1"));
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolbar_->setMovable(false);
    cancel_ = toolbar_->addAction(QStringLiteral("Cancel"));
    cancel_->setObjectName(QStringLiteral("cancel"));
    cancel_->setData(QStringLiteral("cancel"));
    // Must follow addAction, since the width is taken from the toolbar's size hint, which includes
    // the button.
    placeToolbar();
    // One signal is wired to another, so the clicked action reaches the host unchanged as the
    // argument of CancelClick.
    connect(toolbar_, &QToolBar::actionTriggered, this, &uclProgressWithCaption::CancelClick);

    setBarColor(BgrColor(0xFF8080));
    setCaptionColor(BgrColor(0xFF0000));
    bar_->setMaxValue(100);
    bar_->setMinValue(0);
    // Comes after the maximum, because setting that does not redraw. Until a host writes a value,
    // the panel shows 30.0%.
    bar_->setValue(30);

    // Fixes minimum and maximum size alike, so a host's layout cannot stretch the panel away from
    // its child positions, which are set once.
    setFixedSize(Twips(kWithCaptionWidth), Twips(kWithCaptionHeight));
}

uclProgressWithCaption::~uclProgressWithCaption() = default;

int uclProgressWithCaption::MaxValue() const { return bar_->MaxValue(); }
// Only stores the maximum; call setValue afterwards to bring the bar and percentage up to date.
void uclProgressWithCaption::setMaxValue(int value) { bar_->setMaxValue(value); }
int uclProgressWithCaption::MinValue() const { return bar_->MinValue(); }
void uclProgressWithCaption::setMinValue(int value) { bar_->setMinValue(value); }
int uclProgressWithCaption::Value() const { return bar_->Value(); }
void uclProgressWithCaption::setValue(int value) { bar_->setValue(value); }
QColor uclProgressWithCaption::BarColor() const { return bar_->BarColor(); }
void uclProgressWithCaption::setBarColor(const QColor& colour) { bar_->setBarColor(colour); }
QColor uclProgressWithCaption::CaptionColor() const { return bar_->CaptionColor(); }
void uclProgressWithCaption::setCaptionColor(const QColor& colour) { bar_->setCaptionColor(colour); }
QFont uclProgressWithCaption::CaptionFont() const { return bar_->CaptionFont(); }
void uclProgressWithCaption::setCaptionFont(const QFont& font) { bar_->setCaptionFont(font); }
QColor uclProgressWithCaption::BarBackGroundColor() const { return bar_->BarBackGroundColor(); }

void uclProgressWithCaption::SetBarVisible(bool visible)
{
    bar_->setVisible(visible);
}

QString uclProgressWithCaption::Caption() const
{
    return lblTitle_->text();
}

void uclProgressWithCaption::setCaption(const QString& caption)
{
    lblTitle_->setText(caption);
}

void uclProgressWithCaption::setCancelButtonVisible(bool visible)
{
    cancelVisible_ = visible;
    // Hides the whole strip, which holds nothing but this button.
    toolbar_->setVisible(visible);
}

void uclProgressWithCaption::setCancelButtonCaption(const QString& caption)
{
    cancelCaption_ = caption;
    // Only the visible text changes; the action keeps its "cancel" key, so hosts can recognise it
    // under any caption. The new text may need another width, hence the placement that follows.
    cancel_->setText(caption);
    placeToolbar();
}

// Wide enough for the whole button with its caption (never narrower than the
// design's strip, never wider than the panel), centred below the bar.
void uclProgressWithCaption::placeToolbar()
{
    // Repeats the top and height given to the bar in the constructor; change both places together.
    const int barBottom = Twips(480) + Twips(270);
    const int panelWidth = Twips(kWithCaptionWidth);
    // For a panel 400 wide and a strip of 60, a hint of 50 gives 60, 90 stays 90, and 500 is cut
    // to 396, leaving 2 on each side.
    const int width = std::min(panelWidth - 4, std::max(Twips(900), toolbar_->sizeHint().width()));
    // Leaves one pixel free under the bar and one at the panel's lower edge.
    toolbar_->setGeometry((panelWidth - width) / 2, barBottom + 1, width, Twips(kWithCaptionHeight) - barBottom - 2);
}

QSize uclProgressWithCaption::sizeHint() const
{
    return {Twips(kWithCaptionWidth), Twips(kWithCaptionHeight)};
}

} // namespace temvora
