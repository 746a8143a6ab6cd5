// The drawn command pictures: the printer reads as live where the style's page
// does not, greys when disabled, and a table entry of the style's own keeps it.
#include "PictureLook.h"
#include "formkit/CommandIcons.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace temvora::test {
namespace {

TEST(CommandIcons, ThePrinterReadsAsLiveAndGreysWhenDisabled)
{
    const QStyle* style = QApplication::style();
    const QIcon printer = CommandPicture(style, PrinterPicture);
    EXPECT_GT(DarkShare(printer), 0.2);
    EXPECT_LT(DarkShare(printer, QIcon::Disabled), 0.05);
    const QIcon save = CommandPicture(style, QStyle::SP_DialogSaveButton);
    EXPECT_EQ(save.pixmap(20, 20).toImage(), style->standardIcon(QStyle::SP_DialogSaveButton).pixmap(20, 20).toImage());
}

} // namespace
} // namespace temvora::test
