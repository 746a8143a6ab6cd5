// How one cell of the spreadsheet grid looks and behaves: its cell type (text,
// static text, number, currency, check box, drop-down list, picture), number
// format, alignment, wrap, font, colours and lock. A column carries a complete
// format that applies to all its rows, rows added later included; a single cell may
// override any field of it, and the mask says which fields the override sets.
#pragma once

#include <QColor>
#include <QFont>
#include <QSizeF>
#include <QString>
#include <cstdint>

namespace temvora {

enum class CellType {
    Edit,        // plain text, editable unless locked
    StaticText,  // text that cannot be edited
    Number,      // decimals and optional thousands separators
    Currency,    // a number with two decimals and separators
    CheckBox,    // value "1" or "0", centred
    ComboBox,    // drop-down list; items from one Tab-separated text
    Picture,     // a picture stretched over the cell (or its joined block)
};

enum class HAlign { Default, Left, Center, Right }; // Default: text left, numbers right
enum class VAlign { Top, Center, Bottom };

struct CellFormat {
    enum Field : std::uint32_t {
        FType = 1u << 0,
        FDecimals = 1u << 1,
        FThousands = 1u << 2,
        FItems = 1u << 3,
        FHAlign = 1u << 4,
        FVAlign = 1u << 5,
        FWrap = 1u << 6,
        FFontName = 1u << 7,
        FFontSize = 1u << 8,
        FFontBold = 1u << 9,
        FFontItalic = 1u << 10,
        FFontUnderline = 1u << 11,
        FBackColor = 1u << 12,
        FForeColor = 1u << 13,
        FLocked = 1u << 14,
        FAll = 0x7fffu,
    };

    CellType type = CellType::Edit;
    int decimals = 2;
    bool thousands = false;
    QString comboItems;           // Tab-separated
    HAlign hAlign = HAlign::Default;
    VAlign vAlign = VAlign::Center;
    bool wrap = false;
    QString fontName;             // empty: the grid's default face
    double fontSize = 0;          // points; 0: the grid's default size
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor backColor;             // invalid: the grid's cell colour
    QColor foreColor;             // invalid: the grid's text colour
    bool locked = false;

    // Takes the fields named by mask from other.
    void mergeFrom(const CellFormat& other, std::uint32_t mask);

    bool isNumeric() const { return type == CellType::Number || type == CellType::Currency; }
    // The text a cell of this format shows for the stored text (numbers formatted
    // with their decimals and separators; other types unchanged).
    QString displayText(const QString& stored) const;
    // The horizontal alignment in effect (Default resolved by type).
    HAlign effectiveHAlign() const;
    // The Qt alignment flags for painting.
    Qt::Alignment alignment() const;
};

// Whether a cell's text is one number as a whole ("3333.33333333333", "-12"), which
// must never be shown cut: what is left of a cut number reads as another number.
bool IsNumberText(const QString& text);

// The font a number is painted in within width: the font itself when the text fits,
// otherwise the same face made just small enough that every digit shows.
QFont FitNumberFont(const QFont& font, const QString& text, qreal width);

// The font a text is printed in within room, laid out with the painting flags
// (alignment, word wrap): the font itself when the whole text fits, otherwise the
// same face made just small enough that every line and every character shows.
QFont FitTextFont(const QFont& font, const QString& text, const QSizeF& room, int flags);

} // namespace temvora
