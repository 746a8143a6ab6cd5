// The data of one spreadsheet grid, kept apart from any widget: cells, column-header
// rows, column ids, widths and heights, cell formats and tags, joined blocks, sort
// indicators and print settings. SpreadGrid shows it; the page renderer prints it;
// the grid routines copy and export it. It is also the Qt item model of the view.
//
// Addressing is the grid's own, 1-based:
//   - data cells are (col, row) with col 1..maxCols() and row 1..maxRows();
//   - column 0 is the row-header column (its own width, caption and cells);
//   - row SpreadHeader (-1000) is the first column-header row, SpreadHeader + k the
//     (k+1)-th; row 0 is the first column-header row as well (block selections and
//     caption reads address it that way).
//
// Cell texts are stored packed per row (UTF-8 with an offset table), so a grid of
// 100,000 rows costs little more than its text; formats, tags and pictures live in
// per-column defaults and sparse per-cell overrides.
#pragma once

#include "core/ChunkStore.h"
#include "core/RawRows.h"
#include "grid/CellFormat.h"
#include "grid/PackedBytes.h"
#include "grid/PrintSetup.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QUtf8StringView>
#include <QVariant>

class QSqlQuery;
#include <map>
#include <memory>
#include <functional>
#include <optional>
#include <vector>

namespace temvora {

class Connection;
class Recordset;
struct BoundStatement;

inline constexpr int SpreadHeader = -1000;

enum class SortIndicator { None = 0, Ascending = 1, Descending = 2 };

// What a column held when it was filled from a result set; the workbook export
// writes numbers as numbers and dates as dates from it.
enum class ValueKind { Text, Number, Date, DateTime };

struct CellSpan {
    int col = 0;
    int row = 0;     // data row, or a header-row address (SpreadHeader + k)
    int cols = 1;
    int rows = 1;
    bool contains(int c, int r) const { return c >= col && c < col + cols && r >= row && r < row + rows; }
};

// A rectangular block of cell texts, copied in memory from one grid to another.
struct GridBlock {
    int cols = 0;
    int rows = 0;
    std::vector<QString> texts; // row-major
    const QString& at(int c, int r) const { return texts[size_t(r) * size_t(cols) + size_t(c)]; }
};

// How a result's fields land in a grid (SpreadModel::fill). By default field i
// goes to column i + 1 and the rows read replace those there.
struct GridFillPlan {
    // The grid column of field i, 0 for a field read but not shown; fields past
    // the end follow on from the last column named. Empty: firstCol + i.
    std::vector<int> columns;
    int firstCol = 1;
    // Add the rows after those there (their texts, formats and joins stay)
    // instead of replacing them.
    bool append = false;
    // The field names become the header texts of header row 1 (and the ids of
    // columns without one); when replacing, the column count becomes the fields'.
    bool headersFromResult = false;
};

class SpreadModel : public QAbstractTableModel {
    Q_OBJECT
    struct Row;
    using RowTable = std::vector<Row, LargeTableAllocator<Row>>;

public:
    // Item roles beyond Qt's own, for the delegate.
    enum Role { CellTypeRole = Qt::UserRole + 1, PictureRole, ComboItemsRole, RawTextRole };

    explicit SpreadModel(QObject* parent = nullptr);
    ~SpreadModel() override;

    // --- shape -----------------------------------------------------------------
    int maxRows() const { return int(rows_.size()); }
    // Raising appends empty rows; lowering drops the trailing rows with their texts,
    // formats and joins. 0 keeps the header rows, header texts and widths.
    void setMaxRows(int rows);
    int maxCols() const { return int(columns_.size()) - 1; }
    void setMaxCols(int cols);
    int colHeaderRows() const { return int(headers_.size()); }
    void setColHeaderRows(int count);
    void insertRows(int row, int count);
    void deleteRows(int row, int count);
    void insertCols(int col, int count);
    void deleteCols(int col, int count);
    // No rows and no columns.
    void clearAll();

