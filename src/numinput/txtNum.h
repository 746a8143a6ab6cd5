// txtNum: a single-line box for numbers. It holds one line edit, txtNumber, at its
// top-left corner; typing lets only digits, "." and "-" through, and every change
// of the text is rewritten by NormaliseNumberText. Seven properties reach the
// inner box; five of them load from and save to a key-value map, in place of a
// container's property bag.
#pragma once

#include "numinput/TiddexExport.h"

#include <QColor>
#include <QFont>
#include <QVariantMap>
#include <QWidget>

class QLineEdit;

namespace temvora::numinput {

class TIDDEX_EXPORT txtNum : public QWidget {
    Q_OBJECT
    Q_PROPERTY(quint32 BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(quint32 ForeColor READ ForeColor WRITE setForeColor)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabledProperty)
    Q_PROPERTY(QFont Font READ Font WRITE setFontProperty)
    Q_PROPERTY(bool MultiLine READ MultiLine)
    Q_PROPERTY(short ScrollBars READ ScrollBars)
    Q_PROPERTY(QString Text READ Text WRITE setText)

public:
    // Colours are stored as the container stores them: 0x00BBGGRR, or a system
    // colour with the high bit set (0x80000008 is the window-text colour).
    static constexpr quint32 DefaultBackColor = 0x00FFFFFFu;
    static constexpr quint32 DefaultForeColor = 0x80000008u;
    static inline const QString DefaultText = QStringLiteral("NumberText");

    explicit txtNum(QWidget* parent = nullptr);

    quint32 BackColor() const { return backColor_; }
    void setBackColor(quint32 colour);
    quint32 ForeColor() const { return foreColor_; }
    void setForeColor(quint32 colour);
    // The control's own enabled state; the inner box's own setting is not touched.
    bool Enabled() const { return isEnabled(); }
    void setEnabledProperty(bool enabled);
    QFont Font() const;
    void setFontProperty(const QFont& font);
    bool MultiLine() const { return false; }
    short ScrollBars() const { return 0; }
    QString Text() const;
    void setText(const QString& text);

    QLineEdit* txtNumber() const { return txtNumber_; }

    // Reads "BackColor", "ForeColor", "Enabled", "Font" and "Text"; a missing key
    // gives its default (the font: ambientFont).
    void readProperties(const QVariantMap& bag, const QFont& ambientFont);
    // The five values in the same order, each left out where it equals its default.
    QVariantMap writeProperties(const QFont& ambientFont) const;

    // A stored colour value as a colour of this system.
    static QColor ColourOf(quint32 oleColour);

signals:
    // A property was written; the name is the property's member name.
    void propertyChanged(const QString& name);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyColours();
    void normalise();

    QLineEdit* txtNumber_ = nullptr;
    quint32 backColor_ = DefaultBackColor;
    quint32 foreColor_ = DefaultForeColor;
    bool normalising_ = false;
};

} // namespace temvora::numinput
