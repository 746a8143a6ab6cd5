// The program folder: where the configuration files, the databases and the working
// folders live ("beside the program"). On Linux it is the folder named by the
// environment variable TEMVORA_HOME, or else the folder of the executable.
#pragma once

#include <QString>

namespace temvora {

// The program folder, without a trailing "/".
QString ProgramFolder();
// Overrides the folder for the rest of the run (tests, the database tool).
void SetProgramFolder(const QString& folder);
// A path inside the program folder. Accepts the stored forms "\database\x.dat",
// "/database/x.dat" and "database/x.dat"; folder names beside the program are lower
// case whatever spelling the caller uses ("\IMAGES\BackGround.jpg" -> images/...).
QString ProgramPath(const QString& relative);

} // namespace temvora
