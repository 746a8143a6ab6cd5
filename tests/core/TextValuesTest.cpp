// Texts as bound values.
#include "core/TextValues.h"

#include <gtest/gtest.h>

using namespace temvora;

// Checks that TextParam binds a null QString as an empty text, not as NULL.
TEST(TextValuesTest, EmptyTextBindsAsEmptyNotNull)
{
    EXPECT_FALSE(TextParam(QString()).isNull());
    EXPECT_EQ(TextParam(QString()).toString(), "");
    EXPECT_EQ(TextParam("x").toString(), "x");
}
