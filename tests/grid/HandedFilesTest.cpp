// Files the operator names are made for others (a colleague, an auditor on a
// shared folder): a workbook export and a PDF print take the ordinary mode of new
// files, the one the process's umask gives, also when they replace a file that was
// the owner's only. The program's own files stay owner-only (their own tests).
#include "FileMode.h"
#include "grid/SpreadModel.h"
#include "grid/SpreadPageRenderer.h"
#include "grid/WorkbookWriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace temvora;

TEST(HandedFiles, ExportsAndPdfPrintsTakeTheUmasksMode)
{
    QTemporaryDir dir;
    SpreadModel sheet;
    sheet.setMaxCols(1);
    sheet.setMaxRows(1);
    sheet.setText(1, 1, QStringLiteral("交给审计"));
    const auto workbook = [&](const QString& path) {
        WorkbookWriter book(path);
        book.addSheet(QStringLiteral("Sheet1"));
        book.writeText(0, 0, QStringLiteral("交给审计"));
        return book.close();
    };
    const auto pdf = [&](const QString& path) { return SpreadPageRenderer::printToPdf(sheet, path); };
    struct Case {
        const char* name;
        std::function<bool(const QString&)> write;
        mode_t umask;
        unsigned mode;
    };
    const Case cases[] = {
        {"book.xlsx", workbook, 022, 0644},
        {"book.xlsx", workbook, 027, 0640},
        {"print.pdf", pdf, 022, 0644},
        {"print.pdf", pdf, 007, 0660},
    };
    for (const Case& c : cases) {
        for (bool replacing : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << " umask " << std::oct << c.umask << " replacing " << replacing);
            const QString path = dir.filePath(QLatin1String(c.name));
            QFile::remove(path);
            if (replacing) {
                QFile old(path);
                ASSERT_TRUE(old.open(QIODevice::WriteOnly));
                ASSERT_TRUE(old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
            }
            test::ScopedUmask mask(c.umask);
            ASSERT_TRUE(c.write(path));
            EXPECT_EQ(test::FileMode(path), c.mode);
        }
    }
}
