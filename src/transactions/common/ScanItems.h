// The reader of the scan files the terminal writes (Scrap.txt, MoveList.txt,
// AssetManage.txt, ...): GBK text read item by item. An item ends at a comma or
// at a line end (CR LF, LF or CR); an item in double quotes may hold commas and
// line ends and is taken without its quotes ("" inside stands for one quote);
// blanks and tabs around an item are dropped. An empty item (two commas in a row,
// a comma before the line end) is an item: a record with an empty field keeps its
// later fields in their places. Only a wholly blank line holds no item. Counts are
// 64-bit: a file is never too long.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

namespace temvora {

struct ScanItems {
    QStringList items;      // in file order
    QString error;          // "" when the whole file was read
    bool ok() const { return error.isEmpty(); }
    qint64 count() const { return items.size(); }
    // The items that hold text: the barcodes of a file of one barcode per item,
    // where an empty item scans nothing.
    QStringList filled() const;
};

// Reads every item of the file's bytes. A quote left open at the end of the file
// is an error (the items before it stay).
ScanItems ReadScanItems(const QByteArray& bytes);
// The same for a file; a file that cannot be read gives the error.
ScanItems ReadScanItemsFile(const QString& path);

// Records of exactly n items each (a lending scan: barcode, borrower, date...).
// A file whose items do not fill its last record is an error; the whole records
// before it are kept. The records' items stay in one text, each item a stretch of
// it: a file of tens of thousands of records makes no string per item, and an
// item is copied out only where it is taken.
struct ScanRecords {
    QString text;                  // the decoded file, then the quoted items' own texts
    std::vector<qsizetype> bounds; // where each item begins and ends in text, n to a record
    int width = 0;                 // items to a record
    QString error;
    bool ok() const { return error.isEmpty(); }
    qsizetype size() const { return width > 0 ? qsizetype(bounds.size()) / (2 * width) : 0; }
    // Record r's items, and its item k.
    QStringList record(qsizetype r) const;
    QStringView at(qsizetype r, int k) const;
    void append(QStringView item);
};
// The records of a file's bytes read straight into one text, and the same for a
// file (one that cannot be read gives the error).
ScanRecords ReadScanRecords(const QByteArray& bytes, int n);
ScanRecords ReadScanRecordsFile(const QString& path, int n);

// The barcodes of a file's records (item k of each, without surrounding blanks
// when trimmed), numbered: distinct holds each barcode once, in the order first
// read, and numberOf each record's number into it. Only the distinct barcodes
// become strings, and a reading is looked up against those compact copies, not
// against the stretch of the file where its barcode was first read.
struct NumberedBarcodes {
    QStringList distinct;
    std::vector<qsizetype> numberOf;
};
NumberedBarcodes NumberBarcodes(const ScanRecords& scans, int k, bool trimmed);

} // namespace temvora
