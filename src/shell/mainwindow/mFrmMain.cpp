// The main window: menus, toolbar and status bar built from the tables of
// MainMenu.cpp, the ways of opening forms, the window list and the close handling.
#include "shell/mainwindow/mFrmMain.h"

#include "core/AppPaths.h"
#include "core/DateText.h"
#include "core/FileDialogs.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "core/Messages.h"
#include "core/ResText.h"
#include "formkit/FormKeys.h"
#include "formkit/FormRegistry.h"
#include "formkit/ScreenFit.h"
#include "formkit/SharedWidgets.h"
#include "formkit/Theme.h"
#include "formkit/WindowFit.h"
#include "grid/SpreadGrid.h"
#include "shell/mainwindow/ExternalTools.h"
#include "shell/mainwindow/MainMenu.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QSet>
#include <QStatusBar>
#include <QStyle>
#include <QTime>
#include <QTimer>
#include <QToolBar>
#include <chrono>
#include <future>

namespace temvora {

namespace {

const QString ToolsVoucherCaption = QStringLiteral("导出折旧凭证");
const char* const WindowListEntry = "windowListEntry";

QString bilingual(const char* chinese, const char* english)
{
    return IsEnglish ? QString::fromUtf8(english) : QString::fromUtf8(chinese);
}

// Waits until a modal window that is not a QDialog is hidden or gone.
class ModalWait : public QObject {
public:
    ModalWait(QWidget* w, QEventLoop* loop) : loop_(loop)
    {
        w->installEventFilter(this);
        connect(w, &QObject::destroyed, loop, &QEventLoop::quit);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Hide)
            loop_->quit();
        return false;
    }

private:
    QEventLoop* loop_;
};

// Paints the work area with the background picture scaled to cover it, its
// proportions kept, again whenever the area changes size. What overflows is cut
// at the left and the top: the picture's mark and name sit at its bottom right.
// The picture is decoded at the size it is shown and only that is kept: the file
// is read again for a new size, where holding the full-size picture to scale
// from would hold several times what the area shows. It is decoded after the
// area has been painted at a new size, once the events of that turn are done,
// not in the paint itself: a window being shown changes size more than once
// before it settles (a maximised one takes its final size after it is shown),
// and each size would cost a decode. Until the picture comes the area shows the
// theme's colour.
class CoverBackground : public QObject {
public:
    CoverBackground(QMdiArea* area, const QString& file, const QSize& size)
        : QObject(area), area_(area), file_(file), size_(size)
    {
        area->setBackground(QBrush(ThemeBackground));
        area->viewport()->installEventFilter(this);
        poll_.setInterval(10);
        connect(&poll_, &QTimer::timeout, this, &CoverBackground::collect);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && !pending_ && wanted().isValid()) {
            pending_ = true;
            QTimer::singleShot(0, this, &CoverBackground::decode);
        }
        return false;
    }

private:
    // The size, in the screen's own pixels, of a picture the area needs and does
    // not have; invalid when it has it (or the area has no size).
    QSize wanted() const
    {
        // Decoded in the screen's own pixels: one decoded at the area's logical
        // size would be enlarged, and blurred, on a screen at 150 % or 200 %.
        const qreal ratio = area_->viewport()->devicePixelRatioF();
        const QSize room = (QSizeF(area_->viewport()->size()) * ratio).toSize();
        if (room.isEmpty() || (room == painted_ && ratio == paintedRatio_))
            return {};
        return room;
    }

    // The picture is decoded on a thread of its own, so neither the window's first
    // showing nor the sign-in in front of it waits for it; the window takes it
    // from its own thread once it is there. A decode for a size the area has
    // since left is waited for and dropped, as is one running when the window
    // goes.
    void decode()
    {
        pending_ = false;
        const QSize room = wanted();
        if (!room.isValid())
            return;
        const qreal ratio = area_->viewport()->devicePixelRatioF();
        painted_ = room; // a picture that cannot be read is not read again at each paint
        paintedRatio_ = ratio;
        const QSize scaled = size_.scaled(room, Qt::KeepAspectRatioByExpanding);
        const QRect clip(scaled.width() - room.width(), scaled.height() - room.height(), room.width(), room.height());
        decoding_ = std::async(std::launch::async, [file = file_, scaled, clip, ratio] {
            QImageReader reader(file);
            reader.setScaledSize(scaled);
            reader.setScaledClipRect(clip);
            QImage picture = reader.read();
            picture.setDevicePixelRatio(ratio);
            return picture;
        });
        poll_.start();
    }

