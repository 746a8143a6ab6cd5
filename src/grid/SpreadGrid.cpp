// The grid widget: keeps the view (section sizes, hidden rows, spans, header) in step
// with its SpreadModel and turns view events into the grid's own events.
#include "grid/SpreadGrid.h"

#include "grid/SpreadDelegate.h"
#include "grid/SpreadHeaderView.h"
#include "grid/SpreadPageRenderer.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QImageReader>
#include <QItemSelectionModel>
#include <QPrinter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace temvora {

// --- lifecycle ---------------------------------------------------------------------------

SpreadGrid::SpreadGrid(QWidget* parent)
    : QTableView(parent)
    , model_(new SpreadModel(this))
{
    // Header and model come first because later calls need them: setModel hands the model to the
    // header already installed, and applyStyle and syncHeader call into header_. The header
    // receives the address of style_, so it need not be handed a new style after each change.
    header_ = new SpreadHeaderView(model_, &style_, this);
    setHorizontalHeader(header_);
    setModel(model_);
    delegate_ = new SpreadDelegate(this);
    setItemDelegate(delegate_);
    // Tab goes on to the form's next control, as from every other field, so the
    // keyboard never stays caught in a grid; the arrows move between cells, and
    // Tab in a cell being edited still goes on to the next cell.
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    // Row heights may be rounded down to a single pixel, which a larger minimum section size would
    // override.
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    header_->setSectionResizeMode(QHeaderView::Interactive);
    setShowGrid(true);
    // The class has its own setWordWrap for cells, which hides the view's method of that name, so
    // the base is named explicitly. The view's setRowHidden is called the same way below.
    QTableView::setWordWrap(false);
    setCornerButtonEnabled(false);
    setOperationMode(OperationMode::Normal);
    applyStyle();

    // A negative column or row number in these signals means that all of them changed.
    connect(model_, &SpreadModel::columnWidthChanged, this, [this](int col) {
        col < 0 ? syncAllColumns() : syncColumnWidth(col);
    });
    connect(model_, &SpreadModel::rowHeightChanged, this, [this](int row) {
        row < 0 ? syncAllRows() : syncRowHeight(row);
    });
    connect(model_, &SpreadModel::spansChanged, this, &SpreadGrid::syncSpans);
    connect(model_, &SpreadModel::headerChanged, this, &SpreadGrid::syncHeader);
    // The remembered view rows belong to the old contents, so they are dropped before the sizes
    // and spans are read afresh.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        customViewRows_.clear();
        syncAllColumns();
        syncAllRows();
        syncSpans();
    });
    connect(model_, &QAbstractItemModel::columnsInserted, this, &SpreadGrid::syncAllColumns);
    // customViewRows_ holds view rows, counted from 0, that were given their own height or hidden.
    // Inserting two rows at 5 moves an entry 9 to 11 and leaves an entry 4 alone.
    connect(model_, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        // New rows have the default height; rows below keep theirs.
        for (int& r : customViewRows_)
            if (r >= first)
                r += last - first + 1;
    });
    connect(model_, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first, int last) {
        const int n = last - first + 1;
        // Entries of removed rows go before the rest move up; in the other order, rows shifted
        // into the removed range would be erased as well. Removing rows 3 to 5 drops an entry 4
        // and turns 9 into 6.
        std::erase_if(customViewRows_, [&](int r) { return r >= first && r <= last; });
        for (int& r : customViewRows_)
            if (r > last)
                r -= n;
    });
    connect(model_, &SpreadModel::cellEdited, this, [this](int col, int row) { emit change(col, row); });
    connect(header_, &QHeaderView::sectionClicked, this, &SpreadGrid::headerClicked);
    connect(header_, &QHeaderView::sectionResized, this, &SpreadGrid::viewColumnResized);
    // The grid's own events count rows from 1 and leave 0 to the header, hence the added one here
    // and below.
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
        emit clicked(i.column(), i.row() + 1);
    });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        emit dblClick(i.column(), i.row() + 1);
    });
    // The connections do not report what the model already holds, so the first state is fetched by
    // hand.
    syncAllColumns();
    syncHeader();
}

