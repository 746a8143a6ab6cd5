// The print windows of the asset documents: the device card and the acceptance
// report (one record of the opener's recordset at a time), the acceptance report's
// stamp-text dialog, and the appropriation sheet of a department's assets.
#pragma once

#include "bills/AssetDocSheets.h"
#include "bills/RecordPagedFrame.h"

#include <QDialog>
#include <QLabel>
#include <QVariantList>

class QGroupBox;
class QLineEdit;

namespace temvora {

// "资产设备卡": PrintDataSource (rows of v_AssetsStock), inPrintMode.
class frm_Prt_DeviceCard : public RecordPagedFrame {
    Q_OBJECT
public:
    explicit frm_Prt_DeviceCard(QWidget* parent = nullptr);

protected:
    PrintBuild buildRecord(SpreadModel& sheet, const Recordset& rs) override;
};

// "仪器设备安装验收报告书": as the device card, plus the key "textset" that edits
// the stamp texts. The texts are read before the first build and again when the
// editor closes; the preview shows them from its next build.
class frm_Prt_AcceptanceReport : public RecordPagedFrame {
    Q_OBJECT
public:
    explicit frm_Prt_AcceptanceReport(QWidget* parent = nullptr);
    void LoadBottomTexts();
    const StampTexts& bottomTexts() const { return texts_; }

protected:
    PrintBuild buildRecord(SpreadModel& sheet, const Recordset& rs) override;
    bool handleToolKey(const QString& key) override;

private:
    StampTexts texts_;
    bool loaded_ = false;
};

// A picture button: a drawn image with the hand pointer, clicked like a button.
class PictureButton : public QLabel {
    Q_OBJECT
public:
    PictureButton(const QString& caption, QWidget* parent);
signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// "验收报告文字设置": the three stamp texts. imgOk saves and closes; a failed save
// keeps the dialog open with the typed texts and shows the error. imgExit,
// Escape and the close box close without saving.
class frm_Prt_AcceptanceReportSet : public QDialog {
    Q_OBJECT
public:
    explicit frm_Prt_AcceptanceReportSet(QWidget* parent = nullptr);
    void FillBottomTexts();
    bool SaveBottomTexts();
    void imgOk_Click();

    QGroupBox* Frame1;
    QLineEdit* txtBottomText1;
    QLineEdit* txtBottomText2;
    QLineEdit* txtBottomText3;
    PictureButton* imgOk;
    PictureButton* imgExit;
};

// "设备调拨单": the assets of DataSourceSql with its bound DataSourceValues (all
// of one department), read once, forward only, straight from the driver.
class frm_Prt_AppropriationSheet : public PrintFormFrame {
    Q_OBJECT
    Q_PROPERTY(QString DataSourceSql MEMBER DataSourceSql)
    Q_PROPERTY(QVariantList DataSourceValues MEMBER DataSourceValues)
public:
    explicit frm_Prt_AppropriationSheet(QWidget* parent = nullptr);
    QString DataSourceSql;
    QVariantList DataSourceValues;

protected:
    PrintBuild buildSheet(SpreadModel& sheet) override;
};

} // namespace temvora
