// temvora-artwork: draws the program's own artwork into a folder, as shipped in
// dist/home: the splash picture face.jpg, the window icon icon.ico and the main
// window's background images/BackGround.jpg. Everything is drawn here with
// QPainter, so the pictures can be made again (or changed) from this file:
//   QT_QPA_PLATFORM=offscreen temvora-artwork dist/home
// With --icons it writes the desktop's icons of the two programs instead, in the
// layout of the hicolor theme (16 to 256 pixels and a scalable SVG drawn from the
// same shapes):
//   QT_QPA_PLATFORM=offscreen temvora-artwork --icons dist/linux/icons
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSaveFile>
#include <QTextStream>
#include <cstdio>

namespace {

const QColor Deep(34, 66, 116);
const QColor Sky(92, 138, 196);
const QColor Mist(228, 233, 243); // the theme background

// The emblem: three stacked asset boxes, the top one carrying a barcode, in a
// square of side s at the origin. Kept as shapes, so the pictures and the
// scalable icon are drawn from the same ones.
struct Emblem {
    QList<QRectF> boxes; // rounded by radius, drawn in this order
    qreal radius = 1;
    QList<QRectF> bars;
    qreal lineWidth = 1;
};

Emblem emblem(qreal s)
{
    Emblem e;
    const qreal u = s / 16.0;
    e.radius = u;
    e.lineWidth = qMax<qreal>(1.0, u * 0.6);
    e.boxes = {QRectF(1 * u, 9 * u, 7 * u, 5.5 * u), QRectF(8.5 * u, 9 * u, 6.5 * u, 5.5 * u),
               QRectF(4.5 * u, 3 * u, 7 * u, 5.5 * u)};
    const qreal widths[] = {0.5, 0.3, 0.7, 0.3, 0.5, 0.3, 0.6};
    qreal x = 5.6 * u;
    for (qreal w : widths) {
        e.bars << QRectF(x, 4.2 * u, w * u, 3.2 * u);
        x += (w + 0.35) * u;
    }
    return e;
}

void drawEmblem(QPainter& p, qreal s, const QColor& boxColor, const QColor& lineColor)
{
    const Emblem e = emblem(s);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(lineColor, e.lineWidth));
    p.setBrush(boxColor);
    for (const QRectF& box : e.boxes)
        p.drawRoundedRect(box, e.radius, e.radius);
    p.setPen(Qt::NoPen);
    p.setBrush(lineColor);
    for (const QRectF& bar : e.bars)
        p.drawRect(bar);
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

// The programs' icons: the main program's emblem, and for the configuration tool
// a database drum, each white on the tile of the window icon.
enum class IconKind { Program, ConfigTool };

// The drum: a cylinder with two seams, in a square of side s at the origin.
struct Drum {
    QRectF top, bottom, body;
    QList<QRectF> seams; // lower halves of these ellipses
    qreal lineWidth = 1;
};

Drum drum(qreal s)
{
    Drum d;
    const qreal w = s * 0.58, x = (s - w) / 2, h = w * 0.32, top = s * 0.16, height = s * 0.68;
    d.top = QRectF(x, top, w, h);
    d.bottom = QRectF(x, top + height - h, w, h);
    d.body = QRectF(x, top + h / 2, w, height - h);
    d.seams = {QRectF(x, top + (height - h) / 3, w, h), QRectF(x, top + (height - h) * 2 / 3, w, h)};
    d.lineWidth = qMax<qreal>(1.0, s / 40.0);
    return d;
}

void drawTile(QPainter& p, int size)
{
    QLinearGradient g(0, 0, 0, size);
    g.setColorAt(0, Sky);
    g.setColorAt(1, Deep);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 6.0, size / 6.0);
}

QImage icon(int size, IconKind kind = IconKind::Program)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    drawTile(p, size);
    if (kind == IconKind::Program) {
        p.translate(size * 0.06, size * 0.02);
        drawEmblem(p, size * 0.88, Qt::white, Deep);
        return img;
    }
    const Drum d = drum(size);
    p.setPen(QPen(Deep, d.lineWidth));
    p.setBrush(Qt::white);
    p.drawEllipse(d.bottom);
    p.setPen(Qt::NoPen);
    p.drawRect(d.body);
    p.setPen(QPen(Deep, d.lineWidth));
    p.drawLine(d.body.topLeft(), d.body.bottomLeft());
    p.drawLine(d.body.topRight(), d.body.bottomRight());
    p.setBrush(Qt::NoBrush);
    for (const QRectF& seam : d.seams)
        p.drawArc(seam, 180 * 16, 180 * 16);
    p.setBrush(Qt::white);
    p.drawEllipse(d.top);
    return img;
}

