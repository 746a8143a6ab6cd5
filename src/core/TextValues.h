// Texts as values: how a text is handed to a statement.
#pragma once

#include <QString>
#include <QVariant>

namespace temvora {

// A text as a bound value: an empty text binds as '' (a null QString would bind
// as NULL, which text columns refuse or load as "").
QVariant TextParam(const QString& text);

} // namespace temvora
