// Sample data of the demonstration databases.
#include "dbsetup/DbSetup.h"

namespace temvora::dbsetup {

bool GenerateSampleData(Connection& conn, const BuildOptions& options, QString* error)
{
    Q_UNUSED(conn);
    Q_UNUSED(options);
    Q_UNUSED(error);
    return true;
}

bool LoadNationalStandard(Connection& conn, QString* error)
{
    Q_UNUSED(conn);
    Q_UNUSED(error);
    return true;
}

} // namespace temvora::dbsetup