    void collect()
    {
        if (!decoding_.valid() || decoding_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return;
        poll_.stop();
        const QImage picture = decoding_.get();
        if (!picture.isNull()) // else the theme's colour stays
            area_->setBackground(QBrush(QPixmap::fromImage(picture)));
    }

    QMdiArea* area_;
    QString file_;
    QSize size_;
    QSize painted_;
    qreal paintedRatio_ = 0;
    bool pending_ = false;
    std::future<QImage> decoding_;
    QTimer poll_;
};

void runModal(QWidget* form)
{
    QPointer<QWidget> guard(form);
    if (auto* dialog = qobject_cast<QDialog*>(form)) {
        dialog->exec();
    } else {
        form->setWindowModality(Qt::ApplicationModal);
        QEventLoop loop;
        ModalWait wait(form, &loop);
        form->show();
        if (guard && guard->isVisible())
            loop.exec();
    }
    delete guard.data();
}

// The separate windows that count as the program's open forms: visible top-level
// windows other than menus, tool tips and the like.
QList<QWidget*> separateWindows(const QWidget* main)
{
    QList<QWidget*> list;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == main || !w->isVisible())
            continue;
        const Qt::WindowType type = w->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::Desktop || type == Qt::SplashScreen)
            continue;
        list << w;
    }
    return list;
}

void prepareRepair(QWidget* w)
{
    if (auto* l = w->findChild<QWidget*>(QStringLiteral("labRepair")))
        l->setVisible(true);
    if (auto* l = w->findChild<QWidget*>(QStringLiteral("labLend")))
        l->setVisible(false);
    w->setProperty("strSql", QStringLiteral("A"));
}

void prepareRepairQuery(QWidget* w)
{
    for (const char* name : {"labRepairQuery", "labRepair"})
        if (auto* l = w->findChild<QWidget*>(QLatin1String(name)))
            l->setVisible(false);
}

// The style's picture for a toolbar key, kept at the size the toolbar shows: the
// style's icon carries every size it has, up to 128 pixels, decoded.
QIcon buttonIcon(QStyle* style, const QString& key, const QSize& shown, qreal pixelRatio)
{
    static const QHash<QString, QStyle::StandardPixmap> icons = {
        {QStringLiteral("b_query"), QStyle::SP_FileDialogContentsView},
        {QStringLiteral("b_assetadd"), QStyle::SP_FileDialogNewFolder},
        {QStringLiteral("b_assetedit"), QStyle::SP_FileDialogDetailedView},
        {QStringLiteral("b_assetexit"), QStyle::SP_TrashIcon},
        {QStringLiteral("b_assettransfer"), QStyle::SP_ArrowRight},
        {QStringLiteral("b_assetdelete"), QStyle::SP_DialogDiscardButton},
        {QStringLiteral("b_assetlend"), QStyle::SP_ArrowForward},
        {QStringLiteral("b_assetrepair"), QStyle::SP_BrowserReload},
        {QStringLiteral("b_systemexit"), QStyle::SP_DialogCloseButton},
    };
    const auto it = icons.constFind(key);
    if (it == icons.constEnd())
        return QIcon();
    return QIcon(style->standardIcon(*it).pixmap(shown, pixelRatio));
}

} // namespace

// --- lifecycle -----------------------------------------------------------------------------

