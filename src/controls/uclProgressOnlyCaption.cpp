// The waiting panel.
#include "controls/uclProgressOnlyCaption.h"

#include "controls/ControlSupport.h"

#include <QFrame>
#include <QLabel>

namespace temvora {

namespace {
constexpr int kWidth = 5775; // twips
constexpr int kHeight = 930;
} // namespace

uclProgressOnlyCaption::uclProgressOnlyCaption(QWidget* parent)
    : QWidget(parent), picture_(new QFrame(this)), lblTitle_(new QLabel(picture_))
{
    setObjectName(QStringLiteral("uclProgressOnlyCaption"));
    picture_->setObjectName(QStringLiteral("Picture1"));
    picture_->setFrameShape(QFrame::StyledPanel);
    picture_->setFrameShadow(QFrame::Raised);
    picture_->setAutoFillBackground(true);
    picture_->setGeometry(0, 0, Twips(kWidth), Twips(kHeight));

    lblTitle_->setObjectName(QStringLiteral("lblTitle"));
    lblTitle_->setFont(SongTiFont(10.5));
    lblTitle_->setAlignment(Qt::AlignCenter);
    lblTitle_->setGeometry(Twips(30), Twips(330), Twips(5610), Twips(360));
    lblTitle_->setText(QStringLiteral("正在保存，请稍候..."));

    resize(Twips(kWidth), Twips(kHeight));
}

uclProgressOnlyCaption::~uclProgressOnlyCaption() = default;

QString uclProgressOnlyCaption::Caption() const
{
    return lblTitle_->text();
}

void uclProgressOnlyCaption::setCaption(const QString& caption)
{
    lblTitle_->setText(caption);
}

QSize uclProgressOnlyCaption::sizeHint() const
{
    return {Twips(kWidth), Twips(kHeight)};
}

} // namespace temvora
