/*
 * Gives the asset record access to its fields by name, and the copy list its 1-based access. One
 * static table pairs each listed field's name, column and kind with a pointer to the member, and a
 * hash built from it on first use turns a lower-case name into a table position. Value and
 * SetValue both go through find, then pick the conversion by the C++ type of the member, not by
 * its AssetFieldKind. Fields hands out the same table without the member pointers.
 */
#include "register/AssetRecord.h"

#include "core/Globals.h"
#include "core/Messages.h"
#include "core/NumberText.h"
#include "core/Recordset.h"
#include "register/PictureCache.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <cmath>
#include <variant>

namespace temvora {

AssetCopyPtr cls_Bus_AssetAttach::Item(int index) const
{
    // Places count from 1 while the vector counts from 0: with three entries, 1 to 3 map to
    // positions 0 to 2, and 0 or 4 gives nullptr.
    if (index < 1 || index > Count())
        return nullptr;
    return items_[size_t(index - 1)];
}

bool cls_Bus_AssetAttach::Remove(int index)
{
    if (index < 1 || index > Count())
        return false;
    // Entries behind the removed one move up a place, so a loop that removes by index should run
    // from Count down to 1.
    items_.erase(items_.begin() + (index - 1));
    return true;
}

void cls_Bus_AssetAttach::RemoveLast()
{
    // pop_back on an empty vector is undefined, so an empty list is left as it is.
    if (!items_.empty())
        items_.pop_back();
}

namespace {

using R = cls_Bus_AssetsStockPro;
using Member = std::variant<QString R::*, double R::*, Money R::*, int R::*, bool R::*>;

// The member pointer belongs to the class, not to one record, so a single table serves all
// records; it is applied to this in Value and SetValue.
struct Entry {
    AssetFieldInfo info;
    Member member;
};

using K = AssetFieldKind;

// A field declared in the class but not entered here compiles, yet HasField, Value, SetValue and
// Fields do not know it. The vector is built once and never changed, which keeps the pointers find
// returns valid.
const std::vector<Entry>& entries()
{
// The field name is written once and becomes both the text and the member pointer, so the two
// cannot drift apart.
#define F(field, column, kind) Entry{{#field, #column, K::kind}, &R::field}
#define N(field) Entry{{#field, "", K::None}, &R::field}
// Carries its own trailing comma because the extend list puts nothing between its items; for the
// same reason no comma follows that list in the table.
#define E(field, column) F(field, column, Text),
    static const std::vector<Entry> all = {
        F(dfAssetId, fAssetId, Text),
        N(dfAssetName),
        F(dfBarcode, fBarCode, Text),
        F(dfStyleId, fStyleId, Text),
        F(dfStyleName, fStyleName, Joined),
        F(dfSerial, fSerial, Text),
        F(dfBriefDscp, fBriefDscp, Text),
        F(dfMoney, fMoney, Amount),
        F(dfKeeperId, fKeeperId, Text),
        F(dfKeeperName, fKeeperName, Joined),
        F(dfStoreSiteId, fStoreSiteId, Text),
        F(dfStoreSiteName, fStoreSiteName, Joined),
        F(dfDepartId, fDepartId, Text),
        F(dfDepartName, fDepartName, Joined),
        F(dfSupply, fSupply, Text),
        F(dfOrderDate, fOrderDate, Date),
        F(dfPurchaseId, fPurchaseId, Text),
        F(dfPurchaseModeName, fPurchaseModeName, Joined),
        F(dfPurchaseNo, fPurchaseNo, Text),
        F(dfNumber, fNumber, Whole),
        F(dfModSpec, fModSpec, Text),
        F(dfInvoice, fInvoice, Text),
        F(dfRemainPrice, fRemainPrice, Amount),
        F(dfFixYears, fFixYears, Decimal),
        F(dfMonths, fMonths, LoadOnly),
        F(dfRemain, fRemain, Decimal),
        F(dfMonthDepreciation, fMonthDepreciation, Amount),
        F(dfTotalDepreciation, fTotalDepreciation, Amount),
        F(dfAccountNo, fAccountNo, Text),
        F(dfAccountDate, fAccountDate, Date),
        F(dfAccount, fAccount, Text),
        F(dfParentAssetID, fParentAssetID, Text),
        F(dfAssetType, fAssetType, Code),
        N(dfAssetTypeName),
        F(dfService, fService, Whole),
        F(dfCycDays, fCycDays, Whole),
        F(dfUseStatus, fUseStatus, Text),
        N(dfStatusFlag),
        F(dfQuitId, fQuitId, Text),
        F(dfQuitName, fQuitName, Joined),
        F(dfBudgetYear, fBudgetYear, Text),
        N(dfStartDepreciationTime),
        N(dfNextDepreciationTime),
        N(dfEndDepreciationTime),
        F(dfQuitDate, fQuitDate, Date),
        F(dfDepreciationType, fDepreciationType, Text),
        F(dfUserId, fUserId, Text),
        F(dfUserName, fUserName, Text),
        F(dfDate, fDate, Date),
        F(dfRemark, fRemark, Text),
        F(dfDepreciationEnd, fDepreciationEnd, Text),
        F(dfDeValue, fDeValue, Decimal),
        F(dfAddBatchNo, fAddBatchNo, Text),
        TEMVORA_ASSET_EXTEND_FIELDS(E)
        F(dfPropertyRightID, fPropertyRightID, Text),
        F(dfPropertyRightName, fPropertyRightName, Joined),
        F(dfoldAssetId, foldAssetId, Text),
        F(dfSpecMod, fSpecMod, Text),
        F(dfPicture, fPicture, Picture),
        F(dfActiveUserId, fActiveUserId, Text),
        F(dfActiveUserName, fActiveUserName, Joined),
        F(dfUseOfAssetId, fUseOfAssetId, Text),
        F(dfUseOfAssetName, fUseOfAssetName, Joined),
        F(dfStyleUnit, fStyleUnit, Joined),
        F(dfAssetStatusId, fAssetStatusId, Text),
        F(dfAssetStatusName, fAssetStatusName, Joined),
        F(dfManufId, fManufId, Text),
        F(dfManufName, fManufName, Joined),
        F(dfTradeType, fTradeType, Text),
        F(dfNAV, fNAV, Amount),
        F(dfRemainMonth, fRemainMonth, Whole),
        F(dfRuntimeEnvironment, fRuntimeEnvironment, Text),
        F(dfTemperature, fTemperature, Text),
        F(dfRelativeTemperature, fRelativeTemperature, Text),
        F(dfIsCheckDevice, fIsCheckDevice, Flag),
        F(dfSupplierId, fSupplierId, Text),
        F(dfSupplierName, fSupplierName, Joined),
        F(dfPicture2, fPicture2, Picture),
        F(dfPicture3, fPicture3, Picture),
        F(dfPicture4, fPicture4, Picture),
        F(dfPicture5, fPicture5, Picture),
    };
#undef E
#undef N
#undef F
    return all;
}

const QHash<QString, int>& indexByName()
{
    // Holds positions in entries(), with names lowered just as find lowers its argument. Two
    // fields differing only in letter case would collide, and the later one would win.
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        const auto& all = entries();
        for (int i = 0; i < int(all.size()); ++i)
            h.insert(QString::fromLatin1(all[size_t(i)].info.name).toLower(), i);
        return h;
    }();
    return index;
}

const Entry* find(const QString& name)
{
    // Blanks around the name are dropped too, so " dfkeeperID " finds dfKeeperId.
    const auto it = indexByName().constFind(name.trimmed().toLower());
    return it == indexByName().constEnd() ? nullptr : &entries()[size_t(*it)];
}

QString unknownFieldText(const QString& name)
{
    return Tr2("资产记录没有字段 ", "The asset record has no field ") + name;
}

QString refusedText(const QVariant& value)
{
    return Tr2("类型不匹配: ", "Type mismatch: ") + value.toString();
}

// A value as a number for a number field: numbers, Booleans, and texts that read
// wholly as a number. A date counts as no number.
std::optional<double> numberOf(const QVariant& v)
{
    if (IsNumberValue(v))
        return v.toDouble();
    // True counts as -1, not 1: a Boolean true set into dfNumber stores -1. The flag field does
    // not come through here with a Boolean.
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? -1.0 : 0.0;
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString();
        if (IsNumeric(t))
            return LeadingNumber(t);
    }
    return std::nullopt;
}

