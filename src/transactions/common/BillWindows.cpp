// Window plumbing of the bills.
#include "transactions/common/BillWindows.h"

#include "formkit/CommandIcons.h"
#include "formkit/Theme.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/ResText.h"
#include "formkit/FormKeys.h"
#include "formkit/FormRegistry.h"
#include "formkit/ToolbarMode.h"
#include "grid/SpreadGrid.h"
#include "terminal/StockCheckListWidgets.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace temvora {

// Turns a bill's captions, button lists and form names into working windows. MakeBillWindowTop
// builds the parts from form down to grid, taking the toolbar from MakeBillToolbar and the
// language of every caption from BillText, which falls back to Chinese when the English text is
// null or empty. Opening and printing go through FormRegistry, so an unregistered name opens
// nothing. The paired lists read through MainConnection and then keep each other in step by their
// own signals.
QString BillText(const char* zh, const char* en)
{
    return IsEnglish && en && *en ? QString::fromUtf8(en) : QString::fromUtf8(zh);
}

QToolBar* MakeBillToolbar(const char* name, const std::vector<BillButton>& buttons, bool pictures, QWidget* owner,
                          const std::function<void(const QString&)>& click)
{
    auto* bar = new QToolBar(owner);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setToolButtonStyle(pictures ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextOnly);
    bar->setIconSize(QSize(20, 20));
    for (const BillButton& b : buttons) {
        const QString key = QString::fromLatin1(b.key);
        const QString caption = b.resourceId ? ResString(b.resourceId)
                                             : BillText(b.zh, b.en);
        // A string-table caption also hands over its id in brackets, so resource 120 travels as
        // "[120]"; a button with its own texts passes an empty string.
        QAction* a = AddToolbarButton(bar, key, caption, b.resourceId ? QStringLiteral("[%1]").arg(b.resourceId) : QString());
        if (pictures)
            a->setIcon(CommandPicture(owner->style(), b.picture));
        // Key and callback are captured by value because both must outlive this loop; with owner
        // as the context, the connection ends when owner is destroyed.
        QObject::connect(a, &QAction::triggered, owner, [click, key] { click(key); });
    }
    SetButtonToolbarLook(bar);
    return bar;
}

BillWindowTop MakeBillWindowTop(QWidget* form, const char* formName, const char* titleZh, const char* titleEn,
                                const std::vector<BillButton>& buttons, const std::function<void(const QString&)>& click,
                                const char* frame1Zh, const char* frame1En, const char* frame2Zh, const char* frame2En,
                                const char* gridName, const char* bannerZh, const char* bannerEn)
{
    form->setObjectName(QString::fromLatin1(formName));
    // The caption has to be set before the banner is made, since BillBannerText reads it back from
    // the form when bannerZh is null.
    form->setWindowTitle(BillText(titleZh, titleEn));
    BillWindowTop top;
    top.toolbar = MakeBillToolbar("Toolbar1", buttons, true, form, click);
    top.heading = MakeHeadingLabel(BillBannerText(form, bannerZh, bannerEn), form);
    top.heading->setObjectName(QStringLiteral("Label1"));
    top.frame1 = new QGroupBox(BillText(frame1Zh, frame1En), form);
    top.frame1->setObjectName(QStringLiteral("Frame1"));
    top.fields = new QGridLayout(top.frame1);
    top.frame2 = new QGroupBox(BillText(frame2Zh, frame2En), form);
    top.frame2->setObjectName(QStringLiteral("Frame2"));
    // The grid is only a child of Frame2 here; no layout places it until the caller adds one.
    top.grid = new SpreadGrid(top.frame2);
    top.grid->setObjectName(QString::fromLatin1(gridName));
    return top;
}

// Expects a form that has no layout yet, because a widget can hold only one.
void BillWindowTop::stack(QWidget* form, std::initializer_list<QWidget*> panels) const
{
    auto* root = new QVBoxLayout(form);
    root->addWidget(toolbar);
    root->addWidget(heading);
    root->addWidget(frame1);
    root->addWidget(frame2, 1);
    for (QWidget* panel : panels)
        root->addWidget(panel);
}

