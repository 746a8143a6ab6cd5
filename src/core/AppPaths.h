// The program folder: where the configuration files, the databases and the working
// folders live ("beside the program"). On Linux it is the folder named by the
// environment variable TEMVORA_HOME; else the folder of the executable where that
// holds BarCode.INI (a build tree, a copied program folder); else, for an
// installed program, the user's own home $XDG_DATA_HOME/temvora
// (~/.local/share/temvora), made at the first start (dbsetup/HomeSetup.h).
#pragma once

#include <QString>

namespace temvora {

// The program folder, without a trailing "/".
QString ProgramFolder();
// Overrides the folder for the rest of the run (tests, the database tool).
void SetProgramFolder(const QString& folder);

// How the program folder was found.
enum class HomeSource { Override, Environment, ExecutableFolder, UserHome };
HomeSource ProgramFolderSource();
// The user's own home: $XDG_DATA_HOME/temvora, else ~/.local/share/temvora.
QString UserHomeFolder();
// A path inside the program folder. Accepts the stored forms "\database\x.dat",
// "/database/x.dat" and "database/x.dat"; folder names beside the program are lower
// case whatever spelling the caller uses ("\IMAGES\BackGround.jpg" -> images/...).
QString ProgramPath(const QString& relative);

} // namespace temvora
