// Symbol export of the Dotwren shared library: it is built with hidden visibility,
// so only what carries DOTWREN_EXPORT is part of its interface.
#pragma once

#if defined(DOTWREN_BUILDING)
#define DOTWREN_EXPORT __attribute__((visibility("default")))
#else
#define DOTWREN_EXPORT
#endif
