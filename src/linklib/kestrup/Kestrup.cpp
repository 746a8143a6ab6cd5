#include "Kestrup.h"

#include "UsbDevice.h"
#include "pipe/TerminalPipe.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <new>
#include <thread>

namespace temvora::link {
namespace {

// One device for the whole process, shared by every USB pipe; 0 while none is open.
std::atomic<int32_t> g_device{0};

// Steps 1 to 3 of a write or a read: arguments, device, device state. A length
// of 0 gives 0 at once, even without a device.
int32_t CheckDevice(const uint8_t* buffer, int32_t length, int32_t timeoutMs, int32_t* device)
{
    if (length < 0 || timeoutMs < 0)
        return -4;
    if (length == 0)
        return 0;
    if (!buffer)
        return -4;
    *device = g_device.load();
    if (*device == 0)
        return -5;
    switch (usb::State(*device)) {
    case -1: return -5;
    case 1: return -23;
    case 0: return -1;
    default: return 0;
    }
}

class UsbPipe final : public TerminalPipe {
public:
    int32_t Write(const uint8_t* buffer, int32_t length, int32_t timeoutMs) override
    {
        int32_t device = 0;
        if (const int32_t r = CheckDevice(buffer, length, timeoutMs, &device); r != 0 || length == 0)
            return r;
        return usb::Write(buffer, length, device) == length ? 0 : -24;
    }

    int32_t Read(uint8_t* buffer, int32_t length, int32_t timeoutMs) override
    {
        int32_t device = 0;
        if (const int32_t r = CheckDevice(buffer, length, timeoutMs, &device); r != 0 || length == 0)
            return r;
        const int32_t n = usb::Read(buffer, length, device, timeoutMs);
        if (n < 0)
            return -25;
        return n == 0 ? -26 : n;
    }
};

std::shared_ptr<UsbPipe> Find(int32_t handle)
{
    return std::dynamic_pointer_cast<UsbPipe>(FindPipe(handle));
}

} // namespace
} // namespace temvora::link

using namespace temvora::link;

int32_t InitUSBPipe()
{
    try {
        return RegisterPipe(std::make_shared<UsbPipe>());
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int32_t OpenUSBPipe(int32_t pipe)
{
    if (!Find(pipe))
        return -3;
    const int32_t device = usb::Open();
    // A second open replaces the device; the first is closed, not leaked.
    const int32_t earlier = g_device.exchange(device);
    if (earlier != 0)
        usb::Close(earlier);
    if (device == 0)
        return -4;
    // The terminal needs a moment after the link comes up before it listens.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return 0;
}

int32_t CloseUSBPipe(int32_t pipe)
{
    if (!Find(pipe))
        return -3;
    const int32_t device = g_device.load();
    if (device == 0)
        return 0;
    if (usb::Close(device) != 0)
        return -4;
    g_device.store(0);
    return 0;
}

int32_t WriteUSBPipe(int32_t pipe, const void* buffer, int32_t length, int32_t timeoutMs)
{
    auto p = Find(pipe);
    if (!p)
        return -3;
    return p->Write(static_cast<const uint8_t*>(buffer), length, timeoutMs);
}

int32_t ReadUSBPipe(int32_t pipe, void* buffer, int32_t length, int32_t timeoutMs)
{
    auto p = Find(pipe);
    if (!p)
        return -3;
    return p->Read(static_cast<uint8_t*>(buffer), length, timeoutMs);
}

int32_t UnInitUSBPipe(int32_t pipe)
{
    if (!Find(pipe))
        return -3;
    // The device stays open: it belongs to the process, not to this pipe.
    ReleasePipe(pipe);
    return 0;
}

int32_t SetUSBPipeDevice(const char* path)
{
    usb::SetDevicePath(path ? path : "");
    return 0;
}
