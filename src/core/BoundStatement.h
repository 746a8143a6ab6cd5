// A statement (or a piece of one) with the values bound to its "?" placeholders,
// in order. Lists carry it from the condition that built it to the grid fill, the
// print preview and the spreadsheet export, so a list can be run again, printed
// and exported from what it ran without ever putting a value back into SQL text.
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace temvora {

struct BoundStatement {
    QString text;         // SQL text with "?" placeholders
    QVariantList values;  // one value per placeholder, in order

    BoundStatement() = default;
    BoundStatement(QString sql, QVariantList bound = {}) : text(std::move(sql)), values(std::move(bound)) {}

    bool isEmpty() const { return text.trimmed().isEmpty(); }

    // Appends text that holds no placeholder of its own.
    BoundStatement& append(const QString& sql)
    {
        text += sql;
        return *this;
    }
    // Appends another piece with its values.
    BoundStatement& append(const BoundStatement& other)
    {
        text += other.text;
        values += other.values;
        return *this;
    }
    // Appends one placeholder and its value.
    BoundStatement& bind(const QVariant& value)
    {
        text += QLatin1Char('?');
        values << value;
        return *this;
    }

    friend bool operator==(const BoundStatement& a, const BoundStatement& b)
    {
        return a.text == b.text && a.values == b.values;
    }
};

// "?,?,...,?" with n marks, for an IN list of bound values.
QString InListMarks(qsizetype n);

} // namespace temvora
