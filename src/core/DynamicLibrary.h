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

} // namespace temvora
