// The printer port: where the raw bytes of a label job go. Label printers are
// addressed by a port name ("LPT1:" unless the designer's PrintPort says
// otherwise); PrinterSelect.ini maps every port name in one place, section
// [PORTS], one key per port name:
//
//   [PORTS]
//   LPT1:=device:/dev/usb/lp0        a printer device file
//   LPT2:=cups:Zebra_raw             a CUPS queue, the job sent as raw data
//   LPT3:=socket:192.168.1.40:9100   a network printer's raw port (9100 if omitted)
//   LPT4:=file:/tmp/labels.prn       a capture file, each job appended; a relative
//                                    path lies in the application home
//   [SETTINGS]
//   Timeout=10                       seconds a write may wait on the printer
//
// A port name without an entry is "device:/dev/usb/lp0" for "LPT1:" and a failure
// for any other name. Writes never hang the program: device files and sockets are
// written without blocking, and a printer that does not take the bytes within the
// timeout is a failure reported to the caller; a CUPS queue that has not begun
// the job by then (a stopped queue or scheduler) is one too.
#pragma once

#include <QByteArray>
#include <QString>

namespace temvora::labels {

struct PortTarget {
    enum class Kind { None, Device, Cups, Socket, File };
    Kind kind = Kind::None;
    QString path;  // device or capture file; CUPS queue name; socket host
    int port = 0;  // socket port
    QString error; // why the mapping is unusable (Kind::None)
};

// Parses one mapping value ("device:/dev/usb/lp0", "cups:queue",
// "socket:host[:port]", "file:/path"; "file:name" is name in the application home).
PortTarget ParsePortTarget(const QString& value);

// The target of a port name as PrinterSelect.ini (at iniPath; empty: the program
// folder's file) maps it.
PortTarget ResolvePrinterPort(const QString& portName, const QString& iniPath = QString());

// The write timeout in milliseconds: [SETTINGS] Timeout (seconds) of the file,
// 10 seconds when missing or not a positive number.
int PrinterPortTimeoutMs(const QString& iniPath = QString());

// Sends one whole job to the target: opens it, writes every byte in order, closes
// it. False with *error (in the run's language, naming the port) when any step failed or
// timed out; a capture file is never left with half a job written by us.
bool SendToPort(const PortTarget& target, const QByteArray& job, int timeoutMs, QString* error);

// The reason given when the time-out cut a job off after `sent` of `total`
// bytes: a printer left inside a half-received job prints garbage next, so a
// partial job asks for the printer to be cleared or reset.
QString CutOffJobMessage(qint64 sent, qint64 total);

// ResolvePrinterPort + SendToPort with the file's timeout.
bool SendToPrinterPort(const QString& portName, const QByteArray& job, QString* error);

} // namespace temvora::labels
