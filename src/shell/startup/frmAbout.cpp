// The about box.
#include "shell/startup/frmAbout.h"

#include "core/ConfigFiles.h"
#include "core/Globals.h"
#include "core/IniFile.h"
#include "core/MessageHook.h"
#include "shell/startup/DatabaseFiles.h"
#include "shell/startup/StartupWidgets.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace temvora {

namespace {

// Builds the about box and opens its web line on a click. The constructor creates the labels, lays
// them out and then fills them from the INI file, so a changed text appears the next time a box is
// built. A click on Label3 arrives through the event filter and goes to the opener kept in
// openerSlot, or to the desktop when that slot is empty.
UrlOpener& openerSlot()
{
    static UrlOpener opener;
    return opener;
}

QFrame* separator(QWidget* parent, int index)
{
    auto* line = new QFrame(parent);
    // The index keeps the names apart: 0 gives Line1_0 and 1 gives Line1_1.
    line->setObjectName(QStringLiteral("Line1_%1").arg(index));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

UrlOpener SetAboutUrlOpener(UrlOpener opener)
{
    // The old opener is moved out before the new one goes in, and is returned so that the caller
    // can put it back later. An empty opener restores the desktop's handler.
    UrlOpener old = std::move(openerSlot());
    openerSlot() = std::move(opener);
    return old;
}

QString AboutVersionLine(bool fileDatabase)
{
    QString line = QStringLiteral("版本信息:") + ProgramVersionText();
    if (fileDatabase)
        line += QStringLiteral("(单机)");
    return line;
}

frmAbout::frmAbout(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("关于..."));
    setModal(true);

    lblTitle = new QLabel(AppTitle, this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont big = lblTitle->font();
    // Scales the font the label already has, so the title follows the application's font: 10
    // points become 18.
    big.setPointSizeF(big.pointSizeF() * 1.8);
    big.setBold(true);
    lblTitle->setFont(big);
    lblVersion = new QLabel(this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblDescription = new QLabel(this);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDescription->setWordWrap(true);
    Label1 = new QLabel(QStringLiteral("版权所有 © 2024 保留所有权利。本程序受著作权法保护。"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setStyleSheet(QStringLiteral("color: blue;"));
    Label3->setCursor(Qt::PointingHandCursor);
    // QLabel has no clicked signal, so the dialog watches the label's events in eventFilter.
    Label3->installEventFilter(this);
    Line1[0] = separator(this, 0);
    Line1[1] = separator(this, 1);
    imgOK = MakeImageButton(this, QStringLiteral("imgOK"), QStringLiteral("确定"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblTitle);
    layout->addWidget(lblDescription);
    layout->addWidget(Line1[0]);
    layout->addWidget(lblVersion);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addWidget(Label3);
    layout->addWidget(Line1[1]);
    layout->addLayout(ButtonRow({imgOK}));
    connect(imgOK, &QPushButton::clicked, this, &QDialog::accept);

    // Load: the version line, then the installation's four texts as stored.
    lblVersion->setText(AboutVersionLine(IsAccess));
    // Falls back to the standard path when IniFilePath has not been set, so the box can also read
    // its texts then.
    const QString ini = IniFilePath.isEmpty() ? BarCodeIniPath() : IniFilePath;
    // Replaces the AppTitle text the label was created with.
    lblTitle->setText(ReadIniString(IniAboutInfo::Section, IniAboutInfo::Title, ini));
    lblDescription->setText(ReadIniString(IniAboutInfo::Section, IniAboutInfo::Description, ini));
    Label2->setText(ReadIniString(IniAboutInfo::Section, IniAboutInfo::Tel, ini));
    Label3->setText(ReadIniString(IniAboutInfo::Section, IniAboutInfo::Web, ini));
    // QLabel guesses the format by default and would render text that looks like HTML. Plain text
    // shows the INI values as stored, so <b>A</b> appears with its tags.
    for (QLabel* l : {lblTitle, lblDescription, Label2, Label3})
        l->setTextFormat(Qt::PlainText);
}

void frmAbout::Label3_Click()
{
    // Blanks around the stored address are dropped, and an address of blanks alone opens nothing.
    const QString address = Label3->text().trimmed();
    if (address.isEmpty())
        return;
    // A set opener gets the trimmed text as it is. Only the desktop route passes through
    // fromUserInput, which supplies a scheme when the address has none.
    if (openerSlot())
        openerSlot()(address);
    else
        QDesktopServices::openUrl(QUrl::fromUserInput(address));
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event)
{
    // Acts on the release of the left button only, so other buttons do nothing here.
    if (watched == Label3 && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Label3_Click();
        // Returning true ends the event here, so the label does not handle the release as well.
        return true;
    }
    // Other events take the base class's normal path.
    return QDialog::eventFilter(watched, event);
}

} // namespace temvora