SpreadGrid::~SpreadGrid() = default;

// --- units ---------------------------------------------------------------------------------

double SpreadGrid::pixelsPerCharUnit() const
{
    return Twips::fromCharUnits(1).pixels(logicalDpiX());
}

double SpreadGrid::pixelsPerPoint() const
{
    // A point is a 72nd of an inch: at 96 dpi one point is 1.33 pixels, and a row of 15 points is
    // 20 pixels high.
    return logicalDpiY() / 72.0;
}

// --- widths from content ------------------------------------------------------------------------

namespace {

// A cheap measure of how wide a stored text shows: a Chinese character (a
// multi-byte UTF-8 sequence) counts two, any other character one. It picks the few
// rows of a column worth measuring with the font.
int roughWidth(QUtf8StringView text)
{
    // Only the first byte of a sequence counts, and continuation bytes add nothing. "A中" is four
    // bytes and gives 1 + 2 = 3. The result never exceeds the byte count of a valid text, which
    // widenColumnsToContent uses to skip texts unread.
    int n = 0;
    for (const char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80)
            n += 1;
        else if ((b & 0xC0) == 0xC0)
            n += 2;
    }
    return n;
}

// How wide texts show in the fonts of one widening. Most measured cells share the
// column's or the grid's font: they share one metrics object, which finds its font
// engine once, where a metrics object built for each cell would look it up again
// for every cell. A text already measured in the same font is not shaped again.
class ShownWidths {
public:
    double operator()(const QFont& font, const QString& text)
    {
        auto fontAt = std::find_if(fonts_.begin(), fonts_.end(), [&](const auto& f) { return f.first == font; });
        if (fontAt == fonts_.end()) {
            fonts_.emplace_back(font, QFontMetricsF(font));
            // Adding an entry may move the vector's storage and invalidate the iterator, so it is
            // taken again. The position in the vector stays valid, and that is what the measured
            // texts refer to.
            fontAt = fonts_.end() - 1;
        }
        const auto which = size_t(fontAt - fonts_.begin());
        for (const Measured& m : measured_)
            if (m.font == which && m.text == text)
                return m.width;
        const double width = fontAt->second.horizontalAdvance(text);
        measured_.push_back({which, text, width});
        return width;
    }
    // Texts are remembered for one column: another column's seldom repeat.
    void nextColumn() { measured_.clear(); }

private:
    struct Measured {
        // The position of the font in fonts_, which only grows, so it stays right from column to
        // column.
        size_t font;
        QString text;
        double width;
    };
    std::vector<std::pair<QFont, QFontMetricsF>> fonts_;
    std::vector<Measured> measured_;
};

