// The comparison of rows and scans, and the proposal (see the header).
#include "terminal/StockCheckCompare.h"

#include "core/ChunkStore.h"

#include <QHash>

namespace temvora {

namespace {

// A million rows and scans are far larger than the processor's caches: each
// loop below asks memory for what it will read some steps ahead (the item's own
// bytes, then the texts they point to, then the barcode's slot), kAhead items
// apart, so the reads overlap instead of each waiting for memory on its own.
constexpr size_t kAhead = 16;

// The bytes from first up to (not including) end.
void prefetchBytes(const void* first, const void* end)
{
    const char* const begin = static_cast<const char*>(first);
    const size_t n = size_t(static_cast<const char*>(end) - begin);
    for (size_t at = 0; at < n; at += 64)
        __builtin_prefetch(begin + at);
    __builtin_prefetch(begin + n - 1);
}

// The shared header of a text, which a copy counts up with a locked instruction
// (one that waits for its memory and holds back every load behind it); the
// characters follow it.
void prefetchText(const QString& text)
{
    __builtin_prefetch(const_cast<QString&>(text).data_ptr().d_ptr(), 1);
}

// The first scan of each barcode, in an open-addressing table of 8-byte slots
// (the barcode's hash and the scan's position): a probe reads one slot and, on a
// matching hash, the scan it names, so large files stay within the caches. The
// slots are on huge pages from 2 MiB on, so a probe costs no page-table walk.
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
        const size_t n = scans.size();
        for (size_t i = 0; i < n && i < 3 * kAhead; ++i)
            prefetchBytes(&scans[i], &scans[i] + 1);
        for (size_t i = 0; i < n && i < 2 * kAhead; ++i)
            prefetchText(scans[i].barcode);
        size_t ahead[kAhead];
        for (size_t i = 0; i < n && i < kAhead; ++i)
            ahead[i] = prefetched(scans[i].barcode);
        for (size_t i = 0; i < n; ++i) {
            const size_t h = ahead[i % kAhead];
            if (i + 3 * kAhead < n)
                prefetchBytes(&scans[i + 3 * kAhead], &scans[i + 3 * kAhead] + 1);
            if (i + 2 * kAhead < n)
                prefetchText(scans[i + 2 * kAhead].barcode);
            if (i + kAhead < n)
                ahead[i % kAhead] = prefetched(scans[i + kAhead].barcode);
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

    // The barcode's hash, its slot (and the next, where a probe goes on) asked of
    // memory ahead of the find that uses it.
    size_t prefetched(QStringView barcode) const
    {
        const size_t h = qHash(barcode, 0);
        __builtin_prefetch(&slots_[h & mask_]);
        __builtin_prefetch(&slots_[(h + 1) & mask_]);
        return h;
    }

    // h is the barcode's hash, as prefetched() gave it.
    size_t find(QStringView barcode, size_t h) const
    {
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
    std::vector<Slot, LargeTableAllocator<Slot>> slots_;
    size_t mask_ = 0;
};

// The barcode a row is matched by: its text without surrounding blanks.
QStringView matchedBarcode(const StockCheckRow& row)
{
    return QStringView(row.barcode).trimmed();
}

// The members of a row that the comparison reads or sets (barcode to memo).
void prefetchCompared(const StockCheckRow& row)
{
    prefetchBytes(&row.barcode, &row.checkMemo + 1);
}

// The members of a row that the proposal reads or sets (status to proposal).
void prefetchProposed(const StockCheckRow& row)
{
    prefetchBytes(&row.status, &row.checkDispose + 1);
}

// The texts of a row that its look-up reads and a find copies.
void prefetchTexts(const StockCheckRow& row)
{
    prefetchText(row.barcode);
    prefetchText(row.storeIdTheory);
    prefetchText(row.storeSiteNoTheory);
    prefetchText(row.storeSiteNameTheory);
}

// The texts a proposal reads or replaces.
void prefetchProposalTexts(const StockCheckRow& row)
{
    prefetchText(row.status);
    prefetchText(row.storeIdActual);
    prefetchText(row.storeIdTheory);
    prefetchText(row.checkDispose);
}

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

    const size_t n = rows.size();
    for (size_t i = 0; i < n && i < 3 * kAhead; ++i)
        prefetchCompared(rows[i]);
    for (size_t i = 0; i < n && i < 2 * kAhead; ++i)
        prefetchTexts(rows[i]);
    size_t ahead[kAhead];
    for (size_t i = 0; i < n && i < kAhead; ++i)
        ahead[i] = firstScan.prefetched(matchedBarcode(rows[i]));
    for (size_t i = 0; i < n; ++i) {
        StockCheckRow& row = rows[i];
        const size_t h = ahead[i % kAhead];
        if (i + 3 * kAhead < n)
            prefetchCompared(rows[i + 3 * kAhead]);
        if (i + 2 * kAhead < n)
            prefetchTexts(rows[i + 2 * kAhead]);
        if (i + kAhead < n)
            ahead[i % kAhead] = firstScan.prefetched(matchedBarcode(rows[i + kAhead]));
        const QStringView barcode = matchedBarcode(row);
        if (barcode.isEmpty())
            continue;
        const size_t hit = firstScan.find(barcode, h);
        if (hit != ScanIndex::npos)
            claimed[hit] = 1; // part of the check: never surplus
        if (row.status == StockCode::Surplus)
            continue;
        if (hit != ScanIndex::npos) {
            const StockScan& scan = scans[hit];
            row.status = StockCode::Normal;
            row.checkMemo = scan.memo;
            // A reading that names no site says the asset is there, not that it
            // moved: it is found where the book has it.
            if (QStringView(scan.siteNo).trimmed().isEmpty() || row.storeSiteNoTheory == scan.siteNo) {
                row.storeSiteNameActual = row.storeSiteNameTheory;
                row.storeSiteNoActual = row.storeSiteNoTheory;
                row.storeIdActual = row.storeIdTheory;
            } else {
                row.storeSiteNoActual = scan.siteNo;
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

    // Counted first so the list is made once at its size, not regrown through
    // fresh memory as it fills.
    size_t unmatched = 0;
    for (size_t i = 0; i < scans.size(); ++i)
        unmatched += !claimed[i] && firstScan.isFirst(i);
    out.unmatched.reserve(unmatched);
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
    // Read ahead as the comparison does: the row's bytes, then the site ids
    // compared (and the status and proposal texts they replace).
    const size_t n = rows.size();
    for (size_t i = 0; i < n && i < 2 * kAhead; ++i)
        prefetchProposed(rows[i]);
    for (size_t i = 0; i < n && i < kAhead; ++i)
        prefetchProposalTexts(rows[i]);
    for (size_t i = 0; i < n; ++i) {
        StockCheckRow& row = rows[i];
        if (i + 2 * kAhead < n)
            prefetchProposed(rows[i + 2 * kAhead]);
        if (i + kAhead < n)
            prefetchProposalTexts(rows[i + kAhead]);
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
