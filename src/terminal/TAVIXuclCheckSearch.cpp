// The stock-check search panel.
#include "terminal/TAVIXuclCheckSearch.h"

#include "controls/TAVIXuclDataSelect.h"
#include "core/Globals.h"
#include "core/ResText.h"
#include "formkit/Theme.h"
#include "register/ExtendAttributes.h"
#include "terminal/StockCheckListWidgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace temvora {

namespace {

// Row 1, the equals sign, is chosen from the start, so terms() finds an operator even when nobody
// has touched the box or filled in its date.
QComboBox* operatorBox(const char* name, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems({QStringLiteral(">"), QStringLiteral("="), QStringLiteral("<")});
    box->setCurrentIndex(1);
    return box;
}

} // namespace

TAVIXuclCheckSearch::TAVIXuclCheckSearch(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TAVIXuclCheckSearch1"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    Frame1 = new QGroupBox(ResString(21101), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setProperty("Tag", QStringLiteral("[21101]"));
    outer->addWidget(Frame1);
    auto* grid = new QGridLayout(Frame1);

    cmbfMainTitle = new QComboBox(Frame1);
    cmbfMainTitle->setObjectName(QStringLiteral("cmbfMainTitle"));
    // Being editable, the box accepts titles that are not in its list; terms() therefore reads its
    // text and not its index.
    cmbfMainTitle->setEditable(true);
    cmbfMainTitle->setProperty("Tag", QStringLiteral("|save|"));
    txtfName = new QLineEdit(Frame1);
    txtfName->setObjectName(QStringLiteral("txtfName"));
    txtfName->setProperty("Tag", QStringLiteral("|save|"));
    cmbfUserName = new QComboBox(Frame1);
    cmbfUserName->setObjectName(QStringLiteral("cmbfUserName"));
    cmbfUserName->setMinimumWidth(140);
    cmbfUserID = new QComboBox(Frame1);
    cmbfUserID->setObjectName(QStringLiteral("cmbfUserID"));
    cmbfUserID->setProperty("Tag", QStringLiteral("|save|"));
    cmbfIsOver = new QComboBox(Frame1);
    cmbfIsOver->setObjectName(QStringLiteral("cmbfIsOver"));
    Combo1 = operatorBox("Combo1", Frame1);
    dstfDate = new TAVIXuclDataSelect(Frame1);
    dstfDate->setObjectName(QStringLiteral("dstfDate"));
    dstfDate->setEnabled(true);
    // The date starts with empty text, although the operator beside it already shows an equals
    // sign. dstfOverDate below starts the same way.
    dstfDate->setText(QString());
    Combo3 = operatorBox("Combo3", Frame1);
    dstfOverDate = new TAVIXuclDataSelect(Frame1);
    dstfOverDate->setObjectName(QStringLiteral("dstfOverDate"));
    dstfOverDate->setEnabled(true);
    dstfOverDate->setText(QString());

    // Choosing a user in either list chooses the same position in the other.
    const auto follow = [](QComboBox* other) {
        // This works by position alone: choosing row 3 in the names selects row 3 in the ids. Both
        // lists must therefore hold the same users in the same order, which outFFInitMe sees to.
        return [other](int index) {
            if (other->currentIndex() == index)
                return;
            // Without the blocker the other list would announce its own change and call back into
            // this one. It also means that code listening to the other list hears nothing of a
            // change made here.
            const QSignalBlocker quiet(other);
            other->setCurrentIndex(index);
        };
    };
    // The list being moved is the context object, so the connection ends when either list is
    // destroyed and the captured pointer is not used after that.
    connect(cmbfUserName, &QComboBox::currentIndexChanged, cmbfUserID, follow(cmbfUserID));
    connect(cmbfUserID, &QComboBox::currentIndexChanged, cmbfUserName, follow(cmbfUserName));

    grid->addWidget(MakeTableLabel(21102, Frame1), 0, 0);
    grid->addWidget(cmbfMainTitle, 0, 1, 1, 2);
    grid->addWidget(MakeTableLabel(21103, Frame1), 0, 3);
    grid->addWidget(txtfName, 0, 4, 1, 2);
    grid->addWidget(MakeTableLabel(21104, Frame1), 1, 0);
    grid->addWidget(cmbfUserName, 1, 1);
    grid->addWidget(cmbfUserID, 1, 2);
    grid->addWidget(MakeTableLabel(21107, Frame1), 1, 3);
    grid->addWidget(cmbfIsOver, 1, 4, 1, 2);
    grid->addWidget(MakeTableLabel(21105, Frame1), 2, 0);
    grid->addWidget(Combo1, 2, 1);
    grid->addWidget(dstfDate, 2, 2);
    grid->addWidget(MakeTableLabel(21106, Frame1), 2, 3);
    grid->addWidget(Combo3, 2, 4);
    grid->addWidget(dstfOverDate, 2, 5);
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(5, 1);
    SetFrameBackColor(Frame1);
}

