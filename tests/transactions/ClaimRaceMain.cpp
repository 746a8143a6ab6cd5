// A second "workstation" for the claim race tests: saves a lending bill or a
// scrapping bill of one asset against a shared database, started together with
// another such process.
//   temvora-claimrace --sqlite FILE | --pg HOST PORT USER DB
//                     (--lend | --scrap) --asset ID --barcode CODE [--delay-ms N]
// Prints "ready" once connected, then waits for a line on its input before it
// saves. Then prints "ok" or "refused" and the message on the next line; a
// scrapping prints after "ok" whether its claim found the asset lent out.
#include "ClaimRace.h"
#include "HelperProcess.h"
#include "core/Connection.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>

using namespace temvora;

namespace {

void say(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    ConnectionSettings s;
    QString asset, barcode;
    bool scrap = false;
    int delayMs = 0;
    for (int i = 1; i < args.size(); ++i) {
        if (test::TakeDatabaseArgument(args, &i, &s))
            continue;
        const QString a = args[i];
        if (a == QLatin1String("--scrap")) {
            scrap = true;
        } else if (a == QLatin1String("--lend")) {
            scrap = false;
        } else if (a == QLatin1String("--asset") && i + 1 < args.size()) {
            asset = args[++i];
        } else if (a == QLatin1String("--barcode") && i + 1 < args.size()) {
            barcode = args[++i];
        } else if (a == QLatin1String("--delay-ms") && i + 1 < args.size()) {
            delayMs = args[++i].toInt();
        }
    }
    QString error;
    ConnectionPtr conn = Connection::open(s, &error);
    if (!conn) {
        std::fprintf(stderr, "open: %s\n", error.toUtf8().constData());
        return 2;
    }
    say(QStringLiteral("ready"));
    char go[16];
    if (!std::fgets(go, sizeof go, stdin))
        return 3;
    if (delayMs > 0)
        QThread::msleep(ulong(delayMs));

    if (scrap) {
        qint64 lentBefore = -1;
        ScrapSaveOptions o;
        // After the claim, inside the save: a lending that claimed the asset first has committed.
        o.faultHook = [&](size_t) {
            lentBefore = conn->scalar(QStringLiteral("SELECT COUNT(*) FROM tLendReport WHERE fAssetId = ? AND fReturnFlag = 0"),
                                      {asset}).toLongLong();
            return true;
        };
        const ScrapSaveResult r = test::ScrapOneAsset(*conn, asset, barcode, o);
        say(r.ok ? QStringLiteral("ok") : QStringLiteral("refused"));
        say(r.ok ? QString::number(lentBefore) : r.error);
    } else {
        const LendSaveResult r = test::LendOneAsset(*conn, asset, barcode);
        say(r.ok ? QStringLiteral("ok") : QStringLiteral("refused"));
        say(r.ok ? r.lendId : r.error);
    }
    conn->close();
    return 0;
}
