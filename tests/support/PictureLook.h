// How much of a toolbar picture is drawn in dark line: the share of its opaque
// pixels darker than the middle. A picture that reads as a live command has a
// fair share; a blank sheet or a greyed-out picture has next to none.
#pragma once

#include <QIcon>
#include <QImage>

namespace temvora::test {

inline double DarkShare(const QIcon& icon, QIcon::Mode mode = QIcon::Normal)
{
    const QImage image = icon.pixmap(20, 20, mode).toImage();
    int opaque = 0, dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() < 128)
                continue;
            ++opaque;
            dark += c.lightness() < 110;
        }
    return opaque ? double(dark) / opaque : 0;
}

} // namespace temvora::test