mFrmMain::mFrmMain(QWidget* parent) : QMainWindow(parent)
{
    InstallApplicationTheme();
    InstallScreenFit();
    ReturnFocusOnClose();
    setObjectName(QStringLiteral("mFrmMain"));
    setWindowTitle(AppTitle);
    const QIcon icon(ProgramPath(QStringLiteral("icon.ico")));
    if (!icon.isNull())
        setWindowIcon(icon);

    mdi_ = new QMdiArea(this);
    mdi_->setObjectName(QStringLiteral("MDIClient"));
    // A closed child window hands the front to the one that had it before (the
    // list a bill was opened from), not to the one opened first.
    mdi_->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    setCentralWidget(mdi_);

    // The bar's sheet before its menus, so each is polished once, with it.
    SetMenuBarTheme(menuBar());
    buildMenus();
    buildToolbar();
    buildStatusBar();

    // The hidden picture box with the grid and the file dialog that others borrow
    // (the dialog made when first asked for, see CommonDialog1).
    picture1_ = new QWidget(this);
    picture1_->setObjectName(QStringLiteral("Picture1"));
    picture1_->hide();
    spread_ = new SpreadGrid(picture1_);
    spread_->setObjectName(QStringLiteral("fpSpread1"));

    setWindowState(Qt::WindowMaximized);
    load();
}

mFrmMain::~mFrmMain()
{
    // Borrowers must not reach a grid that is gone.
    if (MainSpread == spread_)
        MainSpread = nullptr;
    if (MainCommonDialog == dialog_)
        MainCommonDialog = nullptr;
}

void mFrmMain::load()
{
    QDir::setCurrent(ProgramFolder());
    ApplyLanguage(this);
    if (IsEnglish)
        applyEnglishCaptions();

    const QString background = ProgramPath(QStringLiteral("images/BackGround.jpg"));
    const QSize backgroundSize = QImageReader(background).size();
    if (backgroundSize.isEmpty())
        mdi_->setBackground(QBrush(ThemeBackground));
    else
        new CoverBackground(mdi_, background, backgroundSize);

    setPanelText(QStringLiteral("msg"), IsAccess ? QStringLiteral("服务器: Local")
                                                 : QStringLiteral("服务器:") + DbServerName);
    MainSpread = spread_;
    loadTools1Caption();
    refreshFormItems();
    applyBarThemes();
}

void mFrmMain::buildMenus()
{
    const std::vector<MainMenuItem>& tree = MainMenuTree();
    QMenu* parents[5] = {};
    for (size_t i = 0; i < tree.size(); ++i) {
        const MainMenuItem& item = tree[i];
        const QString name = QLatin1String(item.name);
        const QString caption = QString::fromUtf8(item.caption);
        const bool hasChildren = i + 1 < tree.size() && tree[i + 1].level > item.level;
        QAction* action = nullptr;
        if (item.level == 1 || hasChildren) {
            QMenu* menu = item.level == 1 ? menuBar()->addMenu(caption) : parents[item.level - 1]->addMenu(caption);
            menu->setObjectName(name);
            menus_.insert(name, menu);
            parents[item.level] = menu;
            action = menu->menuAction();
            if (item.level == 1)
                connect(menu, &QMenu::aboutToShow, this, &mFrmMain::refreshFormItems);
        } else if (caption == QLatin1String("-")) {
            action = parents[item.level - 1]->addSeparator();
        } else {
            action = parents[item.level - 1]->addAction(caption);
            connect(action, &QAction::triggered, this, [this, name] { menuClicked(name); });
        }
        action->setObjectName(name);
        if (item.english[0] != '\0')
            action->setProperty("EnglishCaption", QString::fromUtf8(item.english));
        action->setVisible(item.shown);
        items_.insert(name, action);
        itemOrder_.push_back(action);
    }
    // States fixed in the window's design.
    asked_.insert(items_.value(QStringLiteral("menuNormalPrinterSet")), false);
    for (const char* name : {"r", "menuBackup", "menuRecover"})
        items_.value(QLatin1String(name))->setVisible(IsAccess);
    connect(menus_.value(QStringLiteral("WindowsList")), &QMenu::aboutToShow, this, &mFrmMain::fillWindowList);
}

