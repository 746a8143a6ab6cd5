// The lists the handheld terminal needs, filtered with the condition builder and
// exported as fixed-width GBK files: storage sites ("Location.txt"), departments
// ("Department.txt") and users ("User.txt"). For an HT470 the file is staged in
// HT470Cache and sent; for a WinCE terminal it is written into a folder the
// operator chooses. An empty list is not exported.
#pragma once

#include "linkctl/Pravlink.h"

#include <QByteArray>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <vector>

class QGroupBox;
class QLabel;
class QPushButton;
class QWidget;

namespace temvora {

class SpreadGrid;
class uclQorCommSearch;

// One field of a terminal list line: its grid column, its width in GBK bytes, and
// whether blanks around the text are trimmed first.
struct TerminalListField {
    int column = 0;
    int width = 0;
    bool trimmed = false;
};

// The lines of a list file: each row's fields, their control characters made
// blanks, padded or cut to their widths, one line per row ending in CR LF, the
// whole in GBK.
QByteArray TerminalListBytes(const std::vector<QStringList>& rows, const std::vector<TerminalListField>& fields);

// What distinguishes one list from another.
struct TerminalListKind {
    QString formName;
    QString captionZh, captionEn;
    QString waitingZh, waitingEn;
    QString reportKey;
    QString order;                     // appended to the builder's condition
    QString fileName;
    std::vector<TerminalListField> fields;
    QString doneZh, doneEn;            // after a successful send
    bool serialOnly = false;           // the user list always takes the serial link
};

class TerminalListForm : public QDialog {
public:
    TerminalListForm(const TerminalListKind& desc, QWidget* parent = nullptr);

    // In: "WinCE" writes into a chosen folder; anything else stages and sends.
    QString strTerminal = QStringLiteral("HT470");

    // Lists the rows the builder's conditions select.
    void Search();
    // Writes the file and sends it (or writes it into a chosen folder).
    void LoadOut();
    // Writes the list into folder (empty: HT470Cache); false after a shown failure.
    bool WriteTerminalListFile(const QString& folder);
    QString filePathIn(const QString& folder) const;

    uclQorCommSearch* uclQorCommSearch1;
    QGroupBox* Frame1;
    SpreadGrid* fpSpread1;
    QPushButton* imgSearch;
    QPushButton* imgLoadOut;
    QPushButton* imgExit;
    QWidget* Picture1;
    QLabel* Label1;
    Pravlink Pravlink1;

private:
    bool sendFile();
    void showPanel(bool on);

    TerminalListKind desc_;
};

class frm_Comm_LoadOutSite : public TerminalListForm {
public:
    explicit frm_Comm_LoadOutSite(QWidget* parent = nullptr);
};

class frm_Comm_LoadOutDepart : public TerminalListForm {
public:
    explicit frm_Comm_LoadOutDepart(QWidget* parent = nullptr);
};

class frm_Comm_User : public TerminalListForm {
public:
    explicit frm_Comm_User(QWidget* parent = nullptr);
};

} // namespace temvora
