// The conditions of the two fixed asset query panels (the asset summary's and the
// will-quit list's) as a plain class: the panel's inputs in, terms over the asset
// register out, joined by " and " without a leading " and " or "where". Two forms
// again: the text the panels have always returned (qualified "tAssetsStock.", for
// showing), and the statement to run, whose columns the host qualifies with its
// own source (its view's name or alias) instead of rewriting text.
#pragma once

#include "core/BoundStatement.h"
#include "core/Connection.h"

#include <QDate>
#include <QString>

namespace temvora {

enum class AssetQueryKind { Assets, WillQuit };

struct AssetQueryInputs {
    QString styleId;          // category chosen in the picker
    QString modSpec;          // part of the asset name
    QString barCode;
    int assetTypeIndex = 0;   // 0 the empty entry, 1..3 the codes, 4 main assets with attachments
    QString storeSiteId;
    QString keeperId;
    QString departId;
    QString extendLabel;      // an extension attribute label of the category (asset panel)
    QString extendValue;
    QString purchaseNo;       // will-quit panel
    int useStatusIndex = 0;   // 0 the empty entry, else the code
    bool dateOn = false;      // the asset panel's date range applies (always for the will-quit panel)
    QDate date1;
    QDate date2;
    // Inputs outside the visible area, evaluated all the same.
    QString serial;
    QString invoice;
    QString supply;
    QString money;
    QString accountNo;
    int statusFlagIndex = 0;
    QString purchaseId;
    QString quitId;
};

struct AssetQueryCondition {
    QString text;                    // as the panels return it, "tAssetsStock." qualified
    BoundStatement statement;        // the same terms to run, values bound
    bool assetTypeIsSpecial = false; // entry 4: the host keeps only main assets with attachments
    QString error;                   // a failed read (the extension slot lookup)
};

class AssetQueryBuilder {
public:
    // qualifier: what stands before each column in the statement ("" or a plain
    // name followed by "."; anything else is taken as "").
    static AssetQueryCondition build(const AssetQueryInputs& in, AssetQueryKind kind, Connection* conn,
                                     const QString& qualifier = QString());
    // The slot column of an extension label of a category ("fExtend01".."fExtend30"
    // as stored); "" when there is none or the stored slot is not such a column.
    static QString extendSlot(Connection& conn, const QString& styleId, const QString& label, QString* error);
    // Whether text names one of the extension columns fExtend01..fExtend30.
    static bool isExtendColumn(const QString& text);
};

} // namespace temvora
