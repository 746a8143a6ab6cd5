// A terminal simulator on a pseudo-terminal, serving a folder of its own, and a
// connected client on a serial (Vandrop) or USB (Kestrup) pipe to it.
#pragma once

#include "TerminalSim.h"
#include "kestrup/Kestrup.h"
#include "quindle/Quindle.h"
#include "vandrop/Vandrop.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace linktest {

using Bytes = std::vector<uint8_t>;

struct TempDir {
    std::string path;
    TempDir()
    {
        // mkdtemp writes the name it chose over the six X's, so the template has to be a writable
        // array and not a string literal.
        char t[] = "/tmp/temvora-linklib-XXXXXX";
        path = ::mkdtemp(t);
    }
    // Removes the whole tree, so a path must belong to one object: the destructor of a copy would
    // take the folder from the other.
    ~TempDir() { std::filesystem::remove_all(path); }
};

// The standard fixes the sequence mt19937 gives for a seed, so the same seed yields the same bytes
// in every run and a failure can be repeated.
inline Bytes RandomBytes(size_t n, uint32_t seed)
{
    std::mt19937 random(seed);
    Bytes b(n);
    for (auto& x : b)
        x = static_cast<uint8_t>(random());
    return b;
}

// ASSERT_TRUE returns from this helper alone: a failure is recorded, but the calling test runs on.
inline void WriteBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

// A file that cannot be opened reads as empty, so a test that must tell the two apart has to ask
// the file system as well.
inline Bytes ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

enum class Road { Serial, Usb };

class SimLink {
public:
    // The serial road runs at the rate the simulator paces its line at, or at 2
    // Mbaud when it does not pace: a write lasts its bytes' time on the line.
    explicit SimLink(temvora::sim::SimOptions options = {}, Road road = Road::Serial, int32_t linkTimeoutMs = 1000)
        : road_(road)
    {
        options.root = terminal.path;
        sim_ = std::make_unique<temvora::sim::TerminalSim>(options);
        std::string error;
        if (!sim_->OpenPty(&error)) {
            // A constructor cannot use ASSERT, so the failure is recorded and pipe and client stay
            // 0.
            ADD_FAILURE() << error;
            return;
        }
        sim_->Start();
        if (road == Road::Serial) {
            pipe = InitUartPipe();
            EXPECT_EQ(SetUartCharParam(pipe, sim_->DevicePath().c_str(), options.baud > 0 ? options.baud : 2000000, 8, 0, 1), 0);
            EXPECT_EQ(OpenUartPipe(pipe), 0);
        } else {
            SetUSBPipeDevice(sim_->DevicePath().c_str());
            pipe = InitUSBPipe();
            EXPECT_EQ(OpenUSBPipe(pipe), 0);
        }
        client = InitQuindle(pipe);
        EXPECT_GT(client, 0);
        SetRespondTimeout(client, linkTimeoutMs);
        EXPECT_EQ(ConnectServer(client), 0);
    }

    ~SimLink()
    {
        // The client talks through the pipe and the pipe to the simulator, so they are shut down
        // in that order.
        if (client > 0) {
            CloseConnection(client);
            UnInitQuindle(client);
        }
        if (road_ == Road::Serial) {
            CloseUartPipe(pipe);
            UnInitUartPipe(pipe);
        } else {
            CloseUSBPipe(pipe);
            UnInitUSBPipe(pipe);
            SetUSBPipeDevice(nullptr);
        }
        if (sim_)
            sim_->Stop();
    }

    std::string Terminal(const std::string& name) const { return terminal.path + "/" + name; }
    std::string Local(const std::string& name) const { return local.path + "/" + name; }
    temvora::sim::TerminalSim& Sim() { return *sim_; }

    // Declared ahead of sim_ and so destroyed after it: the served folder outlives the simulator
    // object.
    TempDir terminal;
    TempDir local;
    int32_t pipe = 0;
    int32_t client = 0;

private:
    Road road_;
    std::unique_ptr<temvora::sim::TerminalSim> sim_;
};

} // namespace linktest
