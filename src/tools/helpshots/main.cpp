// temvora-helpshots: the screenshots of the help guide, taken of the program
// itself. It runs the real start-up on a prepared home, chooses the demonstration
// set, signs in as admin, opens a fixed list of windows through the main window's
// menu and saves each one as a small PNG in the run's language:
//
//   TEMVORA_HOME=build/home TEMVORA_LANG=zh QT_QPA_PLATFORM=offscreen temvora-helpshots OUTDIR
//
// scripts/make_help_screenshots.sh runs it for both languages into dist/home/help.
// Message boxes are answered without showing them (questions No, notices OK), so a
// run needs no person. Exit code 0 when every picture was written.
#include "AreaRegistration.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "formkit/Theme.h"
#include "shell/mainwindow/mFrmMain.h"
#include "shell/startup/Startup.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using temvora::mFrmMain;

QString outDir;
int failures = 0;

void say(const QString& text)
{
    std::fprintf(stderr, "helpshots: %s\n", qPrintable(text));
}

// The picture in 256 colours: the most frequent ones (a window has few colours;
// the smoothed edges of text make most of the rest), and then the colours that lie
// farthest from those, so a small coloured icon among many grey text edges keeps
// its colour instead of turning grey. Every other colour is drawn in the nearest of
// them. A fixed palette with dithering would turn plain areas into noise and make
// a PNG five times the size.
QImage fewColours(const QImage& source)
{
    const QImage rgb = source.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            ++counts[line[x]];
    }
    std::vector<std::pair<int, QRgb>> byCount;
    byCount.reserve(size_t(counts.size()));
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        byCount.emplace_back(it.value(), it.key());
    std::sort(byCount.begin(), byCount.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    const auto distance = [](QRgb a, QRgb b) {
        const int dr = qRed(a) - qRed(b), dg = qGreen(a) - qGreen(b), db = qBlue(a) - qBlue(b);
        return dr * dr + dg * dg + db * db;
    };
    constexpr size_t ByFrequency = 192;
    QList<QRgb> palette;
    for (size_t i = 0; i < byCount.size() && i < ByFrequency; ++i)
        palette << byCount[i].second;
    // The colours of more than a few pixels, each with its distance to the palette.
    std::vector<std::pair<QRgb, int>> rest;
    for (size_t i = ByFrequency; i < byCount.size(); ++i)
        if (byCount[i].first >= 4) {
            int best = INT_MAX;
            for (QRgb c : palette)
                best = std::min(best, distance(byCount[i].second, c));
            rest.emplace_back(byCount[i].second, best);
        }
    while (palette.size() < 256 && !rest.empty()) {
        const auto far = std::max_element(rest.begin(), rest.end(),
                                          [](const auto& a, const auto& b) { return a.second < b.second; });
        if (far->second == 0)
            break;
        const QRgb added = far->first;
        palette << added;
        for (auto& r : rest)
            r.second = std::min(r.second, distance(r.first, added));
    }
    QHash<QRgb, uchar> index;
    const auto nearest = [&](QRgb c) {
        const auto found = index.constFind(c);
        if (found != index.cend())
            return *found;
        int best = 0;
        int bestDistance = INT_MAX;
        for (int i = 0; i < palette.size(); ++i) {
            const int d = distance(c, palette[i]);
            if (d < bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
        index.insert(c, uchar(best));
        return uchar(best);
    };
    QImage out(rgb.size(), QImage::Format_Indexed8);
    out.setColorTable(palette);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uchar* line = out.scanLine(y);
        for (int x = 0; x < rgb.width(); ++x)
            line[x] = nearest(in[x]);
    }
    return out;
}

// Saves the widget as an 8-bit PNG.
void save(QWidget* w, const QString& name)
{
    QApplication::processEvents();
    const QImage image = fewColours(w->grab().toImage());
    const QString path = QDir(outDir).filePath(name + QStringLiteral(".png"));
    if (image.isNull() || !image.save(path)) {
        say(QStringLiteral("cannot write %1").arg(path));
        ++failures;
        return;
    }
    say(QStringLiteral("%1 (%2 x %3)").arg(path).arg(image.width()).arg(image.height()));
}

void setText(QWidget* w, const char* name, const QString& text)
{
    if (auto* edit = w->findChild<QLineEdit*>(QLatin1String(name)))
        edit->setText(text);
}

// Clicks the button, or runs the toolbar command, of that name.
void click(QWidget* w, const char* name)
{
    if (auto* b = w->findChild<QAbstractButton*>(QLatin1String(name)))
        QMetaObject::invokeMethod(b, &QAbstractButton::click, Qt::QueuedConnection);
    else if (auto* a = w->findChild<QAction*>(QLatin1String(name)))
        QMetaObject::invokeMethod(a, &QAction::trigger, Qt::QueuedConnection);
    else
        say(QStringLiteral("no button %1").arg(QLatin1String(name)));
}

// A child window fills the main window, and its list is filled by its search.
std::function<void(QWidget*)> maximizedAfter(const char* button)
{
    return [button](QWidget* w) {
        if (auto* child = qobject_cast<QMdiSubWindow*>(w))
            child->showMaximized();
        click(w, button);
    };
}

// The start-up's two modal windows: pictured, then answered.
void answerStartup()
{
    static QList<QPointer<QWidget>> answered;
    QWidget* w = QApplication::activeModalWidget();
    if (!w || answered.contains(QPointer<QWidget>(w)))
        return;
    if (w->objectName() == QLatin1String("frmstart")) {
        answered << w;
        if (auto* demo = w->findChild<QRadioButton*>(QStringLiteral("OptionDemo")))
            demo->setChecked(true);
        save(w, QStringLiteral("start"));
        click(w, "imgOK");
    } else if (w->objectName() == QLatin1String("frmLogin")) {
        answered << w;
        setText(w, "txtEmployeeNo", QStringLiteral("admin"));
        setText(w, "txtPassword", QStringLiteral("admin"));
        QApplication::processEvents();
        save(w, QStringLiteral("login"));
        click(w, "imgLogin");
    }
}

// One picture: the menu item that opens the window, what is typed into it before
// it is taken, and whether the whole main window is taken (a child window inside
// it) instead of the window alone.
struct Shot {
    QString name;
    QString menuItem;
    std::function<void(QWidget*)> fill;
    bool wholeMainWindow = false;
};

QString firstBarcode(int offset)
{
    if (!temvora::MainConnection)
        return QString();
    return temvora::MainConnection
        ->scalar(QStringLiteral("SELECT fBarCode FROM v_AssetsStock ORDER BY fBarCode") +
                 temvora::MainConnection->dialect().limit(1) + QStringLiteral(" OFFSET %1").arg(offset))
        .toString();
}

std::vector<Shot> shots()
{
    return {
        {QStringLiteral("main"), QStringLiteral("mnuAssetsStock"), maximizedAfter("imgSearch"), true},
        {QStringLiteral("label-print"), QStringLiteral("mnuPrintLabel"),
         [](QWidget* w) {
             setText(w, "txtBarcodeFrom", firstBarcode(0));
             setText(w, "txtBarcodeTo", firstBarcode(5));
             click(w, "imgPreview");
         }},
        {QStringLiteral("label-printers"), QStringLiteral("menuPrinterSet"), {}},
        {QStringLiteral("stock-check"), QStringLiteral("mnuPanDianReport"), maximizedAfter("imgSearch"), true},
        {QStringLiteral("transfer"), QStringLiteral("mnuAssetMove"), maximizedAfter("imgQuery"), true},
        {QStringLiteral("depreciation"), QStringLiteral("mnuOldReg"), maximizedAfter("balance"), true},
        {QStringLiteral("goods-in"), QStringLiteral("mnuExpendableRuku"), maximizedAfter("imgSearch"), true},
        {QStringLiteral("import"), QStringLiteral("mnuImport"), {}},
    };
}

// Runs the shots one after the other: opens the window, lets it settle, fills it,
// takes it and closes it again. A modal window is found while its own event loop
// runs, which is why the steps are driven by a timer.
class ShotRunner : public QObject {
public:
    explicit ShotRunner(mFrmMain* main) : main_(main), shots_(shots())
    {
        timer_.setInterval(100);
        connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
    }
    void start()
    {
        timer_.start();
        next();
    }

private:
    void next()
    {
        if (index_ >= shots_.size()) {
            timer_.stop();
            QTimer::singleShot(0, qApp, [] { QApplication::exit(failures ? 1 : 0); });
            return;
        }
        const Shot& s = shots_[index_];
        QAction* item = main_->menuItem(s.menuItem);
        if (!item) {
            say(QStringLiteral("no menu item %1").arg(s.menuItem));
            ++failures;
            ++index_;
            next();
            return;
        }
        // As when the operator opens the menu: the items of installed forms come alive.
        main_->refreshFormItems();
        if (!item->isEnabled())
            say(QStringLiteral("%1 is disabled").arg(s.menuItem));
        before_ = QApplication::topLevelWidgets();
        filled_ = false;
        waiting_ = true;
        clock_.start();
        QMetaObject::invokeMethod(item, &QAction::trigger, Qt::QueuedConnection);
    }

    // The window the item opened: a modal one, a new separate window or the
    // active child window of the main window.
    QWidget* opened() const
    {
        if (QWidget* modal = QApplication::activeModalWidget())
            return modal;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != main_ && !before_.contains(w) && w->isWindow() && w->width() > 100)
                return w;
        const QList<QMdiSubWindow*> children = main_->mdiArea()->subWindowList(QMdiArea::CreationOrder);
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if ((*it)->isVisible())
                return *it;
        return nullptr;
    }

    void poll()
    {
        if (!waiting_ || index_ >= shots_.size() || clock_.elapsed() < 800)
            return;
        const Shot& s = shots_[index_];
        QWidget* w = opened();
        if (!w) {
            say(QStringLiteral("%1 opened no window").arg(s.menuItem));
            ++failures;
        } else if (s.fill && !filled_) {
            s.fill(w);
            filled_ = true;
            clock_.start();
            return;
        } else {
            save(s.wholeMainWindow ? static_cast<QWidget*>(main_) : w, s.name);
            if (auto* dialog = qobject_cast<QDialog*>(w))
                QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
            else
                QMetaObject::invokeMethod(w, &QWidget::close, Qt::QueuedConnection);
        }
        ++index_;
        waiting_ = false;
        QTimer::singleShot(300, this, [this] { next(); });
    }

    QPointer<mFrmMain> main_;
    std::vector<Shot> shots_;
    size_t index_ = 0;
    QWidgetList before_;
    bool filled_ = false;
    bool waiting_ = false; // a window was asked for and not yet taken
    QElapsedTimer clock_;
    QTimer timer_;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Temvora"));
    if (argc != 2) {
        say(QStringLiteral("usage: TEMVORA_HOME=HOME TEMVORA_LANG=zh|en temvora-helpshots OUTDIR"));
        return 2;
    }
    // Absolute: the start-up makes the program folder the working folder.
    outDir = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    if (!QDir().mkpath(outDir)) {
        say(QStringLiteral("cannot create %1").arg(outDir));
        return 1;
    }
    temvora::InstallApplicationTheme();
    temvora::RegisterAreas();
    temvora::SetMessageHandler([](const temvora::MessageRequest& r) {
        say(QStringLiteral("box %1").arg(r.text));
        switch (r.buttons) {
        case temvora::MsgButtons::Ok: return temvora::MsgResult::Ok;
        case temvora::MsgButtons::YesNo:
        case temvora::MsgButtons::YesNoCancel: return temvora::MsgResult::No;
        default: return temvora::MsgResult::Cancel;
        }
    });
    QTimer startup;
    startup.setInterval(50);
    QObject::connect(&startup, &QTimer::timeout, &answerStartup);
    startup.start();
    const temvora::StartupResult started = temvora::Main();
    startup.stop();
    std::unique_ptr<QWidget> mainWindow(started.mainWindow);
    auto* main = qobject_cast<mFrmMain*>(started.mainWindow);
    if (!started.running || !main) {
        say(QStringLiteral("the program did not come up to its main window"));
        return 1;
    }
    main->showNormal();
    main->resize(1000, 640);
    ShotRunner runner(main);
    runner.start();
    const int status = QApplication::exec();
    mainWindow.reset();
    temvora::ReleaseConnections();
    return status;
}
