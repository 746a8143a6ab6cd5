// The program's file dialog speaks the run's language whatever the system locale
// (the tests run under C.UTF-8 or the like): its file list names a folder
// "文件夹" and writes dates the Chinese way in a Chinese run, "Folder" and the
// American way in an English one, and it opens with every column whole.
#include "core/FileDialogs.h"
#include "core/ResText.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace temvora {
namespace {

struct LanguageCase {
    UiLanguage language;
    const char* folderType;
    const char* fileType;
    QLocale locale;
};

TEST(FileDialogs, TheFileListSpeaksTheRunsLanguageAndShowsEveryColumnWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    QFile book(QDir(dir.path()).filePath(QStringLiteral("book.xlsx")));
    ASSERT_TRUE(book.open(QIODevice::WriteOnly));
    ASSERT_EQ(book.write("PK"), 2);
    book.close();
    const LanguageCase cases[] = {
        {UiLanguage::Chinese, "文件夹", "xlsx 文件", QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China)},
        {UiLanguage::English, "Folder", "xlsx File", QLocale(QLocale::English, QLocale::UnitedStates)},
    };
    for (const LanguageCase& c : cases) {
        SetRunLanguage(c.language);
        InstallQtTranslations();
        QFileDialog dialog(nullptr, QString(), dir.path());
        PrepareFileDialog(dialog);
        EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
        dialog.show();
        auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(view, nullptr);
        QAbstractItemModel* model = view->model();
        auto rowOf = [&](const QString& name) {
            const QModelIndex root = view->rootIndex();
            for (int r = 0; r < model->rowCount(root); ++r)
                if (model->index(r, 0, root).data().toString() == name)
                    return model->index(r, 0, root);
            return QModelIndex();
        };
        ASSERT_TRUE(QTest::qWaitFor([&] { return rowOf(QStringLiteral("sub")).isValid() && rowOf(QStringLiteral("book.xlsx")).isValid(); }, 5000));
        const QModelIndex sub = rowOf(QStringLiteral("sub"));
        const QModelIndex file = rowOf(QStringLiteral("book.xlsx"));
        EXPECT_EQ(sub.siblingAtColumn(2).data().toString(), QString::fromUtf8(c.folderType));
        EXPECT_EQ(file.siblingAtColumn(2).data().toString(), QString::fromUtf8(c.fileType));
        const QDateTime modified = QFileInfo(book.fileName()).lastModified();
        EXPECT_EQ(file.siblingAtColumn(3).data().toString(), c.locale.toString(modified, QLocale::ShortFormat));
        // Every text of the list fits its column, the headings included.
        QHeaderView* header = view->header();
        const QFontMetrics metrics(view->font());
        for (int col = 0; col < 4; ++col) {
            int widest = metrics.horizontalAdvance(model->headerData(col, Qt::Horizontal).toString());
            for (const QModelIndex& row : {sub, file})
                widest = qMax(widest, metrics.horizontalAdvance(row.siblingAtColumn(col).data().toString()));
            EXPECT_GT(header->sectionSize(col), widest) << col;
            EXPECT_LE(header->sectionViewportPosition(col) + header->sectionSize(col), view->viewport()->width()) << col;
        }
        dialog.grab().save(QStringLiteral("/tmp/filedialog_%1.png").arg(c.language == UiLanguage::English ? "en" : "zh"));
    }
    SetRunLanguage(UiLanguage::Chinese);
    InstallQtTranslations();
}

} // namespace
} // namespace temvora
