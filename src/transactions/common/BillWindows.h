// Window plumbing shared by the bills: opening an editor from its list (a new
// child window of the main window's area when the list is one, else a window of
// its own), two combo boxes kept in step (names shown, ids hidden), and the print
// button that stays disabled until its print form is registered.
#pragma once

#include <QString>
#include <QStyle>
#include <functional>
#include <initializer_list>
#include <vector>

class QAction;
class QGridLayout;
class QGroupBox;
class QLabel;
class QToolBar;
class QToolButton;
class QComboBox;
class QWidget;

namespace temvora {

class SpreadGrid;

// The caption of the run's language; an empty English text keeps the Chinese one.
QString BillText(const char* zh, const char* en);

// One keyed button of a bill's toolbar.
struct BillButton {
    const char* key;
    const char* zh;
    const char* en;               // "" keeps the Chinese caption in both languages
    int resourceId = 0;           // a string-table caption, relabelled by ApplyLanguage
    QStyle::StandardPixmap picture = QStyle::SP_FileIcon;
};
// A toolbar named name whose buttons call click with their key; pictures above
// the captions, or captions only.
QToolBar* MakeBillToolbar(const char* name, const std::vector<BillButton>& buttons, bool pictures, QWidget* owner,
                          const std::function<void(const QString&)>& click);
// The parts every bill window begins with, top to bottom: Toolbar1, the title
// banner Label1 (the window caption unless the banner has a text of its own),
// Frame1 (a grid layout for the member's fields), and Frame2 holding the
// window's grid. The caller lays Frame2 out and stacks the window.
struct BillWindowTop {
    QToolBar* toolbar;
    QLabel* heading;
    QGroupBox* frame1;
    QGridLayout* fields;
    QGroupBox* frame2;
    SpreadGrid* grid;

    // The window's column: the toolbar, the banner and Frame1 over Frame2,
    // which takes the room left, then the panels (hidden until a run shows them).
    void stack(QWidget* form, std::initializer_list<QWidget*> panels) const;
};
BillWindowTop MakeBillWindowTop(QWidget* form, const char* formName, const char* titleZh, const char* titleEn,
                                const std::vector<BillButton>& buttons, const std::function<void(const QString&)>& click,
                                const char* frame1Zh, const char* frame1En, const char* frame2Zh, const char* frame2En,
                                const char* gridName, const char* bannerZh = nullptr, const char* bannerEn = nullptr);
// The banner's text: its own when given, else the window caption.
QString BillBannerText(const QWidget* form, const char* bannerZh, const char* bannerEn);


// A new window of the registered form; setInputs runs before it is shown. Null
// when the form is not registered.
QWidget* OpenBillWindow(const QString& formName, QWidget* parent, const std::function<void(QWidget*)>& setInputs);

// Fills names and ids from a query of (name, id) rows in the table's order, an
// empty first entry in both when asked; choosing an entry in either selects the
// same position in the other. A failed read is shown.
void FillPairedLists(QComboBox* names, QComboBox* ids, const QString& sql, bool emptyFirst);

// Enables a print button only while its print form is registered.
void EnableWhenRegistered(QAction* button, const QString& printForm);
// Opens a registered print form modally with its title and bill number.
void OpenPrintedBill(const QString& printForm, const QString& title, const QString& billId, QWidget* parent);

} // namespace temvora
