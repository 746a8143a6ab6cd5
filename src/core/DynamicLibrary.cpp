#include "core/DynamicLibrary.h"

#include <dlfcn.h>

namespace temvora {

DynamicLibrary::DynamicLibrary(const char* soname) : soname_(soname)
{
    // Never closed: the functions handed out stay valid for the rest of the run.
    handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle_)
        error_ = QString::fromLocal8Bit(dlerror());
}

void* DynamicLibrary::symbol(const char* name)
{
    if (!handle_)
        return nullptr;
    void* found = dlsym(handle_, name);
    if (!found && error_.isEmpty())
        error_ = QStringLiteral("%1: no function %2").arg(QLatin1String(soname_), QLatin1String(name));
    return found;
}

} // namespace temvora
