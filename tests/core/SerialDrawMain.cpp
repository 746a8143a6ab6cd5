// A second "workstation" for the concurrency tests: draws numbers or barcodes
// from a database and prints one per line; or, with --hold, opens it, reads it
// once, prints "held" and keeps it open until it is killed. --fsuid gives the
// user whose rights the files are opened with (a root test as another user).
//   temvora-serialdraw --sqlite FILE | --pg HOST PORT USER DB
//                      (--key KEY | --barcode STYLEID [--standard]) --count N
//   temvora-serialdraw --sqlite FILE --hold [--fsuid UID]
#include "HelperProcess.h"
#include "core/Connection.h"
#include "core/SerialNumbers.h"

#include <QCoreApplication>
#include <cstdio>
#include <sys/fsuid.h>
#include <unistd.h>

using namespace temvora;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    ConnectionSettings s;
    QString key, style;
    bool standard = false;
    bool hold = false;
    int count = 0;
    for (int i = 1; i < args.size(); ++i) {
        if (test::TakeDatabaseArgument(args, &i, &s))
            continue;
        const QString a = args[i];
        if (a == QLatin1String("--key") && i + 1 < args.size()) {
            key = args[++i];
        } else if (a == QLatin1String("--barcode") && i + 1 < args.size()) {
            style = args[++i];
        } else if (a == QLatin1String("--standard")) {
            standard = true;
        } else if (a == QLatin1String("--count") && i + 1 < args.size()) {
            count = args[++i].toInt();
        } else if (a == QLatin1String("--hold")) {
            hold = true;
        } else if (a == QLatin1String("--fsuid") && i + 1 < args.size()) {
            ::setfsuid(uid_t(args[++i].toUInt()));
        }
    }
    QString error;
    ConnectionPtr conn = Connection::open(s, &error);
    if (!conn) {
        std::fprintf(stderr, "open: %s\n", error.toUtf8().constData());
        return 2;
    }
    if (hold) {
        if (!conn->scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")).isValid()) {
            std::fprintf(stderr, "read: %s\n", conn->lastError().toUtf8().constData());
            return 3;
        }
        std::printf("held\n");
        std::fflush(stdout);
        for (;;)
            ::pause();
    }
    for (int i = 0; i < count; ++i) {
        const QString n = key.isEmpty() ? GetNextBarcode(*conn, style, standard ? QStringLiteral("STANDARD") : QString(), &error)
                                        : GetNextSerialNo(*conn, key, true, &error);
        if (n.isEmpty()) {
            std::fprintf(stderr, "draw: %s\n", error.toUtf8().constData());
            return 3;
        }
        std::printf("%s\n", n.toUtf8().constData());
    }
    std::fflush(stdout);
    return 0;
}
