// Test entry point: a QApplication on the offscreen platform (widgets need one),
// a program folder under the temporary directory, and message boxes that never
// wait: any box not caught by a MessageRecorder is printed and answered with its
// first button.
#include "core/MessageHook.h"

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The user's own folders of the run are the test's, so nothing a test makes
    // there (a home of an installed program, a log) reaches the real account.
    QTemporaryDir user;
    for (const char* folder : {"XDG_DATA_HOME", "XDG_STATE_HOME"})
        if (qEnvironmentVariableIsEmpty(folder))
            qputenv(folder, user.filePath(QString::fromLatin1(folder)).toLocal8Bit());
    QApplication app(argc, argv);
    temvora::SetMessageHandler([](const temvora::MessageRequest& r) {
        std::fprintf(stderr, "[message box %s] %s\n", r.title.toUtf8().constData(), r.text.toUtf8().constData());
        switch (r.buttons) {
        case temvora::MsgButtons::YesNo:
        case temvora::MsgButtons::YesNoCancel: return temvora::MsgResult::Yes;
        case temvora::MsgButtons::RetryCancel: return temvora::MsgResult::Cancel;
        case temvora::MsgButtons::AbortRetryIgnore: return temvora::MsgResult::Abort;
        default: return temvora::MsgResult::Ok;
        }
    });
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
