// SpreadGrid: the spreadsheet grid of every list, bill, card and report form. A
// QTableView over our own SpreadModel (cells packed per row, so 100,000 rows stay
// fast), with a header of one or more column-header rows, cell types, locking,
// joins, sorting by header click and the print settings of the printed sheet.
//
// Addressing, as the forms use it (every number 1-based, column first):
//
//   getText(col, row) / setText(col, row, text)
//       row 1..maxRows()      data rows
//       row 0                 the (first) column-header row: reads the caption
//       row SpreadHeader      (-1000) the first column-header row; SpreadHeader + 1
//                             the second, and so on (colHeaderRows() of them)
//       col 0                 the row-header column (its cells, and at row 0 /
//                             SpreadHeader the corner caption such as "SN")
//   colId(col), headerFlag(col), headerText(col, headerRow)
//                             the header cell's id, flag and text of a column
//   the cursor: setRow(r); setCol(c); text(); setText(t); colId(); cellTag()
//                             the grid's Row/Col property pair for code written in
//                             the forms' own terms ("Row = -1000: Col = i: ColID")
//   activeRow(), activeCol()  the operator's current cell (0 when there is none)
//
// Column widths are in character units (0 hides the column), row heights in points
// (0 hides the row, which still counts in maxRows()). Formats given with col -1
// apply to every column, with row -1 to the whole column, rows added later included.
#pragma once

#include "grid/CellFormat.h"
#include "grid/PrintSetup.h"
#include "grid/SpreadModel.h"

#include <QColor>
#include <QFont>
#include <QTableView>

class QPrinter;

namespace temvora {

class SpreadDelegate;
class SpreadHeaderView;

// The grid's operation modes, numbered as the forms number them.
enum class OperationMode {
    Normal = 0,         // single cells; check boxes can be clicked; unlocked cells edit
    ReadOnly = 1,
    RowMode = 2,        // whole rows are selected, cells still edit
    SingleSelect = 3,   // one whole row at a time ("single-row selection")
    MultiSelect = 4,
    ExtendedSelect = 5,
};

// Colours and fonts of the grid on screen; the theme of the forms sets them.
struct GridStyle {
    QColor headerBack{212, 208, 200};
    QColor headerFore{Qt::black};
    QColor gridLine{192, 192, 192};
    QColor selectionBack{49, 106, 197};
    QColor selectionFore{Qt::white};
    QColor cellBack{Qt::white};
    QColor grayArea{128, 128, 128};   // the space beyond the last row and column
    QFont headerFont;                 // empty family: the grid's default font
};

class SpreadGrid : public QTableView {
    Q_OBJECT
public:
    // --- lifecycle ------------------------------------------------------------------
    explicit SpreadGrid(QWidget* parent = nullptr);
    ~SpreadGrid() override;

    SpreadModel& sheet() { return *model_; }
    const SpreadModel& sheet() const { return *model_; }

    // --- shape ------------------------------------------------------------------------
    int maxRows() const { return model_->maxRows(); }
    void setMaxRows(int rows) { model_->setMaxRows(rows); }
    int maxCols() const { return model_->maxCols(); }
    void setMaxCols(int cols) { model_->setMaxCols(cols); }
    int colHeaderRows() const { return model_->colHeaderRows(); }
    void setColHeaderRows(int count) { model_->setColHeaderRows(count); }
    void insertRows(int row, int count) { model_->insertRows(row, count); }
    void deleteRows(int row, int count) { model_->deleteRows(row, count); }
    void insertCols(int col, int count) { model_->insertCols(col, count); }
    void deleteCols(int col, int count) { model_->deleteCols(col, count); }
    // No rows and no columns at all.
    void clearAll() { model_->clearAll(); }

    // --- cells ---------------------------------------------------------------------------
    QString getText(int col, int row) const { return model_->text(col, row); }
    void setText(int col, int row, const QString& text) { model_->setText(col, row, text); }
    // Many cells of one row at once (see SpreadModel::setRowTexts).
    void setRowTexts(int row, const std::vector<std::pair<int, QString>>& cells) { model_->setRowTexts(row, cells); }
    // A number cell holding a number gives the number, every other cell its text.
    QVariant getValue(int col, int row) const { return model_->value(col, row); }
    QString displayText(int col, int row) const { return model_->displayText(col, row); }
    // The decimals a plain column's numbers are shown with (-1: as stored).
    void setShownDecimals(int col, int decimals) { model_->setShownDecimals(col, decimals); }
    int lastDataRow() const { return model_->lastDataRow(); }

