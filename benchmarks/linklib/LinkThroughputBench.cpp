// Payload throughput of whole-file copies, each way, through the terminal
// simulator on a pseudo-terminal paced as a line of the configured rate (8N1, 10
// bits a byte), the client set to the same rate. Reported: payload bytes a second
// and their share of the line rate. On a line that damages 5% of the terminal's
// frames every copy must end either byte-exact or with its error code; the
// counters say how many did which, and a wrong copy fails the benchmark.
#include "TerminalSim.h"
#include "quindle/Quindle.h"
#include "vandrop/Vandrop.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace {

struct Folder {
    std::string path;
    Folder()
    {
        char t[] = "/tmp/temvora-linkbench-XXXXXX";
        path = ::mkdtemp(t);
    }
    ~Folder() { std::filesystem::remove_all(path); }
};

std::string RandomData(size_t size)
{
    std::mt19937 random(5);
    std::string data(size, '\0');
    for (auto& c : data)
        c = static_cast<char>(random());
    return data;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Copies of size bytes at baud; damaged: 5% of the terminal's frames damaged.
void Copy(benchmark::State& state, int baud, size_t size, bool send, bool damaged)
{
    Folder terminal, local;
    temvora::sim::SimOptions options;
    options.root = terminal.path;
    options.baud = baud;
    if (damaged) {
        options.corruptRate = 0.05;
        options.seed = 99;
    }
    temvora::sim::TerminalSim sim(options);
    std::string error;
    if (!sim.OpenPty(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    sim.Start();
    const int32_t pipe = InitUartPipe();
    SetUartCharParam(pipe, sim.DevicePath().c_str(), baud, 8, 0, 1);
    const int32_t client = OpenUartPipe(pipe) == 0 ? InitQuindle(pipe) : 0;
    const std::string data = RandomData(size);
    int64_t completed = 0, failed = 0, wrong = 0;
    if (client <= 0 || ConnectServer(client) != 0) {
        state.SkipWithError("no link to the simulator");
    } else {
        std::ofstream(local.path + "/file.bin", std::ios::binary).write(data.data(), static_cast<std::streamsize>(size));
        std::ofstream(terminal.path + "/file.bin", std::ios::binary).write(data.data(), static_cast<std::streamsize>(size));
        int n = 0;
        for (auto _ : state) {
            const std::string name = "copy" + std::to_string(n++) + ".bin";
            int32_t percent = 0;
            if (damaged)
                ConnectServer(client); // a failed copy may leave the connection behind
            const int32_t r = send ? RequestSendFileEx(client, (local.path + "/file.bin").c_str(), name.c_str(), &percent, 0, nullptr, 0)
                                   : RequestReceiveFileEx(client, "file.bin", (local.path + "/" + name).c_str(), &percent, 0, nullptr, 0);
            const std::string copy = ReadAll((send ? terminal.path : local.path) + "/" + name);
            if (r == 0)
                ++(copy == data ? completed : wrong);
            else
                ++failed; // reported with its code; what stays is never taken for the file
            if (!damaged && r != 0)
                state.SkipWithError("copy failed on a clean line");
        }
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
        state.counters["payload_Bps"] = benchmark::Counter(static_cast<double>(state.iterations() * size),
                                                           benchmark::Counter::kIsRate);
        state.counters["line_share"] = benchmark::Counter(static_cast<double>(state.iterations() * size) / (baud / 10.0),
                                                          benchmark::Counter::kIsRate);
        state.counters["completed"] = static_cast<double>(completed);
        state.counters["failed_with_code"] = static_cast<double>(failed);
        state.counters["wrong"] = static_cast<double>(wrong);
        if (wrong > 0)
            state.SkipWithError("a copy reported success with wrong contents");
        CloseConnection(client);
    }
    if (client > 0)
        UnInitQuindle(client);
    CloseUartPipe(pipe);
    UnInitUartPipe(pipe);
    sim.Stop();
}

constexpr size_t KiB = 1024;

} // namespace

// A clean line: one copy each way. 1 MiB takes about a minute and a half of line
// time at 115,200 baud; at the slower rates a smaller copy keeps the run short
// (64 KiB: 68 s at 9,600; 128 KiB: 68 s at 19,200).
BENCHMARK_CAPTURE(Copy, Send_64KiB_9600, 9600, 64 * KiB, true, false)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Copy, Receive_64KiB_9600, 9600, 64 * KiB, false, false)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Copy, Send_128KiB_19200, 19200, 128 * KiB, true, false)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Copy, Receive_128KiB_19200, 19200, 128 * KiB, false, false)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Copy, Send_1MiB_115200, 115200, 1024 * KiB, true, false)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Copy, Receive_1MiB_115200, 115200, 1024 * KiB, false, false)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
// 5% of the terminal's frames damaged: several copies each way.
BENCHMARK_CAPTURE(Copy, DamagedSend_16KiB_9600, 9600, 16 * KiB, true, true)->Iterations(2)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Copy, DamagedReceive_16KiB_9600, 9600, 16 * KiB, false, true)->Iterations(2)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Copy, DamagedSend_256KiB_115200, 115200, 256 * KiB, true, true)->Iterations(3)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Copy, DamagedReceive_256KiB_115200, 115200, 256 * KiB, false, true)->Iterations(3)->UseRealTime()->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
