// The comparison of rows and scans, and the proposal (see the header).
#include "terminal/StockCheckCompare.h"

#include <QHash>

namespace temvora {

namespace {

// The first scan of each barcode, in an open-addressing table of 8-byte slots
// (the barcode's hash and the scan's position): a probe reads one slot and, on a
// matching hash, the scan it names, so large files stay within the caches.
class ScanIndex {
public:
    static constexpr size_t npos = size_t(-1);

    explicit ScanIndex(const std::vector<StockScan>& scans) : scans_(scans), first_(scans.size(), 0)
    {
        size_t capacity = 16;
        while (capacity < scans.size() * 2)
            capacity <<= 1;
        mask_ = capacity - 1;
        slots_.assign(capacity, Slot{0, Empty});
        for (size_t i = 0; i < scans.size(); ++i) {
            const size_t h = qHash(scans[i].barcode, 0);
            size_t s = h & mask_;
            for (;; s = (s + 1) & mask_) {
                const Slot& slot = slots_[s];
                if (slot.pos == Empty || (slot.hash == quint32(h) && scans_[slot.pos].barcode == scans[i].barcode))
                    break;
            }
            if (slots_[s].pos == Empty) {
                slots_[s] = Slot{quint32(h), quint32(i)};
                first_[i] = 1;
            }
        }
    }

    size_t find(const QString& barcode) const
    {
        const size_t h = qHash(barcode, 0);
        for (size_t s = h & mask_;; s = (s + 1) & mask_) {
            const Slot& slot = slots_[s];
            if (slot.pos == Empty)
                return npos;
            if (slot.hash == quint32(h) && scans_[slot.pos].barcode == barcode)
                return slot.pos;
        }
    }
    bool isFirst(size_t i) const { return first_[i] != 0; }

private:
    static constexpr quint32 Empty = quint32(-1);
    struct Slot {
        quint32 hash;
        quint32 pos;
    };
    const std::vector<StockScan>& scans_;
    std::vector<char> first_;
    std::vector<Slot> slots_;
    size_t mask_ = 0;
};

} // namespace

QString StockStatusWord(const QString& code)
{
    if (code == StockCode::Normal)
        return QStringLiteral("正常");
    if (code == StockCode::Missing)
        return QStringLiteral("缺失");
    if (code == StockCode::Surplus)
        return QStringLiteral("more");
    return QString();
}

QString StockDisposeWord(const QString& code)
{
    if (code == StockCode::DisposeTransfer)
        return QStringLiteral("转移");
    if (code == StockCode::DisposeScrap)
        return QStringLiteral("报废");
    return QString();
}

QString StockResultWord(const QString& code)
{
    if (code == StockCode::ResultNormal)
        return QStringLiteral("正常");
    if (code == StockCode::ResultTransferred)
        return QStringLiteral("已转移");
    if (code == StockCode::ResultScrapped)
        return QStringLiteral("已报废");
    return QString();
}

StockCheckComparison CompareStockCheck(std::vector<StockCheckRow>& rows, const std::vector<StockScan>& scans,
                                       const StockSiteIndex& sites)
{
    StockCheckComparison out;
    const ScanIndex firstScan(scans);
    std::vector<char> claimed(scans.size(), 0);

    for (StockCheckRow& row : rows) {
        const QString barcode = row.barcode.trimmed();
        if (barcode.isEmpty())
            continue;
        const size_t hit = firstScan.find(barcode);
        if (hit != ScanIndex::npos)
            claimed[hit] = 1; // part of the check: never surplus
        if (row.status == StockCode::Surplus)
            continue;
        if (hit != ScanIndex::npos) {
            const StockScan& scan = scans[hit];
            row.status = StockCode::Normal;
            row.storeSiteNoActual = scan.siteNo;
            row.checkMemo = scan.memo;
            // A reading that names no site says the asset is there, not that it
            // moved: it is found where the book has it.
            if (scan.siteNo.trimmed().isEmpty() || row.storeSiteNoTheory == row.storeSiteNoActual) {
                row.storeSiteNameActual = row.storeSiteNameTheory;
                row.storeSiteNoActual = row.storeSiteNoTheory;
                row.storeIdActual = row.storeIdTheory;
            } else {
                const auto site = sites.constFind(scan.siteNo);
                if (site != sites.constEnd()) {
                    row.storeIdActual = site->id;
                    row.storeSiteNameActual = site->name;
                }
            }
            ++out.found;
        } else if (row.storeSiteNoActual.isEmpty()) {
            row.status = StockCode::Missing;
            row.storeSiteNoActual.clear();
            row.storeSiteNameActual.clear();
            ++out.missing;
        }
    }

    for (size_t i = 0; i < scans.size(); ++i)
        if (!claimed[i] && firstScan.isFirst(i))
            out.unmatched.push_back(scans[i]);
    return out;
}

StockCheckRow MakeSurplusRow(const QString& checkId, const StockScan& scan, const StockAssetInfo& asset,
                             const StockSiteIndex& sites)
{
    StockCheckRow row;
    row.checkId = checkId;
    row.assetId = asset.assetId;
    row.barcode = asset.barcode;
    row.modSpec = asset.modSpec;
    row.checkMemo = scan.memo;
    row.status = StockCode::Surplus;
    row.storeSiteNoActual = scan.siteNo;
    const auto site = sites.constFind(scan.siteNo);
    if (site != sites.constEnd()) {
        row.storeIdTheory = row.storeIdActual = site->id;
        row.storeSiteNoTheory = site->no;
        row.storeSiteNameTheory = row.storeSiteNameActual = site->name;
    }
    return row;
}

void ProposeStockCheckDisposal(std::vector<StockCheckRow>& rows)
{
    for (StockCheckRow& row : rows) {
        if (row.status == StockCode::Missing)
            row.checkDispose = StockCode::DisposeScrap;
        else if (row.status == StockCode::Surplus)
            continue;
        else if (row.storeIdActual != row.storeIdTheory)
            row.checkDispose = StockCode::DisposeTransfer;
        else
            row.checkDispose = StockCode::DisposeNone;
    }
}

} // namespace temvora
