#include "core/LibPq.h"

#include "core/DynamicLibrary.h"

namespace temvora::pq {

namespace {

struct Library {
    Library()
    {
#define TEMVORA_LIBPQ_RESOLVE(name) library.resolve(functions.name, #name);
        TEMVORA_LIBPQ_FUNCTIONS(TEMVORA_LIBPQ_RESOLVE)
#undef TEMVORA_LIBPQ_RESOLVE
    }
    // The name the server's Qt driver links, so both share one copy.
    DynamicLibrary library{"libpq.so.5"};
    Functions functions;
};

const Library& library()
{
    static const Library lib; // made once, whichever thread asks first
    return lib;
}

} // namespace

bool Load(QString* error)
{
    const Library& lib = library();
    if (!lib.library.usable() && error)
        *error = lib.library.error();
    return lib.library.usable();
}

const Functions& Loaded()
{
    return library().functions;
}

} // namespace temvora::pq
