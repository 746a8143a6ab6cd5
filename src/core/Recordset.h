// A read-only result set held in memory: the recordset operations the forms use
// (field by name without regard to case, move first/next, EOF, record count) over
// the rows a query returned, in select order. It no longer needs its connection
// once filled, so it can outlive a short-lived one.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

class QSqlQuery;

namespace temvora {

struct FileCell;

class Recordset {
public:
    Recordset() = default;

    // Reads every remaining row of an executed query. A NUMERIC of the server
    // comes as the direct read gives it (see ServerFill).
    static Recordset fromQuery(QSqlQuery& query);
    // While it lives, the server's driver gives every NUMERIC of the executed
    // query as its exact text (the query's own setting comes back after), and
    // value() gives it as the direct read does; on SQLite it changes nothing.
    class ExactNumerics {
    public:
        explicit ExactNumerics(QSqlQuery& query);
        ~ExactNumerics();
        ExactNumerics(const ExactNumerics&) = delete;
        ExactNumerics& operator=(const ExactNumerics&) = delete;
        // Value column of the query's current row.
        QVariant value(int column) const;
        bool isNumeric(int column) const { return column >= 0 && column < int(numeric_.size()) && numeric_[size_t(column)]; }

    private:
        QSqlQuery& query_;
        int policy_;
        std::vector<char> numeric_; // the columns given as text
    };
    // A NUMERIC given as its text: a double where one stands for the text's
    // value exactly, else the text itself (a plain decimal of more digits than a
    // double holds); the server's words for what is no finite number as doubles.
    static QVariant numericValue(QLatin1StringView text);
    // Fills a result from a server's text of each value (PostgreSQL's libpq),
    // giving every value as QtSql's driver would have given it: the same types,
    // values and typed nulls. It takes the column types whose values it can give
    // that way exactly (whole numbers, truth values, numbers with decimals, texts,
    // dates, time stamps, binary); start() refuses a result with any other, so it
    // is read through QtSql whole. A NUMERIC comes as a double where a double
    // stands for it exactly, and as its exact text where none does (an amount of
    // eighteen digits), so no amount is changed on its way in.
    class ServerFill {
    public:
        ServerFill();
        ~ServerFill();
        ServerFill(const ServerFill&) = delete;
        ServerFill& operator=(const ServerFill&) = delete;
        bool start(const QStringList& names, const std::vector<quint32>& types);
        void row(const char* const* values, const int* lengths);
        Recordset finish();

    private:
        struct State;
        std::unique_ptr<State> s_;
    };
    // Fills a result from the values of SQLite's library, as QtSql's driver
    // gives them: whole numbers, doubles, texts, binary; a null as a null text.
    class FileFill {
    public:
        FileFill();
        ~FileFill();
        FileFill(const FileFill&) = delete;
        FileFill& operator=(const FileFill&) = delete;
        void start(const QStringList& names);
        void row(const FileCell* cells);
        Recordset finish();

    private:
        struct State;
        std::unique_ptr<State> s_;
    };
    // A failed open: isOpen() is false, error() holds the description and
    // errorCode() the driver's own code ("" when it has none).
    static Recordset failed(const QString& error, const QString& errorCode = QString());

    bool isOpen() const { return open_; }
    const QString& error() const { return error_; }
    const QString& errorCode() const { return errorCode_; }

    // --- shape ------------------------------------------------------------------
    int fieldCount() const { return int(names_.size()); }
    const QString& fieldName(int column) const { return names_[size_t(column)]; }
    const QStringList& fieldNames() const { return names_; }
    // Column index by name, case-insensitive and trimmed; -1 when absent.
    int indexOf(const QString& name) const;
    bool hasField(const QString& name) const { return indexOf(name) >= 0; }

    // --- navigation ---------------------------------------------------------------
    int recordCount() const { return rows_; }
    bool eof() const { return pos_ >= rows_ || rows_ == 0; }
    bool bof() const { return pos_ < 0 || rows_ == 0; }
    int position() const { return pos_; } // 0-based current row
    void moveFirst() { pos_ = 0; }
    void moveLast() { pos_ = rows_ - 1; }
    void moveNext() { if (pos_ < rows_) ++pos_; }
    void movePrevious() { if (pos_ >= 0) --pos_; }
    void move(int row) { pos_ = row; }