void mFrmMain::buildToolbar()
{
    toolbar_ = new QToolBar(QStringLiteral("Toolbar1"), this);
    toolbar_->setObjectName(QStringLiteral("Toolbar1"));
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolbar_->toggleViewAction()->setVisible(false);
    SetToolbarTheme(toolbar_); // before its buttons, so each is polished once
    addToolBar(Qt::TopToolBarArea, toolbar_);
    for (const MainToolbarItem& b : MainToolbarButtons()) {
        const QString key = QLatin1String(b.key);
        QAction* a = new QAction(QString::fromUtf8(b.caption), toolbar_);
        a->setSeparator(b.separator);
        a->setObjectName(key);
        a->setProperty("Key", key);
        if (b.tag[0] != '\0')
            a->setProperty("Tag", QLatin1String(b.tag));
        if (!b.separator)
            a->setIcon(buttonIcon(style(), key, toolbar_->iconSize(), toolbar_->devicePixelRatioF()));
        a->setVisible(b.shown);
        toolbar_->addAction(a);
        buttons_.push_back(a);
    }
    connect(toolbar_, &QToolBar::actionTriggered, this, &mFrmMain::toolbarClicked);
}

void mFrmMain::buildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("stbMain"));
    bar->setSizeGripEnabled(false);
    const struct { const char* key; const char* text; int stretch; bool permanent; } panels[] = {
        {"Operator", "用户:", 2, false}, {"msg", "服务器:", 3, false}, {"server", "", 1, false},
        {"date", "", 0, true},          {"Time", "", 0, true},
    };
    for (const auto& p : panels) {
        auto* label = new QLabel(QString::fromUtf8(p.text), bar);
        label->setObjectName(QLatin1String(p.key));
        label->setMinimumWidth(80);
        if (p.permanent)
            bar->addPermanentWidget(label);
        else
            bar->addWidget(label, p.stretch);
        panels_.insert(QLatin1String(p.key), label);
    }
    // The date and time panels keep themselves current, in the run's language
    // (the workstation's locale may be another one).
    auto tick = [this] {
        const QLocale locale = IsEnglish ? QLocale(QLocale::English, QLocale::UnitedStates)
                                         : QLocale(QLocale::Chinese, QLocale::China);
        // The date in the program's own form, yyyy-MM-dd, in both languages.
        setPanelText(QStringLiteral("date"), FormatDate(QDate::currentDate()));
        setPanelText(QStringLiteral("Time"), locale.toString(QTime::currentTime(), QLocale::ShortFormat));
    };
    tick();
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, tick);
    timer->start(1000);
}

void mFrmMain::applyEnglishCaptions()
{
    for (QAction* a : itemOrder_) {
        const QString english = a->property("EnglishCaption").toString();
        if (!english.isEmpty())
            a->setText(english);
    }
    // The top-level menus open with Alt and a letter in English as in Chinese: the
    // Chinese caption's letter when the English caption holds it, else the first
    // letter no other top-level menu uses.
    QSet<QChar> used;
    std::vector<std::pair<QAction*, QChar>> pending;
    for (const MainMenuItem& item : MainMenuTree()) {
        if (item.level != 1)
            continue;
        QAction* a = items_.value(QLatin1String(item.name));
        if (!a)
            continue;
        const QString text = a->text();
        const qsizetype amp = text.indexOf(QLatin1Char('&'));
        if (amp >= 0 && amp + 1 < text.size()) {
            used.insert(text[amp + 1].toLower());
            continue;
        }
        const QString design = QString::fromUtf8(item.caption);
        const qsizetype key = design.indexOf(QStringLiteral("(&"));
        pending.emplace_back(a, key >= 0 && key + 2 < design.size() ? design[key + 2].toLower() : QChar());
    }
    for (const auto& [a, preferred] : pending) {
        const QString text = a->text();
        qsizetype at = preferred.isNull() || used.contains(preferred) ? -1 : text.indexOf(preferred, 0, Qt::CaseInsensitive);
        for (qsizetype i = 0; at < 0 && i < text.size(); ++i)
            if (text[i].isLetter() && !used.contains(text[i].toLower()))
                at = i;
        if (at < 0)
            continue;
        used.insert(text[at].toLower());
        a->setText(text.left(at) + QLatin1Char('&') + text.mid(at));
    }
}

