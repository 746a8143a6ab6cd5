// The administrator's report definition editor: one definition at a time, its
// master row in the eight fields and its columns in the grid. It creates, saves,
// copies and deletes definitions, reorders columns, and opens the effect preview,
// which shows the definition filled from the database. The companion list form
// frm_Sys_RptSetView picks a definition to edit.
#pragma once

#include <QDialog>
#include <QWidget>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QToolBar;
class QToolButton;

namespace temvora {

class SpreadGrid;

class frm_Sys_RptSet : public QWidget {
    Q_OBJECT
public:
    explicit frm_Sys_RptSet(QWidget* parent = nullptr);
    ~frm_Sys_RptSet() override;

    // --- controls -----------------------------------------------------------------------
    QGroupBox* Frame1;
    QLineEdit* txtRS_No;
    QLineEdit* txtRs_ClassName;
    QLineEdit* txtRs_TableName;
    QLineEdit* txtRs_ChineseName;
    QLineEdit* txtRs_EnglishName;
    QLineEdit* txtRs_KeyName;
    QLineEdit* txtRs_rptSearchSql;
    QLineEdit* txtRs_Memo;
    QGroupBox* Frame2;
    SpreadGrid* fpsSub;
    QToolBar* Toolbar1;
    QPushButton* cmdView;
    QPushButton* cmdCopy;
    QPushButton* cmdRefrash;
    QPushButton* cmdNew;
    QPushButton* cmdSave;
    QPushButton* cmdDelete;
    QPushButton* cmdEffect;
    QPushButton* cmdExit;
    QPushButton* cmdSubAdd;
    QPushButton* cmdSubInsert;
    QPushButton* cmdUpChange;
    QPushButton* cmdLowChange;
    QPushButton* cmdSubReduce;

    // --- operations ----------------------------------------------------------------------
    // Loads the definition of key into the form; no effect when none has the key.
    Q_INVOKABLE void LoadMe(const QString& key);
    void ViewDefinition();
    void ClearDefinition();
    bool SaveReportDefinition();
    void CopyReportDefinition();
    void DeleteReportDefinition();
    void ShowEffect();
    void AddColumnRow();
    void InsertColumnRow();
    void MoveColumnUp();
    void MoveColumnDown();
    // The toolbar key ("view", "copy", "reflash", "add", "save", "delete", "effect", "exit").
    void Toolbar1_ButtonClick(const QString& key);

    // The eight master fields, in the store's order.
    QList<QLineEdit*> masterFields() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildUi();
    void InitColumnGrid();
    void SetColumnGridWidths();
};

// The list of every definition; outPPID holds the key picked, "" when none.
class frm_Sys_RptSetView : public QDialog {
    Q_OBJECT
public:
    explicit frm_Sys_RptSetView(QWidget* parent = nullptr);
    ~frm_Sys_RptSetView() override;

    QString outPPID;
    QGroupBox* Frame1;
    SpreadGrid* fpSpread1;
    QToolButton* imgSelect;
    QToolButton* imgExit;

    void LoadDefinitionList();
    void imgSelect_Click();
    void imgExit_Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace temvora
