#include <gtest/gtest.h>

#include "runtime/core/string.h"

TEST(Strings, NilIsEmpty) { EXPECT_TRUE(rt::String().empty()); }
