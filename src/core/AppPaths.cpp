// Program folder resolution.
#include "core/AppPaths.h"

#include "core/ConfigFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace temvora {

namespace {
// Decides which folder counts as the program folder and builds paths inside it.
// ProgramFolderSource tries the override, the environment, the executable's folder and the user's
// home in that order; ProgramFolder turns its answer into a path, and ProgramPath appends a
// normalised relative path. The override sits in a function-local static, so setting it affects
// later calls, not paths already handed out. No folder is created here.
QString& folderOverride()
{
    static QString folder;
    return folder;
}

// Folders beside the program whose spelling is fixed in lower case.
const QStringList& lowerCaseFolders()
{
    static const QStringList names = {QStringLiteral("images"), QStringLiteral("database"),
                                      QStringLiteral("backup"), QStringLiteral("cache"),
                                      QStringLiteral("sql"), QStringLiteral("tools")};
    return names;
}

// Whether the executable's folder is a home: asked once, the folder does not move.
bool executableFolderIsHome()
{
    // Fixed at the first call, which ProgramFolderSource makes only once an application object
    // exists; applicationDirPath depends on one.
    static const bool home = QFileInfo(QCoreApplication::applicationDirPath() + QLatin1Char('/') + BarCodeIniName).isFile();
    return home;
}

} // namespace

HomeSource ProgramFolderSource()
{
    if (!folderOverride().isEmpty())
        return HomeSource::Override;
    // Read afresh on each call; a variable set to nothing counts as unset.
    if (!qEnvironmentVariable("TEMVORA_HOME").isEmpty())
        return HomeSource::Environment;
    // Without an application (a plain tool) the working folder stands for it.
    if (!QCoreApplication::instance() || executableFolderIsHome())
        return HomeSource::ExecutableFolder;
    return HomeSource::UserHome;
}

QString UserHomeFolder()
{
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative value would shift with the working folder, so it is passed over like an empty
    // one.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QLatin1String("/.local/share");
    return QDir::cleanPath(base + QLatin1String("/temvora"));
}

QString ProgramFolder()
{
    switch (ProgramFolderSource()) {
    case HomeSource::Override: return folderOverride();
    case HomeSource::Environment: return QDir::cleanPath(QDir(qEnvironmentVariable("TEMVORA_HOME")).absolutePath());
    case HomeSource::ExecutableFolder:
        if (QCoreApplication::instance())
            return QDir::cleanPath(QCoreApplication::applicationDirPath());
        return QDir::cleanPath(QDir::currentPath());
    case HomeSource::UserHome: return UserHomeFolder();
    }
    return UserHomeFolder();
}

void SetProgramFolder(const QString& folder)
{
    // An empty folder lifts the override. Others are made absolute now, so a later change of
    // working folder does not move them.
    folderOverride() = folder.isEmpty() ? QString() : QDir::cleanPath(QDir(folder).absolutePath());
}

QString ProgramPath(const QString& relative)
{
    QString rel = relative;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (rel.startsWith(QLatin1Char('/')))
        rel.remove(0, 1);
    QStringList parts = rel.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Only a leading folder is lowered: "Cache\A.txt" becomes cache/A.txt, while a lone "Cache"
    // keeps its spelling.
    if (parts.size() > 1 && lowerCaseFolders().contains(parts.first().toLower()))
        parts.first() = parts.first().toLower();
    return ProgramFolder() + QLatin1Char('/') + parts.join(QLatin1Char('/'));
}

} // namespace temvora
