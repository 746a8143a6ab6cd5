// The CUPS client library, taken when a label is first sent to a print queue or
// the default printer is set, instead of being linked: most runs print nothing
// through it, and loading it (with TLS, Avahi and Kerberos behind it) was paid at
// every start before the first window showed.
#pragma once

#include <cups/cups.h>

#include <QString>

#define TEMVORA_LIBCUPS_FUNCTIONS(X)                                                                                   \
    X(cupsCancelJob2)                                                                                                  \
    X(cupsDoRequest)                                                                                                   \
    X(cupsEncryption)                                                                                                  \
    X(cupsFinishDocument)                                                                                              \
    X(cupsFreeDests)                                                                                                   \
    X(cupsGetDest)                                                                                                     \
    X(cupsGetDests)                                                                                                    \
    X(cupsLastErrorString)                                                                                             \
    X(cupsServer)                                                                                                      \
    X(cupsSetDests2)                                                                                                   \
    X(cupsStartDocument)                                                                                               \
    X(cupsUser)                                                                                                        \
    X(cupsWriteRequestData)                                                                                            \
    X(httpAssembleURIf)                                                                                                \
    X(httpClose)                                                                                                       \
    X(httpConnect2)                                                                                                    \
    X(httpGetFd)                                                                                                       \
    X(httpSetTimeout)                                                                                                  \
    X(ippAddString)                                                                                                    \
    X(ippDelete)                                                                                                       \
    X(ippFindAttribute)                                                                                                \
    X(ippGetInteger)                                                                                                   \
    X(ippGetStatusCode)                                                                                                \
    X(ippNewRequest)                                                                                                   \
    X(ippPort)

namespace temvora::labels::cups {

struct Functions {
#define TEMVORA_LIBCUPS_MEMBER(name) decltype(&::name) name = nullptr;
    TEMVORA_LIBCUPS_FUNCTIONS(TEMVORA_LIBCUPS_MEMBER)
#undef TEMVORA_LIBCUPS_MEMBER
};

// Loads the library once: false, with the loader's reason, when it or one of
// its functions cannot be found.
bool Load(QString* error = nullptr);

// The functions; only after Load has answered true.
const Functions& Loaded();

// Each function under its own name in this namespace, called as cups::ippPort().
#define TEMVORA_LIBCUPS_FORWARD(name)                                                                                  \
    template <typename... Args>                                                                                        \
    inline auto name(Args... args) -> decltype(::name(args...))                                                        \
    {                                                                                                                  \
        return Loaded().name(args...);                                                                                 \
    }
TEMVORA_LIBCUPS_FUNCTIONS(TEMVORA_LIBCUPS_FORWARD)
#undef TEMVORA_LIBCUPS_FORWARD

} // namespace temvora::labels::cups