    // --- values of the current row -------------------------------------------------
    // The raw value; an invalid QVariant for an unknown field or outside the rows.
    QVariant value(int column) const;
    QVariant value(const QString& name) const { return value(indexOf(name)); }
    bool isNull(int column) const;
    bool isNull(const QString& name) const { return isNull(indexOf(name)); }
    // The value as text: Null gives "", dates "yyyy-MM-dd", date-times
    // "yyyy-MM-dd HH:mm:ss", numbers without exponent.
    QString text(int column) const;
    QString text(const QString& name) const { return text(indexOf(name)); }
    // The text without surrounding blanks.
    QString trimmed(const QString& name) const { return text(name).trimmed(); }
    double number(const QString& name, double ifNull = 0.0) const;
    qint64 integer(const QString& name, qint64 ifNull = 0) const;
    // Dates stored as ISO text (SQLite) or as typed values (PostgreSQL).
    QDate date(const QString& name) const;
    QDateTime dateTime(const QString& name) const;
    QByteArray bytes(const QString& name) const;

    // Values of any row, without moving.
    QVariant valueAt(int row, int column) const;
    QString textAt(int row, int column) const;
    // Every value of one row at once (cheaper than one valueAt per column); out
    // gets fieldCount() values, or none outside the rows.
    void rowValues(int row, std::vector<QVariant>& out) const;
    // The values of some columns of one row, read in one walk along it when the
    // columns come in ascending order (a wide row's later values are otherwise
    // reached past every value before them): out[i] gets the value of
    // columns[i], an invalid QVariant for a column outside the fields or a row
    // outside the rows.
    void rowValues(int row, const std::vector<int>& columns, std::vector<QVariant>& out) const;
    // One value of a row as it lies in the result set, valid while it lives:
    // texts as their UTF-8 bytes, whole numbers and doubles as numbers; Other for
    // a value of any other kind, which valueAt gives.
    // A Decimal is a server's NUMERIC that no double stands for: its exact
    // digits in text and size.
    struct StoredCell {
        enum Type : quint8 { Null, Integer, Real, Text, Decimal, Other };
        Type type = Null;
        qint64 integer = 0;
        double real = 0;
        const char* text = nullptr;
        qint32 size = 0;
    };
    // Every value of one row at once, without a QVariant or a UTF-16 copy of
    // each: out gets fieldCount() cells, nothing outside the rows.
    void rowCells(int row, StoredCell* out) const;
    // Heap bytes of the stored values, for measurements.
    size_t storeBytes() const;

    // Turns any stored value into the program's text form (see text()).
    static QString toText(const QVariant& v);
    // Turns any stored value into its day (see date()): a date as it is, a time
    // stamp's day, a text's leading "yyyy-MM-dd"; an invalid day for a null value.
    static QDate toDate(const QVariant& v);
    // The plain text of a number: the decimal the double stands for
    // (fixed::DoubleText), so an amount reads as it was stored, every digit the
    // double keeps (12345678901234.56), and never as the noise of its binary form
    // (282.275, not 282.27500000000003); no exponent, no trailing zeros; "0" for
    // what is no finite number.
    static QString numberText(double value);

private:
    void setFields(const QStringList& names);
    bool open_ = false;
    QString error_;
    QString errorCode_;
    QStringList names_;
    // The field names trimmed and in lower case: a result of a few fields (most
    // lookups of one value) is searched along them, which costs less than
    // building a hash; a wider one is looked up in index_.
    static constexpr int kListedFields = 8;
    QStringList keys_;
    QHash<QString, int> index_;
    int indexOfKey(const QString& key) const;
    // The values are stored packed, row after row, in large chunks of memory: each
    // value is a type byte and its payload (texts as UTF-8), so a result costs
    // little more than its text and is read without one allocation per value. A
    // result of unknown length (SQLite does not tell it) is read without ever
    // moving the values already read. The store never changes once filled, so
    // copies of a result share it. See Recordset.cpp for the layout.
    struct Store;
    std::shared_ptr<const Store> store_;
    // The result of a fill: the fields set, the rows of store.
    static Recordset filled(Recordset fields, std::shared_ptr<Store> store);
    const char* cellAt(int row, int column) const;
    QVariant decode(const char*& p) const;
    int rows_ = 0;
    int pos_ = 0;
};

} // namespace temvora
