// Pictures of the demonstration register: every third main asset that has a
// model name gets a small photograph-like JPEG (a lit object on a shaded
// ground, its colour drawn from the category), a few of them a second view, so
// the asset forms and the picture viewer have something real to show.
#include "dbsetup/DbSetup.h"
#include "dbsetup/SampleCards.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace temvora::dbsetup {

namespace {

QByteArray samplePicture(const QString& seedText, int view)
{
    const uint h = qHash(seedText);
    const QColor object = QColor::fromHsv(int(h % 360), 90 + int((h >> 9) % 120), 150 + int((h >> 17) % 90));
    QImage img(160, 120, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ground(0, 0, 0, 120);
    ground.setColorAt(0, QColor(236, 238, 241));
    ground.setColorAt(1, QColor(188, 192, 199));
    p.fillRect(img.rect(), ground);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawEllipse(QRectF(30, 92, 100, 14)); // shadow
    QRadialGradient light(view == 1 ? QPointF(60, 40) : QPointF(100, 40), 90);
    light.setColorAt(0, object.lighter(140));
    light.setColorAt(1, object.darker(160));
    p.setBrush(light);
    const QRectF body = view == 1 ? QRectF(36, 26, 88, 68) : QRectF(50, 20, 60, 76);
    p.drawRoundedRect(body, 8, 8);
    p.setBrush(object.darker(220));
    p.drawRoundedRect(body.adjusted(10, 10, -10, -body.height() / 2), 4, 4); // a panel or screen
    p.end();
    return SampleJpegBytes(img, 80);
}

} // namespace

bool AddSamplePictures(Connection& conn, QString* error)
{
    const Recordset rs = conn.query(QStringLiteral(
        "SELECT fAssetId, fStyleId, fModSpec FROM tAssetsStock WHERE fAssetType = '1' AND fModSpec <> '' "
        "ORDER BY fAssetId"));
    if (!rs.isOpen()) {
        *error = rs.error();
        return false;
    }
    for (int row = 0; row < rs.recordCount(); row += 3) {
        const QString id = rs.textAt(row, 0);
        const QString seed = rs.textAt(row, 1) + rs.textAt(row, 2);
        const QByteArray front = samplePicture(seed, 1);
        if (front.isEmpty())
            return true; // no JPEG writer in this build: the register simply has no pictures
        QVariantList values{front};
        QString sql = QStringLiteral("UPDATE tAssetsStock SET fPicture = ?");
        if (row % 9 == 0) {
            sql += QStringLiteral(", fPicture2 = ?");
            values << samplePicture(seed, 2);
        }
        values << id;
        if (!conn.exec(sql + QStringLiteral(" WHERE fAssetId = ?"), values)) {
            *error = conn.lastError();
            return false;
        }
    }
    return true;
}

} // namespace temvora::dbsetup
