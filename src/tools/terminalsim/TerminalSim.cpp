/*
 * Plays the terminal's end of a serial line: it opens a pseudo-terminal or a device, answers
 * framed requests from a workstation and serves files below a root folder. A background thread
 * loops over NextFrame, HandleFrame and CheckResend; good payloads lose their 32-byte header and
 * collect in stream_, from which TryRequest takes whole requests. Reply cuts each answer into
 * packets in queue_, and only one packet is out at a time until its acknowledgement comes. Faults
 * (dropped, corrupted, delayed frames) are drawn at random on the way, and bytes are paced to a
 * chosen line rate. One of the opens has to succeed before Start.
 */
#include "TerminalSim.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <termios.h>
#include <unistd.h>

namespace temvora::sim {

namespace {

// Indexes into counters_; Stats copies each one into the field it belongs to, so a new counter
// needs a line there too.
enum Counter { kIn, kOut, kBad, kDropped, kCorrupted, kDelayed, kResent, kRequests };

// Uses the steady clock, so a change of the system time cannot stretch or cut short a resend
// deadline or the pacing.
int64_t NowUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// A moment already past returns at once, which lets Pace and FillInput call this without checking
// first.
void SleepUntilUs(int64_t t)
{
    const int64_t d = t - NowUs();
    if (d > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(d));
}

// Least significant byte first, whatever the host's byte order: 1056 (0x420) goes out as 20 04 00
// 00.
void Put32(std::vector<uint8_t>& v, uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}

void Put64(std::vector<uint8_t>& v, uint64_t x)
{
    Put32(v, static_cast<uint32_t>(x));
    Put32(v, static_cast<uint32_t>(x >> 32));
}

uint32_t Le32(const uint8_t* p)
{
    // The top byte is widened to unsigned before the shift; as a plain int, a value of 0x80 or
    // more moved up 24 bits would run into the sign.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Switches off echo, line editing and character translation, any of which would alter binary
// frames. CLOCAL ignores the modem control lines and CREAD enables the receiver. With VMIN and
// VTIME both 0 a read returns at once with whatever is there.
bool SetRaw(int fd)
{
    termios t{};
    if (tcgetattr(fd, &t) != 0)
        return false;
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    return tcsetattr(fd, TCSANOW, &t) == 0;
}

// Maps a plain number to the termios constant. A rate outside the list gives 0, which OpenDevice
// reports as an error instead of passing it on to the line.
speed_t SpeedOf(int baud)
{
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    case 460800: return B460800;
    case 921600: return B921600;
    default: return 0;
    }
}

// A request's fields, read from the front of the stream; every getter fails when
// the bytes have not all arrived yet.
struct Fields {
    // A reference to the live stream, so the stream must not be changed while fields are still
    // being read. TryRequest erases the request only in its last step.
    const std::vector<uint8_t>& bytes;
    // Position of the next field. It moves only past fields that were read whole, and in the end
    // tells how many bytes the request took.
    size_t at;
    // Set when a field can never become valid, as opposed to one whose bytes are still on the way;
    // it makes TryRequest drop the stream instead of waiting.
    bool bad = false;

