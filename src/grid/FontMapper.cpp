// Font-name mapping onto installed faces.
#include "grid/FontMapper.h"

#include <QFontDatabase>
#include <QHash>
#include <mutex>

namespace temvora {

namespace {

// Candidates per font kind, best first; the first installed one wins.
const QStringList& candidatesFor(const QString& name)
{
    // The Chinese system faces the printouts name (宋体, 楷体_GB2312, 仿宋, 黑体) are
    // fixed-pitch: a Latin letter or a blank is exactly half a Chinese character, so
    // lines laid out by GBK bytes line up on paper. Only a half-width monospaced CJK
    // face keeps that; a proportional one draws a blank a third as wide and every
    // field after a name moves with the name's length. TrueType faces come first:
    // the PDF files keep their text extractable (the OpenType CJK faces lose digits
    // after Latin letters in the text layer).
    static const QStringList fixedPitch = {"WenQuanYi Zen Hei Mono", "Noto Sans Mono CJK SC", "Source Han Mono SC"};
    static const QStringList song = fixedPitch + QStringList{"AR PL UMing CN", "WenQuanYi Zen Hei",
                                                             "Noto Serif CJK SC", "Source Han Serif SC",
                                                             "Noto Sans CJK SC"};
    static const QStringList kai = fixedPitch + QStringList{"AR PL UKai CN", "AR PL KaitiM GB", "WenQuanYi Zen Hei",
                                                            "Noto Serif CJK SC", "Noto Sans CJK SC"};
    static const QStringList hei = fixedPitch + QStringList{"WenQuanYi Zen Hei", "WenQuanYi Micro Hei",
                                                            "Noto Sans CJK SC", "Source Han Sans SC"};
    // Proportional Chinese faces stay proportional.
    static const QStringList yahei = {"WenQuanYi Zen Hei", "WenQuanYi Micro Hei", "Noto Sans CJK SC",
                                      "Source Han Sans SC"};
    static const QStringList times = {"Liberation Serif", "Times New Roman", "Nimbus Roman",
                                      "TeX Gyre Termes", "DejaVu Serif", "Noto Serif CJK SC"};
    static const QStringList arial = {"Liberation Sans", "Arial", "Nimbus Sans", "DejaVu Sans",
                                      "Noto Sans CJK SC"};
    static const QStringList courier = {"Liberation Mono", "Courier New", "Nimbus Mono PS",
                                        "DejaVu Sans Mono"};
    static const QStringList none;
    const QString n = name.trimmed().toLower();
    if (n.contains(u"雅黑") || n.startsWith(u"microsoft yahei") || n.startsWith(u"微软"))
        return yahei;
    if (n.isEmpty() || n.contains(u"宋") || n.contains(u"仿宋") || n == u"simsun" || n == u"nsimsun"
        || n == u"fangsong" || n == u"fangsong_gb2312")
        return song;
    if (n.contains(u"楷") || n.startsWith(u"kaiti"))
        return kai;
    if (n.contains(u"黑") || n == u"simhei")
        return hei;
    if (n.startsWith(u"times"))
        return times;
    if (n == u"arial" || n == u"helvetica" || n == u"tahoma" || n == u"verdana" || n.startsWith(u"ms sans"))
        return arial;
    if (n.startsWith(u"courier"))
        return courier;
    return none;
}

// Faces that hold Chinese, used behind every mapped face.
QStringList chineseFallbacks()
{
    return {"WenQuanYi Zen Hei", "Noto Sans CJK SC", "Noto Serif CJK SC", "AR PL UMing CN"};
}

bool installed(const QString& family)
{
    static std::once_flag once;
    static QHash<QString, bool> known;
    std::call_once(once, [] {
        for (const QString& f : QFontDatabase::families())
            known.insert(f.toLower(), true);
    });
    return known.contains(family.toLower());
}

} // namespace

QString FontMapper::family(const QString& name)
{
    if (!name.trimmed().isEmpty() && installed(name.trimmed()))
        return name.trimmed();
    for (const QString& c : candidatesFor(name))
        if (installed(c))
            return c;
    for (const QString& c : chineseFallbacks())
        if (installed(c))
            return c;
    return name.trimmed();
}

QStringList FontMapper::families(const QString& name)
{
    QStringList out{family(name)};
    for (const QString& c : chineseFallbacks())
        if (installed(c) && !out.contains(c))
            out << c;
    return out;
}

QFont FontMapper::font(const QString& name, double points)
{
    QFont f;
    f.setFamilies(families(name));
    f.setPointSizeF(points > 0 ? points : 9.0);
    return f;
}

QFont FontMapper::defaultFont()
{
    return font(QStringLiteral("宋体"), 9.0);
}

} // namespace temvora
