// temvora-dbtool: the command-line entry of the database tool (DbTool.h).
#include "tools/dbtool/DbTool.h"

#include <QGuiApplication>
#include <cstdio>

int main(int argc, char** argv)
{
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