    bool Int(int32_t& v)
    {
        if (bytes.size() < at + 4)
            return false;
        v = static_cast<int32_t>(Le32(bytes.data() + at));
        at += 4;
        return true;
    }
    bool Int64(int64_t& v)
    {
        if (bytes.size() < at + 8)
            return false;
        v = static_cast<int64_t>(Le32(bytes.data() + at) | (static_cast<uint64_t>(Le32(bytes.data() + at + 4)) << 32));
        at += 8;
        return true;
    }
    // A name is a 32-bit length, that many bytes and one closing zero byte that the length does
    // not count. "a.txt" therefore takes 4 + 5 + 1 = 10 bytes.
    bool Name(std::string& s)
    {
        int32_t n = 0;
        const size_t start = at;
        if (!Int(n))
            return false;
        // Without this limit a garbled length would leave the request waiting for bytes that never
        // come.
        if (n < 0 || n > 4096) {
            bad = true;
            return false;
        }
        if (bytes.size() < at + static_cast<size_t>(n) + 1) {
            // The length was already consumed by Int, so the position goes back to the start of
            // the whole field.
            at = start;
            return false;
        }
        s.assign(reinterpret_cast<const char*>(bytes.data() + at), static_cast<size_t>(n));
        at += static_cast<size_t>(n) + 1;
        return true;
    }
};

} // namespace

// CRC-16 with polynomial 0x1021, a start value of 0 and the highest bit first. For the single byte
// 0x01 the register begins at 0x0100, reaches 0x8000 after seven shifts, and the eighth pushes the
// bit out and leaves 0x1021.
uint16_t XmodemCrc(const uint8_t* data, size_t length)
{
    uint16_t crc = 0;
    for (size_t i = 0; i < length; ++i) {
        crc ^= static_cast<uint16_t>(data[i] << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
    }
    return crc;
}

// random_ is seeded from options_, so options_ has to stay declared ahead of random_ in the class.
// NewHeader then draws from the seeded generator, the same one that decides the faults.
TerminalSim::TerminalSim(SimOptions options)
    : options_(std::move(options))
    , random_(options_.seed)
{
    NewHeader();
}

TerminalSim::~TerminalSim()
{
    // The thread has to end before the descriptors are closed, since it reads and writes them
    // without a lock.
    Stop();
    for (auto& [h, fd] : files_)
        ::close(fd);
    if (slaveFd_ >= 0)
        ::close(slaveFd_);
    if (fd_ >= 0)
        ::close(fd_);
}

// Creates the pseudo-terminal and leaves the name for the workstation in devicePath_. After a
// failure the descriptors opened so far stay in their members, and the destructor closes them.
bool TerminalSim::OpenPty(std::string* error)
{
    fd_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[128] = {};
    if (fd_ < 0 || grantpt(fd_) != 0 || unlockpt(fd_) != 0 || ptsname_r(fd_, name, sizeof name) != 0) {
        *error = std::string("no pseudo-terminal: ") + std::strerror(errno);
        return false;
    }
    devicePath_ = name;
    // Keeping the other side open keeps the line up between the workstation's
    // opens; it also sets the line to raw bytes before anyone uses it.
    slaveFd_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slaveFd_ < 0 || !SetRaw(slaveFd_)) {
        *error = std::string("cannot set up ") + name + ": " + std::strerror(errno);
        return false;
    }
    // Non-blocking, so that a full buffer shows up in SendBytes as EAGAIN, where a bounded wait
    // follows, instead of holding the thread inside write.
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
    return true;
}

// Opens an existing serial device. deviceBaud sets the hardware rate and is separate from
// options_.baud, which drives the pacing done in software; 0 or less leaves the device's rate as
// it is.
bool TerminalSim::OpenDevice(const std::string& path, int deviceBaud, std::string* error)
{
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0 || !SetRaw(fd_)) {
        *error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    if (deviceBaud > 0) {
        termios t{};
        const speed_t s = SpeedOf(deviceBaud);
        if (s == 0 || tcgetattr(fd_, &t) != 0 || cfsetspeed(&t, s) != 0 || tcsetattr(fd_, TCSANOW, &t) != 0) {
            *error = "cannot set the line rate of " + path;
            return false;
        }
    }
    devicePath_ = path;
    return true;
}

// Clears the stop flag before the thread exists, so that it cannot see the value of an earlier
// Stop. Assigning over a thread that still runs ends the program, so Stop has to come before a
// second Start.
void TerminalSim::Start()
{
    stop_ = false;
    thread_ = std::thread([this] { Run(stop_); });
}

// May be called again, or without a Start, because only a joinable thread is joined. It returns
// once the loop has finished its current round, which can include a paced or delayed sending.
void TerminalSim::Stop()
{
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

// The counters are copied one after the other, so while the thread runs the numbers may belong to
// slightly different moments.
SimStats TerminalSim::Stats() const
{
    SimStats s;
    s.framesIn = counters_[kIn];
    s.framesOut = counters_[kOut];
    s.badFrames = counters_[kBad];
    s.dropped = counters_[kDropped];
    s.corrupted = counters_[kCorrupted];
    s.delayed = counters_[kDelayed];
    s.resent = counters_[kResent];
    s.requests = counters_[kRequests];
    return s;
}

// Returns a copy made under the lock, so the caller's bytes stay whole even if a START replaces
// the header meanwhile.
std::vector<uint8_t> TerminalSim::Header() const
{
    std::lock_guard lock(headerMutex_);
    return header_;
}

// Fills the 32 bytes that SendNextPacket puts in front of each data packet. The lock keeps Header
// from seeing a half-written set.
void TerminalSim::NewHeader()
{
    std::lock_guard lock(headerMutex_);
    header_.assign(32, 0);
    for (auto& b : header_)
        b = static_cast<uint8_t>(random_());
}

// A rate of 0 or less returns before drawing, so a fault that is switched off uses up no random
// numbers. The draw lies from 0 up to but not including 1, so a rate of 1 hits every time.
bool TerminalSim::Chance(double rate)
{
    if (rate <= 0)
        return false;
    return std::uniform_real_distribution<double>(0, 1)(random_) < rate;
}

void TerminalSim::Log(const std::string& line) const
{
    if (options_.verbose)
        std::fprintf(stderr, "terminal-sim: %s\n", line.c_str());
}

// Bytes on a line of the given rate: each piece leaves no sooner than the line
// is free, and keeps it busy for its length. A piece that follows the last one
// within a few milliseconds continues the same stream, so the time a sleep
// overshoots is not charged to the line.
void TerminalSim::Pace(int64_t* lineFree, size_t count)
{
    // No rate means no pacing: the bytes pass as fast as the descriptor takes them.
    if (options_.baud <= 0)
        return;
    constexpr int64_t kStreamGapUs = 20000;
    const int64_t now = NowUs();
    // Counting from the moment the line became free, not from now, keeps the average rate exact.
    // Each byte costs ten bit times, so 9 bytes at 9600 baud occupy 9 * 10 * 1000000 / 9600 = 9375
    // microseconds. After a gap of 20 ms or more the count starts afresh from now, so idle time is
    // not saved up for a burst.
    const int64_t start = now - *lineFree < kStreamGapUs ? *lineFree : now;
    SleepUntilUs(start);
    *lineFree = start + static_cast<int64_t>(count) * 10 * 1000000 / options_.baud;
}

// Waits up to waitMs for input and appends what it read to in_. False means nothing arrived, which
// covers a timeout as well as a failed read.
bool TerminalSim::FillInput(int waitMs)
{
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, waitMs) <= 0)
        return false;
    uint8_t buffer[4096];
    // Paced input takes in at most what the line carries in about 10 ms.
    size_t room = sizeof buffer;
    // At 115200 baud this gives 115 bytes a read; at rates below 1000 the division yields 0, and
    // the lower bound of 1 keeps the reads going.
    if (options_.baud > 0)
        room = std::clamp<size_t>(static_cast<size_t>(options_.baud / 1000), 1, sizeof buffer);
    const ssize_t n = ::read(fd_, buffer, room);
    if (n <= 0) {
        if (n < 0 && errno == EIO) // no one on the other side of the pseudo-terminal
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return false;
    }
    // The bytes are already here, but on a real line the last of them would arrive only when its
    // time is over. Sleeping until inFree_ before handing them on gives that delay.
    Pace(&inFree_, static_cast<size_t>(n));
    SleepUntilUs(inFree_);
    in_.insert(in_.end(), buffer, buffer + n);
    return true;
}

