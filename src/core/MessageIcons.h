// The pictures of the message boxes, drawn at the pixel ratio of the screen the
// box shows on. The style's own carry a 32-pixel bitmap only, which a screen at
// 150 % or 200 % blurs by enlarging it.
#pragma once

#include "core/MessageHook.h"

#include <QPixmap>

namespace temvora {

// The box picture of icon, side logical pixels square, drawn at pixelRatio device
// pixels to the logical one (the pixmap carries that ratio); a null pixmap for
// MsgIcon::None.
QPixmap MessageIconPixmap(MsgIcon icon, int side, qreal pixelRatio);

} // namespace temvora