// The least width that shows heading whole in lines lines: wrapped between its
// words (blanks and line breaks part them; a run of Chinese characters is one
// term and stays whole), never inside one.
double headingWidth(const QFontMetricsF& metrics, const QString& heading, int lines)
{
    const QStringList paragraphs = heading.split(QLatin1Char('\n'));
    // Word widths are kept per paragraph, since a line break always starts a new line. Alongside
    // them, widest is the broadest single word and whole the broadest paragraph on one line: the
    // two ends of the search below.
    std::vector<std::vector<double>> words;
    double widest = 0;
    double whole = 0;
    for (const QString& paragraph : paragraphs) {
        std::vector<double>& sizes = words.emplace_back();
        for (const QString& word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            sizes.push_back(metrics.horizontalAdvance(word));
            widest = std::max(widest, sizes.back());
        }
        whole = std::max(whole, metrics.horizontalAdvance(paragraph.trimmed()));
    }
    const double blank = metrics.horizontalAdvance(QLatin1Char(' '));
    // Counts lines by filling each one with as many words as fit. With words of 30, 40 and 50, a
    // blank of 5 and a width of 80, the first line holds 75 and the last word starts a second. An
    // empty paragraph still takes a line.
    const auto linesAt = [&](double width) {
        int n = 0;
        for (const std::vector<double>& sizes : words) {
            ++n;
            // Below zero means that no word is on the line yet, so the first one is placed without
            // a blank, however wide it is.
            double used = -1;
            for (double w : sizes) {
                if (used >= 0 && used + blank + w > width) {
                    ++n;
                    used = w;
                } else {
                    used = used < 0 ? w : used + blank + w;
                }
            }
        }
        return n;
    };
    // Two cases need no search: a single line takes the broadest paragraph, and if the broadest
    // word already gives few enough lines, nothing narrower could hold that word.
    if (lines <= 1 || linesAt(widest) <= lines)
        return lines <= 1 ? whole : widest;
    // Halves the range, with low known to need too many lines. For the words above in two lines it
    // starts at 50 and 130 and closes in on 75. If there are more paragraphs than lines, no width
    // passes and high stays at the full width.
    double low = widest, high = whole;
    for (int step = 0; step < 20 && high - low > 0.5; ++step) {
        const double mid = (low + high) / 2;
        (linesAt(mid) <= lines ? high : low) = mid;
    }
    return high;
}

} // namespace

