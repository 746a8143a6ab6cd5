// Program folder resolution.
#include "core/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

namespace temvora {

namespace {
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
} // namespace

QString ProgramFolder()
{
    if (!folderOverride().isEmpty())
        return folderOverride();
    const QString env = qEnvironmentVariable("TEMVORA_HOME");
    if (!env.isEmpty())
        return QDir::cleanPath(QDir(env).absolutePath());
    if (QCoreApplication::instance())
        return QDir::cleanPath(QCoreApplication::applicationDirPath());
    return QDir::cleanPath(QDir::currentPath());
}

void SetProgramFolder(const QString& folder)
{
    folderOverride() = folder.isEmpty() ? QString() : QDir::cleanPath(QDir(folder).absolutePath());
}

QString ProgramPath(const QString& relative)
{
    QString rel = relative;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (rel.startsWith(QLatin1Char('/')))
        rel.remove(0, 1);
    QStringList parts = rel.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() > 1 && lowerCaseFolders().contains(parts.first().toLower()))
        parts.first() = parts.first().toLower();
    return ProgramFolder() + QLatin1Char('/') + parts.join(QLatin1Char('/'));
}

} // namespace temvora
