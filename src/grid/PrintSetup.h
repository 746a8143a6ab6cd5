// The print settings a grid carries for its printed sheet: the page header and
// footer (markup texts, see HeaderMarkup.h), margins in twips, orientation, and
// which parts of the grid reach the paper.
#pragma once

#include "grid/GridUnits.h"

#include <QString>

namespace temvora {

enum class PrintOrientation { Default = 0, Portrait = 1, Landscape = 2 };

struct PrintSetup {
    QString header;   // markup of the page header, repeated on every page
    QString footer;   // markup of the page footer
    Twips marginLeft{720};
    Twips marginTop{720};
    Twips marginRight{360};
    Twips marginBottom{720};   // footers need room even where no margin is set
    PrintOrientation orientation = PrintOrientation::Default;
    bool printColHeaders = true;   // only while the grid shows its column headers
    bool printRowHeaders = false;  // the row-header column is left off printed sheets
    bool printGrid = true;         // the cell lines
    bool printBorder = true;       // the frame around the printed block
    bool printColor = false;       // cell colours; off prints black on white
    bool useDataMax = true;        // print up to the last row laid out (text, joins, own heights)
};

} // namespace temvora