// Only ever widens. Texts are capped at maxTextUnits, or at the present width if that is larger;
// columns of numbers and headings are not capped, as a number cannot wrap and a heading has to
// show whole. The rows are ranked by a rough count first, and only the leading ones are measured
// with their fonts.
void SpreadGrid::widenColumnsToContent(double maxTextUnits)
{
    // Room beside the text: the painted inset on both sides, the grid line and a
    // little air, so a text never touches its cell's edge.
    constexpr double Pad = 10;
    // The rough count and the real font width can rank texts differently, so several rows are kept
    // for each column instead of just the first.
    constexpr size_t Candidates = 12;
    const double unit = pixelsPerCharUnit();
    if (unit <= 0)
        return;
    const int rows = maxRows();
    // The shown columns, and for each the rows whose texts look widest (rough
    // width, row; widest first), gathered in one pass over the rows.
    std::vector<int> cols;
    // Hidden columns have width 0 and are left out, so this never brings one back.
    for (int c = 1; c <= maxCols(); ++c)
        if (model_->colWidth(c) > 0)
            cols.push_back(c);
    // Entry k of bests belongs to cols[k], as does texts[k] in the callback.
    std::vector<std::vector<std::pair<int, int>>> bests(cols.size());
    model_->rowsUtf8(cols, [&](int r, const QUtf8StringView* texts) {
        for (size_t k = 0; k < cols.size(); ++k) {
            const QUtf8StringView text = texts[k];
            auto& best = bests[k];
            // A text is never wider than its bytes: most are passed over unread.
            if (best.size() == Candidates && text.size() <= best.back().first)
                continue;
            const int w = roughWidth(text);
            // Empty texts are not candidates, and in a full list a text of equal width does not
            // displace one found earlier.
            if (w == 0 || (best.size() == Candidates && w <= best.back().first))
                continue;
            // Inserting before the first narrower entry keeps the list sorted: 7 goes between 9
            // and 5. The last entry is then the narrowest, which the tests above rely on and which
            // is dropped when the list grows too long.
            const auto at = std::find_if(best.begin(), best.end(), [w](const auto& b) { return b.first < w; });
            best.insert(at, {w, r});
            if (best.size() > Candidates)
                best.pop_back();
        }
    });
    // A heading shows whole, on no more lines than its header row holds: the
    // captions' row, where its cell spans no other column.
    const int captionRow = model_->colHeaderRows() - 1;
    const QFont headerFont = style_.headerFont.family().isEmpty() ? model_->defaultFont() : style_.headerFont;
    const QFontMetricsF headerMetrics(headerFont);
    // A caption row 36 pixels high with a line spacing of 15 leaves 34 / 15, so two lines. A lower
    // row still counts as one line.
    const int headerLines =
        captionRow < 0 ? 0
                       : std::max(1, int((header_->headerRowPixels(captionRow) - 2) / headerMetrics.lineSpacing()));
    const auto headingUnits = [&](int c) {
        if (captionRow < 0 || !model_->colHeadersVisible())
            return 0.0;
        const int address = SpreadHeader + captionRow;
        // A heading spread over several columns has their combined width, so it must not widen the
        // first one alone.
        if (const auto span = model_->spanAt(c, address); span && span->cols > 1)
            return 0.0;
        const QString heading = model_->text(c, address).trimmed();
        return heading.isEmpty() ? 0.0 : (headingWidth(headerMetrics, heading, headerLines) + Pad) / unit;
    };
    ShownWidths shown;
    for (size_t k = 0; k < cols.size(); ++k) {
        const int c = cols[k];
        const double current = model_->colWidth(c);
        double widest = 0;
        // The column counts as numeric only if it has candidates and each of them shows a number;
        // one ordinary text among them brings the cap back.
        bool numbers = !bests[k].empty();
        shown.nextColumn();
        for (const auto& [rough, r] : bests[k]) {
            // The candidates were picked by stored text, but the width that matters is that of the
            // text as displayed, in the cell's own font.
            widest = std::max(widest, shown(model_->cellFont(c, r), model_->displayText(c, r)));
            numbers = numbers && model_->showsNumber(c, r);
        }
        double wanted = (widest + Pad) / unit;
        // With a present width of 8 and a limit of 40, a text wanting 55 units gets 40, while a
        // number gets the full 55. The heading is compared afterwards so that the cap cannot cut
        // it.
        if (!numbers)
            wanted = std::min(wanted, std::max(current, maxTextUnits));
        wanted = std::max(wanted, headingUnits(c));
        // Rounds up to the next half unit, so 12.3 becomes 12.5 and the text still fits.
        if (wanted > current)
            model_->setColWidth(c, std::ceil(wanted * 2) / 2);
    }
    // The row header shows row numbers, and the last row's number stands for the widest. A hidden
    // row header stays hidden.
    if (rows > 0 && model_->colWidth(0) > 0) {
        const double wanted = (shown(model_->defaultFont(), QString::number(rows)) + Pad) / unit;
        if (wanted > model_->colWidth(0))
            model_->setColWidth(0, std::ceil(wanted * 2) / 2);
    }
}

// --- view synchronisation --------------------------------------------------------------------

void SpreadGrid::syncColumnWidth(int col)
{
    if (col < 0 || col > maxCols())
        return;
    // Resizing or hiding a column makes the header report a new size. The flag keeps
    // viewColumnResized from writing that rounded pixel width back over the model's exact one.
    syncing_ = true;
    const double w = model_->colWidth(col);
    // Width 0 means hidden. The row-header column can also be switched off on its own, keeping its
    // width in the model.
    const bool hidden = w <= 0 || (col == 0 && !model_->rowHeadersVisible());
    setColumnHidden(col, hidden);
    if (!hidden)
        setColumnWidth(col, std::max(1, int(w * pixelsPerCharUnit() + 0.5)));
    syncing_ = false;
}

void SpreadGrid::syncAllColumns()
{
    for (int c = 0; c <= maxCols(); ++c)
        syncColumnWidth(c);
}