// Call this once the panel is built and again to reload it: the user and status lists are cleared
// before they are filled. Without a main connection the titles are not loaded, the user lists hold
// just their first row, and the status list is still complete.
void TAVIXuclCheckSearch::outFFInitMe()
{
    if (MainConnection)
        FillMainTitleCombo(cmbfMainTitle, *MainConnection);
    // No title is preselected and the edit line is blanked as well, because terms() takes the
    // title from the text.
    cmbfMainTitle->setCurrentIndex(-1);
    cmbfMainTitle->setEditText(QString());

    // While the lists are being filled they have different lengths, and adding the first row to an
    // empty combo box selects it. With signals on, each such change would move the other list. The
    // blockers last to the end of the method, so the two resets to -1 below are silent too, and
    // both have to be written out.
    const QSignalBlocker a(cmbfUserName), b(cmbfUserID);
    cmbfUserName->clear();
    cmbfUserID->clear();
    // Row 0 stands for no user: the name list shows a placeholder while the id list holds an empty
    // string. Since terms() reads the id list, choosing this row gives an empty user id.
    cmbfUserName->addItem(IsEnglish ? QStringLiteral("[Temp]") : QStringLiteral("[空]"));
    cmbfUserID->addItem(QString());
    if (MainConnection) {
        const Recordset rs = MainConnection->query(QStringLiteral("SELECT Name, Userid FROM Userid ORDER BY Userid"));
        for (int r = 0; r < rs.recordCount(); ++r) {
            // Name and id are added in the same pass, which keeps the rows parallel. The first
            // record lands in row 1 of both lists, after the placeholder.
            cmbfUserName->addItem(rs.textAt(r, 0));
            cmbfUserID->addItem(rs.textAt(r, 1));
        }
    }
    cmbfUserName->setCurrentIndex(-1);
    cmbfUserID->setCurrentIndex(-1);

    cmbfIsOver->clear();
    // The order of these three rows is a contract with terms(), which decodes the status by index
    // and not by text.
    cmbfIsOver->addItems({ResString(21114), ResString(21108), ResString(21109)});
    cmbfIsOver->setCurrentIndex(-1);
}

CheckSearchTerms TAVIXuclCheckSearch::terms() const
{
    CheckSearchTerms t;
    t.mainTitle = cmbfMainTitle->currentText();
    t.name = txtfName->text();
    t.userId = cmbfUserID->currentText();
    // Row 1 becomes 1 (closed) and row 2 becomes 0 (still open). Row 0, which stands for all, and
    // an index of -1, when nothing was chosen, both become -1, so neither narrows the search.
    switch (cmbfIsOver->currentIndex()) {
    case 1:
        t.isOver = 1;
        break;
    case 2:
        t.isOver = 0;
        break;
    default:
        t.isOver = -1;
    }
    t.dateOp = Combo1->currentText();
    t.date = dstfDate->date();
    t.overDateOp = Combo3->currentText();
    t.overDate = dstfOverDate->date();
    return t;
}

BoundStatement TAVIXuclCheckSearch::outFFRtnSqlSearchString() const
{
    // Without a connection the SQLite dialect stands in, so a condition can still be built.
    const Dialect dialect = MainConnection ? MainConnection->dialect() : Dialect(Engine::Sqlite);
    return CheckSearchCondition(terms(), dialect);
}

} // namespace temvora
