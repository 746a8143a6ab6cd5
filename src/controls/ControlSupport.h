// Small shared pieces of the input controls: colours written as 0xBBGGRR,
// twips to pixels, the designs' font, and the grey-when-disabled painting of the
// boxes inside a control.
#pragma once

#include <QColor>
#include <QFont>
#include <QtGlobal>

class QFrame;
class QLabel;
class QRect;
class QWidget;

namespace temvora {

// A colour written as 0xBBGGRR (blue in the high byte, red in the low), the
// way the designs give their colours, and back.
constexpr QColor BgrColor(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}
inline quint32 ToBgrColor(const QColor& c)
{
    return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16);
}

// The system window colour: the application's base colour.
QColor WindowColor();

// Twips (1440 per inch) on a 96-dpi design grid: 15 twips to the pixel.
constexpr int Twips(int twips) { return (twips + 7) / 15; }

// The designs' "宋体" at a point size (the font configuration picks the nearest
// Song face the machine has).
QFont SongTiFont(double points);

// Paints the background of a text or combo box in the window colour when enabled,
// in light grey (LockedFieldColor, &HE0E0E0) when disabled; the box's own enabled state is not touched.
void PaintBoxBackground(QWidget* box, bool enabled);
// The background colour PaintBoxBackground last gave the box.
QColor BoxBackground(const QWidget* box);

// Lays out the face of a progress panel: the picture box "Picture1" of the given
// size and, inside it, the centred title "lblTitle" at titleTwips, captioned
// "正在保存，请稍候..." (all in twips).
void BuildPanelFace(QFrame* picture, QLabel* title, int widthTwips, int heightTwips, const QRect& titleTwips);

} // namespace temvora