    // --- texts -------------------------------------------------------------------
    // The stored text of a cell, header cells included ("" outside the grid).
    QString text(int col, int row) const;
    void setText(int col, int row, const QString& text);
    // The stored UTF-8 bytes of a cell, without building a text; valid until the
    // row changes.
    QUtf8StringView textUtf8(int col, int row) const;
    // The stored UTF-8 bytes of one column's data cells, rows 1 to maxRows() in
    // order, appended to cells as textUtf8() gives them: what a pass over a whole
    // column (totals, widths) reads, without looking each row up.
    void columnUtf8(int col, std::vector<QUtf8StringView>& cells) const;
    // The same for several columns in one pass by rows: visit(row, cells) for rows
    // 1 to maxRows() in order, cells[k] the text of cols[k] as textUtf8() gives it
    // (valid during the call).
    void rowsUtf8(const std::vector<int>& cols, const std::function<void(int, const QUtf8StringView*)>& visit) const;
    // The value as the grid gives it: a number for a number cell that holds one,
    // otherwise the text.
    QVariant value(int col, int row) const;
    // The text as shown (numbers formatted: by a number cell type, or by the
    // column's shown decimals). Only painting and printing use it; the stored text
    // stays what text() and value() give.
    QString displayText(int col, int row) const;
    // Whether a data cell shows a number: a number cell type, or a plain cell
    // holding a number in a column filled with numbers or given shown decimals.
    // Such a cell is right-aligned by default.
    bool showsNumber(int col, int row) const;
    // The alignment a cell is painted with: its format's, Default resolved as text
    // left and numbers right.
    Qt::Alignment cellAlignment(int col, int row) const;
    // The decimals the numbers of a plain column are shown with; -1 (the default)
    // shows them as stored.
    void setShownDecimals(int col, int decimals);
    int shownDecimals(int col) const;
    // The last data row / column that holds any text (0 when none).
    int lastDataRow() const;
    int lastDataCol() const;
    // The last row a sheet lays out: holding text, joined, or given a height of its
    // own (blank rows of a bill still print their boxes).
    int lastLaidOutRow() const;
    // The same text in one column of every data row, with one signal; an empty
    // text clears the column without touching a row.
    void setColumnText(int col, const QString& text);
    // Several cells of one data row at once, as (column, text) pairs: the row is
    // packed once and one change is signalled, so filling many rows costs one
    // pack a row instead of one a cell. Columns outside the grid are left out.
    void setRowTexts(int row, const std::vector<std::pair<int, QString>>& cells);
    // Header text of one column in one header row (1-based headerRow).
    QString headerText(int col, int headerRow = 1) const { return text(col, SpreadHeader + headerRow - 1); }
    void setHeaderText(int col, const QString& text, int headerRow = 1) { setText(col, SpreadHeader + headerRow - 1, text); }

    // --- columns -------------------------------------------------------------------
    QString colId(int col) const;
    void setColId(int col, const QString& id);
    // The column whose id equals id, both trimmed and without regard to case; the
    // last match wins; -1 when none.
    int findColById(const QString& id) const;
    double colWidth(int col) const;              // character units
    void setColWidth(int col, double units);     // 0 hides; col -1: every column
    bool colHidden(int col) const { return colWidth(col) <= 0; }
    ValueKind valueKind(int col) const;
    void setValueKind(int col, ValueKind kind);
    double defaultColWidth() const { return defaultColWidth_; }

    // --- rows ----------------------------------------------------------------------
    double rowHeight(int row) const;             // points; header rows too
    void setRowHeight(int row, double points);   // 0 hides; row -1: every data row
    bool rowHidden(int row) const { return rowHeight(row) <= 0; }
    double defaultRowHeight() const { return defaultRowHeight_; }
    bool hasCustomRowHeight(int row) const;

    // --- tags and header flags ---------------------------------------------------------
    QString cellTag(int col, int row) const;
    void setCellTag(int col, int row, const QString& tag);
    // The number on a column's header cell: the leading number of the header cell's
    // tag (0 when it has none). The header-cell tag and the flag share one store.
    int headerFlag(int col) const;
    void setHeaderFlag(int col, int flag);

