// The rights form: users on the first page, groups with their menu rights,
// operation rights and data restrictions on the second, the rights catalogue on
// the third. Every save and delete is one transaction; a failure is shown, the
// entry stays on screen, and no status text or list change claims it was done.
#pragma once

#include <QDialog>
#include <QMap>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QRadioButton;
class QTabWidget;
class QPushButton;
class QTreeWidget;

namespace temvora {

class RestrictionTree;

class frmSecurity : public QDialog {
    Q_OBJECT
public:
    explicit frmSecurity(QWidget* parent = nullptr);

    QTabWidget* SSTab1;
    QPushButton* imgClose;

    // --- users page ---
    QWidget* Frame1;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6;
    QComboBox* dbcuserid;
    QLineEdit* txtUserid;
    QLabel* lblGp;
    QComboBox* dbcUsrGp;
    QLabel* lblUsrCrtnDte;
    QLineEdit* txtPwd;
    QLabel* lblPwdChgDte;
    QLineEdit* txtPwd2;
    QLabel* lblName;
    QLineEdit* txtName;
    QLabel* lblCreator;
    // Shown while there is no group: a user needs one, so the groups page comes first.
    QLabel* lblFirstGroup;
    QCheckBox* chkPwdChgReq;
    QPushButton *imgAdd, *imgEdit, *imgDel, *imgCancel;

    // --- groups page ---
    QWidget* Frame2;
    QLabel *Label7, *Label8, *Label9, *Label10, *Label11, *Label12;
    QComboBox* dbcUsrGpList;
    QLineEdit* txtGp;
    QLabel* lblGpName;
    QLineEdit* txtGpName;
    QLabel* lblGpCrtnDte;
    QLabel* lblGpCreBy;
    QListWidget* lsbUsersList;
    QListWidget* lsbAuthFlag;
    QListWidget* lsbOperateAuthFlag;
    QPushButton *imgGpAdd, *imgGpEdit, *imgGpDel, *imgGpCancel;
    QPushButton *imgAuthFlag, *imgClear, *imgOprAuthFlag, *imgOprClear;
    QGroupBox* frmReDepart;
    QRadioButton *optAllDepart, *optSelectDepart;
    QTreeWidget* trvDepart;
    QGroupBox* frmReStyle;
    QRadioButton *optAllStyle, *optSelectStyle;
    QTreeWidget* trvStyle;

    // --- rights page ---
    QWidget* Frame3;
    QListWidget* lsbAuthDscp;

    // The handlers, public so that tests drive them as clicks do.
    void dbcuserid_Click();
    void imgAdd_Click();
    void imgEdit_Click();
    void imgDel_Click();
    void imgCancel_Click();
    void dbcUsrGpList_Click();
    void imgGpAdd_Click();
    void imgGpEdit_Click();
    void imgGpDel_Click();
    void imgGpCancel_Click();
    void imgClose_Click();

    bool userAddMode() const { return userAddMode_; }
    bool userEditMode() const { return userEditMode_; }
    bool groupAddMode() const { return groupAddMode_; }
    bool groupEditMode() const { return groupEditMode_; }
    RestrictionTree* departTree() const { return departTree_; }
    RestrictionTree* styleTree() const { return styleTree_; }
    // The working operation rights of a catalogue row ("" when none).
    QString operateAuthFlags(int catalogueId) const { return operateFlags_.value(catalogueId); }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildUsersPage();
    void buildGroupsPage();
    bool load();

    // users
    void ShowUser(const QString& id);
    void userBrowsingDisplay();
    void userEditingDisplay();
    void userDisplay(bool editing);
    void setUserButtonsForShown();
    void updateFirstGroupHint();

    // groups
    bool LoadAuthFlagList();
    bool LoadDepartTree();
    bool LoadStyleTree();
    void FillSecurityCombos();
    void ShowGroup(const QString& id);
    void ShowOperateAuth();
    void groupBrowseDisplay();
    void groupEntryDisplay(bool adding);
    void groupDisplay(bool entry, bool adding);
    void setGroupButtonsForShown();
    void onAuthItemChanged(QListWidgetItem* item);
    void onOperateItemChanged(QListWidgetItem* item);
    void checkAllAuth(bool checked);
    void checkAllOperate(bool checked);
    QString menuRightsString() const;
    bool collectGroup(struct GroupWrite* out) const;

    bool userAddMode_ = false;
    bool userEditMode_ = false;
    QString shownUserPwd_;
    bool groupAddMode_ = false;
    bool groupEditMode_ = false;
    bool authEditable_ = false;
    bool quietLists_ = false;
    QMap<int, QString> operateFlags_;
    RestrictionTree* departTree_ = nullptr;
    RestrictionTree* styleTree_ = nullptr;
};

} // namespace temvora