void mFrmMain::updateSubmenuStates()
{
    // Children follow their submenu in menu order: from the end, every submenu is
    // judged after the submenus inside it. A submenu without an enabled item that
    // can be seen is disabled itself, rather than opening onto grey items.
    for (auto it = itemOrder_.rbegin(); it != itemOrder_.rend(); ++it) {
        QAction* a = *it;
        QMenu* menu = a->menu();
        if (!menu || a->objectName() == QLatin1String("WindowsList"))
            continue;
        bool any = false;
        for (QAction* child : menu->actions())
            any = any || (!child->isSeparator() && child->isVisible() && child->isEnabled());
        if (!any)
            a->setEnabled(false);
    }
}

void mFrmMain::applyBarThemes()
{
    SetMenuBarTheme(menuBar());
    SetStatusBarTheme(statusBar());
    SetToolbarTheme(toolbar_);
}

void mFrmMain::loadTools1Caption()
{
    // A missing row or a database failure leaves the caption empty, and the tools
    // item then does nothing.
    if (!MainConnection || !MainConnection->isOpen())
        return;
    const Recordset rs =
        MainConnection->query(QStringLiteral("Select * From T_SystemSet Where S_EName=?"), {QStringLiteral("Tools1Name")});
    if (rs.isOpen() && !rs.eof())
        tools1Caption_ = rs.text(QStringLiteral("S_Value"));
}

// --- parts -------------------------------------------------------------------------------------

QAction* mFrmMain::menuItem(const QString& name) const { return items_.value(name); }

QFileDialog* mFrmMain::CommonDialog1() const
{
    // A file dialog starts reading its folder as soon as it exists, the type of
    // every file in it (their contents, for the types their names do not tell),
    // in a thread of its own: made at start-up, it would read whatever folder the
    // program was started in while the operator waits for the first window.
    if (!dialog_) {
        dialog_ = new QFileDialog(picture1_);
        dialog_->setObjectName(QStringLiteral("CommonDialog1"));
        PrepareFileDialog(*dialog_);
        MainCommonDialog = dialog_;
    }
    return dialog_;
}
QMenu* mFrmMain::subMenu(const QString& name) const { return menus_.value(name); }
std::vector<QAction*> mFrmMain::menuItems() const { return itemOrder_; }

QAction* mFrmMain::toolbarButton(const QString& key) const
{
    for (QAction* a : buttons_)
        if (a->objectName() == key)
            return a;
    return nullptr;
}

QAction* mFrmMain::toolbarButton(int index) const
{
    return index >= 1 && index <= int(buttons_.size()) ? buttons_[size_t(index - 1)] : nullptr;
}

void mFrmMain::setPanelText(const QString& key, const QString& text)
{
    if (QLabel* label = panels_.value(key))
        label->setText(text);
}

QString mFrmMain::panelText(const QString& key) const
{
    const QLabel* label = panels_.value(key);
    return label ? label->text() : QString();
}

// --- menu states ----------------------------------------------------------------------------------

QString mFrmMain::formOfItem(const QString& name) const
{
    const MainFormAction* action = FindFormAction(name);
    return action ? ChosenForm(*action) : QString();
}

void mFrmMain::updateItemState(QAction* item)
{
    if (!item)
        return;
    const QString form = formOfItem(item->objectName());
    const bool available = form.isEmpty() || FormRegistry::instance().contains(form);
    item->setEnabled(asked_.value(item, true) && available);
}

void mFrmMain::setMenuItemEnabled(const QString& name, bool enabled)
{
    setMenuItemsEnabled({{name, enabled}});
}

