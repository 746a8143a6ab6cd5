// A system library opened by its name when the program first needs it, rather
// than linked, and its functions looked up by name: for libraries most runs
// never use, whose loading (with everything they bring) would otherwise be paid
// at every start.
#pragma once

#include <QString>

namespace temvora {

class DynamicLibrary {
public:
    // soname: the name a linked program would record, e.g. "libpq.so.5".
    explicit DynamicLibrary(const char* soname);

    // Sets function to the library's function name; a missing one makes the
    // library unusable and names itself in error().
    template <typename Function>
    void resolve(Function& function, const char* name)
    {
        function = reinterpret_cast<Function>(symbol(name));
    }

    // The library opened and every function looked up so far found.
    bool usable() const { return error_.isEmpty(); }
    QString error() const { return error_; }

private:
    void* symbol(const char* name);

    const char* soname_;
    void* handle_ = nullptr;
    QString error_;
};

// A library's table of functions (a struct of function pointers), made once,
// whichever thread asks first: resolveAll fills it from the library.
template <typename Functions>
class FunctionTable {
public:
    template <typename ResolveAll>
    FunctionTable(const char* soname, ResolveAll resolveAll) : library_(soname)
    {
        resolveAll(library_, functions_);
    }
    // False, with the loader's reason in *error, when the library or one of its
    // functions cannot be found.
    bool usable(QString* error) const
    {
        if (!library_.usable() && error)
            *error = library_.error();
        return library_.usable();
    }
    const Functions& functions() const { return functions_; }

private:
    DynamicLibrary library_;
    Functions functions_;
};

} // namespace temvora
