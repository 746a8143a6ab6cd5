#include "core/LibPq.h"

#include "core/DynamicLibrary.h"

namespace temvora::pq {

namespace {

const FunctionTable<Functions>& table()
{
    // The name the server's Qt driver links, so both share one copy.
    static const FunctionTable<Functions> t("libpq.so.5", [](DynamicLibrary& library, Functions& functions) {
#define TEMVORA_RESOLVE(name) library.resolve(functions.name, #name);
        TEMVORA_LIBPQ_FUNCTIONS(TEMVORA_RESOLVE)
#undef TEMVORA_RESOLVE
    });
    return t;
}

} // namespace

bool Load(QString* error)
{
    return table().usable(error);
}

const Functions& Loaded()
{
    return table().functions();
}

} // namespace temvora::pq
