// The program's file and folder dialogs.
#include "core/FileDialogs.h"

#include "core/ResText.h"

#include <QFileSystemModel>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QListView>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTreeView>
#include <iterator>

namespace temvora {

namespace {

// Sets up Qt's widget file dialog in the run's language and sizes it to its contents, then offers
// it as three modal choosers. Each chooser builds a dialog on the stack, sets its modes, passes it
// to PrepareFileDialog, runs it and returns the first selected path or an empty string.
// PrepareFileDialog puts the RunLanguageFiles proxy over the file list and measures columns with
// the same typeText and dateText the proxy displays. The column numbers here follow the order of
// QFileSystemModel and also index the table of widths.
enum Column { NameColumn = 0, SizeColumn = 1, TypeColumn = 2, DateColumn = 3 };

bool english()
{
    return RunLanguage() == UiLanguage::English;
}

// The suffix is kept as it stands: "xlsx" gives "xlsx File", and a name without a suffix gives
// plain "File".
QString typeText(bool folder, const QString& suffix)
{
    if (folder)
        return english() ? QStringLiteral("Folder") : QStringLiteral("文件夹");
    if (suffix.isEmpty())
        return english() ? QStringLiteral("File") : QStringLiteral("文件");
    return english() ? suffix + QStringLiteral(" File") : suffix + QStringLiteral(" 文件");
}

QString dateText(const QDateTime& when)
{
    return RunLocale().toString(when, QLocale::ShortFormat);
}

// The file list as the run's language writes it: the headings, the sizes, the
// types and the dates of modification.
class RunLanguageFiles : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    // Replaces only the display text of the size, type and date columns; icons, alignment, names
    // and other roles pass through from the source model. Without a QFileSystemModel beneath,
    // everything passes through.
    QVariant data(const QModelIndex& index, int role) const override
    {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        // The file model's isDir, size and fileInfo understand only its own indexes, so the proxy
        // index is mapped first.
        const QModelIndex source = mapToSource(index);
        switch (index.column()) {
        case SizeColumn:
            return files->isDir(source) ? QVariant(QString()) : QVariant(RunLocale().formattedDataSize(files->size(source)));
        case TypeColumn: {
            const QFileInfo info = files->fileInfo(source);
            // A root keeps the model's own description, since "Folder" would not tell what it is.
            if (info.isRoot())
                return QIdentityProxyModel::data(index, role);
            return typeText(files->isDir(source), info.suffix());
        }
        case DateColumn:
            return dateText(files->lastModified(source));
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return QIdentityProxyModel::headerData(section, orientation, role);
        switch (section) {
        case NameColumn: return english() ? QStringLiteral("Name") : QStringLiteral("名称");
        case SizeColumn: return english() ? QStringLiteral("Size") : QStringLiteral("大小");
        case TypeColumn: return english() ? QStringLiteral("Type") : QStringLiteral("类型");
        case DateColumn: return english() ? QStringLiteral("Date Modified") : QStringLiteral("修改日期");
        default: return QIdentityProxyModel::headerData(section, orientation, role);
        }
    }
};

} // namespace

void PrepareFileDialog(QFileDialog& dialog)
{
    // Comes first: the proxy model and the child widgets looked up below belong to the widget
    // dialog, and a native one would not offer them.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setLocale(RunLocale());
    // A proxy the caller has installed is kept. The new one is a child of the dialog and is
    // deleted with it.
    if (!dialog.proxyModel())
        dialog.setProxyModel(new RunLanguageFiles(&dialog));
    dialog.setViewMode(QFileDialog::Detail);
    // Looked up by the object name Qt gives it. If it is not found, language and proxy stay set
    // and only the sizing is skipped.
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view)
        return;
    // Each column as wide as its widest likely text: a long name, a size in
    // megabytes, a type with its suffix, a date with its time.
    const QFontMetrics metrics(view->font());
    const int pad = 3 * metrics.averageCharWidth() + view->style()->pixelMetric(QStyle::PM_HeaderMargin) * 2;
    // Month, day and hour all have two digits, so the sample is about as wide as a date gets.
    const QDateTime sample(QDate(2026, 12, 28), QTime(22, 58, 58));
    // The order must match Column, because the position is used as the header section below. The
    // size sample reads about 953.58 MiB in binary units.
    const int widths[] = {
        metrics.horizontalAdvance(QLatin1Char('M')) * 24,
        metrics.horizontalAdvance(RunLocale().formattedDataSize(999'900'000)) + pad,
        qMax(metrics.horizontalAdvance(typeText(false, QStringLiteral("xlsx"))),
             metrics.horizontalAdvance(typeText(true, QString()))) + pad,
        metrics.horizontalAdvance(dateText(sample)) + pad,
    };
    QHeaderView* header = view->header();
    int total = 0;
    for (int c = 0; c < int(std::size(widths)); ++c) {
        // Asks the view's model, so the proxy must already be installed for the translated heading
        // to be measured. A heading wider than the sample text decides the width.
        const int heading = metrics.horizontalAdvance(view->model()->headerData(c, Qt::Horizontal).toString()) + pad;
        const int width = qMax(widths[c], heading);
        header->resizeSection(c, width);
        total += width;
    }
    // The places on the left show their names whole ("计算机", "Computer", the
    // home folder), and the dialog opens wide enough for them beside the columns.
    int sidebar = 0;
    if (auto* places = dialog.findChild<QListView*>(QStringLiteral("sidebar")); places && places->model()) {
        const QFontMetrics placeMetrics(places->font());
        for (int r = 0; r < places->model()->rowCount(); ++r)
            sidebar = qMax(sidebar, placeMetrics.horizontalAdvance(places->model()->index(r, 0).data().toString()));
        sidebar += places->iconSize().width() + pad + 2 * places->frameWidth();
    }
    // A floor for the case of short place names or no sidebar found.
    sidebar = qMax(sidebar, 120);
    // The right pane also needs room for its frame and a vertical scroll bar, or the last column
    // would be cut.
    if (auto* splitter = dialog.findChild<QSplitter*>(QStringLiteral("splitter")))
        splitter->setSizes({sidebar, total + 2 * view->frameWidth() + view->style()->pixelMetric(QStyle::PM_ScrollBarExtent)});
    QSize size(sidebar + total + 100, qMax(dialog.sizeHint().height(), 460));
    // Limits the dialog to nine tenths of the free screen area: 1920 x 1080 allows 1728 x 972.
    if (const QScreen* screen = dialog.screen() ? dialog.screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    // The size hint is applied after the screen limit, so it wins where the two conflict.
    dialog.resize(size.expandedTo(dialog.sizeHint()));
}

QString ChooseOpenFile(QWidget* parent, const QString& caption, const QString& start, const QString& filter,
                       QFileDialog::Options options)
{
    QFileDialog dialog(parent, caption, start, filter);
    // setOptions replaces the whole set, so it must run before PrepareFileDialog, which adds
    // DontUseNativeDialog.
    dialog.setOptions(options);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    PrepareFileDialog(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString ChooseSaveFile(QWidget* parent, const QString& caption, const QString& start, const QString& filter,
                       QString* selectedFilter, QFileDialog::Options options)
{
    QFileDialog dialog(parent, caption, start, filter);
    dialog.setOptions(options);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // An empty filter leaves the dialog's own first choice in place.
    if (selectedFilter && !selectedFilter->isEmpty())
        dialog.selectNameFilter(*selectedFilter);
    PrepareFileDialog(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    // Written only after acceptance; on cancel the caller's filter stays as it was.
    if (selectedFilter)
        *selectedFilter = dialog.selectedNameFilter();
    return dialog.selectedFiles().constFirst();
}

QString ChooseExistingFolder(QWidget* parent, const QString& caption, const QString& start)
{
    QFileDialog dialog(parent, caption, start);
    // setOption adds this one flag and leaves the others alone, so the list offers folders only.
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setFileMode(QFileDialog::Directory);
    PrepareFileDialog(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace temvora
