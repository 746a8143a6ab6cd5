// temvora-terminal-sim: the handheld terminal's side of the file-transfer link
// on a pseudo-terminal or a serial device, serving a folder as its files.
#include "TerminalSim.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

// The one link between the signal handler and the serving loop: OnSignal sets it, and main hands
// it to Run, which polls it. It is never cleared, so one signal ends the run.
std::atomic<bool> g_stop{false};

// Only stores the flag, because a handler may interrupt code at almost any point, where locking,
// allocating or printing is not allowed. Statistics are therefore printed by main after Run
// returns.
void OnSignal(int)
{
    g_stop = true;
}

// The defaults in brackets are typed by hand: 4096, 1000, 5 and 1 repeat SimOptions, while 500
// repeats the value main sets. Change both places together.
void Usage()
{
    std::puts(
        "usage: temvora-terminal-sim --root FOLDER [options]\n"
        "Serves FOLDER as the handheld terminal's files. Without --device it opens a\n"
        "pseudo-terminal and prints its path (\"device: /dev/pts/N\"): give that path to\n"
        "the program as the terminal's serial port or USB device.\n"
        "  --device PATH        serve on a serial device instead of a pseudo-terminal\n"
        "  --device-baud N      line rate to set on that device\n"
        "  --baud N             pace the bytes as a line of N baud (10 bits a byte)\n"
        "  --packet-size N      largest message piece of one packet (4096)\n"
        "  --resend-ms N        wait for an acknowledgement before resending (1000)\n"
        "  --resend-count N     sends of one packet before giving it up (5)\n"
        "  --drop RATE          share of frames lost, 0 to 1\n"
        "  --corrupt RATE       share of sent frames with one byte changed\n"
        "  --delay RATE         share of sent frames held back\n"
        "  --delay-ms N         how long a held-back frame waits (500)\n"
        "  --seed N             seed of the fault choice (1)\n"
        "  --keep-header        keep one session header for every connection\n"
        "  --verbose            log every request to standard error\n"
        "  --version            print the version and end");
}

// Accepts text only if strtod consumes all of it: "12x" fails on the leftover character, and ""
// fails because end never moves from text. *value is written even on failure, so use it only after
// a true result.
bool Number(const char* text, double* value)
{
    char* end = nullptr;
    *value = std::strtod(text, &end);
    return end && *end == '\0' && end != text;
}

} // namespace

// Exit status: 2 for a bad command line, 1 if the link cannot be opened, 0 otherwise.
int main(int argc, char** argv)
{
    temvora::sim::SimOptions o;
    // Replaces the 0 from SimOptions, so that --delay given without --delay-ms really holds frames
    // back.
    o.delayMs = 500;
    std::string device;
    int deviceBaud = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            Usage();
            return 0;
        }
        if (a == "--version") {
            // TEMVORA_VERSION must be a string literal, as it is joined to the text at compile
            // time.
            std::puts("temvora-terminal-sim " TEMVORA_VERSION);
            return 0;
        }
        static const char* const known[] = {"--root", "--device", "--device-baud", "--baud", "--packet-size",
                                            "--resend-ms", "--resend-count", "--drop", "--corrupt", "--delay",
                                            "--delay-ms", "--seed"};
        if (std::none_of(std::begin(known), std::end(known), [&a](const char* k) { return a == k; })) {
            std::fprintf(stderr, "temvora-terminal-sim: unknown option %s (--help lists the options)\n", a.c_str());
            return 2;
        }
        if (a == "--keep-header") {
            o.newHeaderPerSession = false;
            continue;
        }
        if (a == "--verbose") {
            o.verbose = true;
            continue;
        }
        double v = 0;
        if (i + 1 >= argc) {
            std::fprintf(stderr, "temvora-terminal-sim: %s needs a value\n", a.c_str());
            return 2;
        }
        // The next argument is taken whatever it looks like: "--root --seed" makes "--seed" the
        // folder.
        const char* value = argv[++i];
        if (a == "--root") {
            o.root = value;
        } else if (a == "--device") {
            device = value;
        } else if (Number(value, &v) && v >= 0) {
            // Range limits sit inside the name tests, so a value out of range matches no branch
            // and ends in the error below: "--drop 1.5" passes v >= 0 but fails v <= 1. Integer
            // options lose their fraction, so 9600.7 becomes 9600.
            if (a == "--device-baud") deviceBaud = static_cast<int>(v);
            else if (a == "--baud") o.baud = static_cast<int>(v);
            else if (a == "--packet-size" && v >= 41 && v <= 65536) o.packetSize = static_cast<int>(v);
            else if (a == "--resend-ms") o.resendMs = static_cast<int>(v);
            else if (a == "--resend-count" && v >= 1) o.resendCount = static_cast<int>(v);
            else if (a == "--drop" && v <= 1) o.dropRate = v;
            else if (a == "--corrupt" && v <= 1) o.corruptRate = v;
            else if (a == "--delay" && v <= 1) o.delayRate = v;
            else if (a == "--delay-ms") o.delayMs = static_cast<int>(v);
            else if (a == "--seed") o.seed = static_cast<uint32_t>(v);
            else {
                std::fprintf(stderr, "temvora-terminal-sim: bad option or value: %s %s\n", a.c_str(), value);
                return 2;
            }
        } else {
            std::fprintf(stderr, "temvora-terminal-sim: bad option or value: %s %s\n", a.c_str(), value);
            return 2;
        }
    }
    struct stat st {};
    // The order matters: st is filled only once stat succeeds, so S_ISDIR must come last.
    if (o.root.empty() || ::stat(o.root.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        std::fprintf(stderr, "temvora-terminal-sim: --root must name a folder\n");
        return 2;
    }
    temvora::sim::TerminalSim sim(o);
    std::string error;
    // deviceBaud counts only together with --device; left at 0, it keeps the device's own rate.
    if (!(device.empty() ? sim.OpenPty(&error) : sim.OpenDevice(device, deviceBaud, &error))) {
        std::fprintf(stderr, "temvora-terminal-sim: %s\n", error.c_str());
        return 1;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::printf("device: %s\n", sim.DevicePath().c_str());
    // Stdout is fully buffered when piped, and Run blocks, so without the flush a script waiting
    // for the path would not get it until exit.
    std::fflush(stdout);
    sim.Run(g_stop);
    const auto s = sim.Stats();
    // Goes to standard error, leaving the device line alone on standard output. The casts make the
    // uint64_t counters match %llu on platforms where that type is unsigned long.
    std::fprintf(stderr, "terminal-sim: %llu requests, %llu frames in, %llu out, %llu bad, %llu resent\n",
                 static_cast<unsigned long long>(s.requests), static_cast<unsigned long long>(s.framesIn),
                 static_cast<unsigned long long>(s.framesOut), static_cast<unsigned long long>(s.badFrames),
                 static_cast<unsigned long long>(s.resent));
    return 0;
}
