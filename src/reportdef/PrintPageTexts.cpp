// Header and footer markup of the generic print preview.
#include "reportdef/PrintPageTexts.h"

namespace temvora {

// Assembles the control-code strings for the preview's header and footer. header() and footer()
// both open with the font prefix chosen here by orientation, and leftText() yields a string that
// can serve as header()'s first argument. Nothing is kept between calls.
QString PrintPageTexts::fontOne(bool landscape)
{
    return landscape ? QStringLiteral("/fn\"Times\"/fz\"12\"/fb0/fi0/fu0/fk0/fs1")
                     : QStringLiteral("/fn\"Times\"/fz\"12\"/fb0/fi0/fu1/fk0/fs1");
}

QString PrintPageTexts::leftText(const QString& organisation, bool english)
{
    if (english)
        return QStringLiteral("BarCode");
    return organisation.isEmpty() ? QStringLiteral("数据报表") : organisation;
}

QString PrintPageTexts::header(const QString& leftText, const QString& title, const QString& headerMiddle,
                               const QDateTime& printTime, bool landscape, bool english)
{
    const QString label = english ? QStringLiteral("Print Time：") : QStringLiteral("打印时间：");
    // The padding spaces give the underline of the first font something to run along, which draws
    // the rule in portrait; /fu0 ends it before the title.
    return fontOne(landscape) + leftText + QString(280, QLatin1Char(' ')) + QStringLiteral("/n/n/c/fu0/fn\"Times\"/fz\"20\"")
         + title + QStringLiteral("/n") + QStringLiteral("/r/fz\"11\"") + headerMiddle + label
         + printTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QStringLiteral("/n");
}

QString PrintPageTexts::footer(bool landscape)
{
    return fontOne(landscape) + QString(300, QLatin1Char(' ')) + QStringLiteral("/n /c Page /p of /pc ");
}

} // namespace temvora
