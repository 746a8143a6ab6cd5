// Writes one .xlsx workbook through libxlsxwriter: cells as text, numbers or dates,
// fonts and bold per cell, column widths, hidden rows and columns, and the page
// header and footer in the spreadsheet program's own codes ("&P", "&N", "&L&C&R",
// "&\"font,style\"", "&10"). Rows and columns are 0-based here, as in the file.
// Nothing reaches the disk until close(), which reports any failure.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace temvora {

struct WorkbookStyle {
    QString fontName;
    double fontSize = 0;
    bool bold = false;
};

class WorkbookWriter {
public:
    using Style = WorkbookStyle;

    // --- lifecycle -------------------------------------------------------------------
    // RowOrder: libxlsxwriter's constant-memory mode, for large sheets. Each row
    // goes to disk when the next row is started, so cells must come row by row
    // (left to right within a row); a cell behind the current row is lost.
    enum class Mode { InMemory, RowOrder };
    explicit WorkbookWriter(const QString& path, Mode mode = Mode::InMemory);
    ~WorkbookWriter();
    WorkbookWriter(const WorkbookWriter&) = delete;
    WorkbookWriter& operator=(const WorkbookWriter&) = delete;

    // Starts a worksheet; the cells written after it go there.
    bool addSheet(const QString& name);

    // --- cells -----------------------------------------------------------------------------
    void writeText(int row, int col, const QString& text, const Style& style = {});
    // The same for text already in UTF-8 (NUL-terminated, not empty).
    void writeUtf8(int row, int col, const char* utf8, const Style& style = {});
    void writeNumber(int row, int col, double value, const Style& style = {});
    void writeDate(int row, int col, const QDate& date, const Style& style = {});
    void writeDateTime(int row, int col, const QDateTime& dateTime, const Style& style = {});
    // The one rule by which a text is written as a date: ISO "yyyy-MM-dd" as a
    // date, "yyyy-MM-dd HH:mm[:ss]" (or with "T") as a date-time, each only when
    // valid. True when the text was written that way; otherwise nothing is written.
    bool writeIsoDateText(int row, int col, const QString& text, const Style& style = {});

    // --- layout and page ------------------------------------------------------------------------
    void setColumnWidth(int col, double width, bool hidden = false);
    void setRowHidden(int row);
    void setHeader(const QString& codes);
    void setFooter(const QString& codes);

    // Writes the file. False with the reason when anything failed on the way.
    bool close(QString* error = nullptr);
    // Gives the workbook up: nothing is written and the part file is removed.
    void discard();
    QString error() const { return error_; }

private:
    lxw_format* format(const Style& style, const char* numberFormat);
    lxw_format* lookupFormat(const Style& style, const char* numberFormat);
    void check(int lxwError, const char* what);

    QString path_;
    QString partPath_;
    lxw_workbook* book_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    QHash<QString, lxw_format*> formats_;
    // The formats asked for last, the latest first: a sheet's cells mostly take
    // one of a few styles in turn (text, then a date, then a number...).
    struct RecentFormat {
        Style style;
        const char* numberFormat = nullptr;
        lxw_format* format = nullptr;
    };
    static constexpr int kRecentFormats = 4;
    RecentFormat recent_[kRecentFormats];
    int recentCount_ = 0;
    QString error_;
    bool closed_ = false;
};

} // namespace temvora