// The same icon as SVG, from the same shapes at 256 units.
QString iconSvg(IconKind kind)
{
    constexpr int size = 256;
    QString out;
    QTextStream svg(&out);
    const auto n = [](qreal v) { return QString::number(v, 'f', 2); };
    const auto rect = [&](const QRectF& r, qreal radius, const QString& style) {
        svg << "  <rect x=\"" << n(r.x()) << "\" y=\"" << n(r.y()) << "\" width=\"" << n(r.width()) << "\" height=\""
            << n(r.height()) << "\" rx=\"" << n(radius) << "\" " << style << "/>\n";
    };
    const auto ellipse = [&](const QRectF& r, const QString& style) {
        svg << "  <ellipse cx=\"" << n(r.center().x()) << "\" cy=\"" << n(r.center().y()) << "\" rx=\""
            << n(r.width() / 2) << "\" ry=\"" << n(r.height() / 2) << "\" " << style << "/>\n";
    };
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << size << "\" height=\"" << size << "\" viewBox=\"0 0 "
        << size << ' ' << size << "\">\n"
        << "  <defs><linearGradient id=\"tile\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"" << size
        << "\"><stop offset=\"0\" stop-color=\""
        << Sky.name() << "\"/><stop offset=\"1\" stop-color=\"" << Deep.name() << "\"/></linearGradient></defs>\n";
    rect(QRectF(0.5, 0.5, size - 1, size - 1), size / 6.0, QStringLiteral("fill=\"url(#tile)\""));
    const QString line = QStringLiteral("stroke=\"%1\" stroke-width=\"%2\"").arg(Deep.name());
    if (kind == IconKind::Program) {
        svg << "  <g transform=\"translate(" << n(size * 0.06) << ' ' << n(size * 0.02) << ")\">\n";
        const Emblem e = emblem(size * 0.88);
        for (const QRectF& box : e.boxes)
            rect(box, e.radius, QStringLiteral("fill=\"#ffffff\" ") + line.arg(n(e.lineWidth)));
        for (const QRectF& bar : e.bars)
            rect(bar, 0, QStringLiteral("fill=\"%1\"").arg(Deep.name()));
        svg << "  </g>\n";
    } else {
        const Drum d = drum(size);
        const QString stroke = line.arg(n(d.lineWidth));
        ellipse(d.bottom, QStringLiteral("fill=\"#ffffff\" ") + stroke);
        rect(d.body, 0, QStringLiteral("fill=\"#ffffff\""));
        for (const QRectF& r : d.seams)
            svg << "  <path d=\"M " << n(r.left()) << ' ' << n(r.center().y()) << " A " << n(r.width() / 2) << ' '
                << n(r.height() / 2) << " 0 0 0 " << n(r.right()) << ' ' << n(r.center().y()) << "\" fill=\"none\" "
                << stroke << "/>\n";
        for (qreal x : {d.body.left(), d.body.right()})
            svg << "  <line x1=\"" << n(x) << "\" y1=\"" << n(d.body.top()) << "\" x2=\"" << n(x) << "\" y2=\""
                << n(d.body.bottom()) << "\" " << stroke << "/>\n";
        ellipse(d.top, QStringLiteral("fill=\"#ffffff\" ") + stroke);
    }
    svg << "</svg>\n";
    svg.flush();
    return out;
}

bool saveText(const QString& text, const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0 && file.commit();
}

// The hicolor theme's folders under folder, for both programs.
bool writeIcons(const QString& folder)
{
    const struct { IconKind kind; const char* name; } programs[] = {
        {IconKind::Program, "example.ardentis.Temvora"},
        {IconKind::ConfigTool, "example.ardentis.Setvane"},
    };
    for (const auto& program : programs) {
        const QString file = QLatin1String(program.name);
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            const QString path = QStringLiteral("%1/hicolor/%2x%2/apps/%3.png").arg(folder).arg(size).arg(file);
            if (!save(icon(size, program.kind), path, "png", -1))
                return false;
        }
        if (!saveText(iconSvg(program.kind), QStringLiteral("%1/hicolor/scalable/apps/%2.svg").arg(folder, file)))
            return false;
    }
    return true;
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
    const bool icons = argc == 3 && qstrcmp(argv[1], "--icons") == 0;
    if (argc != 2 && !icons) {
        std::fprintf(stderr, "usage: temvora-artwork FOLDER\n       temvora-artwork --icons FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[argc - 1]);
    const bool ok = icons ? writeIcons(folder)
                          : save(face(), folder + QStringLiteral("/face.jpg"), "jpg", 90)
                                && save(icon(64), folder + QStringLiteral("/icon.ico"), "ico", -1)
                                && save(background(), folder + QStringLiteral("/images/BackGround.jpg"), "jpg", 85);
    if (!ok) {
        std::fprintf(stderr, "temvora-artwork: could not write the pictures into %s\n", argv[argc - 1]);
        return 1;
    }
    return 0;
}
