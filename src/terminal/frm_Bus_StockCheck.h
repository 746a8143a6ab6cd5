// The stock-check plan editor: the check's header (title, description, user,
// date, auditor, closed) and the assets to count, picked within the signed-in
// group's data scope and never scrapped. Saving writes the header and every row
// in one transaction (StockCheckStore); counted results of rows saved before
// are kept. A new plan, cancel and delete start from an empty grid, so rows of
// an earlier plan never move to a new one.
#pragma once

#include "terminal/StockCheckWidgets.h"

#include <QStringList>
#include <QWidget>

namespace temvora {

class TAVIXuclDataSelect;
class uclAuditorSelect;
class uclProgressWithCaption;

class frm_Bus_StockCheck : public QWidget, public StockCheckHeaderControls {
    Q_OBJECT
    Q_PROPERTY(int inPPFormOprClass MEMBER inPPFormOprClass)

public:
    explicit frm_Bus_StockCheck(QWidget* parent = nullptr);

    int inPPFormOprClass = 0;

    Q_INVOKABLE bool LoadMe(const QString& checkId);
    void OprationIt(int state);
    bool CanOperate(int state);
    void ReflashCaption(SpreadGrid* grid, const QString& caption);
    bool SavePlan();
    void Toolbar1_ButtonClick(const QString& key);

    // Picking: the condition handed to the search-and-pick dialog (not scrapped,
    // within the group's departments and categories), and the rows added for
    // chosen ids (looked up 50 at a time; ids already in the grid are skipped).
    QString PickCondition() const;
    void cmdAddSub_Click();
    void AddAssetIds(const QStringList& ids);
    void cmdReduceSub_Click();
    int lookupsOfLastPick() const { return lookups_; }
    bool isClosed() const { return closed_; }

    QToolBar* Toolbar1;
    QLabel* Label1;
    uclAuditorSelect* uclAuditor;
    QLabel* lblTitle;
    QLabel* lblName;
    QLabel* lblUser;
    QLabel* lblDate;
    QLabel* lblAuditor;
    QPushButton* cmdAddSub;
    QPushButton* cmdReduceSub;
    uclProgressWithCaption* uclProgressWithCaption1;

protected:
    bool formKey(QKeyEvent* event);

private:
    QAction* button(const QString& key) const;
    void clearTemp();
    void emptyGrid();
    void setSignedInUser();
    void setEditable(bool on);
    void setClosedState(bool closed);
    int col(const char* id) const;

    QString frameCaption_;
    bool closed_ = false;
    int lookups_ = 0;
};

} // namespace temvora
