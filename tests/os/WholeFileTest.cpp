// Whole writes, whole reads and durable writes: the same on every system.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "InOutError.h"
#include "Os.h"
#include "TempFolder.h"

namespace {

// Bytes that differ from place to place, so that a piece read or written twice or skipped shows.
std::string Pattern(std::size_t size) {
    // Each byte is i*7 plus i/251, masked to a byte. For example, i = 1 gives 7, and i = 251 gives
    // 1757 + 1 = 1758, which masks to 222. The slow i/251 term keeps the pattern from repeating
    // every 256 bytes.
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    }
    return bytes;
}

TEST(OsWholeFileTest, WriteAllWritesEveryByteAtThePositionAndMovesIt) {
    TempFolder folder;
    // The size is 3 MiB plus 17 bytes, so it is odd and no whole number of any power-of-two piece.
    const std::string bytes = Pattern((3 << 20) + 17);
    os::File file = os::File::Open(folder.File("out.dat"), os::File::Access::Replace);
    file.WriteAll("head", 4);
    file.WriteAll(bytes.data(), bytes.size());
    // A write of zero bytes must be accepted and must neither write nor move anything.
    file.WriteAll("", 0);
    file.WriteAll("!", 1);
    file.Close();
    EXPECT_TRUE(folder.Read("out.dat") == "head" + bytes + "!");
}

TEST(OsWholeFileTest, WriteAllAtWritesEveryByteThereAndLeavesThePosition) {
    TempFolder folder;
    const std::string bytes = Pattern((2 << 20) + 5);
    // Update keeps the existing "0123456789". The positioned write puts the pattern from byte 5
    // onward and grows the file. "ab" then lands at the earlier position 2, which leaves '4' at
    // byte 4.
    os::File file = os::File::Open(folder.Write("out.dat", "0123456789"), os::File::Access::Update);
    file.Seek(2);
    file.WriteAllAt(5, bytes.data(), bytes.size());
    file.WriteAll("ab", 2);  // at the position, which the positioned write left alone
    file.Close();
    EXPECT_TRUE(folder.Read("out.dat") == "01ab4" + bytes);
}

TEST(OsWholeFileTest, ReadWholeFileReadsEmptySmallAndLargeFiles) {
    TempFolder folder;
    // The cases are an empty file, five bytes with a NUL and a CR LF that must come back
    // untranslated, 64 KiB, and just over 5 MiB.
    const std::string cases[] = {std::string(), std::string("a\0b\r\n", 5), Pattern(1 << 16),
                                 Pattern((5 << 20) + 3)};
    for (const std::string& bytes : cases) {
        // Every case reuses the same name, so each Write replaces the file of the case before.
        const std::string path = folder.Write("in.dat", bytes);
        EXPECT_TRUE(os::ReadWholeFile(path) == bytes) << bytes.size() << " bytes";
    }
}

TEST(OsWholeFileTest, ReadWholeFileRaisesWhenThereIsNoFile) {
    TempFolder folder;
    std::filesystem::create_directories(folder.Path() / "folder");
    const struct {
        std::string path;
        int code;
    } cases[] = {
        {folder.File("missing.dat"), EInOutError::kFileNotFound},
        {folder.File("missing/in.dat"), EInOutError::kInvalidFilename},
        {folder.File("folder"), EInOutError::kAccessDenied},
    };
    for (const auto& c : cases) {
        try {
            os::ReadWholeFile(c.path);
            // This line is reached only when the read did not throw.
            ADD_FAILURE() << "read " << c.path;
        } catch (const EInOutError& error) {
            EXPECT_EQ(error.Code(), c.code) << c.path;
        }
    }
}

TEST(OsWholeFileTest, WriteFileDurablyCreatesAndReplacesTheFile) {
    TempFolder folder;
    os::WriteFileDurably(folder.Folder(), "out.dat", "first");
    EXPECT_EQ(folder.Read("out.dat"), "first");
    os::WriteFileDurably(folder.Folder(), "out.dat", std::string("sec\0nd", 6));
    EXPECT_EQ(folder.Read("out.dat"), std::string("sec\0nd", 6));
    // Besides a whole string, the durable write takes a callback that writes through the file it
    // is handed.
    os::WriteFileDurably(folder.Folder(), "out.dat",
                         [](os::File& file) { file.WriteAll("third", 5); });
    EXPECT_EQ(folder.Read("out.dat"), "third");
    // Only the target remains in the folder, so no temporary file from the three writes is left
    // behind.
    EXPECT_EQ(os::FilesIn(folder.Folder()), std::vector<std::string>{"out.dat"});
}

TEST(OsWholeFileTest, AFailedDurableWriteLeavesTheOldFileAndNoTemporaryOne) {
    TempFolder folder;
    folder.Write("out.dat", "old");
    EXPECT_THROW(os::WriteFileDurably(folder.Folder(), "out.dat",
                                      [](os::File& file) {
                                          file.WriteAll("half", 4);
                                          // The callback has already written part of the content
                                          // before it fails. The old file must survive that, and
                                          // the exception must reach the caller as it was thrown.
                                          throw EInOutError(EInOutError::kDiskFull);
                                      }),
                 EInOutError);
    EXPECT_THROW(os::WriteFileDurably(folder.Folder(), "out.dat",
                                      [](os::File&) { throw std::runtime_error("stop"); }),
                 std::runtime_error);
    // Both failures leave the old content and no temporary file.
    EXPECT_EQ(folder.Read("out.dat"), "old");
    EXPECT_EQ(os::FilesIn(folder.Folder()), std::vector<std::string>{"out.dat"});
}

}  // namespace
