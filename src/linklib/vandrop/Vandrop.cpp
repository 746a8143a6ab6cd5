/*
 * Exposes a serial port as a terminal pipe that callers hold by an integer handle. Apart from
 * InitUartPipe, which creates the handle, the exports look it up and answer -3 unless it leads to
 * a UartPipe. Settings travel from a set call into the pipe object and from there to the port at
 * the next open. The field kind ties the calls together: while it is 0, reads, writes and closing
 * are refused.
 */
#include "Vandrop.h"

#include "SerialPort.h"
#include "pipe/TerminalPipe.h"

#include <memory>
#include <new>
#include <string>

namespace temvora::link {
namespace {

class UartPipe final : public TerminalPipe {
public:
    int32_t Write(const uint8_t* buffer, int32_t length, int32_t) override
    {
        if (kind == 0)
            return -22;
        const int32_t r = port.Write(buffer, length);
        // Any other code from the port is folded into -1.
        return (r == 0 || r == -5 || r == -4) ? r : -1;
    }

    int32_t Read(uint8_t* buffer, int32_t length, int32_t timeoutMs) override
    {
        if (kind == 0)
            return -22;
        // Answered before the port is touched, so a zero-length read gives 0, while a 0 from the
        // port itself becomes -26.
        if (length == 0)
            return 0;
        const int32_t r = port.Read(buffer, length, timeoutMs);
        return r == 0 ? -26 : r;
    }

    // The setters only store; the values take effect at the next open.
    void Store(int32_t b, int32_t d, int32_t p, int32_t s, int k)
    {
        baud = b;
        dataBits = d;
        parity = p;
        stopBits = s;
        kind = k;
    }

    int32_t number = 1;
    std::string name;
    int32_t baud = 9600;
    int32_t dataBits = 8;
    int32_t parity = 0;
    int32_t stopBits = 1;
    int kind = 0; // 0 nothing set, 1 by number, 2 by name
    SerialPort port;
};

// The cast gives null for a pipe of another class, so the exports refuse its handle with -3.
std::shared_ptr<UartPipe> Find(int32_t handle)
{
    return std::dynamic_pointer_cast<UartPipe>(FindPipe(handle));
}

} // namespace
} // namespace temvora::link

using temvora::link::Find;
using temvora::link::UartPipe;

int32_t InitUartPipe()
{
    try {
        return temvora::link::RegisterPipe(std::make_shared<UartPipe>());
    } catch (const std::bad_alloc&) {
        // 0 is a handle the other exports refuse; the exception must not cross the C interface.
        return 0;
    }
}

int32_t UnInitUartPipe(int32_t pipe)
{
    auto p = Find(pipe);
    if (!p)
        return -3;
    p->port.Release(); // closes the port without putting its state back
    // p keeps the object alive until the return, even once the registry has let go of it.
    temvora::link::ReleasePipe(pipe);
    return 0;
}

int32_t SetUartIntParam(int32_t pipe, int32_t port, int32_t baud, int32_t dataBits, int32_t parity, int32_t stopBits)
{
    auto p = Find(pipe);
    if (!p)
        return -3;
    p->number = port;
    p->Store(baud, dataBits, parity, stopBits, 1);
    return 0;
}

int32_t SetUartCharParam(int32_t pipe, const char* portName, int32_t baud, int32_t dataBits, int32_t parity,
                         int32_t stopBits)
{
    auto p = Find(pipe);
    if (!p)
        return -3;
    // A std::string must not be built from null. The name is not checked here, so a bad one shows
    // up only at the open.
    p->name = portName ? portName : "";
    p->Store(baud, dataBits, parity, stopBits, 2);
    return 0;
}

int32_t OpenUartPipe(int32_t pipe)
{
    auto p = Find(pipe);
    if (!p)
        return -3;
    // Opening without a set call means port 1 at 9600, 8, 0, 1. Store also sets kind to 1, so
    // later reads and writes pass their test.
    if (p->kind == 0) {
        p->number = 1;
        p->Store(9600, 8, 0, 1, 1);
    }
    const int32_t r = p->kind == 1 ? p->port.OpenByNumber(p->number, p->baud, p->dataBits, p->parity, p->stopBits)
                                   : p->port.OpenByName(p->name, p->baud, p->dataBits, p->parity, p->stopBits);
    return r == 0 ? 0 : -4;
}

int32_t CloseUartPipe(int32_t pipe)
{
    auto p = Find(pipe);
    if (!p)
        return -3;
    // kind survives a close, so the pipe can be reopened with the same settings.
    if (p->kind == 0)
        return -4;
    p->port.Close();
    return 0;
}

int32_t WriteUartPipe(int32_t pipe, const void* buffer, int32_t length, int32_t timeoutMs)
{
    auto p = Find(pipe);
    if (!p)
        return -3;
    return p->Write(static_cast<const uint8_t*>(buffer), length, timeoutMs);
}

int32_t ReadUartPipe(int32_t pipe, void* buffer, int32_t length, int32_t timeoutMs)
{
    auto p = Find(pipe);
    if (!p)
        return -3;
    return p->Read(static_cast<uint8_t*>(buffer), length, timeoutMs);
}
