// Anchor and proportional resizing of forms whose controls sit at fixed places.
#include "formkit/FormResize.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLayout>
#include <QPointer>
#include <QResizeEvent>
#include <QWidget>
#include <cmath>

namespace temvora {

namespace {

// Controls that a layout places are left to it.
bool placedByLayout(const QWidget* w)
{
    // Asks only whether the parent has a layout, not whether that layout holds this control.
    const QWidget* parent = w->parentWidget();
    return parent && parent->layout() != nullptr;
}

bool isLine(const QWidget* w)
{
    const auto* f = qobject_cast<const QFrame*>(w);
    return f && (f->frameShape() == QFrame::HLine || f->frameShape() == QFrame::VLine);
}

// The form's own controls carry the names the form gave them; the parts inside
// compound controls (tab bars, scroll-area viewports, ...) are named "qt_..." or
// not at all, and their owners place them.
bool isOwnControl(const QWidget* w)
{
    const QString name = w->objectName();
    return !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

// In the default rounding mode a tie goes to the even number: 12.5 gives 12 and 37.5 gives 38.
int roundHalfEven(double v) { return int(std::nearbyint(v)); }

} // namespace

Anchors AnchorsOf(const QString& tag)
{
    // Each word is looked for anywhere in the tag, so several can stand together in any order:
    // "#top#width" sets both top and width.
    Anchors a;
    a.top = tag.contains(QLatin1String("#top"), Qt::CaseInsensitive);
    a.height = tag.contains(QLatin1String("#height"), Qt::CaseInsensitive);
    a.vcenter = tag.contains(QLatin1String("#vcenter"), Qt::CaseInsensitive);
    a.left = tag.contains(QLatin1String("#left"), Qt::CaseInsensitive);
    a.hcenter = tag.contains(QLatin1String("#hcenter"), Qt::CaseInsensitive);
    a.width = tag.contains(QLatin1String("#width"), Qt::CaseInsensitive);
    return a;
}

AnchorSizer::Growth AnchorSizer::NewResize(int newWidth, int newHeight)
{
    if (minWidth_ <= 0)
        minWidth_ = PPOldWidth;
    if (minHeight_ <= 0)
        minHeight_ = PPOldHeight;
    Growth g;
    // Returns before the old size is overwritten, so the next counted resize is measured from the
    // size before this one.
    if (newWidth == 90 && newHeight == 375) {
        g.ignored = true;
        return g;
    }
    // Both sizes are raised to the floor before subtracting, while the true size is remembered.
    // With a floor of 600, going from 700 to 500 gives -100, and from 500 to 650 gives +50, which
    // together make the 50 lost between 700 and 650.
    g.dH = std::max(newHeight, minHeight_) - std::max(PPOldHeight, minHeight_);
    g.dW = std::max(newWidth, minWidth_) - std::max(PPOldWidth, minWidth_);
    PPOldWidth = newWidth;
    PPOldHeight = newHeight;
    return g;
}

QRect AnchoredGeometry(const Anchors& a, const QRect& geometry, const AnchorSizer::Growth& g, int newWidth,
                       int newHeight)
{
    if (g.ignored)
        return geometry;
    int left = geometry.x(), top = geometry.y(), width = geometry.width(), height = geometry.height();
    if (a.top)
        top += g.dH;
    if (a.height)
        height += g.dH;
    // Uses the height already stretched above. A control as tall as the form or taller gives no
    // positive offset and keeps the top it has by now.
    if (a.vcenter) {
        const int c = (newHeight - height) / 2;
        if (c > 0)
            top = c;
    }
    if (a.left)
        left += g.dW;
    if (a.hcenter) {
        const int c = (newWidth - width) / 2;
        if (c > 0)
            left = c;
    }
    if (a.width)
        width += g.dW;
    return QRect(left, top, std::max(0, width), std::max(0, height));
}

QRect ScaledGeometry(const QRect& stored, double sx, double sy, bool keepHeight)
{
    // Position and size are rounded separately: at a ratio of 1.25, x 10 becomes 12 and width 30
    // becomes 38.
    return QRect(roundHalfEven(stored.x() * sx), roundHalfEven(stored.y() * sy), roundHalfEven(stored.width() * sx),
                 keepHeight ? stored.height() : roundHalfEven(stored.height() * sy));
}

void SetDesignSize(QWidget* form, const QSize& design)
{
    form->setMinimumSize(design);
    // The form grows to the design size but does not shrink to it: a design of 800 x 600 on a form
    // of 1000 x 500 ends at 1000 x 600.
    form->resize(design.expandedTo(form->size()));
}

// --- the resizers ------------------------------------------------------------------------

FormResizer::FormResizer(QWidget* form) : QObject(form), form_(form)
{
    form->setMinimumSize(form->size());
    form->installEventFilter(this);
}

bool FormResizer::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees the resize before the form does; returning false lets the form still handle
    // it.
    if (watched == form_ && event->type() == QEvent::Resize)
        apply(static_cast<QResizeEvent*>(event)->size());
    return false;
}

AnchorResizer::AnchorResizer(QWidget* form)
    : FormResizer(form), sizer_(form->width(), form->height()), design_(form->size())
{
}

QSize AnchorResizer::leastSize() const
{
    // A stretching control gives up its size down to what it needs itself, and
    // never below a few lines of a list.
    constexpr int Least = 60;
    // Starts from the whole design size and is lowered to the smallest amount that one stretching
    // control can give up, since all of them shrink by the same growth. Controls 400 and 300 wide
    // that need 100 and 250 can spare 300 and 50, so the form may lose 50.
    int spareWidth = design_.width();
    int spareHeight = design_.height();
    bool stretchesWidth = false;
    bool stretchesHeight = false;
    for (const QWidget* w : form_->findChildren<QWidget*>()) {
        if (w->isWindow() || isLine(w) || placedByLayout(w))
            continue;
        const Anchors a = AnchorsOf(w->property("Tag").toString());
        const QSize need = w->minimumSizeHint().expandedTo(w->minimumSize()).expandedTo(QSize(Least, Least));
        if (a.width) {
            stretchesWidth = true;
            spareWidth = std::min(spareWidth, std::max(0, w->width() - need.width()));
        }
        if (a.height) {
            stretchesHeight = true;
            spareHeight = std::min(spareHeight, std::max(0, w->height() - need.height()));
        }
    }
    // Without a stretching control the spare size is still the whole design size, and subtracting
    // it would give zero; the flags keep the design size in that direction.
    return QSize(design_.width() - (stretchesWidth ? spareWidth : 0),
                 design_.height() - (stretchesHeight ? spareHeight : 0));
}

void AnchorResizer::apply(const QSize& size)
{
    // Growth is counted from the form's minimum size: the design size, or less
    // where a small screen lowered it.
    sizer_.setFloor(form_->minimumWidth(), form_->minimumHeight());
    const AnchorSizer::Growth g = sizer_.NewResize(size.width(), size.height());
    // Growth is zero while the form moves between sizes below the floor, and then centred controls
    // stay put too.
    if (g.ignored || (g.dW == 0 && g.dH == 0))
        return;
    for (QWidget* w : form_->findChildren<QWidget*>()) {
        if (w->isWindow() || isLine(w) || placedByLayout(w))
            continue;
        const Anchors a = AnchorsOf(w->property("Tag").toString());
        // Each step starts from the control's present geometry, so the growth of a resize must be
        // applied exactly once.
        if (a.any())
            w->setGeometry(AnchoredGeometry(a, w->geometry(), g, size.width(), size.height()));
    }
}

ProportionalResizer::ProportionalResizer(QWidget* form) : FormResizer(form), base_(form->size())
{
    // The controls are collected once, so they must exist, at their design places, before the
    // resizer is made.
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (w->isWindow() || placedByLayout(w) || !isOwnControl(w))
            continue;
        // pointSizeF is -1 for a font set in pixels; it is stored as 0, and apply then leaves that
        // font alone.
        const double pt = w->font().pointSizeF();
        stored_.push_back({w, w->geometry(), pt > 0 ? pt : 0.0, qobject_cast<QComboBox*>(w) != nullptr});
    }
}

QSize ProportionalResizer::leastSize() const
{
    return base_ * 3 / 4;
}

void ProportionalResizer::apply(const QSize& size)
{
    // Keeps the ratios below from dividing by zero.
    if (base_.width() <= 0 || base_.height() <= 0)
        return;
    const double sx = double(size.width()) / base_.width();
    const double sy = double(size.height()) / base_.height();
    for (const Stored& s : stored_) {
        // Scales from the stored geometry, not the present one, so rounding errors do not add up
        // over many resizes.
        s.control->setGeometry(ScaledGeometry(s.geometry, sx, sy, s.keepHeight));
        if (s.pointSize > 0) {
            QFont f = s.control->font();
            // A 10 point font on a form grown from 600 to 750 high becomes 12.5 points.
            f.setPointSizeF(s.pointSize * sy);
            s.control->setFont(f);
        }
    }
}

} // namespace temvora