    // --- the Row/Col cursor -----------------------------------------------------------------
    int row() const { return row_; }
    void setRow(int row) { row_ = row; }
    int col() const { return col_; }
    void setCol(int col) { col_ = col; }
    QString text() const { return model_->text(col_, row_); }
    void setText(const QString& text) { model_->setText(col_, row_, text); }
    QVariant value() const { return model_->value(col_, row_); }
    QString colId() const { return model_->colId(col_); }
    void setColId(const QString& id) { model_->setColId(col_, id); }
    QString cellTag() const { return model_->cellTag(col_, row_); }
    void setCellTag(const QString& tag) { model_->setCellTag(col_, row_, tag); }
    CellType cellType() const { return model_->cellFormat(col_, row_).type; }

    // --- columns and header cells ---------------------------------------------------------------
    QString colId(int col) const { return model_->colId(col); }
    void setColId(int col, const QString& id) { model_->setColId(col, id); }
    // Trimmed, without regard to case; the last match wins; -1 when none.
    int findColById(const QString& id) const { return model_->findColById(id); }
    int headerFlag(int col) const { return model_->headerFlag(col); }
    void setHeaderFlag(int col, int flag) { model_->setHeaderFlag(col, flag); }
    QString headerText(int col, int headerRow = 1) const { return model_->headerText(col, headerRow); }
    void setHeaderText(int col, const QString& text, int headerRow = 1) { model_->setHeaderText(col, text, headerRow); }
    double colWidth(int col) const { return model_->colWidth(col); }
    void setColWidth(int col, double units) { model_->setColWidth(col, units); }
    bool colHidden(int col) const { return model_->colHidden(col); }
    void setColHidden(int col, bool hidden);
    // Widens every shown column that is narrower than the values it shows (its
    // data rows, a totals row included) to fit them, and the row-header column to
    // its last row's number. A column that shows numbers
    // grows as far as its widest number needs; a text column to at most
    // maxTextUnits. A column's heading shows whole whatever its width: wrapped
    // between words on as many lines as the captions' row holds, never inside a
    // word or a term. Nothing is ever narrowed.
    void widenColumnsToContent(double maxTextUnits = 40);
    bool colHeadersVisible() const { return model_->colHeadersVisible(); }
    void setColHeadersVisible(bool on) { model_->setColHeadersVisible(on); }
    bool rowHeadersVisible() const { return model_->rowHeadersVisible(); }
    void setRowHeadersVisible(bool on) { model_->setRowHeadersVisible(on); }

    // --- rows --------------------------------------------------------------------------------------
    double rowHeight(int row) const { return model_->rowHeight(row); }
    void setRowHeight(int row, double points) { model_->setRowHeight(row, points); }
    bool rowHidden(int row) const { return model_->rowHidden(row); }
    void setRowHidden(int row, bool hidden);
    void swapRows(int rowA, int rowB) { model_->swapRows(rowA, rowB); }

    // --- tags ---------------------------------------------------------------------------------------
    QString cellTag(int col, int row) const { return model_->cellTag(col, row); }
    void setCellTag(int col, int row, const QString& tag) { model_->setCellTag(col, row, tag); }

    // --- cell types and formats (col -1: all columns; row -1: whole column) ----------------------------
    CellType cellType(int col, int row) const { return model_->cellFormat(col, row).type; }
    void setCellType(int col, int row, CellType type);
    void setTypeNumber(int col, int row, int decimals, bool thousands = false);
    void setComboItems(int col, int row, const QString& tabSeparated);
    void setHAlign(int col, int row, HAlign align);
    void setVAlign(int col, int row, VAlign align);
    void setWordWrap(int col, int row, bool wrap);
    void setFontName(int col, int row, const QString& name);
    void setFontSize(int col, int row, double points);
    void setFontBold(int col, int row, bool bold);
    void setBackColor(int col, int row, const QColor& color);
    void setForeColor(int col, int row, const QColor& color);
    void setLocked(int col, int row, bool locked);
    void setCellPicture(int col, int row, const QImage& picture) { model_->setCellPicture(col, row, picture); }
    // False when the file cannot be read as a picture (the cell is then emptied).
    bool loadCellPicture(int col, int row, const QString& path);
    CellFormat cellFormat(int col, int row) const { return model_->cellFormat(col, row); }
    // Locked cells refuse editing while the grid is protected (the default).
    bool protect() const { return model_->protect(); }
    void setProtect(bool on) { model_->setProtect(on); }

    // --- joined cells ----------------------------------------------------------------------------------
    void addCellSpan(int col, int row, int cols, int rows) { model_->addCellSpan(col, row, cols, rows); }
    void removeCellSpan(int col, int row) { model_->removeCellSpan(col, row); }

    // --- sorting ---------------------------------------------------------------------------------------------
    // Whether a click on a column header sorts (the default).
    bool userColActionSort() const { return userSort_; }
    void setUserColActionSort(bool on) { userSort_ = on; }
    SortIndicator sortIndicator(int col) const { return model_->sortIndicator(col); }
    void setSortIndicator(int col, SortIndicator ind) { model_->setSortIndicator(col, ind); }
    // Sorts rows firstRow..lastRow (-1: the last row) by keyCol; a totals row stays last.
    void sortRows(int keyCol, SortIndicator order, int firstRow = 1, int lastRow = -1)
    {
        model_->sortRows(keyCol, order, firstRow, lastRow);
    }

