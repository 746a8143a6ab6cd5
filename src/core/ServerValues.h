// Values of a statement as the PostgreSQL server takes them through libpq: each
// one a parameter of its own beside the statement's text, never spelt into it,
// written for the type the server gave the parameter when it prepared the
// statement, so it arrives as the value QtSql's driver would have meant.
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <string>
#include <vector>

namespace temvora {

// The statement with PostgreSQL's numbered placeholders for the "?" outside
// quoted texts, names and line comments; *count -1 when the text cannot be taken
// apart with certainty (a dollar-quoted text, a block comment, several
// statements).
std::string NumberedPlaceholders(const QString& sql, int* count);

// Whether QtSql's drivers send v as a null: a null value, and a null text,
// binary or day.
bool BoundAsNull(const QVariant& v);

// One value for the server.
struct ServerValue {
    std::string bytes;
    bool null = false;
    bool binary = false; // bytes as they are (a bytea parameter), not the server's text of them
};

// The value for a parameter of the server's type oid (0: the type is not known,
// when the server infers it from the text: then only values whose text is the
// same for every type are given). False for a value that cannot be given so (a
// kind without a text, a text holding U+0000).
bool ServerValueOf(const QVariant& v, quint32 type, ServerValue* out);

// The values of one statement as libpq takes them: a pointer, a length and a
// format for each.
class ServerParams {
public:
    // False when a value cannot be given (see ServerValueOf). types holds the
    // type of each value, or is nullptr when the server infers them.
    bool set(const QVariantList& params, const std::vector<quint32>* types);
    int count() const { return int(values_.size()); }
    const char* const* values() const { return values_.data(); }
    const int* lengths() const { return lengths_.data(); }
    const int* formats() const { return formats_.data(); }

private:
    std::vector<ServerValue> held_;
    std::vector<const char*> values_;
    std::vector<int> lengths_;
    std::vector<int> formats_;
};

// The first value that is a text holding U+0000, which the server cannot keep
// in a text (-1 when there is none).
int FirstTextWithNul(const QVariantList& params);

// The column that the value of the index-th placeholder (from 0) is written to
// or compared with, as the statement names it ("tAssetsStock.fAssetName" where
// the statement writes a table, "fAssetName" otherwise); "" when the statement
// does not say.
QString PlaceholderColumn(const QString& sql, int index);

} // namespace temvora
