// The byte pipe to the handheld terminal, and the registry that turns the 32-bit
// pipe handles handed between the libraries into pipe objects.
#pragma once

#include <cstdint>
#include <memory>

#define TEMVORA_LINK_EXPORT __attribute__((visibility("default")))

namespace temvora::link {

// A pipe writes whole buffers to the terminal and reads a given number of bytes
// from it within a time-out. The operations keep this order in every pipe kind.
class TEMVORA_LINK_EXPORT TerminalPipe {
public:
    virtual ~TerminalPipe();
    // 0 when the whole buffer was written, a negative code otherwise.
    virtual int32_t Write(const uint8_t* buffer, int32_t length, int32_t timeoutMs) = 0;
    // The number of bytes read (length on success), a negative code when nothing
    // was read or on failure.
    virtual int32_t Read(uint8_t* buffer, int32_t length, int32_t timeoutMs) = 0;
};

// Handles are small positive ids, never addresses: a stale or made-up handle is
// simply not found. Lookups hand out shared ownership, so a pipe released by one
// thread while another is inside one of its operations stays alive until that
// operation returns.
TEMVORA_LINK_EXPORT int32_t RegisterPipe(std::shared_ptr<TerminalPipe> pipe);
TEMVORA_LINK_EXPORT std::shared_ptr<TerminalPipe> FindPipe(int32_t handle);
// Removes the handle; false when it was not registered.
TEMVORA_LINK_EXPORT bool ReleasePipe(int32_t handle);

} // namespace temvora::link
