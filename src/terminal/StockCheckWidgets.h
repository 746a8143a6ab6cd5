// Widget makers the stock-check forms share.
#pragma once

#include <QLineEdit>
#include <QString>

namespace temvora {

// A line edit named for its control, carrying its tag words in "Tag".
inline QLineEdit* StockCheckTextBox(QWidget* parent, const char* name, const char* tag)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setProperty("Tag", QString::fromLatin1(tag));
    return box;
}

} // namespace temvora