// Only bannerZh decides: with a null bannerZh, an English banner is ignored and the caption is
// used.
QString BillBannerText(const QWidget* form, const char* bannerZh, const char* bannerEn)
{
    return bannerZh ? BillText(bannerZh, bannerEn) : form->windowTitle();
}

QWidget* OpenBillWindow(const QString& formName, QWidget* parent, const std::function<void(QWidget*)>& setInputs)
{
    const FormEntry* entry = FormRegistry::instance().find(formName);
    if (!entry)
        return nullptr;
    QMdiArea* area = nullptr;
    // Only an MdiChild form looks for an area, climbing from parent through its ancestors and
    // stopping at the first QMdiArea; area stays null if none is found.
    if (entry->kind == FormKind::MdiChild)
        for (QWidget* w = parent; w && !area; w = w->parentWidget())
            area = qobject_cast<QMdiArea*>(w);
    QWidget* form = FormRegistry::instance().create(formName, area ? static_cast<QWidget*>(area) : parent);
    if (!form)
        return nullptr;
    // A widget with a parent would otherwise be shown embedded inside it; the flag makes it a
    // window of its own.
    if (parent && !area)
        form->setWindowFlag(Qt::Window, true);
    form->setAttribute(Qt::WA_DeleteOnClose, true);
    if (setInputs)
        setInputs(form);
    FocusFirstFieldWhenShown(form);
    if (!area) {
        form->show();
        return form;
    }
    QMdiSubWindow* sub = area->addSubWindow(form);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // Closing the form deletes it, and its destruction then closes the subwindow, so no empty
    // frame stays in the area.
    QObject::connect(form, &QObject::destroyed, sub, &QWidget::close);
    sub->showMaximized();
    area->setActiveSubWindow(sub);
    return form;
}

void FillPairedLists(QComboBox* names, QComboBox* ids, const QString& sql, bool emptyFirst)
{
    names->clear();
    ids->clear();
    if (emptyFirst) {
        names->addItem(QString());
        ids->addItem(QString());
    }
    // Without a connection the lists keep just the optional empty entry, and the pairing is left
    // to a later call that reads successfully.
    if (!MainConnection)
        return;
    const Recordset rs = MainConnection->query(sql);
    if (!rs.isOpen()) {
        ShowError(rs.error());
        return;
    }
    for (int r = 0; r < rs.recordCount(); ++r) {
        names->addItem(rs.textAt(r, 0));
        ids->addItem(rs.textAt(r, 1));
    }
    // The property marks names as already connected, so refilling the lists doesn't connect the
    // signals a second time.
    if (names->property("pairedWith").isValid())
        return; // already kept in step
    names->setProperty("pairedWith", ids->objectName());
    const auto follow = [](QComboBox* other) {
        return [other](int index) {
            // During a refill names gains its first entry while ids is still empty: index 0 is not
            // below count 0, so nothing happens until ids catches up. The inequality test stops
            // the two lists from answering each other endlessly.
            if (index < other->count() && other->currentIndex() != index)
                other->setCurrentIndex(index);
        };
    };
    QObject::connect(names, &QComboBox::currentIndexChanged, ids, follow(ids));
    QObject::connect(ids, &QComboBox::currentIndexChanged, names, follow(names));
}

// The registry is asked once, at the call, so a form registered later needs another call; a null
// button is ignored.
void EnableWhenRegistered(QAction* button, const QString& printForm)
{
    if (button)
        button->setEnabled(FormRegistry::instance().contains(printForm));
}

void OpenPrintedBill(const QString& printForm, const QString& title, const QString& billId, QWidget* parent)
{
    QWidget* form = FormRegistry::instance().create(printForm, parent);
    if (!form)
        return;
    // Both properties must be in place before exec(), which doesn't return until the dialog is
    // closed.
    form->setProperty("inPPRptTitle", title);
    form->setProperty("inBillId", billId);
    if (auto* dialog = qobject_cast<QDialog*>(form))
        dialog->exec();
    else
        form->show();
    // A dialog is finished once exec() returns and is deleted here; any other form has only just
    // been shown and must stay alive.
    if (qobject_cast<QDialog*>(form))
        delete form;
}

} // namespace temvora
