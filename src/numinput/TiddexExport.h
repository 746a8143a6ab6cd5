// Symbol visibility of the Tiddex shared library.
#pragma once

#include <QtCore/qglobal.h>

#if defined(TIDDEX_BUILDING)
#define TIDDEX_EXPORT Q_DECL_EXPORT
#else
#define TIDDEX_EXPORT Q_DECL_IMPORT
#endif
