// Answers and records message boxes in tests, so no box ever waits for a person.
//   MessageRecorder boxes;            // every box is recorded
//   boxes.answers.push_back(MsgResult::No);   // the next question gets "No"
//   ... EXPECT_TRUE(boxes.contains("保存成功！"));
#pragma once

#include "QtPrinters.h"
#include "core/MessageHook.h"

#include <QStringList>
#include <deque>
#include <vector>

namespace temvora::test {

class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    std::vector<MessageRequest> shown;
    // Answers for the next boxes, in order; when empty, each box gets its first button.
    std::deque<MsgResult> answers;

    QStringList texts() const;
    bool contains(const QString& text) const;   // a box whose text contains text
    QStringList linesOf(const QString& text) const; // the list of the first such box
    int count() const { return int(shown.size()); }
    void clear() { shown.clear(); }

private:
    MessageHandler previous_;
};

} // namespace temvora::test
