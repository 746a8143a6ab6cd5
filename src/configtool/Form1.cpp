// Setvane's window, laid out as designed (twips at 15 to the pixel) and fixed in size.
#include "configtool/Form1.h"

#include "configtool/SetvaneConfig.h"
#include "core/Globals.h"
#include "core/MessageHook.h"

#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>

namespace temvora::setvane {

namespace {

// Builds and runs a small fixed-size settings window with three text fields and a protocol list.
// The constructor creates the widgets, captions them for the language in force, fills them from
// the stored values and centres the window. Pressing the confirm button gathers the fields into
// one run request, hands it to RunSetvane and turns the result into message boxes. Server mode
// changes the title, locks the server name, asks for a database to be created and adds a second
// closing message.
constexpr int kTwipsPerPixel = 15;

// Each number is divided on its own and the fraction dropped, so a top of 50 becomes 3 pixels and
// a height of 400 becomes 26. Designed edges that meet in twips can therefore end up a pixel
// apart.
QRect twips(int left, int top, int width, int height)
{
    return QRect(left / kTwipsPerPixel, top / kTwipsPerPixel, width / kTwipsPerPixel, height / kTwipsPerPixel);
}

// The families are tried in order, so a system without the first two still gets a face with
// Chinese glyphs if one of the later ones is installed.
QFont songTi(double points)
{
    QFont f;
    f.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Zen Hei"),
                   QStringLiteral("Noto Sans CJK SC")});
    f.setPointSizeF(points);
    return f;
}

const QString kPromptTitle = QStringLiteral("提示");
const QString kToolTitle = QStringLiteral("Setvane");

} // namespace

// Draws the side picture in proportion to the given size: at 98 x 136 the drum is about 55 pixels
// wide and starts 34 pixels down. A new pixmap has undefined content, so the gradient has to cover
// all of it first.
QPixmap SetvanePicture(const QSize& size)
{
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, 0, size.height());
    bg.setColorAt(0, QColor(0x1f, 0x4e, 0x79));
    bg.setColorAt(1, QColor(0x5b, 0x9b, 0xd5));
    p.fillRect(pm.rect(), bg);
    // A database drum: three stacked discs.
    const qreal w = size.width() * 0.56, x = (size.width() - w) / 2, h = w * 0.28;
    qreal y = size.height() * 0.25;
    for (int i = 0; i < 3; ++i) {
        QPainterPath body;
        // The body has no outline of its own, since its straight top and bottom edges would cut
        // across the ellipses. The two side lines are drawn last, over the fills.
        body.addRect(QRectF(x, y + h / 2, w, h * 1.1));
        p.fillPath(body, QColor(0xe8, 0xf1, 0xfa));
        p.setPen(QPen(QColor(0x1f, 0x4e, 0x79), 1.5));
        p.setBrush(QColor(0xe8, 0xf1, 0xfa));
        p.drawEllipse(QRectF(x, y + h * 1.1, w, h));
        p.setBrush(QColor(0xc9, 0xdc, 0xf0));
        p.drawEllipse(QRectF(x, y, w, h));
        p.drawLine(QPointF(x, y + h / 2), QPointF(x, y + h * 1.6));
        p.drawLine(QPointF(x + w, y + h / 2), QPointF(x + w, y + h * 1.6));
        // The step of 1.25 h is less than the 2.1 h a disc takes up, so each lower disc paints
        // over the bottom rim of the one above. Drawing from top to bottom gives the stacked look.
        y += h * 1.25;
    }
    return pm;
}

Form1::Form1(const QString& iniPath, const QString& wqPath, bool serverMode, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , iniPath_(iniPath)
    , wqPath_(wqPath)
    , serverMode_(serverMode)
{
    setObjectName(QStringLiteral("Form1"));
    // The language is read once here, so captions and later messages agree even if the global
    // changes while the window is open.
    useEnglish_ = IsEnglish;
    // The widgets must exist before the next two calls, which write to them without a null check.
    buildControls();
    applyCaptions();
    loadValues();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect r = rect();
        r.moveCenter(screen->availableGeometry().center());
        move(r.topLeft());
    }
}

