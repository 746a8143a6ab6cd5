// The progress bar drawn from three labels.
#include "controls/uclProgressBar.h"
#include "core/ResText.h"

#include "controls/ControlSupport.h"

#include <QLabel>
#include <QPalette>
#include <cmath>
#include <limits>

namespace temvora {

namespace {

// Shows progress with three stacked child labels: a background spanning the control, a bar whose
// width is the filled share, and a caption above both. setValue and resizeEvent each work out the
// bar width from value_ and maxValue_, but only setValue rewrites the percentage. A new maximum
// shows its effect later, so set it before the value. placeCaption runs again after each change of
// text, font or size, because it measures the caption label. The colours have no fields of their
// own: they live in the palettes of the labels, where the getters read them back.
void setBack(QLabel* label, const QColor& colour)
{
    QPalette p = label->palette();
    p.setColor(QPalette::Window, colour);
    label->setPalette(p);
    label->setAutoFillBackground(true);
}

} // namespace

uclProgressBar::uclProgressBar(QWidget* parent)
    : QWidget(parent), lblBackground_(new QLabel(this)), lblBar_(new QLabel(this)), lblText_(new QLabel(this))
{
    // The host relabels a user control through ApplyLanguageToControl, never by walking into it.
    setProperty(UserControlProperty, true);
    setObjectName(QStringLiteral("uclProgressBar"));
    lblBackground_->setObjectName(QStringLiteral("lblBackground"));
    lblBar_->setObjectName(QStringLiteral("lblBar"));
    lblText_->setObjectName(QStringLiteral("lblText"));
    setBack(lblBackground_, BgrColor(0xE0E0E0));
    setBack(lblBar_, BgrColor(0xFF0000));
    lblBackground_->setFont(SongTiFont(10.5));
    lblText_->setFont(SongTiFont(10.5));
    lblText_->setAlignment(Qt::AlignCenter);
    lblText_->setAttribute(Qt::WA_TranslucentBackground);
    setCaptionColor(BgrColor(0xFF));
    // The starting text has no decimal; once setValue runs, zero reads "0.0%".
    lblText_->setText(QStringLiteral("0%"));
    lblText_->adjustSize();

    lblBackground_->setGeometry(0, 0, Twips(3300), Twips(255));
    lblBar_->setGeometry(0, 0, 0, Twips(255));
    lblText_->raise();
    resize(lblBackground_->size());
    placeCaption();
}

uclProgressBar::~uclProgressBar() = default;

void uclProgressBar::setValue(int value)
{
    value_ = value;
    if (maxValue_ == 0)
        return; // nothing to divide by: the bar and the caption stay as they were
    // The background always spans the control (it follows every resize).
    const double full = width();
    // The double keeps the product from overflowing an int. At width 200 and maximum 100, value 45
    // gives 90; value 150 gives 300, which is cut to 200 below.
    const double bar = full * value / maxValue_;
    if (bar >= 0)
        lblBar_->resize(int(std::min(bar, full)), lblBar_->height());
    // Widened before multiplying, so the range test itself cannot overflow: 21474836 still passes,
    // 21474837 does not.
    const qint64 hundredfold = qint64(value) * 100;
    if (hundredfold <= std::numeric_limits<qint32>::max() && hundredfold >= std::numeric_limits<qint32>::min()) {
        // Rounds to one decimal: 1 of 3 gives 33.33..., times 10 rounds to 333, shown as "33.3%".
        const double percent = std::round(double(hundredfold) / maxValue_ * 10.0) / 10.0;
        lblText_->setText(QString::number(percent, 'f', 1) + QLatin1Char('%'));
        // The label is in no layout, so it must be fitted to its new text before placeCaption
        // reads its size.
        lblText_->adjustSize();
        placeCaption();
    }
}

QColor uclProgressBar::BarColor() const
{
    return lblBar_->palette().color(QPalette::Window);
}

void uclProgressBar::setBarColor(const QColor& colour)
{
    setBack(lblBar_, colour);
}

QColor uclProgressBar::CaptionColor() const
{
    return lblText_->palette().color(QPalette::WindowText);
}

void uclProgressBar::setCaptionColor(const QColor& colour)
{
    QPalette p = lblText_->palette();
    p.setColor(QPalette::WindowText, colour);
    lblText_->setPalette(p);
}

QColor uclProgressBar::BarBackGroundColor() const
{
    return lblBackground_->palette().color(QPalette::Window);
}

QFont uclProgressBar::CaptionFont() const
{
    return lblText_->font();
}

void uclProgressBar::setCaptionFont(const QFont& font)
{
    lblText_->setFont(font);
    lblText_->adjustSize();
    placeCaption();
}

QString uclProgressBar::caption() const
{
    return lblText_->text();
}

int uclProgressBar::barWidth() const
{
    return lblBar_->width();
}

QSize uclProgressBar::sizeHint() const
{
    return {Twips(3300), Twips(255)};
}

void uclProgressBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    lblBackground_->setGeometry(0, 0, width(), height());
    int bar = 0;
    // Unlike in setValue, a negative share becomes width 0 here instead of leaving the bar as it
    // was.
    if (maxValue_ != 0)
        bar = int(std::clamp(double(width()) * value_ / maxValue_, 0.0, double(width())));
    // The bar takes its height from the control only here; setValue passes the current height
    // through.
    lblBar_->setGeometry(0, 0, bar, height());
    placeCaption();
}

void uclProgressBar::placeCaption()
{
    // Centred on each axis where there is room; left where it was otherwise.
    QPoint at = lblText_->pos();
    const int freeX = width() - lblText_->width();
    const int freeY = height() - lblText_->height();
    if (freeX > 0)
        at.setX(freeX / 2);
    if (freeY > 0)
        at.setY(freeY / 2);
    lblText_->move(at);
}

} // namespace temvora