void SpreadGrid::syncRowHeight(int row)
{
    if (row < 1 || row > maxRows())
        return;
    const int viewRow = row - 1;
    // A row without its own height goes back to the default, and the view is touched only where it
    // differs, which spares needless layout work.
    if (!model_->hasCustomRowHeight(row)) {
        if (isRowHidden(viewRow))
            QTableView::setRowHidden(viewRow, false);
        if (verticalHeader()->sectionSize(viewRow) != verticalHeader()->defaultSectionSize())
            QTableView::setRowHeight(viewRow, verticalHeader()->defaultSectionSize());
        return;
    }
    const double h = model_->rowHeight(row);
    if (h <= 0) {
        QTableView::setRowHidden(viewRow, true);
    } else {
        QTableView::setRowHidden(viewRow, false);
        QTableView::setRowHeight(viewRow, std::max(1, int(h * pixelsPerPoint() + 0.5)));
    }
    // Remembered so that syncAllRows can undo it. A row synced twice is listed twice, which only
    // resets it twice.
    customViewRows_.push_back(viewRow);
}

void SpreadGrid::syncAllRows()
{
    const int defaultPx = std::max(1, int(model_->defaultRowHeight() * pixelsPerPoint() + 0.5));
    verticalHeader()->setDefaultSectionSize(defaultPx);
    std::vector<int> previous;
    // The old list is moved aside because syncRowHeight fills customViewRows_ again below.
    previous.swap(customViewRows_);
    for (int r : previous) {
        // Listed rows may lie past the end if the sheet has become shorter.
        if (r < 0 || r >= maxRows())
            continue;
        QTableView::setRowHidden(r, false);
        QTableView::setRowHeight(r, defaultPx);
    }
    // Rows with their own height are set last, once the old ones are back at the default; the
    // others already have it.
    for (int row = 1; row <= maxRows(); ++row)
        if (model_->hasCustomRowHeight(row))
            syncRowHeight(row);
}

void SpreadGrid::syncSpans()
{
    // Spans are rebuilt from nothing, so ones gone from the model do not linger. The view takes
    // row before column, with rows from 0: three columns from column 2 in row 5 become setSpan(4,
    // 2, 1, 3).
    clearSpans();
    for (const CellSpan& s : model_->bodySpans())
        if (s.cols > 1 || s.rows > 1)
            setSpan(s.row - 1, s.col, s.rows, s.cols);
}

void SpreadGrid::syncHeader()
{
    header_->setVisible(model_->colHeadersVisible());
    header_->relayout();
    // Whether row headers are visible decides if column 0 shows, so its state is worked out again
    // here.
    syncColumnWidth(0);
}

void SpreadGrid::viewColumnResized(int section, int, int newSize)
{
    // Widths the operator drags are read back in character units.
    if (syncing_ || newSize <= 0)
        return;
    syncing_ = true;
    // The view already has the new width, so the model stores it silently; otherwise its change
    // signal would send the width back to the view in the middle of the drag. Size 0 was ruled out
    // above because the header reports it for a column being hidden.
    model_->blockSignals(true);
    model_->setColWidth(section, newSize / pixelsPerCharUnit());
    model_->blockSignals(false);
    syncing_ = false;
}

// --- rows and columns -----------------------------------------------------------------------------

void SpreadGrid::setColHidden(int col, bool hidden)
{
    // A hidden column is simply one of width 0, so its earlier width is not kept: showing it again
    // gives the default width. A column already visible is left alone.
    if (hidden)
        model_->setColWidth(col, 0);
    else if (model_->colWidth(col) <= 0)
        model_->setColWidth(col, model_->defaultColWidth());
}

void SpreadGrid::setRowHidden(int row, bool hidden)
{
    if (hidden)
        model_->setRowHeight(row, 0);
    else if (model_->rowHidden(row))
        model_->setRowHeight(row, model_->defaultRowHeight());
}

// --- formats -----------------------------------------------------------------------------------------

void SpreadGrid::setCellType(int col, int row, CellType type)
{
    // The field and its flag travel together: the member pointer says where the value goes, the
    // flag which part of the format is meant.
    applyField(col, row, &CellFormat::type, type, CellFormat::FType);
}

