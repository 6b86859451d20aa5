/*
 * Checks that an installer I/O error reports its code, the system's number and a message from a
 * fixed table, falling back to "I/O error N" for codes outside it, however the error is built.
 */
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
        // what() must give the same text as Message(); a code outside the table, such as 32,
        // yields "I/O error 32".
        EXPECT_STREQ(error.what(), c.message);
    }
}

TEST(InOutErrorTest, TheInstallersOwnErrorsCarryNoSystemNumber) {
    // Built from a code alone, or from a code and a text, the error carries system number 0.
    EXPECT_EQ(EInOutError(EInOutError::kReadBeyondEnd).SystemError(), 0);
    EXPECT_EQ(EInOutError(EInOutError::kInvalidBlockRecord, "refused").SystemError(), 0);
}

TEST(InOutErrorTest, MappedSystemErrorKeepsTheSystemsNumberBesideTheTablesCode) {
    // The table's code picks the message, while 13 is kept apart as the system's number.
    const EInOutError error = EInOutError::Mapped(EInOutError::kAccessDenied, 13);
    EXPECT_EQ(error.Code(), 5);
    EXPECT_EQ(error.SystemError(), 13);
    EXPECT_EQ(error.Message(), "File access denied");
}

TEST(InOutErrorTest, UnmappedSystemErrorNeverBorrowsACodeOrMessageOfTheTable) {
    // EIO is 5, the number of "File access denied": only the message shows the system's number.
    const EInOutError error = EInOutError::Unmapped(5);
    EXPECT_EQ(error.Code(), EInOutError::kUnmappedSystemError);
    EXPECT_EQ(error.SystemError(), 5);
    EXPECT_EQ(error.Message(), "I/O error 5");
    // Each listed table code differs from kUnmappedSystemError, so an unmapped error is never read
    // as one of them.
    for (const int tableCode : {2, 3, 4, 5, 100, 101, 106, 1001, 1002}) {
        EXPECT_NE(EInOutError::kUnmappedSystemError, tableCode);
    }
    EXPECT_NE(EInOutError::kUnmappedSystemError, 0);  // 0 is a program's exit status of success
}

TEST(InOutErrorTest, CallThatLeftNoSystemNumberIsNamedUnderATableCode) {
    // The call's name follows the table's message in parentheses, since there is no system number
    // to show.
    const EInOutError error =
        EInOutError::WithoutSystemError(EInOutError::kFileNotFound, "GetLogicalDriveStringsA");
    EXPECT_EQ(error.Code(), 2);
    EXPECT_EQ(error.SystemError(), 0);
    EXPECT_EQ(error.Message(), "File not found (GetLogicalDriveStringsA gave no error number)");
}

}  // namespace
