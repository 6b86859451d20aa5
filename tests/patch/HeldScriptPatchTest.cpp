// Scripts larger than the small cases: thousands of records and megabytes of text, so that the
// held script spans several blocks of bulk memory, records fill several runs, and long texts get
// memory of their own. The result is checked against the records applied one after the other in
// memory (the byte-at-a-time reference would take minutes here).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "BlockPatch.h"
#include "GuardedPatch.h"
#include "RecordingReporter.h"
#include "TempFolder.h"

namespace {

// Letters only: no byte that ends a line or the script.
std::string Letters(std::mt19937& random, std::size_t count) {
    std::uniform_int_distribution<int> letter('a', 'z');
    std::string text(count, ' ');
    for (char& c : text) {
        c = static_cast<char>(letter(random));
    }
    return text;
}

struct Block {
    std::int64_t offset;
    std::string text;
};

struct Guarded {
    std::int64_t offset;
    std::string expected;
    std::string replacement;
};

void Order(std::vector<Block>& blocks, bool alongTheFile, std::mt19937& random) {
    if (alongTheFile) {
        std::stable_sort(blocks.begin(), blocks.end(),
                         [](const Block& a, const Block& b) { return a.offset < b.offset; });
    } else {
        std::shuffle(blocks.begin(), blocks.end(), random);
    }
}

struct LargeCase {
    const char* name;
    bool alongTheFile;
};

const LargeCase kCases[] = {{"records along the file", true}, {"records out of order", false}};

TEST(HeldScriptPatchTest, ThousandsOfBlocksAndMegabytesOfTextEndAsOneAfterTheOther) {
    for (const LargeCase& c : kCases) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(20261216);
        const std::size_t size = 3 * 1024 * 1024;
        const std::string game = Letters(random, size);
        std::vector<Block> blocks;
        std::uniform_int_distribution<std::int64_t> offset(0, static_cast<std::int64_t>(size));
        std::uniform_int_distribution<std::size_t> length(1, 1500);
        for (int r = 0; r < 4000; ++r) {
            blocks.push_back({offset(random), Letters(random, length(random))});
        }
        // Texts long enough for memory of their own, one reaching past the end of the file.
        blocks.push_back({1000, Letters(random, 300 * 1024)});
        blocks.push_back({static_cast<std::int64_t>(size) - 1000, Letters(random, 2500 * 1024)});
        Order(blocks, c.alongTheFile, random);

        std::string expected = game;
        std::string script = std::to_string(size) + "\r\n";
        for (const Block& block : blocks) {
            const auto at = static_cast<std::size_t>(block.offset);
            if (expected.size() < at + block.text.size()) {
                expected.resize(at + block.text.size());
            }
            expected.replace(at, block.text.size(), block.text);
            script += std::to_string(block.offset) + "\r\n" + std::to_string(block.text.size()) +
                      "\r\n" + block.text + "\r\n";
        }
        ASSERT_GT(script.size(), 5u * 1024 * 1024);

        TempFolder folder;
        const std::string gamePath = folder.Write("vorna.dat", game);
        RecordingReporter reporter;
        patch::ApplyBlockPatch(gamePath, folder.Write("vorna.int", script), reporter);
        EXPECT_TRUE(folder.Read("vorna.dat") == expected);
    }
}

TEST(HeldScriptPatchTest, ThousandsOfGuardedRecordsAndMegabytesOfTextEndAsOneAfterTheOther) {
    for (const LargeCase& c : kCases) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(1216);
        const std::size_t size = 2 * 1024 * 1024;
        const std::string game = Letters(random, size);
        // Records that expect what the file holds, some overlapping and some expecting what an
        // earlier record wrote, a few with a byte that does not match.
        std::vector<Guarded> records;
        std::string expected = game;
        std::uniform_int_distribution<std::size_t> offset(0, size - 600);
        std::uniform_int_distribution<std::size_t> length(1, 400);
        std::uniform_int_distribution<int> percent(0, 99);
        for (int r = 0; r < 6000; ++r) {
            const std::size_t at = offset(random);
            std::string bytes = expected.substr(at, length(random));
            if (percent(random) < 20) {
                bytes[bytes.size() / 2] = 'A';
            }
            const std::string replacement = Letters(random, bytes.size() + 3);
            records.push_back({static_cast<std::int64_t>(at), bytes, replacement});
            if (c.alongTheFile) {
                continue;
            }
            for (std::size_t i = 0; i < bytes.size(); ++i) {
                if (expected[at + i] == bytes[i]) {
                    expected[at + i] = replacement[i];
                }
            }
        }
        if (c.alongTheFile) {
            std::stable_sort(
                records.begin(), records.end(),
                [](const Guarded& a, const Guarded& b) { return a.offset < b.offset; });
            expected = game;
            for (const Guarded& record : records) {
                const auto at = static_cast<std::size_t>(record.offset);
                for (std::size_t i = 0; i < record.expected.size(); ++i) {
                    if (expected[at + i] == record.expected[i]) {
                        expected[at + i] = record.replacement[i];
                    }
                }
            }
        }
        std::string script = std::to_string(size) + "\r\n";
        for (const Guarded& record : records) {
            script += std::to_string(record.offset) + "\r\n" + record.expected + "\r\n" +
                      record.replacement + "\r\n";
        }
        ASSERT_GT(script.size(), 2u * 1024 * 1024);
        ASSERT_NE(expected, game);

        TempFolder folder;
        const std::string gamePath = folder.Write("vornam.exe", game);
        RecordingReporter reporter;
        patch::ApplyGuardedPatch(gamePath, folder.Write("vornam.int", script), reporter);
        EXPECT_TRUE(folder.Read("vornam.exe") == expected);
        EXPECT_EQ(
            reporter.lastPosition,
            records.back().offset + static_cast<std::int64_t>(records.back().expected.size()) - 1);
    }
}

}  // namespace
