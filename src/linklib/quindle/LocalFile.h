// The workstation's side of a file copy: a raw-byte file whose operations mirror
// the terminal's file requests. Failures keep the system error number.
#pragma once

#include <cstdint>
#include <string>

namespace temvora::link {

// Open flags, added together (also those of the terminal's "OpenFile").
namespace open_flag {
constexpr int32_t kAppend = 1;
constexpr int32_t kCreate = 2;
constexpr int32_t kExclusive = 4;
constexpr int32_t kReadOnly = 8;
constexpr int32_t kReadWrite = 16;
constexpr int32_t kTruncate = 32;
constexpr int32_t kWriteOnly = 64;
} // namespace open_flag

class LocalFile {
public:
    LocalFile() = default;
    ~LocalFile();
    LocalFile(const LocalFile&) = delete;
    LocalFile& operator=(const LocalFile&) = delete;

    int32_t Create(const std::string& name, int32_t permission);
    int32_t Open(const std::string& name, int32_t flags, int32_t permission);
    int32_t Close();
    int32_t ChangeSize(int64_t size);
    int32_t AtEnd();
    int32_t Flush();
    int64_t Length();
    // origin 1 start, 2 current, 3 end
    int64_t Seek(int64_t offset, int32_t origin);
    int32_t Read(uint8_t* buffer, int32_t count);
    int32_t Write(const uint8_t* buffer, int32_t count);
    int64_t Tell();
    int64_t TruncateHere();
    int32_t LastError() const;

private:
    bool NotOpen();
    int32_t Fail();

    int fd_ = -1;
    int lastError_ = 0;
};

// 0, -7 access denied, -6 no such file, -2 any other error.
int32_t DeleteLocalFile(const std::string& name);
bool LocalFileExists(const std::string& name);

} // namespace temvora::link