    // --- formats --------------------------------------------------------------------
    // The format in effect for a cell: the column's, with the cell's own fields over it.
    CellFormat cellFormat(int col, int row) const;
    const CellFormat& columnFormat(int col) const;
    // Sets the fields named by mask. col -1: every column; row -1: the whole column,
    // rows added later included (the cells' own values of those fields are dropped).
    void setFormat(int col, int row, const CellFormat& format, std::uint32_t mask);
    QImage cellPicture(int col, int row) const;
    void setCellPicture(int col, int row, const QImage& picture);
    bool isCellEditable(int col, int row) const;
    bool protect() const { return protect_; }
    void setProtect(bool on) { protect_ = on; }
    // The font the grid uses where a format names none; Chinese must show in it.
    QFont defaultFont() const { return defaultFont_; }
    void setDefaultFont(const QFont& font);
    // The font a cell is drawn in (its format's face and size over the default).
    QFont cellFont(int col, int row) const;

    // --- joined blocks ------------------------------------------------------------------
    void addCellSpan(int col, int row, int cols, int rows);
    void removeCellSpan(int col, int row);
    // The block a cell belongs to (its anchor and size), if any.
    std::optional<CellSpan> spanAt(int col, int row) const;
    const std::vector<CellSpan>& bodySpans() const { return bodySpans_; }
    const std::vector<CellSpan>& headerSpans() const { return headerSpans_; }

    // --- sorting ------------------------------------------------------------------------
    SortIndicator sortIndicator(int col) const;
    void setSortIndicator(int col, SortIndicator indicator);
    // Sorts rows firstRow..lastRow by keyCol. Numbers compare as numbers, other texts
    // in Chinese collation, empty cells last. A totals row ("合计", "总计") stays
    // after the other rows whatever the order.
    void sortRows(int keyCol, SortIndicator order, int firstRow = 1, int lastRow = -1);
    static bool isTotalsRowText(const QString& text);
    // Whether a row is a totals row: one of its first cells (columns 0..3) holds
    // a totals text.
    bool isTotalsRow(int row) const;

    // --- filling and copying --------------------------------------------------------------
    enum class BindHeaders { Keep, FromResult };

    using FillPlan = GridFillPlan;
    // The grid's one way to take the rows of a statement: runs it on conn and packs
    // each row once as it is read, with no copy of the result in between and one
    // signal to the view for all rows. A column the plan does not fill (the tick
    // column, say) holds nothing and costs nothing per row; numbers keep their
    // text as read and are formatted when painted (setShownDecimals, number cell
    // types). The grid gains columns when the plan names more than it has.
    // False with *error when the statement fails or reading stops: replacing rows
    // then leaves none, appending adds none.
    bool fill(Connection& conn, const BoundStatement& statement, const FillPlan& plan = {}, QString* error = nullptr);
    // The same from an executed query.
    bool fill(QSqlQuery& query, const FillPlan& plan, QString* error = nullptr);

    // Rows built by code, added after the rows there: each row's cells are set,
    // then endRow() packs it once; the view hears of all the rows at once when the
    // writer finishes (or goes). Cells of columns outside the grid are left out;
    // the grid's columns stay as they are while a writer writes.
    //     SpreadModel::RowWriter rows(grid.sheet(), rs.recordCount());
    //     for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
    //         rows.set(2, rs.text(0));
    //         rows.set(3, FormatDate(rs.text(1)));
    //         rows.endRow();
    //     }
    class RowWriter {
    public:
        explicit RowWriter(SpreadModel& model, int sizeHint = 0);
        ~RowWriter();
        RowWriter(const RowWriter&) = delete;
        RowWriter& operator=(const RowWriter&) = delete;
        void set(int col, QStringView text);
        void setUtf8(int col, QUtf8StringView text);
        // Ends the row being set and gives the grid row it will be.
        int endRow();
        // Adds the ended rows to the grid (a row begun and not ended is dropped).
        void finish();

