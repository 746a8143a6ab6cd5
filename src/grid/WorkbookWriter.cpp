// The .xlsx writer over libxlsxwriter.
#include "grid/WorkbookWriter.h"

#include "core/Globals.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QRandomGenerator>
#include <xlsxwriter.h>

#include <algorithm>

namespace temvora {

// Builds one workbook in a part file beside the target and swaps it in at the end. The constructor
// makes that file and opens book_ on it; addSheet then sets sheet_, and the cell and layout calls
// do nothing while there is none. Their library results go through check, which keeps the first
// failure in error_. Styles become library formats through format, which shares one format among
// cells of equal style. close reads error_ to decide whether the part file replaces the target or
// is removed.
WorkbookWriter::WorkbookWriter(const QString& path, Mode mode)
    : path_(path)
{
    // The workbook is written beside the target under a private name and moved into
    // place only when complete, so a failed export leaves an existing file as it was.
    partPath_ = QStringLiteral("%1.part%2").arg(path).arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    // The part file is made here under a name no one else holds (the library's fopen
    // would follow whatever another writer put there first). A workbook is made for
    // others to open, so it takes the ordinary mode of new files (the umask's).
    {
        // With the target "a.xlsx" and a random number of 42 the name is "a.xlsx.part0000002a".
        // The inner block closes this handle before the library opens the path itself.
        QFile part(partPath_);
        // NewOnly makes the open fail when the name already exists. book_ then stays null, so
        // addSheet refuses and no cell is written.
        if (!part.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            error_ = (IsEnglish ? QStringLiteral("The file cannot be written: %1")
                                : QStringLiteral("无法写入文件：%1"))
                         .arg(QFileInfo(path_).absoluteFilePath());
            return; // nothing of ours to remove: the name was not made
        }
    }
    lxw_workbook_options options{};
    options.constant_memory = mode == Mode::RowOrder ? LXW_TRUE : LXW_FALSE;
    options.tmpdir = nullptr;
    book_ = workbook_new_opt(partPath_.toUtf8().constData(), &options);
    if (!book_)
        error_ = IsEnglish ? QStringLiteral("The workbook cannot be created.") : QStringLiteral("无法创建工作簿。");
}

WorkbookWriter::~WorkbookWriter()
{
    // A writer that goes out of scope without a close still puts its workbook in place when no
    // error was noted. Whoever wants to drop a half-made export has to call discard first.
    if (!closed_)
        close();
}

void WorkbookWriter::check(int lxwError, const char* what)
{
    // Only the first failure is kept, as later ones often follow from it. One failed cell is
    // enough to make close leave the target alone.
    if (lxwError != LXW_NO_ERROR && error_.isEmpty())
        error_ = QStringLiteral("%1: %2").arg(QString::fromLatin1(what),
                                              QString::fromUtf8(lxw_strerror(lxw_error(lxwError))));
}

bool WorkbookWriter::addSheet(const QString& name)
{
    if (!book_)
        return false;
    // A null name lets the library number the sheet itself ("Sheet1", "Sheet2"). When the name is
    // refused, for example as a duplicate, sheet_ becomes null, so later cells are dropped and do
    // not land on the previous sheet.
    sheet_ = workbook_add_worksheet(book_, name.isEmpty() ? nullptr : name.toUtf8().constData());
    if (!sheet_ && error_.isEmpty())
        error_ = QStringLiteral("worksheet \"%1\" cannot be added").arg(name);
    return sheet_ != nullptr;
}

lxw_format* WorkbookWriter::format(const Style& style, const char* numberFormat)
{
    // A null format means the library's default look, so plain cells add no format to the
    // workbook.
    if (!book_ || (style.fontName.isEmpty() && style.fontSize <= 0 && !style.bold && !numberFormat))
        return nullptr;
    for (int i = 0; i < recentCount_; ++i) {
        const RecentFormat& r = recent_[i];
        // The number format is compared by address, which is cheap for the literals passed in. An
        // equal text at another address only misses here; lookupFormat compares the text and still
        // finds the same format.
        if (numberFormat == r.numberFormat && style.bold == r.style.bold && style.fontSize == r.style.fontSize
            && style.fontName == r.style.fontName)
            return r.format;
    }
    lxw_format* f = lookupFormat(style, numberFormat);
    // The count grows to four and stays there. With four entries held, entries 0 to 2 move to 1 to
    // 3 and the old entry 3 is overwritten. The ranges overlap upwards, hence move_backward. A hit
    // above leaves the order as it is.
    recentCount_ = std::min(recentCount_ + 1, kRecentFormats);
    std::move_backward(recent_, recent_ + recentCount_ - 1, recent_ + recentCount_);
    recent_[0] = RecentFormat{style, numberFormat, f};
    return f;
}

lxw_format* WorkbookWriter::lookupFormat(const Style& style, const char* numberFormat)
{
    // Bold Arial of size 10 with a date format gives "Arial|10|1|yyyy-mm-dd".
    const QString key = QStringLiteral("%1|%2|%3|%4")
                            .arg(style.fontName)
                            .arg(style.fontSize)
                            .arg(style.bold)
                            .arg(QString::fromLatin1(numberFormat ? numberFormat : ""));
    if (lxw_format* f = formats_.value(key))
        return f;
    // The workbook owns the format and frees it in workbook_close, so the pointers in formats_ and
    // recent_ hold only until then.
    lxw_format* f = workbook_add_format(book_);
    if (!style.fontName.isEmpty())
        format_set_font_name(f, style.fontName.toUtf8().constData());
    if (style.fontSize > 0)
        format_set_font_size(f, style.fontSize);
    if (style.bold)
        format_set_bold(f);
    if (numberFormat)
        format_set_num_format(f, numberFormat);
    formats_.insert(key, f);
    return f;
}

void WorkbookWriter::writeText(int row, int col, const QString& text, const Style& style)
{
    if (!sheet_)
        return;
    // An empty text needs a cell only to carry a style; in the default style nothing is written.
    if (text.isEmpty()) {
        if (lxw_format* f = format(style, nullptr))
            check(worksheet_write_blank(sheet_, lxw_row_t(row), lxw_col_t(col), f), "write_blank");
        return;
    }
    // A text over the library's limit of 32767 characters comes back as an error, which fails the
    // whole export.
    check(worksheet_write_string(sheet_, lxw_row_t(row), lxw_col_t(col), text.toUtf8().constData(),
                                 format(style, nullptr)),
          "write_string");
}

void WorkbookWriter::writeUtf8(int row, int col, const char* utf8, const Style& style)
{
    if (sheet_)
        check(worksheet_write_string(sheet_, lxw_row_t(row), lxw_col_t(col), utf8, format(style, nullptr)),
              "write_string");
}

void WorkbookWriter::writeNumber(int row, int col, double value, const Style& style)
{
    if (sheet_)
        check(worksheet_write_number(sheet_, lxw_row_t(row), lxw_col_t(col), value, format(style, nullptr)),
              "write_number");
}

void WorkbookWriter::writeDate(int row, int col, const QDate& date, const Style& style)
{
    if (!sheet_ || !date.isValid())
        return;
    lxw_datetime dt{date.year(), date.month(), date.day(), 0, 0, 0};
    // The file stores a date as a day count, 45292 for 2024-01-01, so without the number format
    // the cell would show that number.
    check(worksheet_write_datetime(sheet_, lxw_row_t(row), lxw_col_t(col), &dt, format(style, "yyyy-mm-dd")),
          "write_datetime");
}

void WorkbookWriter::writeDateTime(int row, int col, const QDateTime& value, const Style& style)
{
    if (!sheet_ || !value.isValid())
        return;
    const QDate d = value.date();
    const QTime t = value.time();
    // Date and time go in as the value shows them, with no time zone conversion; milliseconds are
    // dropped.
    lxw_datetime dt{d.year(), d.month(), d.day(), t.hour(), t.minute(), double(t.second())};
    check(worksheet_write_datetime(sheet_, lxw_row_t(row), lxw_col_t(col), &dt,
                                   format(style, "yyyy-mm-dd hh:mm:ss")),
          "write_datetime");
}

void WorkbookWriter::setColumnWidth(int col, double width, bool hidden)
{
    if (!sheet_)
        return;
    lxw_row_col_options options{};
    options.hidden = hidden ? 1 : 0;
    check(worksheet_set_column_opt(sheet_, lxw_col_t(col), lxw_col_t(col), width, nullptr, &options), "set_column");
}

void WorkbookWriter::setRowHidden(int row)
{
    if (!sheet_)
        return;
    lxw_row_col_options options{};
    options.hidden = 1;
    // The call always sets a height too, so the default one is passed to change nothing but the
    // visibility.
    check(worksheet_set_row_opt(sheet_, lxw_row_t(row), LXW_DEF_ROW_HEIGHT, nullptr, &options), "set_row");
}

void WorkbookWriter::setHeader(const QString& codes)
{
    // The library refuses codes longer than 255 characters, and check records that.
    if (sheet_)
        check(worksheet_set_header(sheet_, codes.toUtf8().constData()), "set_header");
}

void WorkbookWriter::setFooter(const QString& codes)
{
    if (sheet_)
        check(worksheet_set_footer(sheet_, codes.toUtf8().constData()), "set_footer");
}

bool WorkbookWriter::writeIsoDateText(int row, int col, const QString& text, const Style& style)
{
    static const QRegularExpression isoDate(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    // There is no end anchor, so a text with fractions of a second still matches and is cut below.
    static const QRegularExpression isoDateTime(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}[ T]\\d{2}:\\d{2}(:\\d{2})?"));
    const QString t = text.trimmed();
    // Rules out ordinary texts before a pattern is run on them.
    if (t.size() < 10 || !t.at(0).isDigit())
        return false;
    if (isoDate.match(t).hasMatch()) {
        const QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
        // The pattern tests only the shape: "2023-02-30" matches but is no date, so the caller is
        // told to write it as text.
        if (!d.isValid())
            return false;
        writeDate(row, col, d, style);
        return true;
    }
    if (isoDateTime.match(t).hasMatch()) {
        QString s = t.left(19); // fractions of a second are dropped
        s.replace(u'T', u' ');
        // "2024-05-01T08:30" has 16 characters and is read without seconds; "2024-05-01
        // 08:30:15.250" is cut to 19 and read with them.
        const QDateTime dt = QDateTime::fromString(s, s.size() == 16 ? QStringLiteral("yyyy-MM-dd HH:mm")
                                                                     : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!dt.isValid())
            return false;
        writeDateTime(row, col, dt, style);
        return true;
    }
    return false;
}

void WorkbookWriter::discard()
{
    if (closed_)
        return;
    // Set first, so that neither the destructor nor a later close moves the part file into place.
    closed_ = true;
    if (book_) {
        // This call also frees the library's memory, so it is needed even for a workbook nobody
        // wants.
        workbook_close(book_); // only into the part file, which goes next
        book_ = nullptr;
    }
    QFile::remove(partPath_);
    // Makes a later close return false, since it judges by error_ alone.
    if (error_.isEmpty())
        error_ = QStringLiteral("discarded");
}

bool WorkbookWriter::close(QString* error)
{
    if (!closed_) {
        closed_ = true;
        if (book_) {
            // The library assembles the file here, so this has to come before the rename, and its
            // result counts like that of a cell.
            const lxw_error e = workbook_close(book_);
            book_ = nullptr;
            if (e != LXW_NO_ERROR && error_.isEmpty())
                error_ = (IsEnglish ? QStringLiteral("The file cannot be written: %1 (%2)")
                                    : QStringLiteral("无法写入文件：%1（%2）"))
                             .arg(QFileInfo(path_).absoluteFilePath(), QString::fromUtf8(lxw_strerror(e)));
        }
        if (error_.isEmpty()) {
            // QFile::rename does not overwrite, so an existing target has to go first.
            if (QFileInfo::exists(path_) && !QFile::remove(path_))
                error_ = (IsEnglish ? QStringLiteral("The file cannot be replaced: %1")
                                    : QStringLiteral("无法替换文件：%1"))
                             .arg(QFileInfo(path_).absoluteFilePath());
            else if (!QFile::rename(partPath_, path_))
                error_ = (IsEnglish ? QStringLiteral("The file cannot be written: %1")
                                    : QStringLiteral("无法写入文件：%1"))
                             .arg(QFileInfo(path_).absoluteFilePath());
        }
        if (!error_.isEmpty())
            QFile::remove(partPath_);
    }
    // Set on success as well, to an empty text. A second close skips the work above and gives the
    // same answer again.
    if (error)
        *error = error_;
    return error_.isEmpty();
}

} // namespace temvora
