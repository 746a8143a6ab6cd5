// The asset record: one row of tAssetsStock in memory, with the names the full
// load looks up, the paths of its picture files and the list of physical copies
// it stands for. Records are shared (std::shared_ptr): the collection, a form and
// a dialog may hold the same record and see each other's changes.
//
// Every field is reached directly and also by its name as text, without regard
// to case ("dfkeeperID" is dfKeeperId), which the tag binders use.
#pragma once

#include "core/Fixed.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

namespace temvora {

// One physical copy: the id, barcode and serial its row receives.
struct cls_Bus_AssetAttachPro {
    QString dfAssetId;
    QString dfBarcode;
    QString dfSerial;
};
using AssetCopyPtr = std::shared_ptr<cls_Bus_AssetAttachPro>;

// The copies a record stands for, numbered from 1.
class cls_Bus_AssetAttach {
public:
    void Add(const AssetCopyPtr& copy) { items_.push_back(copy); }
    void Clear() { items_.clear(); }
    int Count() const { return int(items_.size()); }
    // The entry at place index (1..Count); nullptr outside.
    AssetCopyPtr Item(int index) const;
    // Removes the entry at place index; false (nothing changed) outside 1..Count.
    bool Remove(int index);
    void RemoveLast();

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<AssetCopyPtr> items_;
};

// How a field meets its column.
enum class AssetFieldKind {
    Text,      // stored and loaded as text
    Date,      // a date as "yyyy-MM-dd"; stored only when it reads as a date
    Code,      // fAssetType: stored as its leading whole number ("" stores "0")
    Whole,     // a whole number
    Decimal,   // a number with its fraction
    Amount,    // money: loaded, held and stored as the exact amount
    Flag,      // fIsCheckDevice
    Picture,   // the path of a picture file; the column holds the bytes
    Joined,    // a name looked up by the full load; never stored
    LoadOnly,  // fMonths: loaded, the save computes the column
    None,      // not loaded and not stored
};

struct AssetFieldInfo {
    const char* name;    // "dfKeeperId"
    const char* column;  // "fKeeperId"; "" for None
    AssetFieldKind kind;
};

#define TEMVORA_ASSET_EXTEND_FIELDS(X)                                                                              \
    X(dfExtend01, fExtend01) X(dfExtend02, fExtend02) X(dfExtend03, fExtend03) X(dfExtend04, fExtend04)            \
    X(dfExtend05, fExtend05) X(dfExtend06, fExtend06) X(dfExtend07, fExtend07) X(dfExtend08, fExtend08)            \
    X(dfExtend09, fExtend09) X(dfExtend10, fExtend10) X(dfExtend11, fExtend11) X(dfExtend12, fExtend12)            \
    X(dfExtend13, fExtend13) X(dfExtend14, fExtend14) X(dfExtend15, fExtend15) X(dfExtend16, fExtend16)            \
    X(dfExtend17, fExtend17) X(dfExtend18, fExtend18) X(dfExtend19, fExtend19) X(dfExtend20, fExtend20)            \
    X(dfExtend21, fExtend21) X(dfExtend22, fExtend22) X(dfExtend23, fExtend23) X(dfExtend24, fExtend24)            \
    X(dfExtend25, fExtend25) X(dfExtend26, fExtend26) X(dfExtend27, fExtend27) X(dfExtend28, fExtend28)            \
    X(dfExtend29, fExtend29) X(dfExtend30, fExtend30)

class cls_Bus_AssetsStockPro {
public:
    cls_Bus_AssetsStockPro() = default;
    // A record is shared, never copied by accident: CopyAssetRecord copies fields.
    cls_Bus_AssetsStockPro(const cls_Bus_AssetsStockPro&) = delete;
    cls_Bus_AssetsStockPro& operator=(const cls_Bus_AssetsStockPro&) = delete;
    ~cls_Bus_AssetsStockPro();