    private:
        std::pair<qint32, qint32>* cell(int col);
        SpreadModel& model_;
        RowTable rows_;
        std::unique_ptr<ChunkStore> store_;
        std::vector<char> bytes_;                    // UTF-8 of the row being set
        std::vector<std::pair<qint32, qint32>> cells_; // per slot: offset, length in bytes_
        std::vector<std::pair<const char*, qint32>> spans_;
        std::vector<char> scratch_;
        bool finished_ = false;
    };
    // Loads the rows of a result set in select order, one column per field, and keeps
    // no link to it. With FromResult the column count becomes the field count and the
    // field names become the header texts of header row 1.
    void bindRecordset(const Recordset& rs, BindHeaders headers = BindHeaders::Keep);
    // The same straight from an executed query, row by row as the query gives them,
    // with no second copy of the result in between. False (and *error) when reading
    // stops on an error; the rows read by then stay.
    bool bindQuery(QSqlQuery& query, BindHeaders headers = BindHeaders::Keep, QString* error = nullptr);
    // The same from rows handed over one at a time: next fills the values of one
    // row (one per name) and returns true, leaves them empty after the last row,
    // and returns false when reading failed (the rows read by then stay).
    bool bindRows(const QStringList& names, int sizeHint, const std::function<bool(std::vector<QVariant>&)>& next,
                  BindHeaders headers = BindHeaders::Keep);
    // The cell texts of a block (header rows by their addresses).
    GridBlock copyBlock(int col, int row, int col2, int row2) const;
    void pasteBlock(int col, int row, const GridBlock& block);
    // Everything of another grid: shape, texts, ids, widths, heights, formats, tags,
    // pictures, joins, sort indicators and print settings.
    void copyAllFrom(const SpreadModel& other);
    // What the grid copy carries: the header-row count, column count and row count,
    // every text from row 0 and column 0 on, which rows are hidden, then the column
    // widths. The target keeps its own formats, types and joins.
    void copyTextsFrom(const SpreadModel& source);
    // Inserts one data row per column-header row before row 1, holding the header
    // texts as plain text cells (the captions then export as the first rows).
    void headerRowsToData();
    // Swaps all cells (texts, formats, tags, heights) of two data rows.
    void swapRows(int rowA, int rowB);

    // --- print settings -------------------------------------------------------------------
    PrintSetup& printSetup() { return print_; }
    const PrintSetup& printSetup() const { return print_; }
    bool colHeadersVisible() const { return colHeadersVisible_; }
    void setColHeadersVisible(bool on);
    bool rowHeadersVisible() const { return rowHeadersVisible_; }
    void setRowHeadersVisible(bool on);

    // Heap bytes held by the cell store (texts, offsets, rows), for measurements.
    size_t storeBytes() const;

    // --- Qt item model ----------------------------------------------------------------------
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    void columnWidthChanged(int col);        // -1: every column
    void rowHeightChanged(int row);          // -1: every data row
    void spansChanged();
    void headerChanged();                    // header rows, texts or visibility
    void sortIndicatorChanged(int col);
    // The operator changed a cell through the view.
    void cellEdited(int col, int row);

private:
    struct CellExtra {
        QString tag;
        CellFormat format;
        std::uint32_t mask = 0;
        QImage picture;
        bool empty() const { return tag.isEmpty() && mask == 0 && picture.isNull(); }
    };
    // What few rows have: a height of their own, cells with tags, formats or
    // pictures. Kept apart so that a row of a long list is its bytes and a pointer.
    struct RowSide {
        float height = -1; // points; < 0 the default
        std::unique_ptr<std::map<int, CellExtra>> extras;
    };
    struct Row {
        PackedBytes packed; // see SpreadRowPacking.h
        std::unique_ptr<RowSide> side;
        Row() = default;
        float height() const { return side ? side->height : -1; }
        void setHeight(float points)
        {
            if (side || points >= 0)
                sideFor().height = points;
        }
        std::map<int, CellExtra>* extras() const { return side ? side->extras.get() : nullptr; }
        RowSide& sideFor()
        {
            if (!side)
                side = std::make_unique<RowSide>();
            return *side;
        }
        Row(Row&&) noexcept = default;
        Row& operator=(Row&&) noexcept = default;
        Row clone() const;
        CellExtra* extra(int col);
        const CellExtra* extra(int col) const;
        CellExtra& extraFor(int col);
    };
    struct Column {
        QString id;
        double width = -1;
        CellFormat format;
        SortIndicator sortIndicator = SortIndicator::None;
        ValueKind kind = ValueKind::Text;
        int shownDecimals = -1;
        // Where the column's cells sit in the packed rows (see SpreadModel.cpp);
        // -1 until the column is given one.
        int slot = -1;
    };

