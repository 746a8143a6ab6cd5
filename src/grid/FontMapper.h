// Font names as the printouts and sheets name them ("宋体", "宋体_GB2312",
// "楷体_GB2312", "黑体", "Times", "Times New Roman", ...) mapped onto the fonts
// installed here. The fixed-pitch Chinese faces map onto a half-width monospaced
// CJK face, so texts padded by GBK bytes line up; proportional faces stay
// proportional. Every resolved font falls back to a face that holds Chinese, so a
// Chinese text never prints as boxes whatever face was asked for.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace temvora {

class FontMapper {
public:
    // The installed family to use for a named font (the name itself when installed).
    static QString family(const QString& name);
    // The families to try in order: the mapped face, then Chinese-capable faces.
    static QStringList families(const QString& name);
    // A font of that name and size in points.
    static QFont font(const QString& name, double points);
    // The grid's default face: "宋体", 9 points.
    static QFont defaultFont();
};

} // namespace temvora
