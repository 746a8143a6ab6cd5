// The ordered lists of the definition classes: records shared by pointer, reached
// by position from 1, removed from the last to the first by Clear.
#pragma once

#include <memory>
#include <vector>

namespace temvora {

template <typename Record>
class PositionalList {
public:
    using Ptr = std::shared_ptr<Record>;

    void Add(const Ptr& record) { items_.push_back(record); }
    void Clear()
    {
        while (!items_.empty())
            items_.pop_back();
    }
    // The record at a position (1-based); nullptr outside the list.
    Ptr Item(int position) const
    {
        if (position < 1 || position > Count())
            return nullptr;
        return items_[size_t(position - 1)];
    }
    int Count() const { return int(items_.size()); }
    // Removes the record at a position; false outside the list.
    bool Remove(int position)
    {
        if (position < 1 || position > Count())
            return false;
        items_.erase(items_.begin() + (position - 1));
        return true;
    }
    // Removes the last record; nothing when the list is empty.
    void RemoveLast()
    {
        if (!items_.empty())
            items_.pop_back();
    }
    // Iteration in list order (NewEnum).
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

protected:
    std::vector<Ptr> items_;
};

} // namespace temvora
