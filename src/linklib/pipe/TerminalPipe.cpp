#include "TerminalPipe.h"

#include <map>
#include <mutex>

namespace temvora::link {

TerminalPipe::~TerminalPipe() = default;

namespace {

struct Registry {
    std::mutex mutex;
    std::map<int32_t, std::shared_ptr<TerminalPipe>> pipes;
    int32_t next = 1;
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

} // namespace

int32_t RegisterPipe(std::shared_ptr<TerminalPipe> pipe)
{
    if (!pipe)
        return 0;
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    // Ids are not reused soon, so a handle kept after its release does not reach a
    // newer pipe; after 2^31 handles the count starts over at the free ids.
    for (;;) {
        const int32_t id = r.next;
        r.next = r.next == INT32_MAX ? 1 : r.next + 1;
        if (!r.pipes.count(id)) {
            r.pipes.emplace(id, std::move(pipe));
            return id;
        }
    }
}

std::shared_ptr<TerminalPipe> FindPipe(int32_t handle)
{
    if (handle <= 0)
        return nullptr;
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.pipes.find(handle);
    return it == r.pipes.end() ? nullptr : it->second;
}

bool ReleasePipe(int32_t handle)
{
    std::shared_ptr<TerminalPipe> released;
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.pipes.find(handle);
    if (it == r.pipes.end())
        return false;
    released = std::move(it->second);
    r.pipes.erase(it);
    return true;
}

} // namespace temvora::link
