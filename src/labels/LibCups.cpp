/*
 * Resolves the listed CUPS functions from libcups.so.2 at run time, with one function-local static
 * table behind both Load and Loaded.
 */
#include "labels/LibCups.h"

#include "core/DynamicLibrary.h"

namespace temvora::labels::cups {

namespace {

const FunctionTable<Functions>& table()
{
    static const FunctionTable<Functions> t("libcups.so.2", [](DynamicLibrary& library, Functions& functions) {
// One list entry supplies both the member and the symbol string, so the two cannot differ.
#define TEMVORA_RESOLVE(name) library.resolve(functions.name, #name);
        TEMVORA_LIBCUPS_FUNCTIONS(TEMVORA_RESOLVE)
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

} // namespace temvora::labels::cups