void SpreadGrid::setTypeNumber(int col, int row, int decimals, bool thousands)
{
    CellFormat f;
    f.type = CellType::Number;
    f.decimals = decimals;
    f.thousands = thousands;
    // The mask lists just the fields filled in above; the rest of f holds defaults that are not
    // meant for the cell.
    applyFormat(col, row, f, CellFormat::FType | CellFormat::FDecimals | CellFormat::FThousands);
}

void SpreadGrid::setComboItems(int col, int row, const QString& tabSeparated)
{
    CellFormat f;
    f.type = CellType::ComboBox;
    f.comboItems = tabSeparated;
    applyFormat(col, row, f, CellFormat::FType | CellFormat::FItems);
}

// In each of these setters the member pointer and the flag have to name the same field.
void SpreadGrid::setHAlign(int col, int row, HAlign align) { applyField(col, row, &CellFormat::hAlign, align, CellFormat::FHAlign); }
void SpreadGrid::setVAlign(int col, int row, VAlign align) { applyField(col, row, &CellFormat::vAlign, align, CellFormat::FVAlign); }
void SpreadGrid::setWordWrap(int col, int row, bool wrap) { applyField(col, row, &CellFormat::wrap, wrap, CellFormat::FWrap); }
void SpreadGrid::setFontName(int col, int row, const QString& name) { applyField(col, row, &CellFormat::fontName, name, CellFormat::FFontName); }
void SpreadGrid::setFontSize(int col, int row, double points) { applyField(col, row, &CellFormat::fontSize, points, CellFormat::FFontSize); }
void SpreadGrid::setFontBold(int col, int row, bool bold) { applyField(col, row, &CellFormat::bold, bold, CellFormat::FFontBold); }
void SpreadGrid::setBackColor(int col, int row, const QColor& color) { applyField(col, row, &CellFormat::backColor, color, CellFormat::FBackColor); }
void SpreadGrid::setForeColor(int col, int row, const QColor& color) { applyField(col, row, &CellFormat::foreColor, color, CellFormat::FForeColor); }
void SpreadGrid::setLocked(int col, int row, bool locked) { applyField(col, row, &CellFormat::locked, locked, CellFormat::FLocked); }

bool SpreadGrid::loadCellPicture(int col, int row, const QString& path)
{
    QImageReader reader(path);
    const QImage image = reader.read();
    // A file that cannot be read still replaces the cell's picture, with a null image that the
    // delegate does not draw, and the result is then false.
    model_->setCellPicture(col, row, image);
    return !image.isNull();
}

// --- sorting ------------------------------------------------------------------------------------------

void SpreadGrid::headerClicked(int section)
{
    // Sent for each header click, with row 0 for the header, even when sorting is off or the
    // listener cancels it.
    emit clicked(section, 0);
    if (!userSort_ || section < 1 || section > maxCols())
        return;
    bool cancel = false;
    // The answer comes back through a local variable, so a listener has to set it during the emit,
    // over a direct connection.
    emit beforeUserSort(section, &cancel);
    if (cancel)
        return;
    // The first click on a column sorts upwards, the next downwards, then upwards again.
    const SortIndicator next =
        model_->sortIndicator(section) == SortIndicator::Ascending ? SortIndicator::Descending : SortIndicator::Ascending;
    // The other columns lose their marks first, so just the sorted column carries one.
    for (int c = 1; c <= maxCols(); ++c)
        if (c != section && model_->sortIndicator(c) != SortIndicator::None)
            model_->setSortIndicator(c, SortIndicator::None);
    model_->setSortIndicator(section, next);
    model_->sortRows(section, next, 1, maxRows());
    emit afterUserSort(section);
}

// --- operation mode, active cell, selection --------------------------------------------------------------

