// The handheld terminal's side of the file-transfer link, for tests and
// demonstrations without a device: it answers the workstation's frames and
// requests on a pseudo-terminal (or a serial device) and serves a folder as the
// terminal's files. Written from the wire layout of the link, independently of
// the client library, so that a misreading is not shared by both sides.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace temvora::sim {

struct SimOptions {
    std::string root;           // the folder served as the terminal's files
    int packetSize = 4096;      // the largest message piece of one packet
    int resendMs = 1000;        // wait for an acknowledgement before resending
    int resendCount = 5;        // sends of one packet before it is given up
    int baud = 0;               // line rate to pace the bytes at (10 bits a byte); 0: no pacing
    double dropRate = 0;        // share of frames lost, in both directions
    double corruptRate = 0;     // share of sent frames with one byte changed
    double delayRate = 0;       // share of sent frames held back by delayMs
    int delayMs = 0;
    int damageAck = 0;          // the n-th acknowledgement sent (from 1) goes out with a bad CRC; 0: none
    uint32_t seed = 1;
    bool newHeaderPerSession = true; // a new session header at every "START"
    bool verbose = false;
};

struct SimStats {
    uint64_t framesIn = 0;
    uint64_t framesOut = 0;
    uint64_t badFrames = 0;
    uint64_t dropped = 0;
    uint64_t corrupted = 0;
    uint64_t delayed = 0;
    uint64_t resent = 0;
    uint64_t requests = 0;
};

class TerminalSim {
public:
    explicit TerminalSim(SimOptions options);
    ~TerminalSim();
    TerminalSim(const TerminalSim&) = delete;
    TerminalSim& operator=(const TerminalSim&) = delete;

    // A new pseudo-terminal; DevicePath() names the side the workstation opens.
    bool OpenPty(std::string* error);
    // A serial device at the given line rate (0 keeps the device's rate).
    bool OpenDevice(const std::string& path, int deviceBaud, std::string* error);
    const std::string& DevicePath() const { return devicePath_; }

    // Serves until stop is set (checked every few milliseconds).
    void Run(const std::atomic<bool>& stop);
    // Serves on a thread of its own until Stop().
    void Start();
    void Stop();

    SimStats Stats() const;
    // The session header of the terminal's packets.
    std::vector<uint8_t> Header() const;

private:
    struct Outgoing {
        std::vector<uint8_t> frame;
        uint16_t sequence = 0;
        int sends = 0;
        int64_t deadline = 0;
    };

    // bytes
    bool FillInput(int waitMs);
    void SendBytes(const std::vector<uint8_t>& bytes);
    void Pace(int64_t* lineFree, size_t count);
    // frames
    bool NextFrame(uint16_t* sequence, std::vector<uint8_t>* payload, int waitMs);
    void SendFrame(uint16_t sequence, const std::vector<uint8_t>& payload, bool data);
    void SendAck(uint16_t sequence);
    void HandleFrame(uint16_t sequence, std::vector<uint8_t>& payload);
    void SendNextPacket();
    void CheckResend();
    // requests
    void ProcessRequests();
    // 1 a request was answered, 0 more bytes are needed, -1 the stream is not a request
    int TryRequest();
    void Reply(const char* status, const std::vector<uint8_t>& data = {});
    std::string PathOf(const std::string& name, bool* ok) const;
    void NewHeader();
    bool Chance(double rate);
    void Log(const std::string& line) const;

    SimOptions options_;
    int fd_ = -1;
    int slaveFd_ = -1;
    std::string devicePath_;
    std::vector<uint8_t> in_;
    int64_t inFree_ = 0;
    int64_t outFree_ = 0;
    std::mt19937 random_;

    // link state
    uint16_t rxExpected_ = 0;
    bool haveRx_ = false;
    uint16_t txSequence_ = 0;
    uint64_t acksSent_ = 0;
    bool damageNext_ = false;
    std::deque<std::vector<uint8_t>> queue_; // packets of the reply not yet sent
    bool awaiting_ = false;
    Outgoing pending_;
    std::vector<uint8_t> header_;
    mutable std::mutex headerMutex_;

    // request state
    std::vector<uint8_t> stream_;
    bool connected_ = false;
    std::map<int32_t, int> files_;
    struct Find {
        std::vector<std::string> names;
        size_t next = 0;
    };
    std::map<int32_t, Find> finds_;
    int32_t nextHandle_ = 1;
    int32_t lastError_ = 0;

    mutable std::atomic<uint64_t> counters_[8]{};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// CRC-16/XMODEM, computed bit by bit.
uint16_t XmodemCrc(const uint8_t* data, size_t length);

} // namespace temvora::sim
