// Whole-file copies between a local file and a file on the terminal.
#pragma once

#include "QuindleClient.h"

#include <cstdint>

namespace temvora::link {

// Where a copy reports its progress: a callback (plain forms) or a percentage
// (Ex forms); both may be missing.
struct CopyProgress {
    QuindleProgress callback = nullptr;
    void* user = nullptr;
    int32_t* percent = nullptr;

    void Report(int64_t total, int64_t done) const;
};

int32_t SendFile(QuindleClient& client, const char* localPath, const char* terminalName,
                 const CopyProgress& progress, const int32_t* cancel, int32_t copyFlag);
int32_t ReceiveFile(QuindleClient& client, const char* terminalName, const char* localPath,
                    const CopyProgress& progress, const int32_t* cancel, int32_t copyFlag);

} // namespace temvora::link
