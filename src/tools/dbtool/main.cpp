// temvora-dbtool: the command-line entry of the database tool (DbTool.h).
#include "tools/dbtool/DbTool.h"

#include <QGuiApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    // Asked before anything starts, answered on standard output.
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--version") == 0) {
            std::puts("temvora-dbtool " TEMVORA_VERSION);
            return 0;
        }
        if (qstrcmp(argv[i], "--help") == 0 || qstrcmp(argv[i], "-h") == 0 || (i == 1 && qstrcmp(argv[i], "help") == 0)) {
            std::puts(temvora::dbtool::UsageText().toLocal8Bit().constData());
            return 0;
        }
    }
    // A GUI application without a screen: the sample photos are drawn with
    // their captions, and fonts need one.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    return temvora::dbtool::Run(args, [](const QString& line) {
        std::fprintf(stderr, "temvora-dbtool: %s\n", line.toLocal8Bit().constData());
        std::fflush(stderr);
    });
}
