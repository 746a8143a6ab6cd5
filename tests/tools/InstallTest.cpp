// The installed tree, as the package carries it: installed into a prefix and
// then moved elsewhere, the programs still find their libraries (relative run
// paths, versioned library names, never the build folder), the installed tool
// makes a home from the installed data, and every program has its man page and
// every menu entry a program and an icon of every size.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace installtree {

struct Finished {
    int code = -1;
    QString out;
};

Finished runCommand(const QString& program, const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    Finished r;
    if (p.waitForStarted(10000) && p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit)
        r.code = p.exitCode();
    r.out = QString::fromLocal8Bit(p.readAll());
    return r;
}

// The dynamic section's entries of a kind (RUNPATH, SONAME, NEEDED) of an ELF file.
QStringList dynamic(const QString& file, const QString& kind)
{
    const Finished r = runCommand(QStringLiteral("readelf"), {QStringLiteral("-d"), file});
    QStringList values;
    const QRegularExpression entry(QStringLiteral("\\(%1\\)[^\\[]*\\[([^\\]]*)\\]").arg(kind));
    for (auto it = entry.globalMatch(r.out); it.hasNext();)
        values << it.next().captured(1);
    return values;
}

} // namespace installtree

using namespace installtree;

TEST(Install, TheInstalledTreeRunsWhereverItIsPut)
{
    const QString cmake = QStandardPaths::findExecutable(QStringLiteral("cmake"));
    ASSERT_FALSE(cmake.isEmpty());
    QTemporaryDir dir;
    const Finished installed = runCommand(cmake, {QStringLiteral("--install"), qEnvironmentVariable("TEMVORA_BUILD_DIR"),
                                      QStringLiteral("--prefix"), dir.filePath(QStringLiteral("first/usr"))});
    ASSERT_EQ(installed.code, 0) << installed.out.toStdString();
    // Moved as a whole, as a copied installation is.
    ASSERT_TRUE(QDir().rename(dir.filePath(QStringLiteral("first/usr")), dir.filePath(QStringLiteral("moved"))));
    const QString prefix = dir.filePath(QStringLiteral("moved"));
    const QString build = QDir(qEnvironmentVariable("TEMVORA_BUILD_DIR")).absolutePath();

    const QStringList programs = QDir(prefix + QStringLiteral("/bin")).entryList(QDir::Files);
    EXPECT_EQ(programs, (QStringList{QStringLiteral("Setvane"), QStringLiteral("Temvora"),
                                     QStringLiteral("temvora-dbtool"), QStringLiteral("temvora-terminal-sim")}));
    QStringList libraries;
    for (QDirIterator it(prefix + QStringLiteral("/lib"), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        if (const QString file = it.next(); !QFileInfo(file).isSymLink())
            libraries << file;
    EXPECT_EQ(libraries.size(), 7) << libraries.join(QLatin1Char(' ')).toStdString();
    for (const QString& lib : libraries) {
        SCOPED_TRACE(lib.toStdString());
        // A versioned name the loader finds beside it, and no link name for
        // building against it.
        const QStringList soname = dynamic(lib, QStringLiteral("SONAME"));
        ASSERT_EQ(soname.size(), 1);
        EXPECT_TRUE(soname[0].contains(QRegularExpression(QStringLiteral("^lib\\w+\\.so\\.\\d+$")))) << soname[0].toStdString();
        const QFileInfo named(QFileInfo(lib).absolutePath() + QLatin1Char('/') + soname[0]);
        EXPECT_EQ(named.canonicalFilePath(), QFileInfo(lib).canonicalFilePath());
        EXPECT_FALSE(QFile::exists(QFileInfo(lib).absolutePath() + QLatin1Char('/') + soname[0].section(QLatin1Char('.'), 0, 1)));
    }
    for (const QString& program : programs) {
        SCOPED_TRACE(program.toStdString());
        const QString file = prefix + QStringLiteral("/bin/") + program;
        for (const QString& path : dynamic(file, QStringLiteral("RUNPATH")) + dynamic(file, QStringLiteral("RPATH"))) {
            EXPECT_TRUE(path.startsWith(QStringLiteral("$ORIGIN/"))) << path.toStdString();
            EXPECT_FALSE(path.contains(build)) << path.toStdString();
        }
        // The loader finds every library in the moved tree.
        const Finished ldd = runCommand(QStringLiteral("ldd"), {file});
        EXPECT_FALSE(ldd.out.contains(QStringLiteral("not found"))) << ldd.out.toStdString();
        EXPECT_FALSE(ldd.out.contains(build)) << ldd.out.toStdString();
        const Finished version = runCommand(file, {QStringLiteral("--version")});
        EXPECT_EQ(version.code, 0) << version.out.toStdString();
        EXPECT_TRUE(QFile::exists(prefix + QStringLiteral("/share/man/man1/") + program + QStringLiteral(".1.gz")));
    }

    // The menu entries: a program of the tree, an icon at every size of the theme.
    const QStringList entries =
        QDir(prefix + QStringLiteral("/share/applications")).entryList({QStringLiteral("*.desktop")});
    EXPECT_EQ(entries.size(), 2);
    for (const QString& entry : entries) {
        SCOPED_TRACE(entry.toStdString());
        QSettings desktop(prefix + QStringLiteral("/share/applications/") + entry, QSettings::IniFormat);
        desktop.beginGroup(QStringLiteral("Desktop Entry"));
        EXPECT_TRUE(programs.contains(desktop.value(QStringLiteral("Exec")).toString()));
        EXPECT_EQ(desktop.value(QStringLiteral("StartupWMClass")).toString(), desktop.value(QStringLiteral("Exec")).toString());
        const QString icon = desktop.value(QStringLiteral("Icon")).toString();
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            const QString png = QStringLiteral("%1/share/icons/hicolor/%2x%2/apps/%3.png").arg(prefix).arg(size).arg(icon);
            EXPECT_EQ(QImage(png).size(), QSize(size, size)) << png.toStdString();
        }
        EXPECT_TRUE(QFile::exists(QStringLiteral("%1/share/icons/hicolor/scalable/apps/%2.svg").arg(prefix, icon)));
    }

    // The installed tool makes a home from the installed data alone.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("TEMVORA_SOURCE_DIR"));
    env.remove(QStringLiteral("TEMVORA_DATA_DIR"));
    const QString home = dir.filePath(QStringLiteral("home"));
    const Finished made = runCommand(prefix + QStringLiteral("/bin/temvora-dbtool"), {QStringLiteral("home"), home}, env);
    ASSERT_EQ(made.code, 0) << made.out.toStdString();
    for (const char* file : {"BarCode.INI", "PrinterSelect.ini", "help/index.html", "templates/AssetSample1.2.xlsx",
                             "database/QorDemo.dat", "sql/insert_TStyle_Standard.sql"})
        EXPECT_TRUE(QFile::exists(home + QLatin1Char('/') + QLatin1String(file))) << file;
    // The national-standard scripts ship beside the rest of the data.
    EXPECT_TRUE(QFile::exists(prefix + QStringLiteral("/share/temvora/sql/insert_TStyleExtendDscp_Standard.sql")));
}
