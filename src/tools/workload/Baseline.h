// What the database held when a working day began, kept in the run's folder so
// that the checker can tell what the day changed: every asset's place, state and
// values, every consumable's stock and price, the bills posted and the months
// posted before, the last transfer line and the repair records there were.
#pragma once

#include "core/Connection.h"

#include <QHash>
#include <QSet>
#include <QString>

namespace temvora::workload {

struct BaselineAsset {
    QString dept, site, keeper, user; // COALESCE(..., '')
    QString money, remain, total, nav, monthly; // as the database gives them
    qint64 remainMonth = 0, months = 0;
    QString use, flag;
};

struct Baseline {
    qint64 taken = 0;                        // microseconds
    QHash<QString, BaselineAsset> assets;    // by fAssetId
    QHash<QString, std::pair<QString, QString>> items; // fENo -> (fEQty, fEPrice)
    QSet<QString> postedBills;               // "<header table>:<id>" in state "1"
    QSet<QString> months;                    // posted months, "yyyy-mm"
    qint64 moveMax = 0;                      // the greatest tMoveList.fID
    QSet<QString> repairs;                   // tRepair.fID
    QHash<QString, QString> applications;    // "<header table>:<id>" -> fState
};

// The general-model stock bills: header table, id column, line table, line id column.
struct StockTables {
    const char* header;
    const char* id;
    const char* lines;
    const char* lineId;
    enum Effect { In, Out, Count } effect;
};
const std::vector<StockTables>& GeneralStockTables();

// Reads the baseline from the database and writes it to path (owner-only).
bool TakeBaseline(Connection& conn, const QString& path, QString* error);
bool ReadBaseline(const QString& path, Baseline* baseline, QString* error);
inline constexpr const char* BaselineFileName = "baseline.tsv";

// A month text as the ledger may hold it ("2024-5") in the form "2024-05".
QString NormalMonth(const QString& text);

} // namespace temvora::workload
