// One record being written to a table, field by field, before the caller stores it
// with one statement: the target of SetSpreadToRs. Its fields are the table's
// columns (read from the table itself), so a grid column whose id names no column
// is refused, and so is a text the column cannot hold (a non-number for a number
// column, a non-date for a date column). Empty texts store NULL in typed columns.
#pragma once

#include "core/Connection.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

namespace temvora {

class RecordBuffer {
public:
    enum class FieldKind { Text, Integer, Number, Date, DateTime, Binary };

    RecordBuffer() = default;
    // The columns of a table, as the database reports them; fails (with *error) when
    // the table cannot be read.
    static std::optional<RecordBuffer> forTable(Connection& db, const QString& table, QString* error = nullptr);

    void addField(const QString& name, FieldKind kind);
    int fieldCount() const { return int(fields_.size()); }
    bool hasField(const QString& name) const { return indexOf(name) >= 0; }
    int indexOf(const QString& name) const;   // case-insensitive, trimmed; -1 when absent
    FieldKind kind(const QString& name) const;

    // Checks that text can go into the field; the reason in *error when not.
    bool accepts(const QString& name, const QString& text, QString* error = nullptr) const;
    // Stores the text in the field (converted to its kind); false as accepts().
    bool setText(const QString& name, const QString& text, QString* error = nullptr);
    QVariant value(const QString& name) const;
    bool isAssigned(const QString& name) const;
    void clear();

    // The assigned fields in assignment order, and their values ready to bind
    // (dates in the form the engine stores).
    QStringList assignedFields() const;
    QVariantList boundValues(const Dialect& dialect) const;
    // "INSERT INTO table (a, b) VALUES (?, ?)" over the assigned fields; the names
    // come from the table's own columns.
    QString insertStatement(const QString& table) const;

private:
    struct Field {
        QString name;
        FieldKind kind = FieldKind::Text;
        QVariant value;
        bool assigned = false;
    };
    std::vector<Field> fields_;
    QHash<QString, int> index_;
    std::vector<int> order_;
};

} // namespace temvora
