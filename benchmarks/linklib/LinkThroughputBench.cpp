// Payload throughput of a 1 MiB copy, each way, through the terminal simulator
// on a pseudo-terminal paced as a 115,200 baud 8N1 line (11,520 bytes a
// second). Reported: payload bytes a second and their share of the line rate.
#include "TerminalSim.h"
#include "quindle/Quindle.h"
#include "vandrop/Vandrop.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

constexpr int kBaud = 115200;
constexpr double kLineBytesPerSecond = kBaud / 10.0;
constexpr size_t kFileSize = 1024 * 1024;

struct Folder {
    std::string path;
    Folder()
    {
        char t[] = "/tmp/temvora-linkbench-XXXXXX";
        path = ::mkdtemp(t);
    }
    ~Folder() { std::filesystem::remove_all(path); }
};

void WriteRandom(const std::string& path, size_t size)
{
    std::mt19937 random(5);
    std::string data(size, '\0');
    for (auto& c : data)
        c = static_cast<char>(random());
    std::ofstream(path, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
}

void Copy(benchmark::State& state, bool send)
{
    Folder terminal, local;
    temvora::sim::SimOptions options;
    options.root = terminal.path;
    options.baud = kBaud;
    temvora::sim::TerminalSim sim(options);
    std::string error;
    if (!sim.OpenPty(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    sim.Start();
    const int32_t pipe = InitUartPipe();
    SetUartCharParam(pipe, sim.DevicePath().c_str(), kBaud, 8, 0, 1);
    const int32_t client = OpenUartPipe(pipe) == 0 ? InitQuindle(pipe) : 0;
    if (client <= 0 || ConnectServer(client) != 0) {
        state.SkipWithError("no link to the simulator");
    } else {
        WriteRandom(local.path + "/file.bin", kFileSize);
        WriteRandom(terminal.path + "/file.bin", kFileSize);
        int n = 0;
        for (auto _ : state) {
            const std::string name = "copy" + std::to_string(n++) + ".bin";
            int32_t percent = 0;
            const int32_t r = send ? RequestSendFileEx(client, (local.path + "/file.bin").c_str(), name.c_str(), &percent, 0, nullptr, 0)
                                   : RequestReceiveFileEx(client, "file.bin", (local.path + "/" + name).c_str(), &percent, 0, nullptr, 0);
            if (r != 0)
                state.SkipWithError("copy failed");
        }
        state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileSize));
        state.counters["payload_Bps"] = benchmark::Counter(static_cast<double>(state.iterations() * kFileSize),
                                                           benchmark::Counter::kIsRate);
        state.counters["line_share"] = benchmark::Counter(static_cast<double>(state.iterations() * kFileSize) / kLineBytesPerSecond,
                                                          benchmark::Counter::kIsRate);
        CloseConnection(client);
    }
    if (client > 0)
        UnInitQuindle(client);
    CloseUartPipe(pipe);
    UnInitUartPipe(pipe);
    sim.Stop();
}

void BM_SendOneMebibyteAt115200(benchmark::State& state)
{
    Copy(state, true);
}

void BM_ReceiveOneMebibyteAt115200(benchmark::State& state)
{
    Copy(state, false);
}

} // namespace

// One copy takes about a minute and a half of line time.
BENCHMARK(BM_SendOneMebibyteAt115200)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_ReceiveOneMebibyteAt115200)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
