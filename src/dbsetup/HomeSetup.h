// Making an application home: the shipped files (settings, artwork, help guide,
// import templates) copied in readable by their owner only, the working folders,
// the three SQLite databases and the national-standard load scripts. The database
// tool prepares homes by name; an installed program makes the user's own home
// (core/AppPaths.h) from its read-only data at the first start.
#pragma once

#include <QString>
#include <functional>

namespace temvora::dbsetup {

struct HomeOptions {
    // The folder of the shipped files: dist/home of the source tree, or the
    // installed share/temvora.
    QString shipped;
    // Files and databases already in the home are kept unless replace.
    bool replace = false;
    // The formal set is the national-standard demonstration instead of empty.
    bool standardDemo = false;
    // Progress lines (optional).
    std::function<void(const QString&)> say;
};

// Prepares the home dir. False with *error naming what could not be made.
bool PrepareHome(const QString& dir, const HomeOptions& options, QString* error);

// The installed read-only data the user's home is made from: the folder named by
// TEMVORA_DATA_DIR, else share/temvora of the prefix the executable lies in.
QString InstalledDataFolder();

enum class UserHome {
    NotUsed,  // the home is TEMVORA_HOME or the executable's folder
    Ready,    // the user's home was there already
    Made,     // made now
    NoData,   // the installed data is missing: the home cannot be made
    Failed,   // making it failed (*error says why)
};

// Makes the user's own home when it is the program's home and holds no
// BarCode.INI yet. It is prepared in a folder beside it and moved in place once
// whole, BarCode.INI last, so a start that is cut off leaves no half home, and a
// second first start waits for the first one and then finds the home made.
UserHome EnsureUserHome(QString* error, const std::function<void(const QString&)>& say = {});

} // namespace temvora::dbsetup
