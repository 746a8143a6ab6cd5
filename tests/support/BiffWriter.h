// A small writer of Excel 97-2003 (BIFF8) workbooks for tests: one compound file
// with a Workbook stream, shared strings, numbers, dates, formula cells with a
// cached result, error cells and hyperlinks. Just enough of the format for the
// workbook reader to be tested on files whose every byte the test controls.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <QString>
#include <QVector>

namespace temvora::test {

class BiffWriter {
public:
    // Adds a worksheet and makes it the target of the cell calls that follow.
    void addSheet(const QString& name);
    // Rows and columns 1-based.
    void text(int row, int column, const QString& value);
    void number(int row, int column, double value);
    void date(int row, int column, double serial);     // shown with a date format
    void dateTime(int row, int column, double serial); // shown with a date-and-time format
    void formulaNumber(int row, int column, double cached);
    void formulaText(int row, int column, const QString& cached);
    void formulaError(int row, int column);
    void errorValue(int row, int column); // a BOOLERR record holding #N/A
    // A hyperlink on the cell: a URL moniker ("file:///..." or "http://...") or,
    // with fileMoniker, a file moniker holding a plain (relative) path.
    void hyperlink(int row, int column, const QString& address, bool fileMoniker = false);

    // The whole file.
    QByteArray build() const;
    bool save(const QString& path) const;

private:
    struct Sheet {
        QString name;
        QByteArray cells;
        QByteArray links;
        int lastRow = 0;
        int lastColumn = 0;
    };
    int sst(const QString& value);
    void numberIn(int row, int column, double value, int xf);
    void touch(int row, int column);
    QVector<Sheet> sheets_;
    QStringList strings_;
    QHash<QString, int> index_;
};

} // namespace temvora::test
