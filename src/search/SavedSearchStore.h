// The saved searches of the newer condition builder in T_AdvancedSearchSave and
// T_AdvancedSearchSaveList: listing them by report key, reading one search's rows
// in their order, finding a search by name and saving one. A save is one
// transaction: a failure leaves the search (and its old rows) as they were.
// Every value is bound, so any text is stored unchanged.
#pragma once

#include "core/Connection.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace temvora {

// One stored row: the six texts a builder row shows and its fragment text.
struct SavedSearchLine {
    QString relation;
    QString parentheses1;
    QString name;
    QString operation;
    QString condition;
    QString parentheses2;
    QString tag;
    friend bool operator==(const SavedSearchLine&, const SavedSearchLine&) = default;
};

struct SavedSearchHeader {
    QString id;
    QString name;
    QString remark;
    QString userName;  // the saver's name; empty when the user no longer exists
    QString date;      // "yyyy-MM-dd HH:mm:ss"
};

class SavedSearchStore {
public:
    explicit SavedSearchStore(Connection& conn) : conn_(conn) {}

    // The id of the search stored under the trimmed name (over every report);
    // "" when none; nullopt on a read failure (then *error).
    std::optional<QString> findByName(const QString& name, QString* error = nullptr);
    // The searches of a report key, by name.
    std::optional<std::vector<SavedSearchHeader>> list(const QString& reportKey, QString* error = nullptr);
    // A search's rows in the order they were stored.
    std::optional<std::vector<SavedSearchLine>> lines(const QString& searchId, QString* error = nullptr);

    struct SaveRequest {
        QString name;         // trimmed before it is stored
        QString remark;
        QString reportKey;
        QString userId;
        QString overwriteId;  // the search to rewrite; empty: a new one
        std::vector<SavedSearchLine> lines;
    };
    // Writes a new search or rewrites one in place (same id, rows replaced). The id
    // written, or nullopt with *error (and nothing changed).
    std::optional<QString> save(const SaveRequest& request, QString* error = nullptr);

private:
    Connection& conn_;
};

} // namespace temvora