// Writes in pieces so that the reader sees the bytes trickle in at the line rate; without pacing
// the whole buffer is one piece. There is no result: when the write fails, the resend logic has to
// make up for the loss.
void TerminalSim::SendBytes(const std::vector<uint8_t>& bytes)
{
    const size_t piece = options_.baud > 0 ? std::clamp<size_t>(static_cast<size_t>(options_.baud / 1000), 1, 4096)
                                           : bytes.size();
    for (size_t done = 0; done < bytes.size();) {
        const size_t n = std::min(piece, bytes.size() - done);
        Pace(&outFree_, n);
        size_t written = 0;
        // A write may take only part of a piece, so the rest is offered again from where it
        // stopped.
        while (written < n) {
            const ssize_t w = ::write(fd_, bytes.data() + done + written, n - written);
            if (w > 0) {
                written += static_cast<size_t>(w);
            } else if (w < 0 && (errno == EAGAIN || errno == EINTR)) {
                pollfd p{fd_, POLLOUT, 0};
                if (::poll(&p, 1, 1000) <= 0)
                    return; // nobody reads: the bytes are lost, as on a cable
            } else {
                return;
            }
        }
        done += n;
    }
}

// Finds the next good frame in the input: hunts for the start byte, refuses a
// length beyond the packet buffer, waits for the rest, checks the CRC.
bool TerminalSim::NextFrame(uint16_t* sequence, std::vector<uint8_t>* payload, int waitMs)
{
    const int64_t giveUp = NowUs() + static_cast<int64_t>(waitMs) * 1000;
    int64_t frameStarted = 0;
    for (;;) {
        // Noise in front of the start byte is thrown away. If no start byte is found, the whole
        // buffer goes.
        auto start = std::find(in_.begin(), in_.end(), uint8_t{0x7E});
        if (start != in_.begin()) {
            in_.erase(in_.begin(), start);
            frameStarted = 0;
        }
        if (in_.size() >= 7) {
            const uint32_t length = Le32(in_.data() + 3);
            // A payload is at most one packet plus its 32-byte header: with a packetSize of 1024 a
            // length of 1056 passes and 1057 does not. Only the start byte is then dropped,
            // because this 0x7E may have been a data byte and the real start may lie just behind
            // it.
            if (length > static_cast<uint32_t>(options_.packetSize) + 32) {
                counters_[kBad]++;
                in_.erase(in_.begin());
                continue;
            }
            const size_t whole = static_cast<size_t>(length) + 9;
            if (in_.size() >= whole) {
                // The CRC covers number, length and payload, but not the start byte: length + 6
                // bytes from the second byte on. SendFrame computes it over the same span.
                const uint16_t crc = XmodemCrc(in_.data() + 1, static_cast<size_t>(length) + 6);
                if (in_[7 + length] == (crc & 0xFF) && in_[8 + length] == (crc >> 8)) {
                    *sequence = static_cast<uint16_t>(in_[1] | (in_[2] << 8));
                    payload->assign(in_.begin() + 7, in_.begin() + 7 + length);
                    in_.erase(in_.begin(), in_.begin() + static_cast<std::ptrdiff_t>(whole));
                    counters_[kIn]++;
                    return true;
                }
                counters_[kBad]++;
                in_.erase(in_.begin(), in_.begin() + static_cast<std::ptrdiff_t>(whole));
                continue;
            }
        }
        if (!in_.empty() && frameStarted == 0)
            frameStarted = NowUs();
        // A frame that stops arriving is given up, so the hunt starts again.
        const int64_t lineTime = options_.baud > 0 ? static_cast<int64_t>(options_.packetSize + 41) * 10 * 1000000 / options_.baud : 0;
        if (frameStarted && NowUs() - frameStarted > lineTime + static_cast<int64_t>(options_.resendMs) * 1000) {
            counters_[kBad]++;
            in_.erase(in_.begin());
            frameStarted = 0;
            continue;
        }
        const int64_t left = giveUp - NowUs();
        if (left <= 0)
            return false;
        // Short waits of at most 20 ms keep the time checks above running while bytes trickle in;
        // the added 1 keeps a remainder below a millisecond from becoming a wait of 0 that spins.
        FillInput(static_cast<int>(std::min<int64_t>(left / 1000 + 1, 20)));
    }
}