void mFrmMain::setMenuItemsEnabled(const QMap<QString, bool>& states)
{
    std::vector<QAction*> changed;
    changed.reserve(size_t(states.size()));
    for (auto it = states.constBegin(); it != states.constEnd(); ++it)
        if (QAction* item = menuItem(it.key())) {
            asked_.insert(item, it.value());
            changed.push_back(item);
        }
    if (changed.empty())
        return;
    // The submenus are judged anew from their own state, once for all the items:
    // judging them after each item would cost the whole menu tree per item.
    for (QAction* a : itemOrder_)
        if (a->menu())
            updateItemState(a);
    for (QAction* item : changed)
        updateItemState(item);
    updateSubmenuStates();
}

void mFrmMain::setToolbarButtonEnabled(int index, bool enabled)
{
    if (QAction* button = toolbarButton(index)) {
        asked_.insert(button, enabled);
        updateItemState(button);
    }
}

void mFrmMain::refreshFormItems()
{
    for (QAction* a : itemOrder_)
        updateItemState(a);
    for (QAction* a : buttons_)
        updateItemState(a);
    updateSubmenuStates();
}

// --- opening forms -------------------------------------------------------------------------------------

QWidget* mFrmMain::sharedWindow(const QString& formName) const
{
    return shared_.value(formName.toLower()).data();
}

QWidget* mFrmMain::openForm(const QString& formName, OpenKind kind, const std::function<void(QWidget*)>& prepare)
{
    const FormEntry* entry = FormRegistry::instance().find(formName);
    if (!entry) {
        MessageRequest r;
        r.text = bilingual("这一功能的窗体尚未安装：", "The form of this item is not installed: ") + formName;
        r.icon = MsgIcon::Exclamation;
        r.parent = this;
        ShowMessage(r);
        return nullptr;
    }
    const bool check = kind == OpenKind::New || kind == OpenKind::Shared || kind == OpenKind::NewRaised
                    || kind == OpenKind::DialogNewIfNotOpen;
    if (check && BringLoadedFormToFront(entry->name))
        return nullptr;
    const bool shared = kind == OpenKind::Shared || kind == OpenKind::SharedAlways || kind == OpenKind::DialogShared;
    const bool modal = kind == OpenKind::DialogNew || kind == OpenKind::DialogNewIfNotOpen
                    || kind == OpenKind::DialogShared || entry->kind == FormKind::Modal;
    const bool raise = kind == OpenKind::Shared || kind == OpenKind::SharedAlways || kind == OpenKind::NewAlways
                    || kind == OpenKind::NewRaised;

    if (shared) {
        if (QWidget* open = sharedWindow(entry->name); open && open->isVisible()) {
            // The shared window is open: it is only brought to the top.
            QWidget* top = qobject_cast<QMdiSubWindow*>(open->parentWidget()) ? open->parentWidget() : open;
            if (auto* sub = qobject_cast<QMdiSubWindow*>(top))
                mdi_->setActiveSubWindow(sub);
            top->raise();
            top->activateWindow();
            return open;
        }
    }

    const bool child = entry->kind == FormKind::MdiChild && !modal;
    bool loadFailed = false;
    QWidget* form = FormRegistry::instance().create(entry->name, child ? static_cast<QWidget*>(mdi_) : this, &loadFailed);
    if (!form) {
        // A form whose load failed has shown why; it is not kept half-built.
        if (!loadFailed)
            ShowMessage(bilingual("无法打开窗体：", "The form could not be opened: ") + entry->name);
        return nullptr;
    }
    if (shared)
        shared_.insert(entry->name.toLower(), form);
    if (prepare)
        prepare(form);

    if (modal) {
        if (!form->isWindow())
            form->setParent(this, form->windowFlags() | Qt::Dialog);
        FitWindowToGridsWhenShown(form, geometry());
        runModal(form);
        return nullptr;
    }
    form->setAttribute(Qt::WA_DeleteOnClose);
    // A list starts in its first condition, so its keys work at once.
    FocusFirstFieldWhenShown(form);
    if (child) {
        const bool maximized = form->windowState() & Qt::WindowMaximized;
        // A child window takes the size its layout asks for, which for a list is
        // far too small: the size the form gave itself counts.
        const QSize own = form->testAttribute(Qt::WA_Resized) ? form->size().expandedTo(form->minimumSizeHint())
                                                              : QSize();
        QMdiSubWindow* sub = mdi_->addSubWindow(form);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        // A form that closes itself (its exit button) takes its child window along.
        connect(form, &QObject::destroyed, sub, &QWidget::close);
        if (maximized) {
            sub->showMaximized();
        } else {
            // A window opens normal, whole and centred in the work area, whatever
            // the state of the others.
            ShowChildWindowNormal(sub);
            const QRect room = mdi_->viewport()->rect();
            if (own.isValid())
                sub->resize(sub->size() - form->size() + own);
            FitWindowToGrids(sub, room);
            FitWindowToRoom(sub, room);
            CentreWindowInRoom(sub, room);
        }
        if (raise)
            mdi_->setActiveSubWindow(sub);
        return form;
    }
    if (!form->isWindow())
        form->setParent(this, form->windowFlags() | Qt::Window);
    FitWindowToGridsWhenShown(form, geometry());
    form->show();
    if (raise) {
        form->raise();
        form->activateWindow();
    }
    return form;
}

