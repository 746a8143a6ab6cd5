// The page header and footer of the generic print preview, as markup texts of the
// grid's printed sheet: the organisation name with a rule, the title centred in
// Times 20, the caller's text and the print time right-aligned in size 11, and the
// footer rule with "Page n of m". In landscape the rules are left off (the first
// font is not underlined there). A plain class, tested without a window.
#pragma once

#include <QDateTime>
#include <QString>

namespace temvora {

struct PrintPageTexts {
    // Font 1 of the header and footer: Times 12, underlined in portrait.
    static QString fontOne(bool landscape);
    // The first line's left text: "BarCode" in English, the organisation name in
    // Chinese ("数据报表" when it is empty).
    static QString leftText(const QString& organisation, bool english);
    static QString header(const QString& leftText, const QString& title, const QString& headerMiddle,
                          const QDateTime& printTime, bool landscape, bool english);
    static QString footer(bool landscape);
};

} // namespace temvora
