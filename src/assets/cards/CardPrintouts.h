// The card printouts: the ordinary card (without photo, portrait or landscape
// photo) and the national-standard card with its header and signature footer,
// both laid out headless and previewed on the record-paged print frame. Print-all
// of the national-standard card skips the assets that have no card and names
// them once at the end.
#pragma once

#include "assets/cards/mod_AssetCardStandard.h"
#include "bills/RecordPagedFrame.h"

#include <functional>

namespace temvora {

// The ordinary card of rs's current row. False with *error when a read failed.
bool BuildOrdinaryCardSheet(SpreadModel& sheet, const Recordset& rs, bool withPhoto, bool portrait, QString* error);

// The national-standard card of rs's current row with its header, footer and
// margins; *cardType gets the type. False with *error when the asset has no
// card (type 99) or the build failed; quiet: the class lookup shows no box.
bool BuildStandardCardSheet(SpreadModel& sheet, const Recordset& rs, int* cardType, QString* error,
                            const CardRowOverlay* overlay = nullptr, bool quiet = false);
// The header and footer markup of a card type and category name.
QString StandardCardHeader(const QString& category, const QDate& today);
QString StandardCardFooter(int cardType, const QString& userName, const QString& keeperName);

class frm_Prt_AssetCardView : public RecordPagedFrame {
    Q_OBJECT
    Q_PROPERTY(bool inPrintPicture MEMBER inPrintPicture)
    Q_PROPERTY(bool inIs2IN MEMBER inIs2IN)
public:
    explicit frm_Prt_AssetCardView(QWidget* parent = nullptr);
    bool inPrintPicture = false;
    bool inIs2IN = false;

protected:
    PrintBuild buildRecord(SpreadModel& sheet, const Recordset& rs) override;
};

class frm_Prt_AssetCardStandardView : public RecordPagedFrame {
    Q_OBJECT
public:
    explicit frm_Prt_AssetCardStandardView(QWidget* parent = nullptr);
    // The saved extension texts of the opening card, by asset id.
    std::function<const CardRowOverlay*(const QString&)> savedTexts;
    // Prints every record on one job, each card once per copy chosen before the
    // next card; records without a card are skipped and listed in one message.
    // The pages sent.
    int PrintAllCards(QPrinter& printer, QStringList* skipped);

protected:
    PrintBuild buildRecord(SpreadModel& sheet, const Recordset& rs) override;
    bool handleToolKey(const QString& key) override;
};

} // namespace temvora
