// How an asset leaves the books by scrapping, the one way every scrapping takes
// it out: the scrapping bill's save, the execution of a scrapping application
// and the stock check's disposal of a missing asset.
#pragma once

#include "core/Connection.h"

#include <QDateTime>
#include <QString>

namespace temvora {

enum class ScrapClaim {
    Scrapped,   // the asset is now scrapped
    AlreadyOut, // scrapped already (by another bill or workstation) or gone: left as it is
    Failed,     // a database failure: conn.lastError() says which
};

// Scraps one asset with a disposal mode: fQuitId, fUseStatus "3" and the quit
// date and time now, whatever fOverState is (the value reports count an asset
// without a quit date as held); only where fOverState is 0 also fOverState 2,
// so an asset whose depreciation has ended keeps saying so. Claimed in the one
// statement that scraps it, so two workstations never both scrap it.
ScrapClaim ScrapAsset(Connection& conn, const QString& assetId, const QString& quitId, const QDateTime& now);

} // namespace temvora
