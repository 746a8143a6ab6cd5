// The monthly depreciation run without a window: which month may be run, the
// calculation of one month for the whole register into a list of lines (what each
// asset is charged and its accumulated depreciation after the month), and the
// posting of that month in one locked transaction that writes the month, one
// tBalance row per asset and the advanced asset columns with a few set-based
// statements. The run form shows the lines and posts them; tests and benchmarks
// drive the same class on any connection.
//
// The rules, one SQL text for the calculation and the posting:
//   - an asset is due in month P when its next month is P, it is not scrapped
//     before P (fQuitDate on or after the first day of P), and on the months basis
//     its depreciation has not ended, on the net-value basis its fNAV is above 0;
//   - it is charged its stored monthly amount, but on the months basis never
//     more than what is left of its depreciable value ((1 - rate) x value) after
//     its accumulated depreciation, on the net-value basis never more than its
//     fNAV, and on either never more than a positive fNAV; the last month of its
//     life (the month whose posting sets its end mark) takes all that is left,
//     more or less than the monthly amount, so that the charges of a life add up
//     to its depreciable value and no month after it charges anything;
//   - an asset whose accumulated depreciation is 0 or empty and that was booked
//     two or more months before P first receives the months between its booking
//     and P (at most its life in months, never more than its depreciable value,
//     and all of it for a whole life): the back-fill, which the calculation
//     shows and only the posting writes; its months left become at most what
//     its life has left from P; an asset whose net value is still its entry
//     value has the back-fill taken from that net value too, so that
//     accumulated and net value add up to the depreciable value, and is charged
//     in P from what is then left; one given its whole life so has its end
//     mark set with it and is past its life in P;
//   - the posting advances every charged asset by one month (next month, total,
//     fNAV and months left when above 0, the end mark once its end month is
//     reached) from the values stored in the register.
#pragma once

#include "core/Connection.h"
#include "core/Fixed.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <vector>

namespace temvora {

class SpreadModel;

// Off: the months basis; on (the setting "UseNAV"): the net-value basis.
enum class DepreciationBasis { Months, NetValue };

// What one asset is charged in the month.
struct DepreciationLine {
    QString assetId;
    Money openingTotal; // accumulated before the month, a back-fill included
    Money charge;       // the amount charged for the month
    Money closingTotal() const { return openingTotal + charge; }
};

// Whether a month may be run: the last posted month L and the month to post next
// N; a month P may be run when L < P <= N (an empty L bounds nothing).
struct MonthStatus {
    enum Kind { Open, AlreadyPosted, NotYetDue, Failed } kind = Failed;
    QString last;  // L, "" before the first posting
    QString next;  // N
    QString error; // Failed: the description
};
MonthStatus CheckDepreciationMonth(Connection& conn, const QString& period);

struct DepreciationPostResult {
    enum Kind {
        Posted,        // committed
        NothingToPost, // no line: nothing written, the month stays open
        AlreadyPosted, // the month was posted meanwhile (this or another workstation)
        NotYetDue,     // the month is no longer the one to post (status.next says which)
        Changed,       // the register no longer gives the calculated lines: calculate again
        Failed,        // a database failure: everything rolled back
    } kind = Failed;
    MonthStatus status; // AlreadyPosted, NotYetDue
    QString error;      // Failed, Changed: the description to show
};

class DepreciationRun {
public:
    DepreciationRun(Connection& conn, DepreciationBasis basis);

    // Calculates month P ("yyyy-mm"); writes nothing. With a sheet (the grid laid
    // out from "RS05000019") the rows are shown there as they are read, each
    // value in the column of its id (dfMonth, dfAssetId, dfModSpec, dfBarcode,
    // dfSerial, dfMoney, dfMonths, dfRemain, dfMonthDepreciation,
    // dfTotalDepreciation; a column of another id stays empty), replacing the
    // sheet's rows. False with *error when the register cannot be read (no
    // lines then).
    bool calculate(const QString& period, QString* error = nullptr, SpreadModel* sheet = nullptr);

    const QString& period() const { return period_; }
    // The lines of the calculation in the order read. They are kept packed (a
    // month of a large register holds a line per asset, and a string each would
    // be most of what the run allocates); line() and lines() build them.
    int lineCount() const { return int(lines_.size()); }
    DepreciationLine line(int i) const;
    std::vector<DepreciationLine> lines() const;
    Money totalCharge() const;

    // Posts the calculated month for the operator: locks the month ledger,
    // checks the month again, writes the month, the back-fill of every asset
    // that takes one, the month's rows and the asset columns, checks that the
    // register gave the calculated lines, and commits. Anything but Posted leaves
    // the database as it was.
    DepreciationPostResult post(const QString& userId, const QString& userName);

private:
    Connection& conn_;
    DepreciationBasis basis_;
    // One calculated line as kept: its asset id is bytes [idStart, idStart +
    // idSize) of lineIds_, in UTF-8 as read.
    struct KeptLine {
        Money charge;
        Money closingTotal;
        qint32 idStart = 0;
        qint32 idSize = 0;
    };
    void addLine(QByteArrayView assetId, Money charge, Money closingTotal);
    void clearLines();

    QString period_;
    std::vector<KeptLine> lines_;
    QByteArray lineIds_;
};

} // namespace temvora
