// The two fixed query panels over the asset register: the asset query panel of
// the asset summary (TAVIXuclAssetSearch) and the will-quit panel of the list of
// assets whose depreciation ends (TAVIXuclWillQuitSearch). Each input is bound to
// one register column; the panel hands back its terms (AssetQueryBuilder).
#pragma once

#include "search/AssetQuery.h"

#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLineEdit;
class QToolButton;

namespace temvora {

class uclButtonTextBox;
class uclKeeperSelect;

class AssetQueryPanel : public QWidget {
    Q_OBJECT
public:
    AssetQueryPanel(AssetQueryKind kind, QWidget* parent = nullptr);
    AssetQueryKind kind() const { return kind_; }

    // --- the hosts' interface ----------------------------------------------------------------
    void outFFInitMe();
    // The terms as text (for showing); "" when no input is used.
    QString outFFRtnSqlSearchString();
    // The terms to run, the columns qualified by qualifier ("v_AssetsStock." or "").
    AssetQueryCondition condition(const QString& qualifier = QString());
    QString SearchDate1() const;
    QString SearchDate2() const;
    bool chkDateValue() const;
    bool AssetTypeIsSpecial = false;
    // The inputs as they stand.
    AssetQueryInputs inputs() const;

    // --- controls ----------------------------------------------------------------------------------
    QFrame* Frame2;
    QLineEdit* txtfStyleName;
    QToolButton* cmdSearchClass;
    QLineEdit* txtfStyleId;
    QLineEdit* txtfModSpec;
    QLineEdit* txtfBarCode;
    QComboBox* cmbfAssetType;
    uclButtonTextBox* uclStorageSite1;
    uclKeeperSelect* uclKeeperSelect1;
    uclButtonTextBox* uclDepartmentSelect1;
    QComboBox* cmbExtend = nullptr;      // asset panel
    QLineEdit* txtExtend = nullptr;
    QLineEdit* txtfPurchaseNo = nullptr; // will-quit panel
    QComboBox* cmbfUseStatus;
    QDateEdit* DTPicker1;
    QDateEdit* DTPicker2;
    QCheckBox* chkDate;

    // The category picker (and, in the asset panel, its attribute labels).
    void PickCategory();
    void LoadCategoryAttributes();

private:
    void fillCodeLists();
    AssetQueryKind kind_;
};

class TAVIXuclAssetSearch : public AssetQueryPanel {
    Q_OBJECT
public:
    explicit TAVIXuclAssetSearch(QWidget* parent = nullptr) : AssetQueryPanel(AssetQueryKind::Assets, parent) {}
};

class TAVIXuclWillQuitSearch : public AssetQueryPanel {
    Q_OBJECT
public:
    explicit TAVIXuclWillQuitSearch(QWidget* parent = nullptr) : AssetQueryPanel(AssetQueryKind::WillQuit, parent) {}
};

} // namespace temvora
