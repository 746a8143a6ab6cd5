// The about box: the title, description, telephone and web lines of the
// installation (section ABOUTINFO of BarCode.INI, read each time the box opens),
// the program's version, and a fixed notice line. Its texts are the same in both
// languages.
#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QFrame;

namespace temvora {

// Opens a web address (the default handler; tests replace it).
using UrlOpener = std::function<void(const QString& address)>;
UrlOpener SetAboutUrlOpener(UrlOpener opener);

// "版本信息:" + version, followed by "(单机)" with the SQLite file database.
QString AboutVersionLine(bool fileDatabase);

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* Label1 = nullptr;   // the notice line
    QLabel* Label2 = nullptr;   // telephone
    QLabel* Label3 = nullptr;   // web address; a click opens it
    QFrame* Line1[2] = {nullptr, nullptr};
    QPushButton* imgOK = nullptr;

    void Label3_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace temvora
