// Barcode and QR symbols drawn with libzint: the module matrix of a symbol and
// its painting into a rectangle, so the designer shows the symbol that prints.
#pragma once

#include <QString>
#include <vector>

class QPainter;
class QRectF;

namespace temvora::labels {

struct SymbolMatrix {
    bool ok = false;
    QString error;   // libzint's reason when the data cannot be encoded
    int rows = 0;
    int columns = 0;
    std::vector<unsigned char> dark; // rows x columns, 1 = dark module
    bool linear = true;              // a 1-D barcode: one row stretched to the height

    bool isDark(int row, int column) const { return dark[size_t(row) * size_t(columns) + size_t(column)] != 0; }
};

// Encodes data (UTF-8) as the template's barcode Type: "Code39", "Code93",
// "Code128", "EAN13" or "QRCode" (any other type draws as Code 128).
SymbolMatrix EncodeSymbol(const QString& type, const QString& data);

// Paints the symbol into rect, dark modules in black on white; a 1-D barcode
// with humanReadable leaves room at the bottom for the data as text. A symbol
// that could not be encoded paints a crossed box with the reason.
void PaintSymbol(QPainter& painter, const QRectF& rect, const SymbolMatrix& symbol, const QString& text,
                 bool humanReadable);

} // namespace temvora::labels
