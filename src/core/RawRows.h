// Reading a query's rows as the engine holds them, through the engine's own
// library (SQLite, libpq) beside QtSql's connection: a value reaches the reader
// as the engine's bytes or number, without the QVariant and the UTF-16 copy that
// QtSql makes of every cell. A list of 100,000 rows costs its reading, not its
// conversion. Connection::selectRaw runs it.
#pragma once

#include <QByteArray>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <vector>

namespace temvora {

// One value of a row, valid while the row is handed over. A server's NUMERIC that
// no double stands for exactly is a Text of NumberKind: its exact digits.
struct RawCell {
    enum Type : quint8 { Null, Integer, Real, Text };
    // What the column holds, as QtSql would tell it by the value's type.
    enum Kind : quint8 { TextKind, NumberKind, DateKind, DateTimeKind };
    Type type = Null;
    Kind kind = TextKind;
    qint64 integer = 0;      // Integer
    double real = 0;         // Real
    const char* text = nullptr; // Text: UTF-8 (dates as yyyy-MM-dd, times of day
    qint32 size = 0;            // cut to whole seconds: yyyy-MM-dd HH:mm:ss)
};

// A value as QtSql's text of it (the driver's value, toString()): a null as a
// null text, an empty text as an empty one, numbers as QVariant writes them.
QString RawCellText(const RawCell& c);

// Takes the field names once, then each row's cells (one per field).
struct RawRowSink {
    std::function<void(const QStringList& names)> start;
    std::function<void(const RawCell* cells)> row;
};

// A server's rows as its library gives them (PostgreSQL): start takes the field
// names and the type oids once, and says whether the rows are wanted (false: the
// statement is read through QtSql instead, and no row is handed over); row takes
// each row's values as the server's text, values[f] nullptr for a null.
struct ServerRowSink {
    std::function<bool(const QStringList& names, const std::vector<quint32>& types)> start;
    std::function<void(const char* const* values, const int* lengths)> row;
};

// One value of a row of the SQLite file as its library holds it, valid while
// the row is handed over: a whole number, a double, a text as valid UTF-8 (or,
// when its bytes are not, as SQLite's UTF-16 of them: size in UTF-16 units), or
// binary bytes.
struct FileCell {
    enum Type : quint8 { Null, Integer, Real, Utf8, Utf16, Blob };
    Type type = Null;
    qint64 integer = 0;
    double real = 0;
    const void* data = nullptr;
    int size = 0;
};

// Takes the field names once, then each row's cells (one per field).
struct FileRowSink {
    std::function<void(const QStringList& names)> start;
    std::function<void(const FileCell* cells)> row;
};

// Type oids of the server's built-in types (PostgreSQL).
enum ServerType : quint32 {
    BoolOid = 16, ByteaOid = 17, Int8Oid = 20, Int2Oid = 21, Int4Oid = 23, TextOid = 25, OidOid = 26,
    Float4Oid = 700, Float8Oid = 701, UnknownOid = 705, BpcharOid = 1042, VarcharOid = 1043, DateOid = 1082,
    TimeOid = 1083, TimestampOid = 1114, TimestampTzOid = 1184, TimeTzOid = 1266, NumericOid = 1700,
};

// Whether the bytes are UTF-8 as it is written (no overlong forms, no
// surrogates, nothing past U+10FFFF), which turns into UTF-16 and back unchanged.
bool IsValidUtf8(const unsigned char* s, int len);

enum class RawRead {
    Done,       // every row was handed over
    Failed,     // the statement or the read failed (the connection's lastError())
    NotHandled, // nothing was run: read through QtSql instead
};

} // namespace temvora
