// The one door through which the program shows a message box. Every box of the
// program (the bilingual standard boxes, error reports, questions) ends here, so
// that tests can answer boxes without a screen and record what was shown.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace temvora {

// The product title that boxes without a title of their own carry.
inline const QString AppTitle = QStringLiteral("Ardentis");

enum class MsgIcon { None, Information, Exclamation, Critical, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class MsgResult { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

struct MessageRequest {
    QString text;
    QString title = AppTitle;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    int defaultButton = 0; // 0-based among the buttons
    QWidget* parent = nullptr;
    // Lines shown under the text in a scrollable list of bounded height, so a
    // box about thousands of items still fits the screen with its buttons.
    QStringList lines;
    // A line under the text that says what the text is about (a path, the
    // server's own words), shown smaller.
    QString detail;
};

using MessageHandler = std::function<MsgResult(const MessageRequest&)>;

// Shows a box through the installed handler (a modal QMessageBox by default; with
// no QApplication the text goes to standard error and the first button answers).
// Every box is also written to the log (core/Log.h), with its detail and lines.
MsgResult ShowMessage(const MessageRequest& request);
MsgResult ShowMessage(const QString& text, const QString& title = AppTitle,
                      MsgIcon icon = MsgIcon::None, MsgButtons buttons = MsgButtons::Ok);

// A box of the product title whose text heads a list of items, one a line
// (items such as barcodes may hold commas, so they are never joined into text).
MsgResult ShowListMessage(const QString& text, const QStringList& lines);

// The answer of the first button of a set (Ok, Yes, Retry or Abort): what a box
// answers when no one is there to press a button.
MsgResult FirstButton(MsgButtons buttons);

// Replaces the handler; returns the previous one. An empty handler restores the default.
MessageHandler SetMessageHandler(MessageHandler handler);

} // namespace temvora
