// The small helpers of bound statements.
#include "core/BoundStatement.h"

namespace temvora {

QString InListMarks(qsizetype n)
{
    QString marks;
    marks.reserve(n * 2);
    for (qsizetype i = 0; i < n; ++i)
        marks += i ? QStringLiteral(",?") : QStringLiteral("?");
    return marks;
}

} // namespace temvora
