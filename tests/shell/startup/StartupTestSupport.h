// Helpers of the start-up tests: an application home prepared by the database
// tool (copied per test from one prepared once), the globals put back to their
// starting values, and a driver that answers the modal windows a test expects.
#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

class QWidget;

namespace temvora::test {

// A fresh copy of a home prepared by "temvora-dbtool home" (configuration files,
// formal, demonstration and national-standard databases, the load scripts). The
// program folder points at it while the object lives.
class PreparedHome {
public:
    PreparedHome();
    ~PreparedHome();
    bool ok() const { return ok_; }
    const QString& error() const { return error_; }
    QString path() const { return dir_.path(); }
    QString file(const QString& relative) const { return dir_.path() + QLatin1Char('/') + relative; }

private:
    QTemporaryDir dir_;
    bool ok_ = false;
    QString error_;
};

// A test in a fresh prepared home, with the globals at their starting values and
// the configuration paths set (IniFilePath, PrinterIniPath).
class HomeTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::unique_ptr<PreparedHome> home_;
};

// The SHA-256 of a file's bytes (empty when it cannot be read).
QByteArray FileDigest(const QString& path);

// Puts every global the start-up sets back to its starting value, and empties the
// start-up hooks.
void ResetStartupState();

// Answers modal windows in the order the test expects them: each expectation names
// the window (its object name) and what to do with it. A modal window that is not
// expected is recorded and rejected, so no test ever waits for a person.
class ModalDriver {
public:
    ModalDriver();
    ~ModalDriver();
    void expect(const QString& objectName, std::function<void(QWidget*)> action);
    QStringList seen;        // object names of the modal windows met, in order
    QStringList unexpected;  // those that were not expected
    bool allAnswered() const { return queue_.empty(); }

private:
    void poll();
    struct Step {
        QString name;
        std::function<void(QWidget*)> action;
    };
    std::deque<Step> queue_;
    QTimer timer_;
    QList<QPointer<QWidget>> handled_;
};

// Clicks the button of that object name in window (a test failure when there is none).
void Click(QWidget* window, const QString& buttonName);

} // namespace temvora::test
