// The progress bar of the progress panel: a grey background, a coloured bar over
// it whose width is Value / MaxValue of the background, and a percentage caption
// ("45.0%") in the middle. The bar always runs from 0 to MaxValue; MinValue is
// only kept.
#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

class QLabel;

namespace temvora {

class uclProgressBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int Value READ Value WRITE setValue)
    Q_PROPERTY(int MaxValue READ MaxValue WRITE setMaxValue)
    Q_PROPERTY(int MinValue READ MinValue WRITE setMinValue)

public:
    explicit uclProgressBar(QWidget* parent = nullptr);
    ~uclProgressBar() override;

    // Stores the value and redraws: the bar takes background width x value /
    // MaxValue (never more than the background), the caption value x 100 /
    // MaxValue with one decimal and "%". With MaxValue 0 neither changes; a
    // negative value leaves the bar but shows its negative percentage; a value
    // whose hundredfold exceeds 32 bits leaves the caption.
    int Value() const { return value_; }
    void setValue(int value);
    // Stored; the bar follows at the next value or resize.
    int MaxValue() const { return maxValue_; }
    void setMaxValue(int value) { maxValue_ = value; }
    int MinValue() const { return minValue_; }
    void setMinValue(int value) { minValue_ = value; }

    QColor BarColor() const;
    void setBarColor(const QColor& colour);
    QColor CaptionColor() const;
    void setCaptionColor(const QColor& colour);
    QColor BarBackGroundColor() const;
    QFont CaptionFont() const;
    void setCaptionFont(const QFont& font);

    void Refresh() {}

    // --- stored only --------------------------------------------------------------
    quint32 ForeColor = 0;
    bool Enabled = false;
    int BorderStyle = 0;

    // --- what is drawn (for hosts that mirror it, and tests) ------------------------
    QString caption() const;
    int barWidth() const;
    QLabel* background() const { return lblBackground_; }
    QLabel* bar() const { return lblBar_; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeCaption();

    QLabel* lblBackground_;
    QLabel* lblBar_;
    QLabel* lblText_;
    int value_ = 0;
    int maxValue_ = 100;
    int minValue_ = 0;
};

} // namespace temvora
