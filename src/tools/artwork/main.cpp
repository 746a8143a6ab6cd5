// temvora-artwork: draws the program's own artwork into a folder, as shipped in
// dist/home: the splash picture face.jpg, the window icon icon.ico and the main
// window's background images/BackGround.jpg. Everything is drawn here with
// QPainter, so the pictures can be made again (or changed) from this file:
//   QT_QPA_PLATFORM=offscreen temvora-artwork dist/home
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <cstdio>

namespace {

const QColor Deep(34, 66, 116);
const QColor Sky(92, 138, 196);
const QColor Mist(228, 233, 243); // the theme background

// The emblem: three stacked asset boxes with a barcode beside them, in a square of
// side s at the painter's origin.
void drawEmblem(QPainter& p, qreal s, const QColor& boxColor, const QColor& lineColor)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const qreal u = s / 16.0;
    p.setPen(QPen(lineColor, qMax<qreal>(1.0, u * 0.6)));
    p.setBrush(boxColor);
    p.drawRoundedRect(QRectF(1 * u, 9 * u, 7 * u, 5.5 * u), u, u);
    p.drawRoundedRect(QRectF(8.5 * u, 9 * u, 6.5 * u, 5.5 * u), u, u);
    p.drawRoundedRect(QRectF(4.5 * u, 3 * u, 7 * u, 5.5 * u), u, u);
    // Barcode strips on the top box.
    p.setPen(Qt::NoPen);
    p.setBrush(lineColor);
    const qreal widths[] = {0.5, 0.3, 0.7, 0.3, 0.5, 0.3, 0.6};
    qreal x = 5.6 * u;
    for (qreal w : widths) {
        p.drawRect(QRectF(x, 4.2 * u, w * u, 3.2 * u));
        x += (w + 0.35) * u;
    }
    p.restore();
}

bool save(const QImage& image, const QString& path, const char* format, int quality)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, format);
    if (quality >= 0)
        writer.setQuality(quality);
    if (!writer.write(image)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QImage face()
{
    QImage img(540, 300, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    QLinearGradient g(0, 0, 540, 300);
    g.setColorAt(0, Deep);
    g.setColorAt(1, Sky);
    p.fillRect(img.rect(), g);
    // Soft circles for depth.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 18));
    p.drawEllipse(QPointF(470, 40), 150, 150);
    p.drawEllipse(QPointF(60, 290), 120, 120);
    p.translate(40, 70);
    drawEmblem(p, 150, QColor(255, 255, 255, 235), Deep);
    p.resetTransform();
    p.setPen(Qt::white);
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(52);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRectF(210, 78, 320, 70), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Ardentis"));
    QFont sub(QStringLiteral("WenQuanYi Zen Hei"));
    sub.setPixelSize(22);
    p.setFont(sub);
    p.setPen(QColor(235, 241, 250));
    p.drawText(QRectF(212, 150, 320, 32), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("固定资产管理系统"));
    QFont en(QStringLiteral("DejaVu Sans"));
    en.setPixelSize(15);
    p.setFont(en);
    p.setPen(QColor(214, 226, 243));
    p.drawText(QRectF(213, 184, 320, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Fixed Asset Management"));
    p.setPen(QPen(QColor(255, 255, 255, 120), 1));
    p.drawLine(QPointF(40, 262), QPointF(500, 262));
    return img;
}

QImage icon(int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient g(0, 0, 0, size);
    g.setColorAt(0, Sky);
    g.setColorAt(1, Deep);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 6.0, size / 6.0);
    p.translate(size * 0.06, size * 0.02);
    drawEmblem(p, size * 0.88, Qt::white, Deep);
    return img;
}

QImage background()
{
    QImage img(1600, 1000, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    QLinearGradient g(0, 0, 0, 1000);
    g.setColorAt(0, QColor(240, 243, 249));
    g.setColorAt(1, Mist);
    p.fillRect(img.rect(), g);
    // A quiet ledger grid.
    p.setPen(QPen(QColor(205, 214, 230, 110), 1));
    for (int x = 0; x <= 1600; x += 40)
        p.drawLine(x, 0, x, 1000);
    for (int y = 0; y <= 1000; y += 40)
        p.drawLine(0, y, 1600, y);
    // The emblem and the name, large and faint, towards the lower right.
    p.translate(1080, 520);
    drawEmblem(p, 360, QColor(255, 255, 255, 150), QColor(150, 170, 205, 160));
    p.resetTransform();
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(96);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(165, 182, 212, 150));
    p.drawText(QRectF(900, 880, 680, 110), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Ardentis"));
    return img;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: temvora-artwork FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const bool ok = save(face(), folder + QStringLiteral("/face.jpg"), "jpg", 90)
                    && save(icon(64), folder + QStringLiteral("/icon.ico"), "ico", -1)
                    && save(background(), folder + QStringLiteral("/images/BackGround.jpg"), "jpg", 85);
    if (!ok) {
        std::fprintf(stderr, "temvora-artwork: could not write the pictures into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
