// Reading the header and footer markup.
#include "grid/HeaderMarkup.h"

#include <map>

namespace temvora {

// For the two page kinds the number is worked out at each call and the stored text is ignored, so
// one parsed line serves all pages of a job.
QString MarkupRun::textOn(int page, int pageCount) const
{
    switch (kind) {
    case PageNumber: return QString::number(page);
    case PageCount: return QString::number(pageCount);
    default: return text;
    }
}

namespace {

// Reads a quoted argument ("name") at pos; on success pos moves past the closing quote.
bool quotedArgument(const QString& s, qsizetype& pos, QString* out)
{
    // A failed read leaves pos and out untouched. There is no escape for a quote, so the argument
    // ends at the next one, and an empty pair gives an empty argument.
    if (pos >= s.size() || s[pos] != u'"')
        return false;
    const qsizetype end = s.indexOf(u'"', pos + 1);
    if (end < 0)
        return false;
    *out = s.mid(pos + 1, end - pos - 1);
    pos = end + 1;
    return true;
}

} // namespace

std::vector<MarkupLine> HeaderMarkup::parse(const QString& s, const MarkupFont& initial)
{
    std::vector<MarkupLine> lines;
    MarkupLine line;
    MarkupFont font = initial;
    std::map<int, MarkupFont> savedFonts;
    int zone = MarkupLine::Left;
    QString pending;

    // Moves the pending text into the current zone with the current font. It has to run before
    // zone or font changes, or text already read would take the new settings. Text that meets a
    // run of the same font joins it: "a/fb1/fb0b" ends as the single run "ab".
    auto flush = [&] {
        if (pending.isEmpty())
            return;
        auto& runs = line.zones[size_t(zone)];
        if (!runs.empty() && runs.back().kind == MarkupRun::Text && runs.back().font == font)
            runs.back().text += pending;
        else
            runs.push_back({MarkupRun::Text, pending, font});
        pending.clear();
    };
    // The zone falls back to left for the new line, while font and savedFonts live outside the
    // line and so carry over.
    auto endLine = [&] {
        flush();
        line.lineFont = font;
        lines.push_back(std::move(line));
        line = MarkupLine();
        zone = MarkupLine::Left;
    };

    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        const QChar ch = s[i];
        if (ch != u'/' || i + 1 >= n) {
            pending += ch;
            ++i;
            continue;
        }
        const QChar code = s[i + 1];
        qsizetype next = i + 2;
        bool handled = true;
        if (code == u'n') {
            endLine();
        } else if (code == u'l' || code == u'c' || code == u'r') {
            flush();
            zone = code == u'l' ? MarkupLine::Left : code == u'c' ? MarkupLine::Center : MarkupLine::Right;
        } else if (code == u'p') {
            flush();
            // The longer code wins, so a letter c straight after /p is taken as part of the code
            // and not as text.
            if (next < n && s[next] == u'c') {
                line.zones[size_t(zone)].push_back({MarkupRun::PageCount, {}, font});
                ++next;
            } else {
                line.zones[size_t(zone)].push_back({MarkupRun::PageNumber, {}, font});
            }
        } else if (code == u'f' && next < n) {
            const QChar what = s[next];
            QString arg;
            qsizetype after = next + 1;
            if (what == u'n' && quotedArgument(s, after, &arg)) {
                flush();
                font.name = arg;
                next = after;
            } else if (what == u'z' && quotedArgument(s, after, &arg)) {
                bool ok = false;
                const double size = arg.trimmed().toDouble(&ok);
                flush();
                // A size that is no positive number is dropped, yet the code is still consumed and
                // does not print.
                if (ok && size > 0)
                    font.size = size;
                next = after;
            } else if ((what == u'b' || what == u'i' || what == u'u' || what == u'k') && after < n
                       && (s[after] == u'0' || s[after] == u'1')) {
                flush();
                const bool on = s[after] == u'1';
                (what == u'b' ? font.bold : what == u'i' ? font.italic : what == u'u' ? font.underline : font.strike) = on;
                next = after + 1;
            } else if (what == u's' && after < n && s[after].isDigit()) {
                // No flush is needed, as saving leaves the current font unchanged.
                savedFonts[s[after].digitValue()] = font;
                next = after + 1;
            } else if (what.isDigit()) {
                flush();
                // A number that was never saved keeps the current font; the code is consumed all
                // the same.
                if (auto it = savedFonts.find(what.digitValue()); it != savedFonts.end())
                    font = it->second;
                next = next + 1;
            } else {
                handled = false;
            }
        } else {
            handled = false;
        }
        if (!handled) {
            // Only the slash becomes text, and reading resumes at the next character, which may
            // start a code itself: "//n" prints one slash and ends the line.
            pending += ch;
            ++i;
            continue;
        }
        i = next;
    }
    flush();
    // A closing /n adds no further line: "a/n" gives one line, "a/n/n" gives two, and empty markup
    // gives none.
    if (!line.empty())
        endLine();
    return lines;
}

QString HeaderMarkup::lineText(const MarkupLine& line, int page, int pageCount)
{
    QString out;
    for (const auto& zone : line.zones)
        for (const MarkupRun& run : zone)
            out += run.textOn(page, pageCount);
    return out;
}

} // namespace temvora
