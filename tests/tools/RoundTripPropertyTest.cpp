// The round trip of `vorna-int make` as a property: for generated original and translated game
// files, the scripts it writes, applied to copies of the originals by the byte-at-a-time
// reference routines, give the translated files exactly; or make refuses, naming the file and the
// offset of the first change that no script can carry, and writes nothing.

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include "Commands.h"
#include "RecordingReporter.h"
#include "ReferencePatch.h"
#include "TempFolder.h"

namespace {

struct Pair {
    std::string original;
    std::string translated;
};

struct Case {
    Pair block;   // vorna.dat
    Pair vornam;  // vornam.exe
    Pair qorgen;  // qorgen.dat
    std::string sound;
    bool hex = false;
};

// Bytes that the line rules treat specially, mixed with ordinary ones.
constexpr std::array<char, 8> kAwkward{'\r', '\n', '\x1a', 'a', 'b', '\0', '\xff', ' '};
constexpr std::array<char, 6> kWritable{'\n', 'x', 'y', '\0', '\xfe', ' '};

class Generator {
public:
    explicit Generator(unsigned seed) : random_(seed) {}

    std::size_t Below(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
    }
    bool Chance(int percent) { return static_cast<int>(Below(100)) < percent; }

    char Byte(bool writableOnly) {
        if (writableOnly) {
            return kWritable[Below(kWritable.size())];
        }
        return Chance(60) ? kAwkward[Below(kAwkward.size())] : static_cast<char>(Below(256));
    }

    // A translation of `original`: runs of changes, some at the very start and end, bytes 13, 10
    // and 26 among them unless `writableOnly`.
    Pair Translate(std::size_t size, bool writableOnly, std::size_t growth) {
        Pair pair;
        for (std::size_t i = 0; i < size; ++i) {
            pair.original += Byte(false);
        }
        pair.translated = pair.original;
        const std::size_t runs = size == 0 ? 0 : Below(6);
        for (std::size_t r = 0; r < runs; ++r) {
            const std::size_t length = 1 + Below(std::min<std::size_t>(size, 12));
            std::size_t start = Below(size - length + 1);
            if (r == 0 && Chance(40)) {
                start = 0;
            } else if (r == 1 && Chance(40)) {
                start = size - length;
            }
            for (std::size_t i = start; i < start + length; ++i) {
                // A writable translation leaves the original's 13 and 26 bytes as they are, so
                // that its records must be split around them.
                const char from = pair.original[i];
                if (Chance(85) && !(writableOnly && (from == '\r' || from == '\x1a'))) {
                    pair.translated[i] = Byte(writableOnly);
                }
            }
        }
        for (std::size_t i = 0; i < growth; ++i) {
            pair.translated += Byte(writableOnly);
        }
        return pair;
    }

    Case Make() {
        Case c;
        const bool writableOnly = Chance(60);
        c.block = Translate(Below(300), writableOnly, Chance(40) ? 1 + Below(40) : 0);
        c.vornam = Translate(Below(300), writableOnly, 0);
        c.qorgen = Translate(Below(100), writableOnly, 0);
        for (std::size_t i = Below(50); i > 0; --i) {
            c.sound += Byte(false);
        }
        c.hex = Chance(50);
        return c;
    }

private:
    std::mt19937 random_;
};

struct Unwritable {
    std::string file;
    std::size_t offset = 0;
};

// The first change that no record can carry, found from the line rules alone: a guarded text
// holds no byte 13 or 26, a block no byte 26.
std::optional<Unwritable> FirstUnwritable(const Case& c) {
    for (std::size_t i = 0; i < c.block.translated.size(); ++i) {
        const bool changed =
            i >= c.block.original.size() || c.block.original[i] != c.block.translated[i];
        if (changed && c.block.translated[i] == '\x1a') {
            return Unwritable{"vorna.dat", i};
        }
    }
    for (const auto& [name, pair] :
         {std::pair{"vornam.exe", &c.vornam}, std::pair{"qorgen.dat", &c.qorgen}}) {
        for (std::size_t i = 0; i < pair->original.size(); ++i) {
            const char from = pair->original[i];
            const char to = pair->translated[i];
            if (from != to && (from == '\r' || from == '\x1a' || to == '\r' || to == '\x1a')) {
                return Unwritable{name, i};
            }
        }
    }
    return std::nullopt;
}

void WriteFolders(const TempFolder& folder, const Case& c) {
    for (const auto& [name, pair] :
         {std::pair{"vorna.dat", &c.block}, std::pair{"vornam.exe", &c.vornam},
          std::pair{"qorgen.dat", &c.qorgen}}) {
        folder.Write(std::string("original/") + name, pair->original);
        folder.Write(std::string("translated/") + name, pair->translated);
        folder.Write(std::string("game/") + name, pair->original);
    }
    folder.Write("translated/sound.ltx", c.sound);
}

std::string Shown(const std::string& bytes) {
    std::string out;
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        if (value >= 32 && value < 127) {
            out += byte;
        } else {
            out += '\\';
            out += std::to_string(value);
        }
    }
    return out;
}