// Builds a frame and sends it with the chosen faults. With data set, the frame is also remembered
// for CheckResend; acknowledgements are sent once and forgotten.
void TerminalSim::SendFrame(uint16_t sequence, const std::vector<uint8_t>& payload, bool data)
{
    std::vector<uint8_t> frame;
    frame.reserve(payload.size() + 9);
    frame.push_back(0x7E);
    frame.push_back(static_cast<uint8_t>(sequence));
    frame.push_back(static_cast<uint8_t>(sequence >> 8));
    Put32(frame, static_cast<uint32_t>(payload.size()));
    frame.insert(frame.end(), payload.begin(), payload.end());
    const uint16_t crc = XmodemCrc(frame.data() + 1, payload.size() + 6);
    frame.push_back(static_cast<uint8_t>(crc));
    frame.push_back(static_cast<uint8_t>(crc >> 8));
    if (data) {
        // The undamaged frame is kept and the faults touch only the copy in wire, so a resend can
        // succeed where the first sending was spoiled.
        pending_.frame = frame;
        pending_.sequence = sequence;
        pending_.sends = 0;
        awaiting_ = true;
    }
    // Faults are applied to each sending, resends included.
    std::vector<uint8_t> wire = frame;
    if (Chance(options_.dropRate)) {
        counters_[kDropped]++;
        wire.clear();
    } else if (Chance(options_.corruptRate)) {
        counters_[kCorrupted]++;
        const size_t at = std::uniform_int_distribution<size_t>(0, wire.size() - 1)(random_);
        // The mask is never 0, so the chosen byte is certain to change.
        wire[at] ^= static_cast<uint8_t>(std::uniform_int_distribution<int>(1, 255)(random_));
    }
    // A dropped frame leaves damageNext_ set, so the damage falls on the next frame that really
    // goes out.
    if (damageNext_ && !wire.empty()) {
        damageNext_ = false;
        counters_[kCorrupted]++;
        wire.back() ^= 0xFF; // the CRC's high byte
    }
    if (!wire.empty() && Chance(options_.delayRate)) {
        counters_[kDelayed]++;
        std::this_thread::sleep_for(std::chrono::milliseconds(options_.delayMs));
    }
    if (!wire.empty()) {
        SendBytes(wire);
        counters_[kOut]++;
    }
    if (data) {
        pending_.sends = 1;
        // Counted from the end of the sending, so the time a long frame spends on a slow line is
        // not taken from the wait for its acknowledgement.
        pending_.deadline = NowUs() + static_cast<int64_t>(options_.resendMs) * 1000;
    }
}

void TerminalSim::SendAck(uint16_t sequence)
{
    // Damages exactly one acknowledgement, counted from 1: with damageAck at 3 the third one goes
    // out with a wrong CRC. The workstation then has to repeat its packet, which HandleFrame
    // recognises as a repeat.
    if (options_.damageAck > 0 && ++acksSent_ == static_cast<uint64_t>(options_.damageAck))
        damageNext_ = true;
    // An acknowledgement carries the number of the frame it answers, and its four bytes have no
    // 32-byte header in front.
    SendFrame(sequence, {'A', 'C', 'K', 0}, false);
}

// Sends one packet and then waits: while awaiting_ is set nothing more leaves the queue.
// txSequence_ is not advanced here but when the packet is known to have arrived, so a packet that
// was given up does not leave a hole in the numbering.
void TerminalSim::SendNextPacket()
{
    if (awaiting_ || queue_.empty())
        return;
    std::vector<uint8_t> payload = Header();
    payload.insert(payload.end(), queue_.front().begin(), queue_.front().end());
    queue_.pop_front();
    SendFrame(txSequence_, payload, true);
}

// Called on each round of the loop. resendCount includes the first sending: with 3, the packet
// goes out once and is repeated twice, and the next deadline gives it up.
void TerminalSim::CheckResend()
{
    if (!awaiting_ || NowUs() < pending_.deadline)
        return;
    if (pending_.sends >= options_.resendCount) {
        // Given up: the workstation did not get it, so the number is used again.
        Log("packet " + std::to_string(pending_.sequence) + " given up");
        awaiting_ = false;
        // The remaining packets go as well, since a reply with a missing piece is of no use to the
        // receiver.
        queue_.clear();
        return;
    }
    counters_[kResent]++;
    std::vector<uint8_t> wire = pending_.frame;
    if (Chance(options_.dropRate)) {
        counters_[kDropped]++;
    } else {
        if (Chance(options_.corruptRate)) {
            counters_[kCorrupted]++;
            wire[std::uniform_int_distribution<size_t>(0, wire.size() - 1)(random_)] ^= 0x5A;
        }
        SendBytes(wire);
        counters_[kOut]++;
    }
    // A sending that was dropped on purpose counts too, so a drop rate of 1 still comes to an end.
    pending_.sends++;
    pending_.deadline = NowUs() + static_cast<int64_t>(options_.resendMs) * 1000;
}

