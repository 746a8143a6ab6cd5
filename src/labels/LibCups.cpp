#include "labels/LibCups.h"

#include "core/DynamicLibrary.h"

namespace temvora::labels::cups {

namespace {

struct Library {
    Library()
    {
#define TEMVORA_LIBCUPS_RESOLVE(name) library.resolve(functions.name, #name);
        TEMVORA_LIBCUPS_FUNCTIONS(TEMVORA_LIBCUPS_RESOLVE)
#undef TEMVORA_LIBCUPS_RESOLVE
    }
    DynamicLibrary library{"libcups.so.2"};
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

} // namespace temvora::labels::cups