void SpreadGrid::setOperationMode(OperationMode mode)
{
    mode_ = mode;
    switch (mode) {
    case OperationMode::Normal:
        setSelectionBehavior(SelectItems);
        setSelectionMode(ExtendedSelection);
        break;
    case OperationMode::ReadOnly:
        setSelectionBehavior(SelectItems);
        setSelectionMode(SingleSelection);
        break;
    case OperationMode::RowMode:
    case OperationMode::SingleSelect:
        setSelectionBehavior(SelectRows);
        setSelectionMode(SingleSelection);
        break;
    case OperationMode::MultiSelect:
        setSelectionBehavior(SelectRows);
        setSelectionMode(MultiSelection);
        break;
    case OperationMode::ExtendedSelect:
        setSelectionBehavior(SelectRows);
        setSelectionMode(ExtendedSelection);
        break;
    }
    // The same two modes in which the delegate lets check boxes be clicked; the two tests have to
    // stay in step.
    const bool edits = mode == OperationMode::Normal || mode == OperationMode::RowMode;
    setEditTriggers(edits ? (DoubleClicked | EditKeyPressed | AnyKeyPressed) : NoEditTriggers);
}

int SpreadGrid::activeCol() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.column() : 0;
}

int SpreadGrid::activeRow() const
{
    const QModelIndex i = currentIndex();
    // Rows count from 1, so 0 plainly means that there is no current cell.
    return i.isValid() ? i.row() + 1 : 0;
}

void SpreadGrid::setActiveCell(int col, int row)
{
    if (row < 1 || row > maxRows() || col < 0 || col > maxCols())
        return;
    // The selection model does not know the view's selection behaviour, so the whole row has to be
    // asked for explicitly in the row modes.
    selectionModel()->setCurrentIndex(model_->index(row - 1, col),
                                      selectionBehavior() == SelectRows
                                          ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                                          : QItemSelectionModel::ClearAndSelect);
}

void SpreadGrid::setSelection(int col, int row, int col2, int row2)
{
    if (maxRows() == 0)
        return;
    // Negative values stand for the whole extent: with eight columns, (-1, 3, -1, 5) selects
    // columns 1 to 8 of rows 3 to 5. Ends past the sheet are cut back.
    const int c1 = col < 0 ? 1 : std::max(0, col);
    const int c2 = col2 < 0 ? maxCols() : std::min(col2, maxCols());
    const int r1 = row < 1 ? 1 : row;      // row 0 (the header) selects from the first row
    const int r2 = row2 < 0 ? maxRows() : std::min(row2, maxRows());
    // A reversed range, or one starting past the end, leaves the present selection as it is.
    if (c2 < c1 || r2 < r1)
        return;
    const QItemSelection sel(model_->index(r1 - 1, c1), model_->index(r2 - 1, c2));
    selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
}

int SpreadGrid::selBlockCol() const
{
    int best = 0;
    for (const QItemSelectionRange& r : selectionModel()->selection())
        best = best == 0 ? r.left() : std::min(best, r.left());
    return best;
}

int SpreadGrid::selBlockCol2() const
{
    int best = 0;
    for (const QItemSelectionRange& r : selectionModel()->selection())
        best = std::max(best, r.right());
    return best;
}

int SpreadGrid::selBlockRow() const
{
    // The selection may consist of several ranges, and this gives the top of the block around them
    // all. 0 means none seen yet; without that test the minimum would stay 0.
    int best = 0;
    for (const QItemSelectionRange& r : selectionModel()->selection())
        best = best == 0 ? r.top() + 1 : std::min(best, r.top() + 1);
    return best;
}

int SpreadGrid::selBlockRow2() const
{
    // With rows 3, 4 and 8 selected the block runs from 3 to 8, including rows that are not
    // selected. selectedRows gives the exact ones.
    int best = 0;
    for (const QItemSelectionRange& r : selectionModel()->selection())
        best = std::max(best, r.bottom() + 1);
    return best;
}

