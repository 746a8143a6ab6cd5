// The splash window.
#include "shell/startup/frmSplash.h"

#include "core/AppPaths.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/MessageHook.h"
#include "formkit/Theme.h"

#include <QFont>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>

namespace temvora {

frmSplash::frmSplash(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(AppTitle);
    imgLogo = new QLabel(this);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setAlignment(Qt::AlignCenter);
    // Read directly, not through the pixmap cache, so the picture goes with the
    // splash instead of staying held for the rest of the run.
    const QImage picture = QImageReader(ProgramFolder() + QStringLiteral("/face.jpg")).read();
    if (!picture.isNull()) {
        imgLogo->setPixmap(QPixmap::fromImage(picture));
    } else {
        // Without the picture the product title stands in its place.
        imgLogo->setText(AppTitle);
        QFont f = imgLogo->font();
        f.setPointSizeF(f.pointSizeF() * 3);
        f.setBold(true);
        imgLogo->setFont(f);
        imgLogo->setMinimumSize(420, 220);
    }
    lblVers = new QLabel(QStringLiteral("正在连接服务器请等待.."), this);
    lblVers->setObjectName(QStringLiteral("lblVers"));
    lblVers->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->setSpacing(6);
    layout->addWidget(imgLogo);
    layout->addWidget(lblVers);
    SetFormBackColor(this);
    setFocusPolicy(Qt::StrongFocus);
}

void frmSplash::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (started_)
        return;
    started_ = true;
    // After the window has painted itself.
    QTimer::singleShot(0, this, &frmSplash::openConnection);
}

void frmSplash::openConnection()
{
    connected_ = OpenMainConnection(&error_, &errorCode_);
    attempted_ = true;
    if (connected_)
        lblVers->setText(IsAccess ? QStringLiteral("(单机)") : QStringLiteral("(网络)"));
    emit connectionAttempted(connected_);
}

void frmSplash::keyPressEvent(QKeyEvent* event)
{
    QWidget::keyPressEvent(event);
    hide();
}

} // namespace temvora
