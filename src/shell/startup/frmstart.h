// The account-set choice of the start-up: the formal data or the demonstration
// data. Choosing sets DbFileName, DbName and AssetStyleStandard; the formal set
// without a classification scheme first shows the scheme dialog. Cancelling (or
// closing the window) ends the program. Chinese only, like every start-up text.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;

namespace temvora {

class frmstart : public QDialog {
    Q_OBJECT
public:
    explicit frmstart(QWidget* parent = nullptr);

    QRadioButton* OptionGeneral = nullptr;
    QRadioButton* OptionDemo = nullptr;
    QLabel* lblAssetStyle = nullptr;
    QPushButton* imgOK = nullptr;
    QPushButton* imgCancel = nullptr;

    void imgOK_Click();

    // The text lblAssetStyle shows for a scheme; nullopt-like empty with
    // *hidden set for "NORMAL"; the designed text for an unknown value.
    static QString AssetStyleCaption(const QString& style, bool* hidden);
};

} // namespace temvora
