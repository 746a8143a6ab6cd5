// The backup dialog: copies the SQLite file of the open account set to a backup
// file (by default in the program's backup folder, named by the time stamp and
// the version). The main connection is closed around the copy and opened again
// on every path out.
#pragma once

#include "shell/startup/DatabaseFileDialog.h"

namespace temvora {

class frmDBaseBackUp : public DatabaseFileDialog {
    Q_OBJECT
public:
    explicit frmDBaseBackUp(QWidget* parent = nullptr);

    void cmdSelPath_Click();
    void imgOK_Click();
};

} // namespace temvora
