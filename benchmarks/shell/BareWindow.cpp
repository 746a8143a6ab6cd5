// The bare window the program's start-up is measured against: a Qt program that
// links only QtWidgets, makes its application object and shows one maximized
// window with one line of Chinese text in the application's face (the face the
// program's own windows draw in, so the fonts are found and read as they are
// there), then prints "shown" once the event loop has taken the window's first
// events and ends.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("固定资产管理：资产登记、标签、折旧与盘点"));
    window.setWindowTitle(QStringLiteral("Temvora"));
    window.setAlignment(Qt::AlignCenter);
    window.showMaximized();
    QTimer::singleShot(0, &app, [] {
        std::printf("shown\n");
        std::fflush(stdout);
        QApplication::quit();
    });
    return QApplication::exec();
}
