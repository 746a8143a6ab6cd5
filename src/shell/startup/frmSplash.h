// The splash window of the start-up: the picture face.jpg of the program folder
// and a line that tells the connection state. When it is first shown it opens the
// main database connection; a key press closes it.
#pragma once

#include <QWidget>

class QLabel;

namespace temvora {

class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(QWidget* parent = nullptr);

    QLabel* imgLogo = nullptr;
    QLabel* lblVers = nullptr;

    // Whether the connection attempt has been made, and how it went.
    bool attempted() const { return attempted_; }
    bool connected() const { return connected_; }
    // What the failed attempt said, and the server's code (SQLSTATE) of it.
    QString connectionError() const { return error_; }
    QString connectionErrorCode() const { return errorCode_; }

signals:
    void connectionAttempted(bool connected);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void openConnection();

    bool started_ = false;
    bool attempted_ = false;
    bool connected_ = false;
    QString error_;
    QString errorCode_;
};

} // namespace temvora