    // --- operation mode, active cell, selection -------------------------------------------------------------
    OperationMode operationMode() const { return mode_; }
    void setOperationMode(OperationMode mode);
    int activeCol() const;
    int activeRow() const;
    void setActiveCell(int col, int row);
    // Selects a block; row 0 / col 0 stand for the header row / header column, and
    // -1 for all rows or all columns.
    void setSelection(int col, int row, int col2, int row2);
    int selBlockCol() const;
    int selBlockRow() const;
    int selBlockCol2() const;
    int selBlockRow2() const;
    // The data rows that hold a selected cell, ascending.
    QList<int> selectedRows() const;

    // --- copying and filling ------------------------------------------------------------------------------------
    GridBlock copyBlock(int col, int row, int col2, int row2) const { return model_->copyBlock(col, row, col2, row2); }
    void pasteBlock(int col, int row, const GridBlock& block) { model_->pasteBlock(col, row, block); }
    void bindRecordset(const Recordset& rs, SpreadModel::BindHeaders headers = SpreadModel::BindHeaders::Keep)
    {
        model_->bindRecordset(rs, headers);
    }
    bool bindQuery(QSqlQuery& query, SpreadModel::BindHeaders headers = SpreadModel::BindHeaders::Keep,
                   QString* error = nullptr)
    {
        return model_->bindQuery(query, headers, error);
    }

    // --- printing ----------------------------------------------------------------------------------------------------
    PrintSetup& printSetup() { return model_->printSetup(); }
    const PrintSetup& printSetup() const { return model_->printSetup(); }
    void setPrintHeader(const QString& markup) { model_->printSetup().header = markup; }
    void setPrintFooter(const QString& markup) { model_->printSetup().footer = markup; }
    void setPrintOrientation(PrintOrientation o) { model_->printSetup().orientation = o; }
    PrintOrientation printOrientation() const { return model_->printSetup().orientation; }
    // Pages of the printed sheet on an A4 page of the grid's orientation.
    int printPageCount() const;
    // Prints the whole sheet as one job on the printer (a PDF file or a CUPS queue).
    bool printSheet(QPrinter& printer, QString* error = nullptr) const;

    // --- look ----------------------------------------------------------------------------------------------------------
    const GridStyle& gridStyle() const { return style_; }
    void setGridStyle(const GridStyle& style);
    void setHeaderColors(const QColor& back, const QColor& fore);
    void setGridLineColor(const QColor& color);
    void setSelectionColors(const QColor& back, const QColor& fore);
    void setGrayAreaColor(const QColor& color);
    void setCellBackColor(const QColor& color);
    void setHeaderFont(const QFont& font);
    // The face of cells that name none (a Chinese-capable "宋体" 9 pt by default).
    void setDefaultCellFont(const QFont& font) { model_->setDefaultFont(font); }

    // Screen size of one character unit and one point, in pixels.
    double pixelsPerCharUnit() const;
    double pixelsPerPoint() const;

signals:
    void clicked(int col, int row);              // row 0: a column header
    void dblClick(int col, int row);
    void leaveCell(int col, int row, int newCol, int newRow);
    void leaveRow(int row, int newRow);
    void change(int col, int row);               // the operator changed a cell
    void editModeOff(int col, int row);          // the operator left editing a cell
    void beforeUserSort(int col, bool* cancel);
    void afterUserSort(int col);

protected:
    using QTableView::setSelection;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void applyFormat(int col, int row, const CellFormat& f, std::uint32_t mask) { model_->setFormat(col, row, f, mask); }
    // Sets one field of the format.
    template <typename T>
    void applyField(int col, int row, T CellFormat::*field, const T& value, std::uint32_t mask)
    {
        CellFormat f;
        f.*field = value;
        applyFormat(col, row, f, mask);
    }
    void syncColumnWidth(int col);
    void syncAllColumns();
    void syncRowHeight(int row);
    void syncAllRows();
    void syncSpans();
    void syncHeader();
    void applyStyle();
    void headerClicked(int section);
    void viewColumnResized(int section, int oldSize, int newSize);

    SpreadModel* model_;
    SpreadHeaderView* header_;
    SpreadDelegate* delegate_;
    GridStyle style_;
    OperationMode mode_ = OperationMode::Normal;
    int row_ = 1;
    int col_ = 1;
    bool userSort_ = true;
    bool syncing_ = false;
    std::vector<int> customViewRows_;  // view rows whose height differs from the default
};

} // namespace temvora
