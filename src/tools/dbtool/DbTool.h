// The database tool: builds the formal, demonstration, national-standard and
// large databases on either engine, and prepares an application home (the
// shipped configuration files, the working folders, the three SQLite databases
// and the national-standard load scripts for a server).
//
//   temvora-dbtool build --kind formal|demo|standard|standard-demo|large [--assets N] [--seed S]
//                        --sqlite FILE [--replace]
//   temvora-dbtool build --kind ... --pg-host H [--pg-port P] [--pg-user U]
//                        [--pg-password-env VAR] --pg-db NAME [--replace]
//   temvora-dbtool home DIR [--source-dir SRC] [--replace] [--standard-demo]
//
// "standard-demo" is the national-standard database with the demonstration
// organisation and assets of every card type; home --standard-demo makes it the
// home's formal set.
//
// Nothing that exists is overwritten without --replace. Progress lines and
// messages go to the error stream; the exit code is 0 on success, 1 when the work
// failed and 2 for a wrong command line.
#pragma once

#include <QStringList>
#include <functional>

namespace temvora::dbtool {

enum ExitCode { Ok = 0, Failed = 1, Usage = 2 };

// Runs the tool on its arguments (without the program name). say receives every
// progress line and message.
int Run(const QStringList& args, const std::function<void(const QString&)>& say);

// The usage text.
QString UsageText();

} // namespace temvora::dbtool