// Sorts a good frame into acknowledgement, refusal, repeat or new data. Only new data reaches
// stream_, and it is acknowledged before its requests are carried out.
void TerminalSim::HandleFrame(uint16_t sequence, std::vector<uint8_t>& payload)
{
    if (Chance(options_.dropRate)) {
        counters_[kDropped]++;
        return; // lost on the way in
    }
    static const uint8_t ack[4] = {'A', 'C', 'K', 0};
    static const uint8_t nak[4] = {'N', 'A', 'K', 0};
    if (payload.size() == 4 && std::memcmp(payload.data(), ack, 4) == 0) {
        // An acknowledgement with another number belongs to an earlier packet and must not release
        // the current one.
        if (awaiting_ && sequence == pending_.sequence) {
            awaiting_ = false;
            ++txSequence_;
            SendNextPacket();
        }
        return;
    }
    if (payload.size() == 4 && std::memcmp(payload.data(), nak, 4) == 0) {
        // A deadline of 0 has always passed, so the CheckResend that follows in the same round
        // sends the packet again at once.
        if (awaiting_)
            pending_.deadline = 0;
        return;
    }
    // A data packet carries at least the 32-byte header, which is skipped below; a shorter one
    // could not be cut there.
    if (payload.size() < 32) {
        counters_[kBad]++;
        return;
    }
    // A START numbered 0 always opens a new connection, whatever the last one left
    // behind: after a connection that sent only its START and dropped the line,
    // the next START would otherwise look like a repeat of that one and get an
    // acknowledgement but never an answer. A START sent again because our
    // acknowledgement was lost is answered again, which the workstation takes as
    // well as the first answer.
    static const uint8_t start[32] = {'S', 'T', 'A', 'R', 'T'};
    const bool isStart = sequence == 0 && payload.size() >= 64 && std::memcmp(payload.data() + 32, start, 32) == 0;
    // The packet before the expected one was already handled, so it is only acknowledged again;
    // running it twice would, for example, write the same data twice. The cast keeps this right at
    // the wrap: when 0 is expected, the repeat is number 65535.
    if (!isStart && haveRx_ && sequence == static_cast<uint16_t>(rxExpected_ - 1)) {
        SendAck(sequence); // our acknowledgement was lost: the workstation sent it again
        return;
    }
    if (haveRx_ && sequence != rxExpected_ && sequence != 0)
        return; // not the next one: no acknowledgement
    if (awaiting_) {
        // The workstation has moved on: it got our packet, only the
        // acknowledgement went missing.
        awaiting_ = false;
        queue_.clear();
        ++txSequence_;
    }
    if (isStart)
        stream_.clear(); // a new connection: what is left of an old message goes
    // The cast lets the numbers wrap from 65535 to 0.
    rxExpected_ = static_cast<uint16_t>(sequence + 1);
    haveRx_ = true;
    SendAck(sequence);
    // Requests are not tied to packets: a long one can span several and one packet can end in the
    // middle of a field. Joining the payloads here lets TryRequest see one continuous stream.
    stream_.insert(stream_.end(), payload.begin() + 32, payload.end());
    ProcessRequests();
}

void TerminalSim::Run(const std::atomic<bool>& stop)
{
    uint16_t sequence = 0;
    std::vector<uint8_t> payload;
    while (!stop) {
        // The 20 ms limit brings the loop back to the stop flag and to the resend deadline even
        // when the line is silent.
        if (NextFrame(&sequence, &payload, 20))
            HandleFrame(sequence, payload);
        CheckResend();
    }
}