    struct Load;
    void beginLoad(Load& load, const QStringList& names, const FillPlan& plan, int sizeHint);
    void noteKind(Load& load, int field, ValueKind kind);
    struct RowCells;
    // Packs one row into the load: cellOf(field, room, cell) sets the field's
    // cell (the text of a number written at room) and gives its kind, none for
    // a null.
    template <class CellOf>
    void packRow(Load& load, RowCells& row, CellOf&& cellOf);
    bool endLoad(Load& load, const QStringList& names, const FillPlan& plan, bool ok, bool keepOnFailure);
    // Loads the rows as the engine's library reads them (NotHandled: nothing done).
    RawRead fillRaw(Connection& conn, const BoundStatement& statement, const FillPlan& plan);
    // Loads rows from next(values), which gives one row's values or leaves values
    // empty at the end, and returns false on a failed read. keepOnFailure: the
    // rows read before a failed read stay. numericTexts[f] marks a field whose
    // texts are numbers (a server's amount of more digits than a double keeps).
    template <class NextRow>
    bool loadRows(const QStringList& names, const FillPlan& plan, int sizeHint, bool keepOnFailure, NextRow&& next,
                  const std::vector<char>& numericTexts = {});
    bool readQuery(QSqlQuery& query, const FillPlan& plan, bool keepOnFailure, QString* error);
    void announceRows(RowTable&& rows, std::unique_ptr<ChunkStore> store);
    Row* rowAt(int row);
    const Row* rowAt(int row) const;
    bool validCol(int col) const { return col >= 0 && col <= maxCols(); }
    int slotOf(int col) const { return columns_[size_t(col)].slot; }
    // Gives every column without a slot a fresh one, which no row holds text in.
    void giveSlots();
    // After columns went: the slots past the last one in use are dropped from the
    // rows that hold text there (only those rows are repacked).
    void reclaimSlots();
    // Repacks the rows in column order and numbers the slots as the columns.
    void slotsInColumnOrder();
    void notePlainSlots();
    bool isCheckBoxCell(int col, int row) const;
    bool isHeaderAddress(int row) const;
    void adjustSpansForRows(int at, int delta);
    void adjustSpansForCols(int at, int delta);
    void dropBodySpansFrom(int firstRow);

    RowTable rows_;
    // The bytes of the rows loaded from results and writers; only rows_ points
    // into them.
    std::vector<std::unique_ptr<ChunkStore>> loaded_;
    std::vector<Row> headers_;
    std::vector<Column> columns_;   // index 0: the row-header column
    int nextSlot_ = 1;              // the slot the next new column takes
    bool plainSlots_ = true;        // every column's slot is its number, none other used
    std::vector<CellSpan> bodySpans_;
    std::vector<CellSpan> headerSpans_;
    PrintSetup print_;
    QFont defaultFont_;
    double defaultColWidth_ = 9.0;
    double defaultRowHeight_ = 14.0;
    bool protect_ = true;
    bool colHeadersVisible_ = true;
    bool rowHeadersVisible_ = true;
};

} // namespace temvora
