// The label template manager: the one window in which label templates are
// designed, stored, copied, deleted and made current. It hosts a designer control
// in design mode, the list of stored templates, a toolbar, a lock button (locking
// the layout lets a double-click open an object's dialog) and a set-default
// button. All its texts are Chinese in both languages.
#pragma once

#include "labels/LabelDefine.h"

#include <QDialog>
#include <functional>
#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QToolBar;
class QPushButton;

namespace temvora::labels {

class frmLabelSetting11 : public QDialog {
    Q_OBJECT
public:
    explicit frmLabelSetting11(QWidget* parent = nullptr);

    // The name prompt (tests replace it): the answer, or nullopt on Cancel.
    using NamePrompt = std::function<std::optional<QString>(QWidget* owner, const QString& prompt,
                                                            const QString& title)>;
    static NamePrompt SetNamePrompt(NamePrompt prompt);

    LabelDefine* designer() const { return LabelDefine1; }
    QComboBox* templateList() const { return cmbLabelName; }
    QToolBar* toolbar() const { return Toolbar1; }
    QPushButton* lockButton() const { return imgLock; }
    QPushButton* setDefaultButton() const { return imgSetDefault; }
    // The template the designer shows: its stored name, empty when not stored.
    QString editedName() const { return editedName_; }
    bool locked() const { return locked_; }

    // The toolbar's actions by key ("add", "save", "saveas", "delete", "print",
    // "exit"); the same as a click on the button.
    void runToolbarKey(const QString& key);
    void SetDefault();
    void ToggleLock();

private:
    void loadForm();
    void select(int index);
    void addTemplate();
    void save();
    void saveAs();
    void insertTemplate(const QString& name, const QString& xml);
    void deleteTemplate();
    void printLabel();
    // The name typed for a new row, or empty (with the message) when refused.
    QString askName(const QString& prompt);
    void setLocked(bool locked);
    void inform(const QString& text);

    QStringList captions_;
    QString editedName_;
    bool locked_ = false;
    QComboBox* cmbLabelName = nullptr;
    LabelDefine* LabelDefine1 = nullptr;
    QToolBar* Toolbar1 = nullptr;
    QPushButton* imgLock = nullptr;
    QPushButton* imgSetDefault = nullptr;
    QAction* printAction_ = nullptr;
};

} // namespace temvora::labels