// A reply is the status word padded with zeros to 32 bytes, followed by the data. It is cut at
// packetSize: with 1024, a reply carrying 2000 bytes is 2032 long and leaves as 1024 and 1008.
// packetSize must be above 0, as it is the loop's step. The status must not be longer than 32
// characters.
void TerminalSim::Reply(const char* status, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> message(32, 0);
    std::memcpy(message.data(), status, std::strlen(status));
    message.insert(message.end(), data.begin(), data.end());
    for (size_t at = 0; at < message.size(); at += static_cast<size_t>(options_.packetSize)) {
        const size_t n = std::min(message.size() - at, static_cast<size_t>(options_.packetSize));
        queue_.emplace_back(message.begin() + static_cast<std::ptrdiff_t>(at),
                            message.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    // If an earlier reply is still on its way this does nothing, and the new packets follow in
    // order as the acknowledgements come in.
    SendNextPacket();
}

// Carries out as many whole requests as the stream holds. TryRequest answers 1 for a finished
// request, 0 when bytes are missing and -1 when the rest of the stream can no longer be divided
// into requests.
void TerminalSim::ProcessRequests()
{
    for (;;) {
        const int r = TryRequest();
        if (r == 0)
            return;
        if (r < 0) {
            stream_.clear();
            return;
        }
    }
}

// Turns a terminal's name into a path below the root: \data\a.txt becomes root/data/a.txt. A path
// comes back even for a refused name, so callers have to look at ok before using it.
std::string TerminalSim::PathOf(const std::string& name, bool* ok) const
{
    // Terminal names are plain names below the served folder: either slash, no
    // ".." and no device paths.
    std::string relative;
    for (char c : name)
        relative += c == '\\' ? '/' : c;
    while (!relative.empty() && relative[0] == '/')
        relative.erase(0, 1);
    *ok = !relative.empty() && relative.find('\0') == std::string::npos;
    size_t from = 0;
    while (*ok && from <= relative.size()) {
        const size_t slash = relative.find('/', from);
        const std::string part = relative.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
        // Only a whole part is compared, so a name such as a..b is still accepted.
        if (part == "..")
            *ok = false;
        if (slash == std::string::npos)
            break;
        from = slash + 1;
    }
    return options_.root + "/" + relative;
}

namespace {

// Builds the description of one file: name, reserved word, change and modification times in
// seconds, size, and a last word of 0x10 for a folder or 0x20 for anything else. With the
// 8-character name data.txt it is 45 bytes long, or 49 when FindFileOpen puts its handle after the
// name.
std::vector<uint8_t> Entry(const std::string& name, const struct stat& st, const int32_t* find)
{
    std::vector<uint8_t> e;
    Put32(e, static_cast<uint32_t>(name.size()));
    e.insert(e.end(), name.begin(), name.end());
    e.push_back(0);
    if (find)
        Put32(e, static_cast<uint32_t>(*find));
    Put32(e, 0); // Reserved
    Put64(e, static_cast<uint64_t>(st.st_ctime));
    Put64(e, static_cast<uint64_t>(st.st_mtime));
    Put64(e, static_cast<uint64_t>(st.st_size));
    Put32(e, S_ISDIR(st.st_mode) ? 0x10 : 0x20);
    return e;
}

std::vector<uint8_t> V32(int32_t v)
{
    std::vector<uint8_t> d;
    Put32(d, static_cast<uint32_t>(v));
    return d;
}

std::vector<uint8_t> V64(int64_t v)
{
    std::vector<uint8_t> d;
    Put64(d, static_cast<uint64_t>(v));
    return d;
}

} // namespace

// Handles the request at the front of stream_. Nothing is removed or changed until all its fields
// are there, so an incomplete request is simply read again from the beginning after the next
// packet.
int TerminalSim::TryRequest()
{
    if (stream_.size() < 32)
        return 0;
    // The word is padded with zeros to 32 bytes; strnlen also copes with one that fills them all.
    const std::string word(reinterpret_cast<const char*>(stream_.data()), strnlen(reinterpret_cast<const char*>(stream_.data()), 32));
    Fields f{stream_, 32};
    // f.at must stand behind the last byte of the request by now, or the leftover would be read as
    // the next request word. Refused requests that end through fail are removed and counted in the
    // same way.
    auto done = [&] {
        stream_.erase(stream_.begin(), stream_.begin() + static_cast<std::ptrdiff_t>(f.at));
        counters_[kRequests]++;
        return 1;
    };
    auto incomplete = [&] { return f.bad ? -1 : 0; };
    // The client is told only "Failure"; the number is kept for a later GetError. It is passed by
    // value, so calls made inside Reply cannot change it through errno.
    auto fail = [&](int error) {
        lastError_ = error;
        Reply("Failure");
        return done();
    };
    auto fileOf = [&](int32_t h) { auto it = files_.find(h); return it == files_.end() ? -1 : it->second; };
    Log("request " + word);

    if (word == "START") {
        connected_ = true;
        // Both the number and the header are set before Reply, because Reply sends the first
        // packet at once: it has to be number 0 and carry the new header.
        txSequence_ = 0;
        if (options_.newHeaderPerSession)
            NewHeader();
        Reply("Success");
        return done();
    }
    // The last part of this method relies on this list: a known word without a branch of its own
    // is read there as a request on one open file. A word added here needs its branch as well, or
    // it is consumed without a reply.
    static const char* const known[] = {"FileSystemFree", "OpenFile", "WriteFile", "ReadFile", "CloseFile",
        "CreateFile", "DeleteFile", "ChangeFileSize", "ReanmeFile", "GetFileSize", "SeekFile", "TellFile",
        "TruncateFile", "GetEndOfFile", "FlushFile", "FileSystemTotal", "FileSystemUsed", "LookupFile", "FileInfo",
        "FindFileOpen", "FindFileNext", "FindFileClose", "GetError", "CloseConnection"};
    if (std::find(std::begin(known), std::end(known), word) == std::end(known)) {
        Reply("UnknownRequest");
        return -1; // its fields are unknown, so the rest of the stream is dropped
    }
    if (!connected_) {
        Reply("NotRequestConnect");
        return -1;
    }
    if (word == "CloseConnection") {
        // Only the flag changes. Open files and searches keep their handles, and further requests
        // are refused until the next START.
        connected_ = false;
        Reply("Success");
        return done();
    }
    if (word == "OpenFile" || word == "CreateFile") {
        std::string name;
        // CreateFile sends no flags, so these defaults stand: create (2), read and write (16),
        // empty the file (32). The mode is read to keep the stream in step but is not used; new
        // files get 0600.
        int32_t flags = 2 | 16 | 32, mode = 0;
        if (!f.Name(name) || (word == "OpenFile" && !f.Int(flags)) || !f.Int(mode))
            return incomplete();
        bool ok = false;
        const std::string path = PathOf(name, &ok);
        int o = O_CLOEXEC;
        // Access is chosen in a fixed order when several bits are set: 16 wins over 64, and 64
        // over 8. Flags of 10 (8 + 2), for instance, open for reading and create the file if it is
        // missing.
        o |= (flags & 16) ? O_RDWR : (flags & 64) ? O_WRONLY : (flags & 8) ? O_RDONLY : O_RDWR;
        if (flags & 1) o |= O_APPEND;
        if (flags & 2) o |= O_CREAT;
        if ((flags & 2) && (flags & 4)) o |= O_EXCL;
        if (flags & 32) o |= O_TRUNC;
        const int fd = ok ? ::open(path.c_str(), o, 0600) : -1;
        if (fd < 0)
            return fail(ok ? errno : EINVAL);
        // Handles are the simulator's own running numbers, not descriptors, so a handle the client
        // still holds after closing does not come to mean another file.
        const int32_t h = nextHandle_++;
        files_[h] = fd;
        Reply("Success", V32(h));
        return done();
    }
    if (word == "WriteFile") {
        int32_t h = 0, count = 0;
        if (!f.Int(h) || !f.Int(count))
            return incomplete();
        // A count outside the range cannot be stepped over reliably, so the stream is dropped
        // without a reply.
        if (count < 0 || count > 16 * 1024 * 1024)
            return -1;
        if (stream_.size() < f.at + static_cast<size_t>(count)) {
            f.at -= 8;
            return 0;
        }
        const int fd = fileOf(h);
        const ssize_t w = fd < 0 ? -1 : ::write(fd, stream_.data() + f.at, static_cast<size_t>(count));
        // Steps over the data before the result is looked at, so a failed write still leaves the
        // stream at the next request.
        f.at += static_cast<size_t>(count);
        if (w != count)
            return fail(fd < 0 ? EBADF : errno);
        Reply("Success");
        return done();
    }
    if (word == "ReadFile") {
        int32_t h = 0, count = 0;
        if (!f.Int(h) || !f.Int(count))
            return incomplete();
        const int fd = fileOf(h);
        if (fd < 0 || count < 0 || count > 16 * 1024 * 1024)
            return fail(EBADF);
        std::vector<uint8_t> data(static_cast<size_t>(count));
        size_t got = 0;
        // A single read may return less than asked for, so it is repeated until the block is full
        // or the file ends.
        while (got < data.size()) {
            const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        if (got != data.size())
            return fail(EIO); // the client reads exactly what it asked for
        Reply("Success", data);
        return done();
    }
    if (word == "DeleteFile" || word == "LookupFile" || word == "FileInfo" || word == "FindFileOpen") {
        std::string name;
        if (!f.Name(name))
            return incomplete();
        bool ok = false;
        const std::string path = PathOf(name, &ok);
        struct stat st {};
        if (word == "DeleteFile") {
            if (!ok || ::unlink(path.c_str()) != 0)
                return fail(ok ? errno : EINVAL);
            Reply("Success");
        } else if (word == "LookupFile") {
            // A missing file is an answer here, not a failure: the status is "Success" and the
            // value is 0 when found and -1 when not.
            Reply("Success", V32(ok && ::stat(path.c_str(), &st) == 0 ? 0 : -1));
        } else if (word == "FileInfo") {
            if (!ok || ::stat(path.c_str(), &st) != 0)
                return fail(ENOENT);
            const size_t slash = name.find_last_of("/\\");
            Reply("Success", Entry(slash == std::string::npos ? name : name.substr(slash + 1), st, nullptr));
        } else {
            // The DOS pattern *.* stands for all files, while fnmatch would want a dot in the
            // name; README would be missed without this.
            std::string pattern = name == "*.*" ? "*" : name;
            Find found;
            if (DIR* dir = ::opendir(options_.root.c_str())) {
                while (dirent* d = ::readdir(dir)) {
                    // Names beginning with a dot are left out, which also removes the entries for
                    // the folder itself and its parent.
                    if (d->d_name[0] != '.' && fnmatch(pattern.c_str(), d->d_name, 0) == 0)
                        found.names.push_back(d->d_name);
                }
                ::closedir(dir);
            }
            // readdir promises no order; sorting makes a listing the same on each run.
            std::sort(found.names.begin(), found.names.end());
            if (found.names.empty() || ::stat((options_.root + "/" + found.names[0]).c_str(), &st) != 0)
                return fail(ENOENT);
            const int32_t h = nextHandle_++;
            // Entry 0 goes out with this reply, so FindFileNext continues at entry 1. The list is
            // fixed at this point: files added later do not appear in it.
            found.next = 1;
            const std::string first = found.names[0];
            finds_[h] = std::move(found);
            Reply("Success", Entry(first, st, &h));
        }
        return done();
    }
    // The word is compared letter by letter, so the spelling here and in the known list have to
    // agree.
    if (word == "ReanmeFile") {
        std::string from, to;
        if (!f.Name(from) || !f.Name(to))
            return incomplete();
        bool ok1 = false, ok2 = false;
        const std::string a = PathOf(from, &ok1), b = PathOf(to, &ok2);
        if (!ok1 || !ok2 || ::rename(a.c_str(), b.c_str()) != 0)
            return fail(errno);
        Reply("Success");
        return done();
    }
    if (word == "ChangeFileSize") {
        int32_t h = 0;
        int64_t size = 0;
        if (!f.Int(h) || !f.Int64(size))
            return incomplete();
        const int fd = fileOf(h);
        if (fd < 0 || ::ftruncate(fd, size) != 0)
            return fail(errno);
        Reply("Success");
        return done();
    }
    if (word == "SeekFile") {
        int32_t h = 0, origin = 0;
        int64_t offset = 0;
        if (!f.Int(h) || !f.Int64(offset) || !f.Int(origin))
            return incomplete();
        const int fd = fileOf(h);
        // The origin counts from 1: start, current position, end. Anything else becomes -1 and is
        // refused before lseek is called.
        const int whence = origin == 1 ? SEEK_SET : origin == 2 ? SEEK_CUR : origin == 3 ? SEEK_END : -1;
        const off_t p = fd < 0 || whence < 0 ? -1 : ::lseek(fd, offset, whence);
        if (p < 0)
            return fail(EINVAL);
        Reply("Success", V64(p));
        return done();
    }
    if (word == "FindFileNext" || word == "FindFileClose") {
        int32_t h = 0;
        if (!f.Int(h))
            return incomplete();
        auto it = finds_.find(h);
        if (it == finds_.end())
            return fail(EBADF);
        if (word == "FindFileClose") {
            finds_.erase(it);
            Reply("Success");
            return done();
        }
        struct stat st {};
        // The end of the listing is reported as a failure with ENOENT. The handle stays valid
        // until FindFileClose.
        if (it->second.next >= it->second.names.size())
            return fail(ENOENT);
        // The position moves on before the file is looked up, so a file deleted in the meantime
        // fails once and the next call goes on behind it.
        const std::string name = it->second.names[it->second.next++];
        if (::stat((options_.root + "/" + name).c_str(), &st) != 0)
            return fail(ENOENT);
        Reply("Success", Entry(name, st, nullptr));
        return done();
    }
    if (word == "FileSystemFree" || word == "FileSystemTotal" || word == "FileSystemUsed") {
        struct statvfs v {};
        if (::statvfs(options_.root.c_str(), &v) != 0)
            return fail(errno);
        const int64_t total = static_cast<int64_t>(v.f_blocks) * v.f_frsize;
        // f_bavail leaves out the blocks reserved for the superuser, so these count as used in
        // total - free.
        const int64_t free = static_cast<int64_t>(v.f_bavail) * v.f_frsize;
        Reply("Success", V64(word == "FileSystemFree" ? free : word == "FileSystemTotal" ? total : total - free));
        return done();
    }
    if (word == "GetError") {
        // Reading the error does not clear it; it stays until another request fails.
        Reply("Success", V32(lastError_));
        return done();
    }
    // The requests on one open file with a reply of their own.
    int32_t h = 0;
    if (!f.Int(h))
        return incomplete();
    const int fd = fileOf(h);
    if (fd < 0)
        return fail(EBADF);
    if (word == "CloseFile") {
        ::close(fd);
        files_.erase(h);
        Reply("Success");
    } else if (word == "GetFileSize" || word == "TellFile" || word == "TruncateFile" || word == "GetEndOfFile") {
        struct stat st {};
        // Seeking by 0 from the current position only asks where the file stands. TruncateFile
        // cuts the file at that position, and GetEndOfFile compares it with the size.
        const off_t here = ::lseek(fd, 0, SEEK_CUR);
        if (::fstat(fd, &st) != 0 || here < 0)
            return fail(errno);
        if (word == "GetFileSize")
            Reply("Success", V64(st.st_size));
        else if (word == "TellFile")
            Reply("Success", V64(here));
        else if (word == "GetEndOfFile")
            Reply("Success", V32(here >= st.st_size ? 1 : 0));
        else if (::ftruncate(fd, here) == 0)
            Reply("Success", V64(here));
        else
            return fail(errno);
    } else if (word == "FlushFile") {
        if (::fsync(fd) != 0)
            return fail(errno);
        Reply("Success");
    }
    // The branches above only send their replies; the request is removed here for all of them.
    return done();
}

} // namespace temvora::sim