    QString dfAssetId;
    QString dfAssetName;
    QString dfBarcode;
    QString dfStyleId;
    QString dfStyleName;
    QString dfSerial;
    QString dfBriefDscp;
    Money dfMoney;
    QString dfKeeperId;
    QString dfKeeperName;
    QString dfStoreSiteId;
    QString dfStoreSiteName;
    QString dfDepartId;
    QString dfDepartName;
    QString dfSupply;
    QString dfOrderDate;
    QString dfPurchaseId;
    QString dfPurchaseModeName;
    QString dfPurchaseNo;
    int dfNumber = 1;
    QString dfModSpec;
    QString dfInvoice;
    Money dfRemainPrice;
    double dfFixYears = 0; // service life in years; may be fractional (2.5 years = 30 months)
    int dfMonths = 0;
    double dfRemain = 0;
    Money dfMonthDepreciation;
    Money dfTotalDepreciation;
    QString dfAccountNo;
    QString dfAccountDate;
    QString dfAccount;
    QString dfParentAssetID;
    QString dfAssetType;
    QString dfAssetTypeName;
    int dfService = 0;
    int dfCycDays = 0;
    QString dfUseStatus;
    QString dfStatusFlag;
    QString dfQuitId;
    QString dfQuitName;
    QString dfBudgetYear;
    QString dfStartDepreciationTime;
    QString dfNextDepreciationTime;
    QString dfEndDepreciationTime;
    QString dfQuitDate;
    QString dfDepreciationType;
    QString dfUserId;
    QString dfUserName;
    QString dfDate;
    QString dfRemark;
    QString dfDepreciationEnd;
    double dfDeValue = 0;
    QString dfAddBatchNo;
    cls_Bus_AssetAttach dClsSubProperty;
#define TEMVORA_DECLARE_EXTEND(field, column) QString field;
    TEMVORA_ASSET_EXTEND_FIELDS(TEMVORA_DECLARE_EXTEND)
#undef TEMVORA_DECLARE_EXTEND
    QString dfPropertyRightID;
    QString dfPropertyRightName;
    QString dfoldAssetId;
    QString dfSpecMod;
    QString dfPicture;
    QString dfActiveUserId;
    QString dfActiveUserName;
    QString dfUseOfAssetId;
    QString dfUseOfAssetName;
    QString dfStyleUnit;
    QString dfAssetStatusId;
    QString dfAssetStatusName;
    QString dfManufId;
    QString dfManufName;
    QString dfTradeType;
    Money dfNAV;
    int dfRemainMonth = 0;
    QString dfRuntimeEnvironment;
    QString dfTemperature;
    QString dfRelativeTemperature;
    bool dfIsCheckDevice = false;
    QString dfSupplierId;
    QString dfSupplierName;
    QString dfPicture2;
    QString dfPicture3;
    QString dfPicture4;
    QString dfPicture5;

    // --- by name ------------------------------------------------------------------
    // Whether name (any letter case) is a field.
    static bool HasField(const QString& name);
    // The field's value: QString, double, int or bool; an amount as its exact
    // decimal text ("12345678901234.56"). Invalid for an unknown name.
    QVariant Value(const QString& name) const;
    // Sets the field from a value converted to the field's type: anything into a
    // text field (dates as "yyyy-MM-dd"); into a number field a number, or a text
    // that reads wholly as one (into an amount exactly as its digits read, to
    // the cent); into the flag a Boolean, a number or
    // "True"/"False". False with *error (in the operator's language) for an
    // unknown name or a value the field refuses; the field is then unchanged.
    bool SetValue(const QString& name, const QVariant& value, QString* error = nullptr);

    // Every field but the copy list, in declared order.
    static const std::vector<AssetFieldInfo>& Fields();
    // The five picture fields, slot 1..5.
    QString& PictureField(int slot);
    const QString& PictureField(int slot) const;

    // The picture cache files handed to this record by a load; they are removed
    // when the last holder lets the record go (see PictureCache.h).
    QStringList ownedCacheFiles;
};

using AssetRecordPtr = std::shared_ptr<cls_Bus_AssetsStockPro>;
inline AssetRecordPtr NewAssetRecord() { return std::make_shared<cls_Bus_AssetsStockPro>(); }

} // namespace temvora
