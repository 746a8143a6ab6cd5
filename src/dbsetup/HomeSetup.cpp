// Making application homes (HomeSetup.h).
#include "dbsetup/HomeSetup.h"

#include "core/AppPaths.h"
#include "core/ConfigFiles.h"
#include "core/IniFile.h"
#include "dbsetup/DbSetup.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifndef TEMVORA_DATA_FROM_BIN
// Must stay a string literal, since InstalledDataFolder joins it to "/" at compile time. It is
// taken relative to the executable's folder, so /usr/bin gives /usr/share/temvora.
#define TEMVORA_DATA_FROM_BIN "../share/temvora"
#endif

namespace temvora::dbsetup {

namespace {

using Say = std::function<void(const QString&)>;

void tell(const Say& say, const QString& line)
{
    // Calling an empty std::function throws, and the progress callback is optional.
    if (say)
        say(line);
}

// setPermissions replaces the whole set, so rights of group and others are dropped. The result is
// not checked.
void ownerOnly(const QString& path, bool folder)
{
    QFileDevice::Permissions p = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Without the execute bit even the owner could not enter the folder.
    if (folder)
        p |= QFileDevice::ExeOwner;
    QFile::setPermissions(path, p);
}

// Copies the shipped files of source into home, keeping files that are already
// there unless replace.
bool copyShippedFiles(const QString& source, const QString& home, bool replace, const Say& say, QString* error)
{
    // A missing source is reported but counts as success, so PrepareHome goes on to the folders
    // and databases. EnsureUserHome therefore checks for the shipped BarCode.INI beforehand.
    if (!QFileInfo(source).isDir()) {
        tell(say, QStringLiteral("no shipped files in %1").arg(source));
        return true;
    }
    QDirIterator it(source, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString relative = QDir(source).relativeFilePath(from);
        // The test runs on the relative path, so a dot folder above source does not exclude
        // everything. "images/.keep" is skipped, "images/a.b.png" is copied.
        if (relative.startsWith(QLatin1Char('.')) || relative.contains(QLatin1String("/.")))
            continue; // repository files, not part of the home
        const QString to = home + QLatin1Char('/') + relative;
        if (QFileInfo::exists(to) && !replace) {
            tell(say, QStringLiteral("kept %1").arg(relative));
            continue;
        }
        const QString folder = QFileInfo(to).absolutePath();
        if (!QFileInfo(folder).isDir()) {
            if (!QDir().mkpath(folder)) {
                *error = QStringLiteral("cannot create %1").arg(folder);
                return false;
            }
            ownerOnly(folder, true);
        }
        // QFile::copy refuses to overwrite, so a file being replaced has to go first. If the
        // removal fails, the copy fails too and reports it.
        QFile::remove(to);
        if (!QFile::copy(from, to)) {
            *error = QStringLiteral("cannot copy %1 to %2").arg(from, to);
            return false;
        }
        // QFile::copy carries over the source's permissions. A file from read-only installed data
        // would stay unwritable, and PrepareHome may still have to write to BarCode.INI.
        ownerOnly(to, false);
        tell(say, QStringLiteral("copied %1").arg(relative));
    }
    return true;
}

// Moves what staging holds into home, leaving what home has already; BarCode.INI
// comes last, since its presence is what makes a home.
bool moveInto(const QString& staging, const QString& home, QString* error)
{
    // Top-level entries are the unit of the move: a folder travels with all its contents in one
    // rename, and one that home already has is kept as it is, not merged.
    QStringList entries = QDir(staging).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    entries.removeAll(BarCodeIniName);
    entries << BarCodeIniName;
    for (const QString& name : entries) {
        const QString from = staging + QLatin1Char('/') + name, to = home + QLatin1Char('/') + name;
        // BarCode.INI was appended without looking whether staging holds it, so a missing source
        // is passed over here.
        if (!QFileInfo::exists(from) || QFileInfo::exists(to))
            continue;
        if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
            *error = QStringLiteral("cannot move %1 to %2: %3").arg(from, to, QString::fromLocal8Bit(std::strerror(errno)));
            return false;
        }
    }
    return true;
}

} // namespace

