// The asset cards at scale, on SQLite and (when a server is named) PostgreSQL:
// 1,000 ordinary card sheets (no photo) laid out against reading their rows raw,
// with the PDF time per page, and 1,000 national-standard cards drawn against
// the raw reads each card needs (class path, top head, class row, photo,
// extension attributes).
#include "BenchRun.h"

#include "assets/cards/CardPrintouts.h"
#include "assets/cards/mod_AssetCardStandard.h"
#include "core/Connection.h"
#include "core/Globals.h"
#include "grid/SpreadModel.h"
#include "grid/SpreadPageRenderer.h"

#include <QSqlQuery>
#include <QTemporaryDir>

using namespace temvora;
using namespace temvora::bench;

namespace {

// The register holds five times the 1,000 rows a pass reads, so the limit in thousandCardsSql
// really cuts the result.
constexpr int kAssets = 5000;
constexpr int kRecords = 1000;

// Sorting by fAssetId before the limit applies makes the cases here work on the same first 1,000
// assets; without the order an engine could hand each case different rows. The dialect supplies
// the limit clause, which has to stay at the end of the statement.
QString thousandCardsSql(Connection& conn)
{
    return QStringLiteral("SELECT * FROM v_AssetsStock ORDER BY fAssetId") + conn.dialect().limit(kRecords);
}

// The query runs inside the timed loop because rawRows times it too; moving it out would leave the
// ratio comparing layout alone with reading. One sheet is reused for the rows of a pass, and the
// first card that fails ends the case.
void ordinaryCards(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = MainRegister(state, engine, kAssets);
    if (!conn)
        return;
    for (auto _ : state) {
        Recordset rows = conn->query(thousandCardsSql(*conn));
        SpreadModel sheet;
        QString error;
        for (rows.moveFirst(); !rows.eof(); rows.moveNext())
            if (!BuildOrdinaryCardSheet(sheet, rows, false, false, &error)) {
                Fail(state, error);
                return;
            }
    }
}

void rawRows(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = MainRegister(state, engine, kAssets);
    if (!conn)
        return;
    for (auto _ : state)
        if (!ReadRawQuery(state, *conn, thousandCardsSql(*conn), kRecords))
            return;
}

// Query and layout happen before the loop, so a pass times only the printing of one finished card.
// Each pass prints to the same file name in a temporary directory, which Qt removes when the
// function returns.
void ordinaryCardPdfPage(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = MainRegister(state, engine, kAssets);
    if (!conn)
        return;
    Recordset rows = conn->query(thousandCardsSql(*conn));
    SpreadModel sheet;
    QString error;
    BuildOrdinaryCardSheet(sheet, rows, false, false, &error);
    QTemporaryDir dir;
    for (auto _ : state)
        if (!SpreadPageRenderer::printToPdf(sheet, dir.filePath(QStringLiteral("card.pdf")), &error)) {
            Fail(state, error);
            return;
        }
}

// Unlike ordinaryCards, the rows are fetched once outside the timing. standardCardReadsRaw does
// the same, so the two differ only in the work done per card.
void standardCards(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = MainRegister(state, engine, kAssets);
    if (!conn)
        return;
    Recordset rows = conn->query(thousandCardsSql(*conn));
    SpreadModel sheet;
    int drawn = 0;
    for (auto _ : state) {
        // Reset in each pass so that the counter reports the cards of one pass: 1,000 after ten
        // passes, not 10,000.
        drawn = 0;
        for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
            QString name, message, error;
            int type = GetStandardCategory(rows.trimmed(QStringLiteral("fStyleID")),
                                           rows.trimmed(QStringLiteral("fBarCode")), name, &message);
            if (type == 99)
                type = 2; // the register's own classes: drawn as equipment
            if (!BuildStandardCard(sheet, rows, type, &error)) {
                Fail(state, error);
                return;
            }
            ++drawn;
        }
    }
    state.counters["cards"] = drawn;
}

void standardCardReadsRaw(benchmark::State& state, Engine engine)
{
    ConnectionPtr conn = MainRegister(state, engine, kAssets);
    if (!conn)
        return;
    Recordset rows = conn->query(thousandCardsSql(*conn));
    // Steps through the whole result, since a statement that is merely started may not have
    // fetched its rows. DoNotOptimize keeps the compiler from dropping the value that is read and
    // then ignored.
    auto readAll = [](QSqlQuery& q) {
        while (q.next())
            benchmark::DoNotOptimize(q.value(0));
        return true;
    };
    // Three statements read the same tStyle row on purpose, as the card needs path, head and class
    // row separately. Joining them would make the baseline cheaper and tighten the limit of 3 set
    // at registration.
    const QString path = QStringLiteral("SELECT fParentIDPath FROM tStyle WHERE fStyleID = ?");
    const QString head = QStringLiteral("SELECT fBarCodeHead FROM tStyle WHERE fStyleID = ?");
    const QString cls = QStringLiteral("SELECT fBarCodeHead, fUnit FROM tStyle WHERE fStyleID = ?");
    const QString picture = QStringLiteral("SELECT fPicture FROM tAssetsStock WHERE fAssetId = ?");
    const QString extend = QStringLiteral("SELECT fExtendDscp, fExtendVal FROM tStyleExtendDscp WHERE fStyleId = ?");
    for (auto _ : state) {
        for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
            const QVariantList style{rows.trimmed(QStringLiteral("fStyleID"))};
            // Five statements for each asset, so 1,000 rows make 5,000 selects a pass. The chain
            // stops at the first one that fails, and the connection then supplies the error.
            if (!conn->select(path, style, readAll) || !conn->select(head, style, readAll)
                || !conn->select(cls, style, readAll)
                || !conn->select(picture, {rows.trimmed(QStringLiteral("fAssetId"))}, readAll)
                || !conn->select(extend, style, readAll)) {
                Fail(state, *conn);
                return;
            }
        }
    }
}

} // namespace

// Each baseline is registered first because Within needs the Cases it returns. The PDF case has no
// raw counterpart and so no limit.
void temvora::bench::RegisterBenchmarks()
{
    const Cases raw = OnEachEngine("OrdinaryCards_1000_raw_rows", rawRows);
    OnEachEngine("OrdinaryCards_1000_build", ordinaryCards).Within(raw, 2);
    OnEachEngine("OrdinaryCard_pdf_page", ordinaryCardPdfPage);
    const Cases rawReads = OnEachEngine("StandardCards_1000_raw_reads", standardCardReadsRaw);
    OnEachEngine("StandardCards_1000_draw", standardCards).Within(rawReads, 3);
}
