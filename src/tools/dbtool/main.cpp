// temvora-dbtool: the command-line entry of the database tool (DbTool.h).
#include "tools/dbtool/DbTool.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    return temvora::dbtool::Run(args, [](const QString& line) {
        std::fprintf(stderr, "temvora-dbtool: %s\n", line.toLocal8Bit().constData());
        std::fflush(stderr);
    });
}
