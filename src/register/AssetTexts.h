// Texts the register's routines share.
#pragma once

#include "core/Globals.h"

#include <QString>

namespace temvora {

inline QString DatabaseNotOpenText()
{
    return IsEnglish ? QStringLiteral("The database connection is not open.")
                     : QStringLiteral("数据库连接没有打开。");
}

} // namespace temvora