// --- clicks ------------------------------------------------------------------------------------------------

void mFrmMain::mnuAssetsBrowse_Click()
{
    if (QWidget* w = openForm(QStringLiteral("frm_Bus_AssetsBrowse"), OpenKind::Shared)) {
        if (auto* byDepartment = w->findChild<QAbstractButton*>(QStringLiteral("Opt1")))
            byDepartment->setChecked(true);
        (qobject_cast<QMdiSubWindow*>(w->parentWidget()) ? w->parentWidget() : w)->raise();
    }
}

void mFrmMain::mnuWarrantyReminder_Click()
{
    openForm(QStringLiteral("frm_Bus_WarrantyReminder"), OpenKind::New);
}

bool mFrmMain::confirmDestructivePreparation(const QString& first, const QString& second)
{
    MessageRequest r;
    // The two lines are joined by a line feed and then a carriage return.
    r.text = first + QStringLiteral("\n\r") + second;
    r.title = QStringLiteral("提示");
    r.icon = MsgIcon::Information;
    r.buttons = MsgButtons::OkCancel;
    r.parent = this;
    if (ShowMessage(r) != MsgResult::Ok)
        return false;
    // The copy must not run while a form still holds the database: a form that
    // refuses to close stops it.
    return closeOtherWindows();
}

void mFrmMain::menuClicked(const QString& name)
{
    if (name == QLatin1String("mnuEnd")) {
        endProgram();
    } else if (name == QLatin1String("mnuCloseWindows")) {
        closeOtherWindows();
    } else if (name == QLatin1String("mnuCal")) {
        StartCalculator(this);
    } else if (name == QLatin1String("mnuHelpDoc")) {
        OpenHelpFile(this);
    } else if (name == QLatin1String("mnuTools1")) {
        if (tools1Caption_ == ToolsVoucherCaption)
            StartVoucherTool(this);
    } else if (name == QLatin1String("menuBackup")) {
        if (confirmDestructivePreparation(QStringLiteral("备份数据将关闭所有窗体!"), QStringLiteral("你确定要备份么?")))
            openForm(QStringLiteral("frmDBaseBackUp"), OpenKind::DialogNew);
    } else if (name == QLatin1String("menuRecover")) {
        if (confirmDestructivePreparation(QStringLiteral("数据恢复将关闭所有窗体!"), QStringLiteral("你确定要恢复么?")))
            openForm(QStringLiteral("frmDBaseRecover"), OpenKind::DialogNew);
    } else if (name == QLatin1String("mnuAssetsBrowse")) {
        mnuAssetsBrowse_Click();
    } else if (name == QLatin1String("mnuWarrantyReminder")) {
        mnuWarrantyReminder_Click();
    } else if (name == QLatin1String("mnuRepair")) {
        openForm(QStringLiteral("frm_Bas_Repair"), OpenKind::New, prepareRepair);
    } else if (name == QLatin1String("mnuRepairView")) {
        openForm(QStringLiteral("frm_Bas_RepairQuery"), OpenKind::New, prepareRepairQuery);
    } else if (name == QLatin1String("mnuAssetYearReport")) {
        if (QWidget* w = openForm(QStringLiteral("frm_Rpt_AssetDetailYear"), OpenKind::Shared)) {
            if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
                sub->showMaximized();
            else
                w->showMaximized();
        }
    } else if (const MainFormAction* action = FindFormAction(name)) {
        openForm(ChosenForm(*action), action->kind);
    }
}

