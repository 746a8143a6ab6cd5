// The stock-check forms' shared header controls.
#include "terminal/StockCheckWidgets.h"

#include "controls/TAVIXuclDataSelect.h"
#include "core/Recordset.h"

#include <QComboBox>
#include <QGroupBox>
#include <QVBoxLayout>

namespace temvora {

// Only the id is trimmed; the other texts go out exactly as the controls show them. chkIsOver is
// not read here, so the closed flag keeps whatever a fresh StockCheckHeader gives it.
StockCheckHeader StockCheckHeaderControls::headerOnScreen() const
{
    StockCheckHeader shown;
    shown.checkId = txtfCheckID->text().trimmed();
    shown.mainTitle = cmbfMainTitle->currentText();
    shown.name = txtfName->text();
    shown.userId = txtfUserID->text();
    shown.userName = txtfUserName->text();
    shown.date = dstfDate->date();
    return shown;
}

// txtfCheckID and chkIsOver are not touched, so they keep what they showed before the call.
void StockCheckHeaderControls::showStoredHeader(const Recordset& rs)
{
    cmbfMainTitle->setCurrentText(rs.text(QStringLiteral("fMainTitle")));
    txtfName->setText(rs.text(QStringLiteral("fName")));
    txtfUserID->setText(rs.text(QStringLiteral("fUserID")));
    txtfUserName->setText(rs.text(QStringLiteral("fUserName")));
    const QDate date = rs.date(QStringLiteral("fDate"));
    // An invalid date blanks the field, so the date of a check shown earlier does not stay on
    // screen.
    dstfDate->setText(date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString());
}

void StockCheckHeaderControls::stackForm(QWidget* form, QToolBar* toolbar, QLabel* heading, QWidget* progress) const
{
    // Constructing the layout on the form installs it, so the form must not have a layout yet.
    auto* root = new QVBoxLayout(form);
    root->addWidget(toolbar);
    root->addWidget(heading);
    root->addWidget(Frame1);
    root->addWidget(Frame2, 1);
    root->addWidget(progress);
}

} // namespace temvora
