// The noun's form follows the number as Czech asks: one, two to four, the rest (zero included).

#include <gtest/gtest.h>

#include "CzechCount.h"

namespace {

TEST(CzechCount, TakesTheFormTheNumberAsksFor) {
    const struct {
        std::int64_t count;
        const char* expected;
    } rows[]{{0, "0 bajtu"}, {1, "1 bajt"},    {2, "2 bajty"},   {4, "4 bajty"},
             {5, "5 bajtu"}, {11, "11 bajtu"}, {22, "22 bajtu"}, {16777216, "16777216 bajtu"}};
    for (const auto& row : rows) {
        EXPECT_EQ(vorna_int::Bytes(row.count), row.expected);
    }
    EXPECT_EQ(vorna_int::Counted(3, "zaznam", "zaznamy", "zaznamu"), "3 zaznamy");
    EXPECT_EQ(vorna_int::Counted(1, "zaznam", "zaznamy", "zaznamu"), "1 zaznam");
}

}  // namespace
