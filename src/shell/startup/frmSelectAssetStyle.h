// The classification-scheme dialog shown on the first start of the formal account
// set: load the national-standard asset classes (GB/T 14885-94) or keep the
// organisation's own. Its texts are Chinese only: it runs before the language of
// the program is settled.
#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace temvora {

class frmSelectAssetStyle : public QDialog {
    Q_OBJECT
public:
    explicit frmSelectAssetStyle(QWidget* parent = nullptr);

    QGroupBox* Frame1 = nullptr;
    QCheckBox* chkAssetStyle = nullptr;
    QGroupBox* Frame2 = nullptr;
    QPlainTextEdit* Text1 = nullptr;
    QGroupBox* Frame3 = nullptr;
    QPlainTextEdit* Text2 = nullptr;
    QLineEdit* txtMessage = nullptr;
    QPushButton* imgOK = nullptr;

    void imgOK_Click();
};

} // namespace temvora
