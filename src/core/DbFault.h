// Database faults in the operator's words. The drivers describe a failure in
// English and in their own terms ("database or disk is full", "server closed the
// connection unexpectedly"); the operator is told, in the run's language, what
// happened and that the work was not done, with the driver's words kept only as
// a detail line under it. The common kinds of failure are told apart here, once,
// for both engines; a server error of any other class is told as refused, and
// only a file-database error of no known kind keeps the driver's description.
#pragma once

#include "core/Dialect.h"

#include <QString>

namespace temvora {

enum class DbFault {
    None,               // not one of the kinds below: the driver's text stands
    DiskFull,           // the disk is full or cannot be written
    ReadOnly,           // the database (its file or folder) cannot be written
    Busy,               // another workstation holds a lock past the waiting time
    ConnectionLost,     // the server went away and could not be reached again
    ConnectionRestored, // the server went away; a new connection was made
    Permission,         // the server refused the access (rights, login)
    Constraint,         // a key or rule of the tables refused the rows
    Refused,            // the server refused the statement for a reason of a class not named above
    Unavailable,        // the server could not do the work: its resources, a cancel, a fault of its own
    OutcomeUnknown,     // the server went away during the commit and could not be asked whether it was done
};

// Whether a fault may come of the values a statement wrote (a key, a rule, a
// trigger refusing them) rather than of the database itself.
bool IsValuesFault(DbFault fault);

// The kind of a driver error: its native code (SQLite's result code, plain or
// extended; PostgreSQL's SQLSTATE) on the engine, and whether the driver found
// its connection gone.
DbFault ClassifyDbFault(Engine engine, const QString& nativeCode, bool connectionGone = false);

// The operator's sentence for a kind, in the run's language ("" for None).
QString DbFaultText(DbFault fault);

// The driver's own words without their dressing: the first line of the message,
// without PostgreSQL's severity ("ERROR:  ") and the SQLSTATE in brackets that
// the driver adds after it.
QString DriverWords(const QString& driverText);

// What the operator sees for a failure: the kind's sentence with the driver's
// words as a detail line under it, or for None the driver's text as it stands.
QString DbFaultMessage(DbFault fault, const QString& driverText);

// A statement asked of a connection that is closed.
QString DbNotOpenText();

} // namespace temvora