void mFrmMain::toolbarClicked(QAction* button)
{
    const QString key = button->property("Key").toString();
    if (key == QLatin1String("b_systemexit")) {
        if (!IsEnglish) {
            endProgram();
            return;
        }
        if (ShowMessage(QStringLiteral("Sure to close the System?"), AppTitle, MsgIcon::None, MsgButtons::YesNo)
            != MsgResult::Yes)
            return;
        // The answer stands for the quit question; the forms still get their say.
        exitConfirmed_ = true;
        close();
        exitConfirmed_ = false;
    } else if (key == QLatin1String("b_assetrepair")) {
        openForm(QStringLiteral("frm_Bas_Repair"), OpenKind::SharedAlways, prepareRepair);
    } else if (const MainFormAction* action = FindFormAction(key)) {
        openForm(ChosenForm(*action), action->kind);
    }
}

// --- windows -----------------------------------------------------------------------------------------------------

void mFrmMain::fillWindowList()
{
    QMenu* menu = menus_.value(QStringLiteral("WindowsList"));
    for (QAction* a : menu->actions()) {
        if (a->property(WindowListEntry).toBool()) {
            menu->removeAction(a);
            a->deleteLater();
        }
    }
    const QList<QMdiSubWindow*> windows = mdi_->subWindowList(QMdiArea::CreationOrder);
    if (windows.isEmpty())
        return;
    menu->addSeparator()->setProperty(WindowListEntry, true);
    int n = 0;
    for (QMdiSubWindow* sub : windows) {
        QAction* a = menu->addAction(QStringLiteral("&%1 %2").arg(++n).arg(sub->windowTitle()));
        a->setProperty(WindowListEntry, true);
        a->setCheckable(true);
        a->setChecked(sub == mdi_->activeSubWindow());
        QPointer<QMdiSubWindow> target(sub);
        connect(a, &QAction::triggered, this, [this, target] {
            if (target) {
                if (target->isMinimized())
                    target->showNormal();
                mdi_->setActiveSubWindow(target);
            }
        });
    }
}

bool mFrmMain::closeChildWindows()
{
    for (QMdiSubWindow* sub : mdi_->subWindowList(QMdiArea::CreationOrder))
        if (sub->isVisible() && !sub->close())
            return false;
    return true;
}

bool mFrmMain::closeSeparateWindows()
{
    bool all = true;
    for (QWidget* w : separateWindows(this))
        all = w->close() && all;
    return all;
}

bool mFrmMain::closeOtherWindows()
{
    bool all = true;
    for (QMdiSubWindow* sub : mdi_->subWindowList(QMdiArea::CreationOrder))
        if (sub->isVisible())
            all = sub->close() && all;
    return closeSeparateWindows() && all;
}

void mFrmMain::endProgram()
{
    // The close asks first; "no" leaves every window open, separate ones included.
    close();
}

void mFrmMain::closeEvent(QCloseEvent* event)
{
    // The question comes first, so that "no" leaves every window as it was, an
    // unsaved bill included; then the child windows close, and one that refuses
    // (its own question about unsaved work answered so) stops the whole close.
    if (!exitConfirmed_
        && ShowMessage(QStringLiteral("是否退出Ardentis?"), AppTitle, MsgIcon::None, MsgButtons::YesNo) != MsgResult::Yes) {
        event->ignore();
        return;
    }
    if (!closeChildWindows() || !closeSeparateWindows()) {
        event->ignore();
        return;
    }
    event->accept();
}

bool mFrmMain::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        applyBarThemes();
    return QMainWindow::event(event);
}

} // namespace temvora
