// The pictures of the toolbar commands. Most come from the style; a command whose
// style picture would read as disabled on the light toolbars gets one drawn here.
// The style's page for printing is a blank white sheet, greyer than a greyed-out
// button's picture, so printing has its own: a printer in the dark line and
// colours of the style's other pictures. Disabled, it greys as every picture does.
#pragma once

#include <QIcon>
#include <QStyle>

namespace temvora {

// Stands in a table of command pictures for the drawn printer.
inline constexpr QStyle::StandardPixmap PrinterPicture = QStyle::StandardPixmap(QStyle::SP_CustomBase + 1);

// The picture for a table entry: the drawn printer for PrinterPicture, the
// style's own picture otherwise.
QIcon CommandPicture(const QStyle* style, QStyle::StandardPixmap picture);

QIcon PrinterIcon();

} // namespace temvora