// The steps stop at the first failure and leave what was made so far. A second run without replace
// keeps the files and databases already there and adds the rest. error is written without a null
// test, so it must be valid.
bool PrepareHome(const QString& dir, const HomeOptions& options, QString* error)
{
    const Say& say = options.say;
    if (!QDir().mkpath(dir)) {
        *error = QStringLiteral("cannot create %1").arg(dir);
        return false;
    }
    ownerOnly(dir, true);
    if (!copyShippedFiles(options.shipped, dir, options.replace, say, error))
        return false;
    // A BarCode.INI kept from an earlier home may name no help file yet: it gets
    // the shipped one's, so the help just installed opens from the menu.
    const QString ini = dir + QLatin1Char('/') + BarCodeIniName;
    const QString help =
        ReadIniString(IniTools::Section, IniTools::HelpFile, QDir(options.shipped).filePath(BarCodeIniName));
    // An entry that already names a help file is left alone, which includes a BarCode.INI just
    // copied with one.
    if (!help.isEmpty() && ReadIniString(IniTools::Section, IniTools::HelpFile, ini).isEmpty()) {
        if (!WriteIniString(IniTools::Section, IniTools::HelpFile, ini, help, IniFileAccess::OwnerOnly)) {
            *error = QStringLiteral("cannot name the help file in %1").arg(ini);
            return false;
        }
        tell(say, QStringLiteral("BarCode.INI: HelpFile=%1").arg(help));
    }
    // These come before the databases, which are built inside "database". mkpath also succeeds on
    // a folder that exists, whose permissions are then narrowed again.
    for (const char* sub : {"database", "backup", "cache", "HT470Cache", "images", "sql"}) {
        const QString path = dir + QLatin1Char('/') + QLatin1String(sub);
        if (!QDir().mkpath(path)) {
            *error = QStringLiteral("cannot create %1").arg(path);
            return false;
        }
        ownerOnly(path, true);
    }
    const struct { const char* file; DatabaseKind kind; } databases[] = {
        {"Temvora.dat", options.standardDemo ? DatabaseKind::StandardDemo : DatabaseKind::Formal},
        {"QorDemo.dat", DatabaseKind::Demo},
        {"TemvoraStandard.dat", DatabaseKind::Standard},
    };
    for (const auto& d : databases) {
        const QString file = dir + QStringLiteral("/database/") + QLatin1String(d.file);
        // Skipping a kept database also skips the scheme entry below, so BarCode.INI is left as it
        // was for it.
        if (QFileInfo::exists(file) && !options.replace) {
            tell(say, QStringLiteral("kept database/%1").arg(QLatin1String(d.file)));
            continue;
        }
        // Seed and day keep their defaults, so sample data is dated from the day of the build.
        BuildOptions build;
        build.kind = d.kind;
        tell(say, QStringLiteral("building %1").arg(QDir::toNativeSeparators(file)));
        if (!BuildSqliteDatabase(file, build, error))
            return false;
        ownerOnly(file, false);
        // The file database keeps its scheme in BarCode.INI: the national-standard
        // demonstration opens with the national-standard cards and is never asked
        // for a scheme.
        if (d.kind == DatabaseKind::StandardDemo) {
            if (!WriteIniString(IniDbServer::Section, IniDbServer::AssetStyle, ini, QStringLiteral("STANDARD"),
                                IniFileAccess::OwnerOnly)) {
                *error = QStringLiteral("cannot write the classification scheme into %1").arg(ini);
                return false;
            }
            tell(say, QStringLiteral("BarCode.INI: ASSETSTYLE=STANDARD"));
        }
    }
    tell(say, QStringLiteral("writing the national-standard load scripts"));
    // The scripts are written on each run, whatever replace says.
    return WriteNationalStandardScripts(dir + QStringLiteral("/sql"), error);
}

QString InstalledDataFolder()
{
    const QString env = qEnvironmentVariable("TEMVORA_DATA_DIR");
    if (!env.isEmpty())
        return QDir::cleanPath(QDir(env).absolutePath());
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/" TEMVORA_DATA_FROM_BIN));
}

UserHome EnsureUserHome(QString* error, const Say& say)
{
    if (ProgramFolderSource() != HomeSource::UserHome)
        return UserHome::NotUsed;
    const QString home = UserHomeFolder();
    const auto made = [&] { return QFileInfo(home + QLatin1Char('/') + BarCodeIniName).isFile(); };
    // Looked at before locking, so an ordinary start needs neither the lock nor the installed
    // data.
    if (made())
        return UserHome::Ready;
    const QString data = InstalledDataFolder();
    if (!QFileInfo(data + QLatin1Char('/') + BarCodeIniName).isFile()) {
        *error = QStringLiteral("the installed data is missing: %1").arg(data + QLatin1Char('/') + BarCodeIniName);
        return UserHome::NoData;
    }
    // The lock file and the staging folder both lie in the parent, so it has to exist first.
    const QString parent = QFileInfo(home).absolutePath();
    if (!QDir().mkpath(parent)) {
        *error = QStringLiteral("cannot create %1").arg(parent);
        return UserHome::Failed;
    }
    // A second first start waits here until the first one has made the home.
    QLockFile lock(parent + QStringLiteral("/.temvora-home.lock"));
    // By default a lock older than thirty seconds counts as stale. Building three databases may
    // take longer, and a waiting start could then take the lock over; zero turns off expiry by
    // age.
    lock.setStaleLockTime(0);
    if (!lock.lock()) {
        *error = QStringLiteral("cannot lock %1").arg(lock.fileName());
        return UserHome::Failed;
    }
    // Another start may have finished the home while this one waited for the lock.
    if (made())
        return UserHome::Ready;
    // Lying beside home, the folder can normally be renamed into place without copying. On a
    // failed return its destructor deletes whatever was prepared.
    QTemporaryDir staging(parent + QStringLiteral("/.temvora-home-XXXXXX"));
    if (!staging.isValid()) {
        *error = QStringLiteral("cannot create a folder in %1: %2").arg(parent, staging.errorString());
        return UserHome::Failed;
    }
    HomeOptions options;
    options.shipped = data;
    options.say = say;
    if (!PrepareHome(staging.path(), options, error))
        return UserHome::Failed;
    if (!QFileInfo::exists(home)) {
        if (std::rename(QFile::encodeName(staging.path()).constData(), QFile::encodeName(home).constData()) == 0) {
            // The folder now lies at home, so nothing is left at the staging path to remove.
            staging.setAutoRemove(false);
            return UserHome::Made;
        }
        // A refused rename is not final: home is created and filled entry by entry below.
        if (!QDir().mkpath(home)) {
            *error = QStringLiteral("cannot create %1").arg(home);
            return UserHome::Failed;
        }
    }
    // The folder was there (made by hand, or holding an earlier, broken home):
    // what it has stays, the rest is added.
    ownerOnly(home, true);
    if (!moveInto(staging.path(), home, error))
        return UserHome::Failed;
    return UserHome::Made;
}

} // namespace temvora::dbsetup
