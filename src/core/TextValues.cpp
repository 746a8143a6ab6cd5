// Texts as values (see the header).
#include "core/TextValues.h"

namespace temvora {

QVariant TextParam(const QString& text)
{
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

} // namespace temvora
