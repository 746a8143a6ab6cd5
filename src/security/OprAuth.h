// The eight operation captions in the order of every operation-rights string
// (search, add, edit, delete, export, print, check, execute). The rights form
// fills its operation list from it. The captions have no English twin.
#pragma once

#include <QString>
#include <QStringList>

namespace temvora {

class cls_Comm_OprAuth {
public:
    cls_Comm_OprAuth();

    // index 1..Count; an index outside gives empty text.
    QString Item(long index) const;
    long Count() const { return long(items_.size()); }
    void Remove(long index);
    void Clear();
    // The captions in order (for range-for, in place of the enumerator).
    const QStringList& NewEnum() const { return items_; }

    // The eight captions as shipped.
    static const QStringList& Captions();

private:
    QStringList items_;
};

} // namespace temvora
