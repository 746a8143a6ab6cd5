// Form resizing. Forms are laid out at a design size and never become smaller than
// it. Forms built with Qt layouts need only SetDesignSize; forms whose controls sit
// at fixed places follow the anchor words of their controls' tags ("#top",
// "#height", "#vcenter", "#left", "#hcenter", "#width", any letter case) through an
// AnchorResizer, or scale every control with the form through a
// ProportionalResizer. The arithmetic is in small pure functions.
#pragma once

#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>
#include <vector>

class QWidget;

namespace temvora {

// --- anchors -------------------------------------------------------------------
struct Anchors {
    bool top = false, height = false, vcenter = false;
    bool left = false, hcenter = false, width = false;
    bool any() const { return top || height || vcenter || left || hcenter || width; }
};
Anchors AnchorsOf(const QString& tag);

// The state of a form's anchor sizer: the size of the last counted resize and the
// design size below which growth is never measured.
class AnchorSizer {
public:
    // The design size (0 x 0 when the form carries none: then the size of the first
    // resize becomes the floor from the second resize on).
    explicit AnchorSizer(int designWidth = 0, int designHeight = 0)
        : PPOldWidth(designWidth), PPOldHeight(designHeight) {}

    struct Growth {
        int dW = 0;
        int dH = 0;
        bool ignored = false; // the 90 x 375 size of a minimised form: nothing moves
    };
    // Growth of the form since the last call, neither size counted below the floor;
    // remembers the new size.
    Growth NewResize(int newWidth, int newHeight);
    // Sets the floor below which growth is never counted (the design size, until a
    // screen too small for it lowers the form's minimum).
    void setFloor(int width, int height)
    {
        minWidth_ = width;
        minHeight_ = height;
    }

    int PPOldWidth;
    int PPOldHeight;

private:
    int minWidth_ = 0;
    int minHeight_ = 0;
};

// The place of a control after one resize step: "#top" and "#left" move it by the
// growth, "#height" and "#width" stretch it, "#vcenter" and "#hcenter" centre it in
// the form's new size when it fits (after "#height" has applied).
QRect AnchoredGeometry(const Anchors& anchors, const QRect& geometry, const AnchorSizer::Growth& growth,
                       int newWidth, int newHeight);

// --- proportional scaling ----------------------------------------------------------
// A stored place scaled by the ratios; a combo box keeps its height.
QRect ScaledGeometry(const QRect& stored, double sx, double sy, bool keepHeight);

// --- live helpers on forms ----------------------------------------------------------
// Resizes form to its design size and makes that its minimum size (layout forms).
void SetDesignSize(QWidget* form, const QSize& design);

// The common part of the two resizers: it watches the form's resize events. The
// form's size when the resizer is made is its design size and its minimum size.
class FormResizer : public QObject {
    Q_OBJECT
public:
    // The least size the form can take on a screen too small for its design size
    // with its controls still whole and apart.
    virtual QSize leastSize() const = 0;

protected:
    explicit FormResizer(QWidget* form);
    bool eventFilter(QObject* watched, QEvent* event) override;
    virtual void apply(const QSize& size) = 0;
    QWidget* form_;
};

// Moves and stretches the anchored controls of form (those not placed by a layout)
// whenever the form is resized.
// The form's minimum size is the floor of the anchors: the design size, unless a
// small screen lowered it, down to leastSize(): what the stretching controls
// ("#height", "#width") can give up and keep a useful size.
class AnchorResizer : public FormResizer {
    Q_OBJECT
public:
    explicit AnchorResizer(QWidget* form);
    QSize leastSize() const override;

private:
    void apply(const QSize& size) override;
    AnchorSizer sizer_;
    QSize design_;
};

// Scales every control of form (those not placed by a layout) and its font with the
// form: each place and font size remembered when the resizer is made, times the
// ratio of the form's size now to its size then (the font follows the height).
class ProportionalResizer : public FormResizer {
    Q_OBJECT
public:
    explicit ProportionalResizer(QWidget* form);
    // Three quarters of the design size: the texts still read at that scale.
    QSize leastSize() const override;

private:
    struct Stored {
        QWidget* control;
        QRect geometry;
        double pointSize;
        bool keepHeight;
    };
    void apply(const QSize& size) override;
    QSize base_;
    std::vector<Stored> stored_;
};

} // namespace temvora
