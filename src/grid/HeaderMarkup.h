// The markup of printed page headers and footers, read into lines of text runs:
//   /n            ends the line (two in a row leave an empty line)
//   /l /c /r      the rest of the line goes left, centred or right
//   /fn"name"     font face; /fz"n" size in points
//   /fb /fi /fu /fk followed by 0 or 1: bold, italic, underline, strike-through
//   /fsN          keeps the current font as font N; /fN takes font N back
//   /p /pc        page number, page count
// Font settings carry over line ends until changed; runs of blanks are kept
// exactly (they position texts and, underlined, draw rules). A slash that starts
// none of these codes is printed as it stands.
#pragma once

#include <QString>
#include <array>
#include <vector>

namespace temvora {

struct MarkupFont {
    QString name = QStringLiteral("宋体");
    double size = 9;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool operator==(const MarkupFont&) const = default;
};

struct MarkupRun {
    enum Kind { Text, PageNumber, PageCount };
    Kind kind = Text;
    QString text;
    MarkupFont font;
    // The text printed on a page.
    QString textOn(int page, int pageCount) const;
};

struct MarkupLine {
    enum Zone { Left = 0, Center = 1, Right = 2 };
    std::array<std::vector<MarkupRun>, 3> zones;
    MarkupFont lineFont;  // the font in force where the line ends (sizes empty lines)
    bool empty() const { return zones[0].empty() && zones[1].empty() && zones[2].empty(); }
};

class HeaderMarkup {
public:
    static std::vector<MarkupLine> parse(const QString& markup, const MarkupFont& initial = {});
    // The plain text of a line as printed on a page (zones joined), for tests and logs.
    static QString lineText(const MarkupLine& line, int page, int pageCount);
};

} // namespace temvora
