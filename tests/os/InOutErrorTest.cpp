#include <gtest/gtest.h>

#include "InOutError.h"

namespace {

TEST(InOutErrorTest, MessageFollowsFromTheCode) {
    const struct {
        int code;
        const char* message;
    } cases[] = {
        {2, "File not found"},
        {3, "Invalid filename"},
        {4, "Too many open files"},
        {5, "File access denied"},
        {100, "Read beyond end of file"},
        {101, "Disk full"},
        {106, "Invalid numeric input"},
        {32, "I/O error 32"},
        {131, "I/O error 131"},
        {1, "I/O error 1"},
    };
    for (const auto& c : cases) {
        const EInOutError error(c.code);
        EXPECT_EQ(error.Code(), c.code);
        EXPECT_EQ(error.Message(), c.message);
        EXPECT_STREQ(error.what(), c.message);
    }
}

TEST(InOutErrorTest, UnmappedSystemErrorNeverBorrowsAMessageOfTheTable) {
    const EInOutError error = EInOutError::Unmapped(5);
    EXPECT_EQ(error.Code(), 5);
    EXPECT_EQ(error.Message(), "I/O error 5");
}

}  // namespace
