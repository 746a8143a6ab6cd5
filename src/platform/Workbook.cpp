// The sheet store, the value-to-text rules shared by both formats, and the entry
// point that checks the file and hands it to the reader of its format.
#include "platform/Workbook.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace temvora {

// --- SheetData ---------------------------------------------------------------------

void SheetData::clear()
{
    *this = SheetData();
}

// Gives the cell's position in cellColumn_ and cellEnd_, or -1 when nothing is stored there. The
// cells of a row lie from rowFirst_[row - 1] up to, not including, rowFirst_[row]; equal bounds
// mean an empty row. The binary search relies on the ascending column order that setCell enforces.
// Columns are stored 0-based.
qsizetype SheetData::cellIndex(int row, int column) const
{
    if (row < 1 || row > rows_ || column < 1 || column > columns_)
        return -1;
    const quint32 first = rowFirst_[row - 1];
    const quint32 last = rowFirst_[row];
    const auto begin = cellColumn_.begin() + first;
    const auto end = cellColumn_.begin() + last;
    const auto it = std::lower_bound(begin, end, quint16(column - 1));
    if (it == end || *it != quint16(column - 1))
        return -1;
    return it - cellColumn_.begin();
}

QString SheetData::text(int row, int column) const
{
    const qsizetype i = cellIndex(row, column);
    if (i < 0)
        return QString();
    // Only ends are stored: a text starts where the one of the cell before it ends.
    const quint32 start = i == 0 ? 0 : cellEnd_[i - 1];
    return pool_.mid(start, cellEnd_[i] - start);
}

QString SheetData::hyperlink(int row, int column) const
{
    return links_.value(key(row, column));
}

int SheetData::headerColumn(const QString& header) const
{
    // Scanning from the right makes the last of several equal headers win.
    for (int c = columns_; c >= 1; --c)
        if (text(1, c) == header)
            return c;
    return 0;
}

// Appends the cell at the end of the pool and the cell arrays; nothing is ever inserted, which is
// why the order matters.
bool SheetData::setCell(int row, int column, const QString& text)
{
    if (row < 1 || row > WorkbookLimits::maxRows || column < 1 || column > WorkbookLimits::maxColumns)
        return false;
    // Returns before the size of the sheet changes, so trailing blank cells do not widen the used
    // range.
    if (text.isEmpty())
        return true;
    if (row < rows_)
        return false;
    // The new entries hold the present cell count, which closes the earlier rows and leaves
    // skipped ones empty. With one cell in row 3 and the next in row 5, rowFirst_ becomes
    // 0,0,0,1,1,1 and its last entry is then raised to 2: row 4 spans 1 to 1, row 5 spans 1 to 2.
    if (row > rows_) {
        // Rows between the last stored one and this one are empty.
        rowFirst_.resize(row + 1, quint32(cellColumn_.size()));
        rows_ = row;
    } else if (rowFirst_[row - 1] < cellColumn_.size() && cellColumn_.back() >= quint16(column - 1)) {
        // In the same row the column must be greater than the last one stored, so a repeated cell
        // is refused too.
        return false;
    }
    // Offsets into the pool are kept as quint32, so its length must stay within that range.
    if (pool_.size() + text.size() > qsizetype(0xFFFFFFF0u))
        return false;
    pool_ += text;
    cellColumn_.push_back(quint16(column - 1));
    cellEnd_.push_back(quint32(pool_.size()));
    rowFirst_[row] = quint32(cellColumn_.size());
    columns_ = std::max(columns_, column);
    return true;
}

// The first address given for a cell stays. Links are kept apart from the cells, so an empty cell
// can have one and it does not extend the used range.
void SheetData::setHyperlink(int row, int column, const QString& address)
{
    if (row >= 1 && column >= 1 && !links_.contains(key(row, column)))
        links_.insert(key(row, column), address);
}

// --- value texts ---------------------------------------------------------------------

QString NumberText(double value)
{
    // Below 1e15 a whole double is exact and fits a qint64, so it prints as plain digits.
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString SerialToDateText(double serial, bool date1904)
{
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466.0)
        return QString();
    qint64 days = qint64(std::floor(serial));
    // Rounding to whole seconds can reach a full day: 1.999999 gives 86400 seconds, which carries
    // to day 2 at midnight. The carry must come before the epoch is chosen, since it can move day
    // 59 to 60.
    qint64 seconds = qint64(std::llround((serial - double(days)) * 86400.0));
    if (seconds >= 86400) {
        ++days;
        seconds -= 86400;
    }
    QDate date;
    if (date1904)
        date = QDate(1904, 1, 1).addDays(days);
    else if (days < 60)
        date = QDate(1899, 12, 31).addDays(days); // before the calendar's phantom 29 February 1900
    else
        date = QDate(1899, 12, 30).addDays(days);
    // Serial 0 on the 1900 calendar falls on 1899-12-31 and is turned away here.
    if (!date.isValid() || date.year() < 1900 || date.year() > 9999)
        return QString();
    if (seconds == 0)
        return date.toString(QStringLiteral("yyyy-MM-dd"));
    return QDateTime(date, QTime(0, 0).addSecs(int(seconds))).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

WorkbookFormat DetectWorkbookFormat(const QByteArray& head)
{
    static const char ole2[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
    // The signature has no terminating zero to rely on, so its length is given; a shorter head
    // cannot match.
    if (head.startsWith(QByteArray::fromRawData(ole2, 8)))
        return WorkbookFormat::Xls;
    if (head.startsWith("PK\x03\x04"))
        return WorkbookFormat::Xlsx;
    return WorkbookFormat::Unknown;
}

namespace workbook_detail {
QString DamagedWorkbook(const QString& detail)
{
    return QStringLiteral("工作簿已损坏：%1").arg(detail);
}

QString CellPlace(int row, int column)
{
    return QStringLiteral("第%1行第%2列").arg(row).arg(column);
}
} // namespace workbook_detail

bool ReadWorkbookSheet(const QString& path, const QString& sheetName, SheetData* sheet, QString* error)
{
    // Cleared first, so the early returns below leave no cells of a previous read.
    sheet->clear();
    const QFileInfo info(path);
    if (!info.exists()) {
        *error = QStringLiteral("找不到文件：%1").arg(path);
        return false;
    }
    if (!info.isFile()) {
        *error = QStringLiteral("不是普通文件：%1").arg(path);
        return false;
    }
    if (info.size() > WorkbookLimits::maxFileBytes) {
        *error = QStringLiteral("文件超过100 MB，不予读取。");
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法打开文件：%1").arg(file.errorString());
        return false;
    }
    // Read at most one byte over the limit, so a file that grew since the size
    // test is still refused.
    const QByteArray bytes = file.read(WorkbookLimits::maxFileBytes + 1);
    if (bytes.size() > WorkbookLimits::maxFileBytes) {
        *error = QStringLiteral("文件超过100 MB，不予读取。");
        return false;
    }
    bool ok = false;
    // The first eight bytes choose the reader; the file's extension plays no part.
    switch (DetectWorkbookFormat(bytes.left(8))) {
    case WorkbookFormat::Xls:
        ok = workbook_detail::ReadXls(path, bytes, sheetName, sheet, error);
        break;
    case WorkbookFormat::Xlsx:
        ok = workbook_detail::ReadXlsx(bytes, sheetName, sheet, error);
        break;
    case WorkbookFormat::Unknown:
        *error = QStringLiteral("文件不是Excel工作簿。");
        break;
    }
    // A reader may have stored cells before it failed; the caller must not see half a sheet.
    if (!ok)
        sheet->clear();
    return ok;
}

} // namespace temvora
