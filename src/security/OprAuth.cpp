// The list of operation captions.
#include "security/OprAuth.h"

namespace temvora {

// Keeps an editable copy of a fixed caption list behind a 1-based index; removals change only the
// copy.
const QStringList& cls_Comm_OprAuth::Captions()
{
    static const QStringList captions = {
        QStringLiteral("查询"), QStringLiteral("新增"), QStringLiteral("修改"), QStringLiteral("删除"),
        QStringLiteral("导出"), QStringLiteral("打印"), QStringLiteral("审核"), QStringLiteral("生效"),
    };
    return captions;
}

cls_Comm_OprAuth::cls_Comm_OprAuth() : items_(Captions()) {}

QString cls_Comm_OprAuth::Item(long index) const
{
    if (index < 1 || index > Count())
        return QString();
    // Item(1) reads items_[0].
    return items_[qsizetype(index - 1)];
}

void cls_Comm_OprAuth::Remove(long index)
{
    // Later captions move down: after Remove(1), Item(1) gives the former second caption. An index
    // outside the range changes nothing.
    if (index >= 1 && index <= Count())
        items_.removeAt(qsizetype(index - 1));
}

void cls_Comm_OprAuth::Clear()
{
    while (!items_.isEmpty())
        items_.removeLast();
}

} // namespace temvora
