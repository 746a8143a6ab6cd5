// The asset views exchanged with the handheld terminal: "ViewInfo.txt" (one
// fixed-width GBK line per asset: 10 fields and 242 bytes for the HT470, 29
// fields and 604 bytes for a WinCE terminal) and "ViewScan.txt" (the barcodes the
// terminal scanned, as delimited values). Plain functions, tested without a
// window; the form frm_Bus_AssetsScan uses them.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace temvora {

// One column of the scan grid and field of ViewInfo.txt.
struct ViewColumn {
    const char* header;   // Chinese in both languages
    const char* field;    // the v_AssetsStock column that fills it
    double gridWidth;     // character units
    int bytes;            // width in ViewInfo.txt
};
const std::vector<ViewColumn>& ViewColumns(); // the 29 columns in order
inline constexpr int kHt470ViewFields = 10;

// The lines of ViewInfo.txt for the grid rows (each the 29 cell texts, in
// order): the first 10 or all 29 fields of each row, every field padded or cut on
// a character boundary to its width, CR LF after each line.
QByteArray ViewInfoBytes(const std::vector<QStringList>& rows, bool ht470);

// The values of ViewScan.txt, line by line: a comma or a line end ends a value, a
// value in double quotes is taken without them, blanks around a value are
// dropped and empty values are left out. The line numbers count from 1.
struct ScanLine {
    int number = 0;
    QStringList values;
};
std::vector<ScanLine> ParseViewScan(const QByteArray& gbkText);

} // namespace temvora
