// The rows of a table as texts ("column=value|..."), sorted, for tests that
// check that an operation left a table exactly as it was. A null is the column's
// name alone, so a Null turned into '' (or back) shows.
#pragma once

#include "core/Connection.h"
#include "core/Recordset.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace temvora::test {

inline QStringList TableRows(Connection& conn, const QString& table)
{
    const Recordset rs = conn.query(QStringLiteral("SELECT * FROM %1").arg(table));
    EXPECT_TRUE(rs.isOpen()) << table.toStdString() << ": " << rs.error().toStdString();
    QStringList rows;
    for (int r = 0; r < rs.recordCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < rs.fieldCount(); ++c)
            cells << (rs.valueAt(r, c).isNull() ? rs.fieldName(c).toLower()
                                                 : rs.fieldName(c).toLower() + QLatin1Char('=') + rs.textAt(r, c));
        rows << cells.join(QLatin1Char('|'));
    }
    rows.sort();
    return rows;
}

} // namespace temvora::test
