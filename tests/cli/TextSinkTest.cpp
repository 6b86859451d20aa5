// The sink a run without windows writes through, on a C stream of a real file.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "TempFolder.h"
#include "TextSink.h"

namespace {

TEST(TextSink, AFileSinkWritesEveryByteToItsStream) {
    const TempFolder folder;
    const std::string path = folder.File("out.txt");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    {
        cli::FileSink sink(file);
        sink.Write("Upravuji soubor\r\n");
        sink.Write(std::string("\0\xff", 2));
        sink.Write("");
        sink.Flush();
        // Flushed: on disk while the stream is still open.
        EXPECT_EQ(ReadFileBytes(path), std::string("Upravuji soubor\r\n\0\xff", 19));
    }
    // The sink does not own the stream.
    EXPECT_NE(std::fputs("!", file), EOF);
    EXPECT_EQ(std::fclose(file), 0);
    EXPECT_EQ(ReadFileBytes(path), std::string("Upravuji soubor\r\n\0\xff!", 20));
}

}  // namespace
