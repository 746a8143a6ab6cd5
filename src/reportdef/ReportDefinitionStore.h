// The administrator's definition editor works on the two definition tables
// directly: it reads a definition's eight master fields and sixteen column fields,
// saves them, copies a definition under a new key and deletes one with its
// columns. Each of these writes is one transaction, so a failure leaves the stored
// definitions as they were. A plain class, tested without a window.
#pragma once

#include "core/Connection.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace temvora {

class ReportDefinitionStore {
public:
    // The master fields the editor shows, in its order (column names of T_RptSet).
    static const QStringList& masterColumns();
    // The column fields of the editor's grid, in grid order (columns of T_RptSetDet).
    static const QStringList& detailColumns();

    // One definition as the editor holds it: master values by masterColumns(), and
    // one text list per column row by detailColumns().
    struct Definition {
        QStringList master;
        std::vector<QStringList> rows;
    };

    // Statements run on the given connection; without one, on MainConnection.
    explicit ReportDefinitionStore(ConnectionPtr connection = nullptr);

    // The definition of a key; nullopt when no row has the key or the read failed
    // (then *error is set).
    std::optional<Definition> load(const QString& key, QString* error = nullptr) const;
    // Every definition: key, class, table, Chinese and English name, group.
    Recordset list(QString* error = nullptr) const;

    // Stores the master row (an empty Rs_No inserts under the next "T_RptSet" key,
    // otherwise the stored row of that key is updated and must exist) and every
    // column row (an empty Rsd_No inserts under the next "T_RptSetDet" key; Rsd_FNo
    // is the master key; Rsd_Sn the row's place, from 1). Column rows not in the
    // list stay stored. On success the keys issued are written into def; on failure
    // nothing is stored and def keeps its keys.
    bool save(Definition& def, QString* error = nullptr) const;
    // Copies a definition and its columns under new keys; the copy's memo reads
    // "Copy From " and the Chinese name. The new key, or "" with *error (a key that
    // names no definition copies nothing).
    QString copy(const QString& key, QString* error = nullptr) const;
    // Deletes the definition and every column row of it.
    bool remove(const QString& key, QString* error = nullptr) const;

private:
    Connection* connection() const;
    ConnectionPtr connection_;
};

} // namespace temvora