QList<int> SpreadGrid::selectedRows() const
{
    QList<int> rows;
    for (const QItemSelectionRange& r : selectionModel()->selection())
        for (int i = r.top(); i <= r.bottom(); ++i)
            rows << i + 1;
    // Separate ranges can share a row, such as two cells of row 4. Sorting comes first because
    // unique removes only neighbouring duplicates.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void SpreadGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // The base class runs first, so listeners are told after the move and cannot prevent it.
    // leaveCell comes before leaveRow, and neither is sent when there was no previous cell.
    QTableView::currentChanged(current, previous);
    const int oldCol = previous.isValid() ? previous.column() : 0;
    const int oldRow = previous.isValid() ? previous.row() + 1 : 0;
    const int newCol = current.isValid() ? current.column() : 0;
    const int newRow = current.isValid() ? current.row() + 1 : 0;
    if (previous.isValid())
        emit leaveCell(oldCol, oldRow, newCol, newRow);
    if (previous.isValid() && oldRow != newRow)
        emit leaveRow(oldRow, newRow);
}

void SpreadGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Taken before closing, because the hint may move the current cell on, as Tab does, and the
    // event has to name the cell that was edited.
    const QModelIndex i = currentIndex();
    QTableView::closeEditor(editor, hint);
    if (i.isValid())
        emit editModeOff(i.column(), i.row() + 1);
}

// --- printing -------------------------------------------------------------------------------------------------

int SpreadGrid::printPageCount() const
{
    // Counts A4 pages in the sheet's orientation, without asking for a printer, and lays them out
    // anew at each call.
    SpreadPageRenderer renderer(*model_, SpreadPageRenderer::a4Page(printOrientation()));
    return renderer.pageCount();
}

bool SpreadGrid::printSheet(QPrinter& printer, QString* error) const
{
    return SpreadPageRenderer::print(*model_, printer, error);
}

// --- look --------------------------------------------------------------------------------------------------------

void SpreadGrid::applyStyle()
{
    // Carries style_ into everything that shows it. Palette and style sheet hold copies of the
    // colours, so each setter below has to end here; the delegate reads style_ while painting and
    // needs only the repaint at the end.
    QPalette pal = palette();
    pal.setColor(QPalette::Base, style_.grayArea);
    pal.setColor(QPalette::Highlight, style_.selectionBack);
    pal.setColor(QPalette::HighlightedText, style_.selectionFore);
    setPalette(pal);
    // The cells paint their own background; the view's background is the space
    // beyond the last row and column.
    setStyleSheet(QStringLiteral("QTableView { gridline-color: %1; background-color: %2; }")
                      .arg(style_.gridLine.name(), style_.grayArea.name()));
    header_->relayout();
    viewport()->update();
}

void SpreadGrid::setGridStyle(const GridStyle& style)
{
    style_ = style;
    applyStyle();
}

void SpreadGrid::setHeaderColors(const QColor& back, const QColor& fore)
{
    style_.headerBack = back;
    style_.headerFore = fore;
    applyStyle();
}

void SpreadGrid::setGridLineColor(const QColor& color)
{
    // Used twice: by the view for the lines between cells, through the style sheet, and by the
    // delegate for the row header's edges.
    style_.gridLine = color;
    applyStyle();
}

void SpreadGrid::setSelectionColors(const QColor& back, const QColor& fore)
{
    style_.selectionBack = back;
    style_.selectionFore = fore;
    applyStyle();
}

void SpreadGrid::setGrayAreaColor(const QColor& color)
{
    style_.grayArea = color;
    applyStyle();
}

void SpreadGrid::setCellBackColor(const QColor& color)
{
    // Shows only in cells that have no background of their own and are not selected.
    style_.cellBack = color;
    applyStyle();
}

void SpreadGrid::setHeaderFont(const QFont& font)
{
    // A font with an empty family puts the sheet's default font back in use when headings are
    // measured.
    style_.headerFont = font;
    applyStyle();
}

} // namespace temvora
