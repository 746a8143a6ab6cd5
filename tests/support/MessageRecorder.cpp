// Message recording for tests.
#include "MessageRecorder.h"

namespace temvora::test {

// Answers each message box at once while the object lives: the handler stores the request in
// shown, then takes the front of answers or falls back to the first button.
MessageRecorder::MessageRecorder()
{
    previous_ = SetMessageHandler([this](const MessageRequest& r) {
        shown.push_back(r);
        if (!answers.empty()) {
            const MsgResult a = answers.front();
            answers.pop_front();
            return a;
        }
        return FirstButton(r.buttons);
    });
}

MessageRecorder::~MessageRecorder()
{
    // Nested recorders must end in reverse order, or a handler capturing a dead recorder comes
    // back.
    SetMessageHandler(previous_);
}

QStringList MessageRecorder::texts() const
{
    QStringList t;
    for (const MessageRequest& r : shown)
        t << r.text;
    return t;
}

bool MessageRecorder::contains(const QString& text) const
{
    for (const MessageRequest& r : shown)
        if (r.text.contains(text))
            return true;
    return false;
}

QStringList MessageRecorder::linesOf(const QString& text) const
{
    for (const MessageRequest& r : shown)
        if (r.text.contains(text))
            return r.lines;
    return {};
}

} // namespace temvora::test