QString textOf(const QVariant& v)
{
    // Booleans get fixed words, which SetValue can read back into the flag field.
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return Recordset::toText(v);
}

} // namespace

cls_Bus_AssetsStockPro::~cls_Bus_AssetsStockPro()
{
    // Acts only on the paths listed in ownedCacheFiles; a path that stands in a picture field
    // alone is not touched.
    RemoveCacheFiles(ownedCacheFiles);
}

bool cls_Bus_AssetsStockPro::HasField(const QString& name) { return find(name) != nullptr; }

const std::vector<AssetFieldInfo>& cls_Bus_AssetsStockPro::Fields()
{
    static const std::vector<AssetFieldInfo> infos = [] {
        std::vector<AssetFieldInfo> v;
        for (const Entry& e : entries())
            v.push_back(e.info);
        return v;
    }();
    return infos;
}

QVariant cls_Bus_AssetsStockPro::Value(const QString& name) const
{
    const Entry* e = find(name);
    if (!e)
        return QVariant();
    // Amounts are taken out first so that the caller gets text; the general visit below would wrap
    // the Money object itself in the QVariant.
    if (auto m = std::get_if<Money R::*>(&e->member))
        return (this->**m).toString();
    return std::visit([this](auto member) { return QVariant::fromValue(this->*member); }, e->member);
}