void Form1::buildControls()
{
    setFixedSize(twips(0, 0, 5505, 3210).size());
    PICL = new QLabel(this);
    PICL->setObjectName(QStringLiteral("PICL"));
    PICL->setGeometry(twips(0, 0, 1470, 2040));
    PICL->setPixmap(SetvanePicture(PICL->size()));

    // The caption arrives as UTF-8 bytes because it may be Chinese. The window is the parent and
    // deletes the label with itself.
    auto label = [this](const char* name, const char* text, QRect place) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setObjectName(QLatin1String(name));
        l->setFont(songTi(10.5));
        l->setGeometry(place);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return l;
    };
    auto box = [this](const char* name, QRect place) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setFont(songTi(12));
        e->setGeometry(place);
        return e;
    };
    lblServerName = label("lblServerName", "服务器名称：", twips(1590, 120, 1395, 315));
    txtServerName = box("txtServerName", twips(3090, 50, 2295, 400));
    lblUserName = label("lblUserName", "用 户 名：", twips(1590, 650, 1395, 315));
    txtUserName = box("txtUserName", twips(3090, 600, 2295, 400));
    lblUserPwd = label("lblUserPwd", "用户密码：", twips(1590, 1200, 1395, 315));
    txtUserPwd = box("txtUserPwd", twips(3090, 1150, 2295, 400));
    txtUserPwd->setEchoMode(QLineEdit::Password);
    txtUserPwd->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // "*"
    Label1 = label("Label1", "连接协议：", twips(1560, 1800, 1395, 315));
    cmbProtocol = new QComboBox(this);
    cmbProtocol->setObjectName(QStringLiteral("cmbProtocol"));
    cmbProtocol->setFont(songTi(12));
    cmbProtocol->setGeometry(twips(3090, 1700, 2295, 360));
    cmbProtocol->setEditable(false);
    // The order matters: the position in this list is the protocolIndex that is loaded and handed
    // back, 0 for the first entry and 1 for TCP/IP.
    cmbProtocol->addItem(QStringLiteral("命名管道"));
    cmbProtocol->addItem(QStringLiteral("TCP/IP"));
    // Adding the first item to an empty list selects it, so the selection is cleared until
    // loadValues sets one.
    cmbProtocol->setCurrentIndex(-1);

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setFrameShape(QFrame::HLine);
    frame->setFrameShadow(QFrame::Sunken);
    frame->setGeometry(twips(0, 2160, 5460, 150));

    cmdEnter = new QPushButton(this);
    cmdEnter->setObjectName(QStringLiteral("cmdEnter"));
    cmdEnter->setGeometry(twips(1200, 2520, 1215, 495));
    cmdExit = new QPushButton(this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    cmdExit->setGeometry(twips(2760, 2520, 1215, 495));
    // Neither button is the default or the cancel button: Enter and Escape do nothing.
    for (QPushButton* b : {cmdEnter, cmdExit}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    // The result of the press is dropped here, so the window stays open whether it succeeded or
    // not; closing is left to the other button.
    connect(cmdEnter, &QPushButton::clicked, this, [this] { cmdEnterClick(); });
    connect(cmdExit, &QPushButton::clicked, this, &QWidget::close);

    // Each call links one pair, so together they form a chain that reaches the protocol list last,
    // after both buttons.
    setTabOrder(txtServerName, txtUserName);
    setTabOrder(txtUserName, txtUserPwd);
    setTabOrder(txtUserPwd, cmdEnter);
    setTabOrder(cmdEnter, cmdExit);
    setTabOrder(cmdExit, cmbProtocol);
}

void Form1::applyCaptions()
{
    if (useEnglish_) {
        setWindowTitle(serverMode_ ? QStringLiteral("Server Config Tool") : QStringLiteral("Client Config Tool"));
        lblServerName->setText(QStringLiteral("Server Name"));
        lblUserName->setText(QStringLiteral("User Name"));
        lblUserPwd->setText(QStringLiteral("User Pwd"));
        cmdEnter->setText(QStringLiteral("&Enter"));
        cmdExit->setText(QStringLiteral("E&xit"));
    } else {
        // The field labels need no text here, as buildControls already gave them their Chinese
        // captions.
        setWindowTitle(serverMode_ ? QStringLiteral("服务器端配置工具") : QStringLiteral("客户端配置工具"));
        cmdEnter->setText(QStringLiteral("确定(&E)"));
        cmdExit->setText(QStringLiteral("退出(&X)"));
    }
}

void Form1::loadValues()
{
    const SetvaneValues v = LoadSetvaneValues(iniPath_, wqPath_, serverMode_);
    txtServerName->setText(v.serverName);
    txtUserName->setText(v.userName);
    txtUserPwd->setText(v.password);
    cmbProtocol->setCurrentIndex(v.protocolIndex);
    // The locked field still holds its text, and cmdEnterClick still reads it into the request.
    if (serverMode_)
        txtServerName->setEnabled(false);
}

// Returns true when a client run succeeds, or when a server run has also created the database;
// every other path shows a message and returns false.
bool Form1::cmdEnterClick()
{
    SetvaneRun run;
    run.values.serverName = txtServerName->text();
    run.values.userName = txtUserName->text();
    run.values.password = txtUserPwd->text();
    run.values.protocolIndex = cmbProtocol->currentIndex();
    // Server mode makes the database before anything is written: a press that
    // fails leaves the workstation as it was.
    run.create = serverMode_;
    // RunSetvane blocks until it has its result, so the wait cursor is set before it and removed
    // before any message box opens.
    if (serverMode_)
        setCursor(Qt::WaitCursor);
    const SetvaneResult result = RunSetvane(run, iniPath_, wqPath_);
    if (serverMode_)
        unsetCursor();
    // A failed creation is shown under the general prompt title, a failure in another step under
    // the tool's own name.
    if (result.failed == SetvaneStep::Create) {
        ShowMessage(result.message, kPromptTitle);
        return false;
    }
    if (result.failed != SetvaneStep::None) {
        ShowMessage(result.message, kToolTitle);
        return false;
    }
    // Reached once no step has failed. In server mode a second message always follows, telling
    // whether the database was created.
    ShowMessage(useEnglish_ ? QStringLiteral("The config is updated!") : QStringLiteral("配置已经更改!"), kPromptTitle);
    if (!serverMode_)
        return true;
    if (result.created != CreateOutcome::Created) {
        // The database was there already and is left as it is.
        ShowMessage(result.message, kPromptTitle);
        return false;
    }
    ShowMessage(useEnglish_ ? QStringLiteral("The config is updated!") : QStringLiteral("数据库配置完成!"), kPromptTitle);
    return true;
}

} // namespace temvora::setvane