// make flushes what it writes; on a memory file system that costs nothing.
const bool kFilesInMemory = [] {
#ifndef _WIN32
    if (std::filesystem::is_directory("/dev/shm")) {
        setenv("TMPDIR", "/dev/shm", 1);
        return true;
    }
#endif
    return false;
}();

TEST(RoundTripProperty, MadeScriptsGiveTheTranslationOrMakeRefusesTheFirstUnwritableChange) {
    constexpr int kCases = 600;
    int made = 0;
    int refused = 0;
    int grew = 0;
    for (int n = 0; n < kCases; ++n) {
        Generator generator(static_cast<unsigned>(n));
        const Case c = generator.Make();
        TempFolder folder;
        WriteFolders(folder, c);
        std::ostringstream out;
        std::ostringstream err;
        const int status = vorna_int::RunMake(
            folder.File("original"), folder.File("translated"), folder.File("int"),
            c.hex ? patch::OffsetBase::Hexadecimal : patch::OffsetBase::Decimal, out, err);
        const std::optional<Unwritable> unwritable = FirstUnwritable(c);
        SCOPED_TRACE("case " + std::to_string(n) + ": " + err.str() + "\nblock " +
                     Shown(c.block.original) + " -> " + Shown(c.block.translated));
        if (unwritable) {
            ASSERT_EQ(status, vorna_int::kExitFindings);
            EXPECT_NE(err.str().find(unwritable->file + ": posun " +
                                     std::to_string(unwritable->offset) + ": "),
                      std::string::npos);
            EXPECT_FALSE(std::filesystem::exists(folder.Path() / "int"));
            ++refused;
            continue;
        }
        ASSERT_EQ(status, vorna_int::kExitOk);
        ++made;
        grew += c.block.translated.size() > c.block.original.size() ? 1 : 0;
        RecordingReporter reporter;
        reference::ApplyBlockPatch(folder.File("game/vorna.dat"), folder.File("int/vorna.int"),
                                   reporter);
        reference::ApplyGuardedPatch(folder.File("game/vornam.exe"), folder.File("int/vornam.int"),
                                     reporter);
        reference::ApplyGuardedPatch(folder.File("game/qorgen.dat"), folder.File("int/qorgen.int"),
                                     reporter);
        EXPECT_EQ(Shown(folder.Read("game/vorna.dat")), Shown(c.block.translated));
        EXPECT_EQ(Shown(folder.Read("game/vornam.exe")), Shown(c.vornam.translated));
        EXPECT_EQ(Shown(folder.Read("game/qorgen.dat")), Shown(c.qorgen.translated));
        EXPECT_EQ(folder.Read("int/sound.int"), c.sound);
        // The header is the original's size: no notice.
        EXPECT_TRUE(reporter.notices.empty());
        if (HasFailure()) {
            return;
        }
    }
    // The generator reaches both outcomes and the growth of the block file often.
    EXPECT_GT(made, kCases / 3);
    EXPECT_GT(refused, kCases / 10);
    EXPECT_GT(grew, kCases / 10);
}

}  // namespace
