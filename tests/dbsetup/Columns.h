// Small readers of query results shared by the database tests.
#pragma once

#include "core/Recordset.h"

#include <QStringList>

namespace temvora::test {

// The texts of one column of every row.
inline QStringList column(const Recordset& rs, int c = 0)
{
    QStringList out;
    for (int r = 0; r < rs.recordCount(); ++r)
        out << rs.textAt(r, c);
    return out;
}

inline QStringList lower(QStringList l)
{
    for (QString& s : l)
        s = s.toLower();
    return l;
}

} // namespace temvora::test