bool cls_Bus_AssetsStockPro::SetValue(const QString& name, const QVariant& value, QString* error)
{
    const Entry* e = find(name);
    if (!e) {
        if (error)
            *error = unknownFieldText(name);
        return false;
    }
    // Each branch below checks the value completely before it assigns, so returning through here
    // leaves the field as it was.
    auto refuse = [&] {
        if (error)
            *error = refusedText(value);
        return false;
    };
    // The kind is not consulted, so looked-up names and date fields accept any text here; whether
    // a date text reads as a date is not checked.
    if (auto m = std::get_if<QString R::*>(&e->member)) {
        this->**m = textOf(value);
        return true;
    }
    if (auto m = std::get_if<bool R::*>(&e->member)) {
        if (value.typeId() == QMetaType::Bool || IsNumberValue(value)) {
            this->**m = value.toBool();
            return true;
        }
        // Texts are tried as the two words first, then as a number, where anything but zero is
        // true: "-1" and "2" set the flag, "0" clears it.
        const QString t = value.toString().trimmed();
        if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            this->**m = true;
        else if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            this->**m = false;
        else if (IsNumeric(t))
            this->**m = LeadingNumber(t) != 0;
        else
            return refuse();
        return true;
    }
    if (auto m = std::get_if<Money R::*>(&e->member)) {
        // A text is taken as its digits read, a stored double as the amount it
        // stands for.
        if (value.typeId() == QMetaType::QString) {
            // The text goes straight to Money without passing through a double, which could lose
            // cents in a long amount. Both tests must pass, else the value is refused.
            const std::optional<Money> amount = IsNumeric(value.toString()) ? Money::read(value.toString()) : std::nullopt;
            if (!amount)
                return refuse();
            this->**m = *amount;
            return true;
        }
        // Texts have already returned above, so this handles typed numbers and Booleans; NaN and
        // infinity are refused before the conversion.
        const std::optional<double> n = numberOf(value);
        if (!n || !std::isfinite(*n))
            return refuse();
        this->**m = Money::fromDouble(*n);
        return true;
    }
    // Only double and int members are left from here on, which is why the std::get at the end
    // cannot throw.
    const std::optional<double> n = numberOf(value);
    if (!n || !std::isfinite(*n))
        return refuse();
    if (auto m = std::get_if<double R::*>(&e->member)) {
        this->**m = *n;
        return true;
    }
    // With the default rounding mode 2.5 becomes 2 and 3.5 becomes 4.
    const double whole = std::nearbyint(*n); // halves to the even neighbour
    // Tested after rounding and before the cast, since converting a double outside the range of
    // int is undefined: 2147483647.4 rounds down and fits, 2147483647.5 rounds up and is refused.
    if (whole < -2147483648.0 || whole > 2147483647.0)
        return refuse();
    this->*std::get<int R::*>(e->member) = int(whole);
    return true;
}

QString& cls_Bus_AssetsStockPro::PictureField(int slot)
{
    switch (slot) {
    case 2: return dfPicture2;
    case 3: return dfPicture3;
    case 4: return dfPicture4;
    case 5: return dfPicture5;
    // Slot 1 lands here, and so does every number outside 1 to 5: slot 0 or 6 reads or overwrites
    // the first picture, so callers must keep to the range.
    default: return dfPicture;
    }
}

const QString& cls_Bus_AssetsStockPro::PictureField(int slot) const
{
    // Casting const away is sound because the other overload only picks a member and changes
    // nothing; the result is const again for the caller.
    return const_cast<cls_Bus_AssetsStockPro*>(this)->PictureField(slot);
}

} // namespace temvora
