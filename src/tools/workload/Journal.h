// The journals of a working day: each workstation writes down what the program
// told it, one line per event (a save begun, acknowledged with its bill number and
// assets, refused with the operator's text, failed by a fault), and the run
// itself writes down the faults it caused. The checker reads them back to see
// that everything acknowledged is in the database and nothing refused is.
//
// A line is written with one write() on a file opened for appending, so lines of
// a workstation killed at any moment are whole or missing; a torn last line is
// dropped when the journal is read.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace temvora::workload {

// Microseconds of the wall clock, the one clock every process of a run shares.
qint64 NowMicros();

enum class EntryKind : char {
    Start = 'S',    // a workstation process began (op: its incarnation, extra: its pid)
    Begin = 'B',    // a write is about to be asked of the program
    Ack = 'A',      // the program said it was done
    Refused = 'R',  // the program refused it by name
    Failed = 'F',   // a fault of the database or the connection stopped it (extra: the fault's kind)
    Read = 'L',     // a list or report was read
    Box = 'M',      // a message box the program showed (answered by its first button)
    // Written by the run, not by a workstation:
    Kill = 'K',     // a workstation killed (extra: "inside" a save's transaction or "outside")
    Died = 'D',     // a workstation's process ended (extra: how)
    Restart = 'X',  // the server stopped at t0 and was back at t1
    Cancel = 'C',   // statements cancelled on the server (extra: how many)
    Lock = 'H',     // the file's write lock held by another process from t0 to t1
    Window = 'W',   // the run's span: the workstations started at t0, all stopped at t1
};

struct Entry {
    EntryKind kind = EntryKind::Start;
    int station = -1;
    QString op;          // "<incarnation>.<n>", unique in the workstation
    QString what;        // "lend", "return", ... (see Station.cpp)
    qint64 t0 = 0;       // when the call began (Begin, Ack, Refused, Failed, Read)
    qint64 t1 = 0;       // when it returned
    QString tag;         // the operation's own mark, typed into a free text field of the bill
    QString id;          // the bill, record or application number the program gave
    QStringList assets;  // the assets the operation concerns
    QString extra;       // what else the kind records, as "key=value;key=value"
    QString text;        // the operator's text of a refusal or failure

    // One value of extra ("" when absent).
    QString value(const QString& key) const;
};

// Writes a journal line by line.
class JournalWriter {
public:
    JournalWriter() = default;
    ~JournalWriter();
    JournalWriter(const JournalWriter&) = delete;
    JournalWriter& operator=(const JournalWriter&) = delete;

    // Opens (or creates, owner-only) the file for appending.
    bool open(const QString& path, QString* error);
    bool isOpen() const { return fd_ >= 0; }
    // One line in one write; false when it could not be written whole.
    bool write(const Entry& entry);

private:
    int fd_ = -1;
};

// The line of an entry, without its line end, and back. parseLine is false for a
// line that is not whole.
QByteArray FormatLine(const Entry& entry);
bool ParseLine(const QByteArray& line, Entry* entry);

// Every whole line of a journal, in order. False with *error when the file cannot
// be read.
bool ReadJournal(const QString& path, std::vector<Entry>* entries, QString* error);

// The journals of a run's folder: the workstations' ("station-NN.journal") and the
// run's own ("run.journal").
QString StationJournalPath(const QString& folder, int station);
QString RunJournalPath(const QString& folder);
bool ReadStationJournals(const QString& folder, std::vector<Entry>* entries, QString* error);

// "key=value;..." from pairs; values keep no ';' or '='.
QString ExtraText(const std::vector<std::pair<QString, QString>>& values);

} // namespace temvora::workload
