// Position checks of cls_Comm_Result.
#include "core/KeyedCollections.h"

#include <stdexcept>
#include <string>

namespace temvora {

namespace {
void checkPosition(int position, int count)
{
    // With a count of 0 every position fails, so an empty list always throws.
    if (position < 1 || position > count)
        throw std::out_of_range("cls_Comm_Result: position " + std::to_string(position) + " is outside 1.." +
                                std::to_string(count));
}
} // namespace

const cls_Comm_ResultPro& cls_Comm_Result::Item(int position) const
{
    checkPosition(position, Count());
    // Position 1 is items_[0]; the check has already ruled out 0, which the cast would turn into a
    // huge index.
    return items_[size_t(position - 1)];
}

cls_Comm_ResultPro& cls_Comm_Result::Item(int position)
{
    checkPosition(position, Count());
    return items_[size_t(position - 1)];
}

void cls_Comm_Result::Remove(int position)
{
    checkPosition(position, Count());
    // Later items move down one: after Remove(2) of three, the old third answers to position 2,
    // and references to it are invalid.
    items_.erase(items_.begin() + (position - 1));
}

std::vector<QString> cls_Comm_Result::ids() const
{
    std::vector<QString> out;
    out.reserve(items_.size());
    for (const cls_Comm_ResultPro& item : items_)
        out.push_back(item.IDString);
    return out;
}

} // namespace temvora
