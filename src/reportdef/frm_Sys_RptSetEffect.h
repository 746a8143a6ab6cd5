// The effect preview of the definition editor: the definition's grid filled from
// the database, so the administrator can drag the column widths into shape and
// store them straight into the definition; it also tells the class name of the
// active column. When it closes, the editor is shown again.
#pragma once

#include <QPointer>
#include <QWidget>

class QPushButton;

namespace temvora {

class SpreadGrid;
class frm_Sys_RptSet;

class frm_Sys_RptSetEffect : public QWidget {
    Q_OBJECT
public:
    explicit frm_Sys_RptSetEffect(QWidget* parent = nullptr);
    ~frm_Sys_RptSetEffect() override;

    QString inPPrptSetID;                  // the definition shown
    QPointer<frm_Sys_RptSet> inPPMotherForm; // told to reload after widths are saved

    SpreadGrid* fpSpread1;
    QPushButton* cmdRefrash;
    QPushButton* cmdSaveWidth;
    QPushButton* Command1;
    QPushButton* cmdExit;

    void Refresh();
    // Stores each grid column's present width as its definition column's width, all
    // columns in one transaction; columns without a class name of the definition are
    // passed over. False (and the error shown) when nothing could be stored.
    bool SaveWidths();
    // The class name of the active column, as shown in the message box.
    QString TagValue();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace temvora
