// The restore dialog: copies a chosen backup file over the SQLite file of the
// open account set. The file must be a database of this system (integrity check
// and its tables); the working file is first kept as the safety copy
// database/Temvora.tmp, which is put back when the restored file cannot be used.
// The main connection is closed around the copy and opened again on every path.
#pragma once

#include "shell/startup/DatabaseFileDialog.h"

#include <functional>

namespace temvora {

// The open-file dialog of the restore (tests replace it): the chosen file's full
// path, or "" on Cancel.
using RestoreFileChooser = std::function<QString(QWidget* parent, const QString& startFolder, const QString& filter)>;
RestoreFileChooser SetRestoreFileChooser(RestoreFileChooser chooser);

class frmDBaseRecover : public DatabaseFileDialog {
    Q_OBJECT
public:
    explicit frmDBaseRecover(QWidget* parent = nullptr);

    // Opens the main connection again and checks the database answers; on failure
    // shows "数据错误,可能是数据格式有误,数据恢复失败!" and gives false.
    bool subReStart();

    void cmdSelPath_Click();
    void imgOK_Click();

    // The safety copy the last restore made (time-stamped; it stays on disk).
    QString lastSafetyCopy() const { return lastSafetyCopy_; }

private:
    QString lastSafetyCopy_;
};

} // namespace temvora
