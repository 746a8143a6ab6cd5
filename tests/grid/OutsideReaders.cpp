// Outside readers for workbooks and PDF files.
#include "OutsideReaders.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace temvora::test {

namespace {

// Reads the file twice: openpyxl gives the cells and the header parts it has split by side, then
// the zip gives the header and footer text as stored, before any splitting. JSON has no date type,
// so dates go out as ISO text while "t" still names their real type. The raw part needs the first
// sheet to be stored as sheet1.xml.
const char* WorkbookScript = R"PY(
import json, sys, datetime
import openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
def val(v):
    if isinstance(v, (datetime.datetime, datetime.date)):
        return v.isoformat()
    return v
rows = []
for row in ws.iter_rows():
    rows.append([{"v": val(c.value), "t": type(c.value).__name__,
                  "b": bool(c.font is not None and c.font.b), "f": c.font.name if c.font is not None else None,
                  "s": c.font.sz if c.font is not None else None}
                 for c in row])
hf = {}
for part in ("oddHeader", "oddFooter"):
    h = getattr(ws, part)
    for side in ("left", "center", "right"):
        s = getattr(h, side)
        hf[part + "." + side] = {"text": s.text, "font": s.font, "size": s.size}
import zipfile, xml.etree.ElementTree as ET
raw = {}
with zipfile.ZipFile(sys.argv[1]) as z:
    ns = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}
    root = ET.fromstring(z.read("xl/worksheets/sheet1.xml"))
    for part in ("oddHeader", "oddFooter"):
        e = root.find("m:headerFooter/m:" + part, ns)
        raw[part] = e.text if e is not None else None
print(json.dumps({"sheets": wb.sheetnames, "rows": rows, "hf": hf, "raw": raw,
                  "hidden_cols": [k for k, d in ws.column_dimensions.items() if d.hidden],
                  "hidden_rows": [k for k, d in ws.row_dimensions.items() if d.hidden]}, ensure_ascii=False))
)PY";

// Succeeds only when the program ends by itself within 60 seconds with exit code 0. On failure
// *out is left as it was; error may be null.
bool run(const QString& program, const QStringList& args, QByteArray* out, QString* error)
{
    QProcess p;
    p.start(program, args);
    // A program that cannot be started also makes waitForFinished return false, so a missing
    // reader takes the same path as a failed one.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = program + QStringLiteral(": ") + QString::fromUtf8(p.readAllStandardError()) + p.errorString();
        return false;
    }
    *out = p.readAllStandardOutput();
    return true;
}

} // namespace

QJsonObject ReadWorkbook(const QString& path, QString* error)
{
    QByteArray out;
    // The absolute path picks the system's Python, where the distribution's openpyxl is installed,
    // even if PATH puts another one first. With -c the script sees the workbook's path as
    // sys.argv[1].
    if (!run(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(WorkbookScript), path}, &out,
             error))
        return {};
    return QJsonDocument::fromJson(out).object();
}

QStringList PdfPageTexts(const QString& path, QString* error)
{
    QByteArray out;
    if (!run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")}, &out, error))
        return {};
    // Some faces map ideographs to their compatibility forms (the radical "⾦" for
    // "金"); the compatibility normalisation gives the characters the grid printed.
    QStringList pages = QString::fromUtf8(out).normalized(QString::NormalizationForm_KC).split(QChar(u'\f'));
    // pdftotext ends each page with a form feed, so "A\fB\f" splits into "A", "B" and an empty
    // piece. Blank pages at the end go too, so the list can be shorter than PdfPageCount says.
    while (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

std::vector<int> PdfLineColumns(const QString& path, double pitch, const QStringList& words, QString* error)
{
    // The word boxes, not the -layout text: that text gives a Chinese character one
    // column and closes a gap of one blank, so it cannot tell bytes on paper.
    const std::vector<PdfWord> all = PdfWords(path, 1, error);
    // Tries the line of each word in turn, in pdftotext's order, and returns at the first line
    // that holds every wanted word. Words whose tops differ by less than one point count as one
    // line.
    for (const PdfWord& anchor : all) {
        std::vector<int> columns;
        double lineStart = anchor.xMin;
        for (const PdfWord& w : all)
            if (std::abs(w.yMin - anchor.yMin) < 1)
                lineStart = std::min(lineStart, w.xMin);
        for (const QString& word : words) {
            // PdfWords normalises its texts the same way; without this a compatibility form in the
            // wanted word would not match.
            const QString wanted = word.normalized(QString::NormalizationForm_KC);
            const auto found = std::find_if(all.begin(), all.end(), [&](const PdfWord& w) {
                // A prefix is enough, as pdftotext may join a word with the text that follows it
                // closely.
                return std::abs(w.yMin - anchor.yMin) < 1 && w.text.startsWith(wanted);
            });
            if (found == all.end())
                break;
            // With pitch 5, a line starting at 50 and a word at 80.3, the distance is 6.06
            // pitches, which rounds to 6 and gives column 7. Rounding absorbs small offsets in the
            // boxes; pitch must not be zero.
            columns.push_back(int(std::lround((found->xMin - lineStart) / pitch)) + 1);
        }
        if (columns.size() == size_t(words.size()))
            return columns;
    }
    // Keeps the message of a failed pdftotext run, which says more than a missing line does.
    if (error && error->isEmpty())
        *error = QStringLiteral("no line holds ") + words.join(QLatin1Char(' '));
    return {};
}

std::vector<PdfWord> PdfWords(const QString& path, int page, QString* error)
{
    QByteArray out;
    const QString n = QString::number(page);
    // Pages count from 1, and the same number as first and last page limits the output to that
    // page.
    if (!run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), n, QStringLiteral("-l"), n, path,
                                           QStringLiteral("-")},
             &out, error))
        return {};
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    std::vector<PdfWord> words;
    for (auto it = word.globalMatch(QString::fromUtf8(out)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The text is the fifth capture but the first field of PdfWord; the four box values follow
        // in the order of the attributes.
        words.push_back({m.captured(5).normalized(QString::NormalizationForm_KC), m.captured(1).toDouble(),
                         m.captured(2).toDouble(), m.captured(3).toDouble(), m.captured(4).toDouble()});
    }
    return words;
}

QStringList NumbersWrittenAsText(const QJsonObject& book, int firstRow, const std::vector<int>& columns)
{
    QStringList out;
    const QJsonArray rows = book.value(QStringLiteral("rows")).toArray();
    for (int r = firstRow; r < rows.size(); ++r) {
        const QJsonArray cells = rows.at(r).toArray();
        for (int c = 0; c < cells.size(); ++c) {
            if (!columns.empty() && std::find(columns.begin(), columns.end(), c) == columns.end())
                continue;
            const QJsonObject cell = cells.at(c).toObject();
            bool number = false;
            // A cell stored as a number has no string value in the JSON, so toString() is empty
            // and does not convert. A text "0012" in row 1, column 2 is reported as "1,2: 0012";
            // "1e5" counts as well, while "1,200" does not convert.
            cell.value(QStringLiteral("v")).toString().trimmed().toDouble(&number);
            if (cell.value(QStringLiteral("t")).toString() == QLatin1String("str") && number)
                out << QStringLiteral("%1,%2: %3").arg(r).arg(c).arg(cell.value(QStringLiteral("v")).toString());
        }
    }
    return out;
}

int PdfPageCount(const QString& path, QString* error)
{
    QByteArray out;
    if (!run(QStringLiteral("pdfinfo"), {path}, &out, error))
        return -1;
    // Output without a page line gives -1 too, the same as a failed run, so a caller cannot take
    // it for an empty document.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(out));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace temvora::test
