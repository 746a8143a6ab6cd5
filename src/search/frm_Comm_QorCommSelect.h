// The attribute selection dialog: one column of a report definition and a new
// value for it, handed back as one field update for the batch field update. OK
// fills outclsUpdatePro; Cancel and the close box hand back nothing. The value
// is handed back plain (text, the number's text, or the list code), for the
// update to bind; a picker column names the asset column of its tree.
#pragma once

#include "core/KeyedCollections.h"
#include "search/Condition.h"

#include <QDialog>
#include <QString>
#include <optional>
#include <vector>

class QComboBox;
class QListWidget;
class QPushButton;

namespace temvora {

class uclMultiState;

class frm_Comm_QorCommSelect : public QDialog {
    Q_OBJECT
public:
    explicit frm_Comm_QorCommSelect(QWidget* parent = nullptr);

    QString inPPrptSetID;
    std::optional<cls_Comm_UpdatePro> outclsUpdatePro; // set only by a successful OK

    QListWidget* List1;
    QComboBox* cmdOprationTag;
    uclMultiState* umsCondition;
    QPushButton* imgOK;
    QPushButton* imgCancel;

    bool outFFInitMe(const QString& key);
    void AttributeClicked();
    // Builds the update; false (dialog open) when refused.
    bool OkClicked();
    void CancelClicked();
    const std::vector<ConditionField>& fields() const { return fields_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::vector<ConditionField> fields_;
    struct Captions {
        QString table, chinese, english;
    };
    std::vector<Captions> captions_;
    bool loaded_ = false;
};

} // namespace temvora
