// The engine's routines against the byte-at-a-time reference on generated game files and scripts:
// the same bytes in the file, the same notices, the same progress maximum and final position, the
// same error with the same message.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "BlockPatch.h"
#include "GuardedPatch.h"
#include "InOutError.h"
#include "Os.h"
#include "PathRoutines.h"
#include "RecordingReporter.h"
#include "ReferencePatch.h"
#include "RoutineRun.h"
#include "TempFolder.h"

namespace {

// Bytes made readable for a failure message.
std::string Escaped(const std::string& bytes, std::size_t limit = 600) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size() && i < limit; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c >= 32 && c < 127 && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    if (bytes.size() > limit) {
        out += "... (" + std::to_string(bytes.size()) + " bytes)";
    }
    return out;
}

// Index of the first byte where two files differ, for a readable failure.
std::size_t FirstDifference(const std::string& a, const std::string& b) {
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) {
        ++i;
    }
    return i;
}

void ExpectSameOutcome(const Routine& engine, const Routine& reference, const std::string& game,
                       const std::string& script) {
    const RoutineOutcome expected = RunOnCopies(reference, game, script);
    const RoutineOutcome actual = RunOnCopies(engine, game, script);
    SCOPED_TRACE("script: " + Escaped(script) + "\ngame: " + Escaped(game, 200));
    EXPECT_EQ(actual.failed, expected.failed);
    EXPECT_EQ(actual.code, expected.code);
    EXPECT_EQ(actual.message, expected.message);
    EXPECT_EQ(actual.file.size(), expected.file.size());
    EXPECT_TRUE(actual.file == expected.file)
        << "files differ from byte " << FirstDifference(actual.file, expected.file);
    EXPECT_EQ(actual.maxima, expected.maxima);
    EXPECT_EQ(actual.notices, expected.notices);
    EXPECT_EQ(actual.lastPosition, expected.lastPosition);
    // The reference reports every byte; the engine a position per step of the indicator at
    // most, and the exact last one.
    EXPECT_LE(actual.positionUpdates, RecordingReporter().ProgressSteps() + 2);
}

const Routine kEngineGuarded = kApplyGuardedPatch;
const Routine kReferenceGuarded = reference::ApplyGuardedPatch;
const Routine kEngineBlock = kApplyBlockPatch;
const Routine kReferenceBlock = reference::ApplyBlockPatch;
// The routines with the script read ahead, as the installation runs them: the game file opened
// for writing first, then the script read whole.
const Routine kReadAheadGuarded = [](const std::string& game, const std::string& script,
                                     patch::PatchReporter& reporter) {
    os::File::Open(game, os::File::Access::Update).Close();
    patch::ApplyGuardedPatch(game, patch::ReadGuardedScript(script), reporter);
};
const Routine kReadAheadBlock = [](const std::string& game, const std::string& script,
                                   patch::PatchReporter& reporter) {
    os::File::Open(game, os::File::Access::Update).Close();
    patch::ApplyBlockPatch(game, patch::ReadBlockScript(script), reporter);
};
// The same with the script's bytes in memory, as an installer's own payload holds them.
const Routine kInMemoryGuarded = [](const std::string& game, const std::string& script,
                                    patch::PatchReporter& reporter) {
    os::File::Open(game, os::File::Access::Update).Close();
    const std::string bytes = ReadFileBytes(script);
    patch::ApplyGuardedPatch(game, patch::ReadGuardedScript(patch::ScriptSource::InMemory(bytes)),
                             reporter);
};
const Routine kInMemoryBlock = [](const std::string& game, const std::string& script,
                                  patch::PatchReporter& reporter) {
    os::File::Open(game, os::File::Access::Update).Close();
    const std::string bytes = ReadFileBytes(script);
    patch::ApplyBlockPatch(game, patch::ReadBlockScript(patch::ScriptSource::InMemory(bytes)),
                           reporter);
};

// Generates game files and scripts: mostly well formed, with the awkward cases mixed in at a
// few percent each (overlaps, partial matches, records past the end, negative offsets, scripts
// cut inside a record, byte 26, mixed line ends, malformed numbers, lengths no lines can make).
class CaseGenerator {
public:
    explicit CaseGenerator(unsigned seed) : random_(seed) {}

    int Between(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random_);
    }
    bool Percent(int percent) { return Between(0, 99) < percent; }

    std::string Game(int maxSize) {
        std::string game(static_cast<std::size_t>(Between(0, maxSize)), '\0');
        // A small alphabet makes expected texts match in part; every byte value shows up.
        for (char& c : game) {
            c = Percent(90) ? static_cast<char>('a' + Between(0, 3))
                            : static_cast<char>(Between(0, 255));
        }
        return game;
    }

    std::string LineEnd() {
        const int pick = Between(0, 99);
        if (pick < 70) {
            return "\r\n";
        }
        if (pick < 96) {
            return "\r";
        }
        if (pick < 98) {
            return "\r\n\n";  // the line feed alone belongs to the next line
        }
        return "\r\r\n";  // a line end, then an empty line
    }

    std::string Number(std::int64_t value) {
        std::string prefix;
        if (Percent(10)) {
            prefix = Percent(50) ? "  " : "\t";
        }
        if (Percent(4)) {
            prefix = "\r\n" + prefix;  // blank line before the number
        }
        std::string token;
        const int pick = Between(0, 99);
        const auto bits = static_cast<std::uint32_t>(value);
        char hex[16];
        std::snprintf(hex, sizeof hex, Percent(50) ? "%X" : "%x", bits);
        if (value < 0 || pick < 70) {
            token = std::to_string(value);
        } else if (pick < 78) {
            token = std::string("$") + hex;
        } else if (pick < 84) {
            token = std::string(Percent(50) ? "0x" : "0X") + hex;
        } else if (pick < 88) {
            token = std::string(Percent(50) ? "x" : "X") + hex;
        } else if (pick < 92) {
            token = "+" + std::to_string(value);
        } else if (pick < 98) {
            token = "000" + std::to_string(value);
        } else {
            // A token that is no number: "Invalid numeric input".
            static const char* const kBad[] = {"12x", "-$10",       "2147483648", "+", "$",
                                               "0x",  "$123456789", "ten",        "-"};
            token = kBad[Between(0, 8)];
        }
        std::string suffix;
        if (Percent(8)) {
            suffix = " bytes";
        }
        return prefix + token + suffix;
    }

    std::string Text(std::size_t length) {
        std::string text(length, '\0');
        for (char& c : text) {
            const int pick = Between(0, 99);
            if (pick < 80) {
                c = static_cast<char>('a' + Between(0, 3));
            } else if (pick < 85) {
                c = '\n';
            } else if (pick < 88) {
                c = '\0';
            } else {
                c = static_cast<char>(Between(128, 255));
            }
        }
        return text;
    }

    // A line cannot hold a carriage return; byte 26 would end the script, rarely kept.
    std::string AsLine(std::string text) {
        for (char& c : text) {
            if (c == '\r') {
                c = 'r';
            } else if (c == 26 && !Percent(20)) {
                c = 'z';
            }
        }
        return text;
    }

    std::int64_t Offset(std::int64_t size, std::int64_t length, std::int64_t previous) {
        const int pick = Between(0, 99);
        if (pick < 60 || size == 0) {
            return size == 0 ? Between(0, 4) : Between(0, static_cast<int>(size) - 1);
        }
        if (pick < 75) {
            return std::max<std::int64_t>(0, previous + Between(-8, 8));  // overlaps
        }
        if (pick < 88) {
            return std::max<std::int64_t>(0, size - length / 2);  // across the end
        }
        if (pick < 96) {
            return size + Between(0, 40);  // past the end
        }
        return -Between(1, 5);
    }

    // Ends of scripts: blanks after the last record, a byte 26, a cut anywhere, garbage.
    std::string Finish(std::string script) {
        if (Percent(10)) {
            script += Percent(50) ? "\r\n\r\n" : "  \r\n";
        }
        if (Percent(5)) {
            script.insert(static_cast<std::size_t>(Between(0, static_cast<int>(script.size()))), 1,
                          '\x1a');
        }
        if (Percent(10) && !script.empty()) {
            script.resize(static_cast<std::size_t>(Between(0, static_cast<int>(script.size()))));
        }
        if (Percent(3)) {
            script += "garbage";
        }
        return script;
    }

    std::string GuardedScript(const std::string& game) {
        const auto size = static_cast<std::int64_t>(game.size());
        std::string script = Number(Percent(70) ? size : Between(0, 3000)) + LineEnd();
        const int records = Between(0, 12);
        std::int64_t previous = 0;
        std::string previousReplacement;
        for (int r = 0; r < records; ++r) {
            const int length = Percent(5) ? 0 : Between(1, 40);
            const std::int64_t offset = Offset(size, length, previous);
            std::string expected;
            if (Percent(15) && !previousReplacement.empty()) {
                // What the previous record wrote: this one must see it.
                expected = previousReplacement;
            } else if (Percent(85) && offset >= 0 && offset < size) {
                expected =
                    game.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
                for (char& c : expected) {
                    if (Percent(15)) {
                        c = static_cast<char>('a' + Between(0, 3));  // a partial match
                    }
                }
            } else {
                expected = Text(static_cast<std::size_t>(length));
            }
            expected = AsLine(expected);
            std::string replacement =
                AsLine(Text(expected.size() + static_cast<std::size_t>(Between(0, 5))));
            if (Percent(1) && !replacement.empty()) {
                replacement.resize(expected.size() > 0 ? expected.size() - 1 : 0);  // too short
            }
            script += Number(offset) + LineEnd() + expected + LineEnd() + replacement + LineEnd();
            previous = offset;
            previousReplacement = replacement;
        }
        return Finish(script);
    }

    std::string BlockScript(const std::string& game) {
        const auto size = static_cast<std::int64_t>(game.size());
        std::string script = Number(Percent(70) ? size : Between(0, 3000)) + LineEnd();
        const int records = Between(0, 10);
        std::int64_t previous = 0;
        for (int r = 0; r < records; ++r) {
            std::vector<std::string> lines(static_cast<std::size_t>(Between(1, 4)));
            std::int64_t length = -1;
            for (auto& line : lines) {
                line = AsLine(Text(static_cast<std::size_t>(Percent(20) ? 0 : Between(1, 50))));
                length += static_cast<std::int64_t>(line.size()) + 1;
            }
            const int pick = Between(0, 99);
            if (pick < 2) {
                length += Between(1, 3);  // reads into the next record's lines, or never adds up
            } else if (pick < 4) {
                length -= Between(1, 3);
            } else if (pick < 5) {
                length = -Between(1, 100);
            }
            const bool endsInside = Percent(5);
            if (endsInside) {
                length = static_cast<std::int64_t>(lines[0].size()) + Between(1, 3000);
            }
            const std::int64_t offset = Offset(size, length, previous);
            script += Number(offset) + LineEnd() + Number(length) + LineEnd();
            if (endsInside) {
                // The script ends inside the block: the rest is carriage returns.
                return script + lines[0] + (Percent(50) ? LineEnd() : "");
            }
            for (const auto& line : lines) {
                script += line + LineEnd();
            }
            previous = offset;
        }
        return Finish(script);
    }

private:
    std::mt19937 random_;
};

// Scripts whose records come in any order, as scripts made by hand or merged from several files
// give them: records along the file, some overlapping their neighbours, some undoing what an
// earlier one wrote, then shuffled, whole or in runs, with one awkward record (past the end,
// before the start, faulty) put anywhere among them. Every tenth game file is wider than the
// engine's read window.
class ShuffledCaseGenerator {
public:
    explicit ShuffledCaseGenerator(unsigned seed) : generate_(seed), random_(seed * 7919u) {}

    std::string Game() { return generate_.Game(generate_.Percent(10) ? 320 * 1024 : 3000); }

    std::string GuardedScript(const std::string& game) {
        const auto size = static_cast<std::int64_t>(game.size());
        std::vector<std::string> records;
        // What the file holds once the records so far are applied, so that later records can
        // expect what earlier ones wrote.
        std::string patched = game;
        std::int64_t cursor = 0;
        const int count = generate_.Between(1, 30);
        for (int r = 0; r < count && size > 0; ++r) {
            const int length = generate_.Between(1, 24);
            std::int64_t offset = 0;
            const int pick = generate_.Between(0, 99);
            if (pick < 25 && r > 0) {
                offset =
                    std::clamp<std::int64_t>(cursor - generate_.Between(1, length), 0, size - 1);
            } else {
                offset =
                    generate_.Between(0, static_cast<int>(std::max<std::int64_t>(size - 1, 0)));
            }
            cursor = offset + length;
            const auto at = static_cast<std::size_t>(offset);
            std::string expected = (generate_.Percent(40) ? patched : game)
                                       .substr(at, static_cast<std::size_t>(length));
            for (char& c : expected) {
                if (generate_.Percent(10)) {
                    c = static_cast<char>('a' + generate_.Between(0, 3));  // a partial match
                }
            }
            expected = generate_.AsLine(expected);
            std::string replacement;
            if (generate_.Percent(20)) {
                // Undoes what the file held before: the original bytes come back.
                replacement = generate_.AsLine(game.substr(at, expected.size()));
            } else {
                replacement = generate_.AsLine(generate_.Text(expected.size()));
            }
            replacement.resize(expected.size(), 'r');
            for (std::size_t i = 0; i < expected.size() && at + i < patched.size(); ++i) {
                if (patched[at + i] == expected[i]) {
                    patched[at + i] = replacement[i];
                }
            }
            records.push_back(std::to_string(offset) + "\r\n" + expected + "\r\n" + replacement +
                              "\r\n");
        }
        Shuffle(records);
        const int awkward = generate_.Between(0, 99);
        const auto place =
            static_cast<std::size_t>(generate_.Between(0, static_cast<int>(records.size())));
        if (awkward < 15) {
            // Across the end: the bytes before it are handled, then "Read beyond end of file".
            const std::int64_t offset = std::max<std::int64_t>(0, size - generate_.Between(1, 5));
            records.insert(records.begin() + static_cast<std::ptrdiff_t>(place),
                           std::to_string(offset) + "\r\n" +
                               generate_.AsLine(game.substr(static_cast<std::size_t>(offset))) +
                               "abcdef\r\nZZZZZZZZZZZZ\r\n");
        } else if (awkward < 22) {
            records.insert(records.begin() + static_cast<std::ptrdiff_t>(place),
                           std::to_string(-generate_.Between(1, 9)) + "\r\nab\r\ncd\r\n");
        } else if (awkward < 30) {
            records.insert(records.begin() + static_cast<std::ptrdiff_t>(place),
                           "12x\r\nab\r\ncd\r\n");
        } else if (awkward < 36) {
            records.insert(records.begin() + static_cast<std::ptrdiff_t>(place),
                           "5\r\nabc\r\nx\r\n");  // a replacement shorter than its bytes
        }
        std::string script = std::to_string(size) + "\r\n";
        for (const std::string& record : records) {
            script += record;
        }
        return script;
    }

    std::string BlockScript(const std::string& game) {
        const auto size = static_cast<std::int64_t>(game.size());
        std::vector<std::string> records;
        std::int64_t cursor = 0;
        const int count = generate_.Between(1, 30);
        for (int r = 0; r < count; ++r) {
            std::string text = generate_.AsLine(
                generate_.Text(static_cast<std::size_t>(generate_.Between(1, 60))));
            if (generate_.Percent(30)) {
                // Two lines joined by a carriage return.
                text += "\r" + generate_.AsLine(generate_.Text(
                                   static_cast<std::size_t>(generate_.Between(0, 20))));
            }
            const auto length = static_cast<std::int64_t>(text.size());
            std::int64_t offset = 0;
            const int pick = generate_.Between(0, 99);
            if (pick < 30 && r > 0) {
                offset = std::max<std::int64_t>(0, cursor - generate_.Between(0, 30));  // overlaps
            } else if (pick < 45) {
                offset = size + generate_.Between(-20, 200);  // grows the file, maybe past a hole
            } else {
                offset = generate_.Between(0, static_cast<int>(std::max<std::int64_t>(size, 1)));
            }
            offset = std::max<std::int64_t>(0, offset);
            cursor = offset + length;
            std::string lines = text;
            std::string joined;
            for (char c : lines) {
                joined += c == '\r' ? std::string("\r\n") : std::string(1, c);
            }
            records.push_back(std::to_string(offset) + "\r\n" + std::to_string(length) + "\r\n" +
                              joined + "\r\n");
        }
        Shuffle(records);
        const int awkward = generate_.Between(0, 99);
        const auto place =
            static_cast<std::size_t>(generate_.Between(0, static_cast<int>(records.size())));
        if (awkward < 10) {
            records.insert(records.begin() + static_cast<std::ptrdiff_t>(place),
                           std::to_string(-generate_.Between(1, 9)) + "\r\n3\r\nabc\r\n");
        } else if (awkward < 18) {
            records.insert(records.begin() + static_cast<std::ptrdiff_t>(place),
                           "4\r\n1y\r\nx\r\n");
        } else if (awkward < 24) {
            records.insert(records.begin() + static_cast<std::ptrdiff_t>(place),
                           "4\r\n1\r\nxyz\r\n");  // lines longer than the length
        }
        std::string script = std::to_string(size) + "\r\n";
        for (const std::string& record : records) {
            script += record;
        }
        if (awkward >= 24 && awkward < 32) {
            // The script ends inside a last block: carriage returns up to its length.
            const std::int64_t offset = generate_.Between(0, static_cast<int>(size + 10));
            script += std::to_string(offset) + "\r\n" + std::to_string(generate_.Between(3, 5000)) +
                      "\r\nab";
        }
        return script;
    }

private:
    // Wholly, or in runs of neighbours that keep their order.
    void Shuffle(std::vector<std::string>& records) {
        if (generate_.Percent(20)) {
            return;  // in the order they were made
        }
        if (generate_.Percent(50)) {
            std::shuffle(records.begin(), records.end(), random_);
            return;
        }
        std::vector<std::vector<std::string>> runs;
        for (std::size_t i = 0; i < records.size();) {
            const auto length = std::min<std::size_t>(
                static_cast<std::size_t>(generate_.Between(1, 4)), records.size() - i);
            runs.emplace_back(records.begin() + static_cast<std::ptrdiff_t>(i),
                              records.begin() + static_cast<std::ptrdiff_t>(i + length));
            i += length;
        }
        std::shuffle(runs.begin(), runs.end(), random_);
        records.clear();
        for (const auto& run : runs) {
            records.insert(records.end(), run.begin(), run.end());
        }
    }

    CaseGenerator generate_;
    std::mt19937 random_;
};

constexpr unsigned kGeneratedCases = 1000;

// Generated cases, a thousand seeds each: the routine compared with the reference on each kind
// of script the row names, the guarded one first where both are made from one seed.
struct GeneratedCases {
    const char* name;
    // Records in any order, overlapping (ShuffledCaseGenerator); else CaseGenerator's cases.
    bool shuffled = false;
    const Routine* guarded = nullptr;
    const Routine* block = nullptr;
    unsigned seedStep = 1;
};

std::ostream& operator<<(std::ostream& out, const GeneratedCases& cases) {
    return out << cases.name;
}

constexpr GeneratedCases kGeneratedCaseTable[] = {
    {.name = "GuardedScripts", .guarded = &kEngineGuarded},
    {.name = "BlockScripts", .block = &kEngineBlock},
    {.name = "ScriptsReadAhead", .guarded = &kReadAheadGuarded, .block = &kReadAheadBlock},
    // Only the reader's source differs from the row above: every fourth of its cases.
    {.name = "ScriptsFromBytesInMemory",
     .guarded = &kInMemoryGuarded,
     .block = &kInMemoryBlock,
     .seedStep = 4},
    {.name = "ShuffledOverlappingGuardedScripts", .shuffled = true, .guarded = &kEngineGuarded},
    {.name = "ShuffledOverlappingBlockScripts", .shuffled = true, .block = &kEngineBlock},
};

class GeneratedScriptsTest : public ::testing::TestWithParam<GeneratedCases> {};

template <typename Generator>
void ExpectSameOutcomes(Generator& generate, const std::string& game, const GeneratedCases& c) {
    if (c.guarded != nullptr) {
        ExpectSameOutcome(*c.guarded, kReferenceGuarded, game, generate.GuardedScript(game));
    }
    if (c.block != nullptr) {
        ExpectSameOutcome(*c.block, kReferenceBlock, game, generate.BlockScript(game));
    }
}

TEST_P(GeneratedScriptsTest, GiveTheReferencesOutcome) {
    const GeneratedCases& c = GetParam();
    for (unsigned seed = 1; seed <= kGeneratedCases; seed += c.seedStep) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        if (c.shuffled) {
            ShuffledCaseGenerator generate(seed);
            ExpectSameOutcomes(generate, generate.Game(), c);
        } else {
            CaseGenerator generate(seed);
            ExpectSameOutcomes(generate, generate.Game(600), c);
        }
        if (HasFailure()) {
            return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(DifferentialPatchTest, GeneratedScriptsTest,
                         ::testing::ValuesIn(kGeneratedCaseTable),
                         [](const ::testing::TestParamInfo<GeneratedCases>& row) {
                             return std::string(row.param.name);
                         });

struct HandCase {
    const char* name;
    bool block;
    const char* game;
    std::size_t gameSize;
    const char* script;
    std::size_t scriptSize;
};

#define BYTES(text) text, sizeof(text) - 1

// The awkward cases, each written out once.
constexpr HandCase kHandCases[] = {
    {"overlapping guarded records", false, BYTES("0123456789"),
     BYTES("10\r\n2\r\n234\r\nabc\r\n3\r\nbc5\r\nXYZ\r\n1\r\n1aX\r\n!!!\r\n")},
    {"partial match", false, BYTES("0123456789"), BYTES("10\r\n0\r\n0x2x4x6\r\nABCDEFG\r\n")},
    {"guarded record across the end", false, BYTES("0123456789"),
     BYTES("10\r\n7\r\n7x9AB\r\nabcde\r\n0\r\n0\r\nZ\r\n")},
    {"guarded record past the end", false, BYTES("0123"), BYTES("4\r\n9\r\nab\r\ncd\r\n")},
    {"guarded negative offset", false, BYTES("0123"), BYTES("4\r\n-1\r\n0\r\nA\r\n")},
    {"shorter replacement after a good record", false, BYTES("0123"),
     BYTES("4\r\n0\r\n0\r\nA\r\n1\r\n123\r\nxy\r\n")},
    {"bad offset after a good record", false, BYTES("0123"),
     BYTES("4\r\n0\r\n0\r\nA\r\n1x\r\n1\r\nB\r\n")},
    {"byte 26 inside the expected text", false, BYTES("0123"),
     BYTES("4\r\n0\r\n01\x1a"
           "23\r\nABCD\r\n")},
    {"line feeds only", false, BYTES("0\n1\n2"), BYTES("5\n0\n0\nX\n")},
    {"second carriage return makes an empty line", false, BYTES("0123"),
     BYTES("4\r\r\n0\r\n01\r\nAB\r\n")},
    {"blocks overlap, later wins", true, BYTES("0123456789"),
     BYTES("10\r\n$5\r\n3\r\nxyz\r\n0\r\n6\r\nABCDEF\r\n4\r\n1\r\n-\r\n")},
    {"block past the end leaves a hole", true, BYTES("0123"), BYTES("4\r\n10\r\n3\r\nabc\r\n")},
    {"block across the end", true, BYTES("0123"), BYTES("4\r\n2\r\n5\r\nabcde\r\n")},
    {"script ends inside a block", true, BYTES("0123456789"), BYTES("10\r\n1\r\n6\r\nab")},
    {"script ends inside a block at byte 26", true, BYTES("0123456789"),
     BYTES("10\r\n0\r\n3\r\nabc\r\n5\r\n4\r\nx\x1ayz\r\n")},
    {"lines pass the length", true, BYTES("0123456789"),
     BYTES("10\r\n0\r\n1\r\nA\r\n2\r\n4\r\nab\r\ncd\r\n")},
    {"first line longer than the length", true, BYTES("0123"),
     BYTES("4\r\n0\r\n1\r\nA\r\n1\r\n2\r\nxyz\r\n")},
    {"negative length", true, BYTES("0123"), BYTES("4\r\n0\r\n1\r\nA\r\n1\r\n-2\r\n\r\n")},
    {"block negative offset", true, BYTES("0123"), BYTES("4\r\n1\r\n1\r\nA\r\n-3\r\n2\r\nxy\r\n")},
    {"block bad length", true, BYTES("0123"), BYTES("4\r\n1\r\n1\r\nA\r\n2\r\n1y\r\nx\r\n")},
    {"empty block record", true, BYTES("0123"), BYTES("4\r\n2\r\n0\r\n\r\n")},
    {"empty script", true, BYTES("0123"), BYTES("")},
    {"a later guarded record undoes an earlier one", false, BYTES("0123456789"),
     BYTES("10\r\n6\r\n678\r\nxyz\r\n2\r\n234\r\nabc\r\n6\r\nxyz\r\n678\r\n")},
    {"guarded records out of order see what earlier ones wrote", false, BYTES("0123456789"),
     BYTES("10\r\n5\r\n56\r\nAB\r\n1\r\n1234\r\nabcd\r\n4\r\ndA\r\n!?\r\n")},
    {"guarded fault after records out of order", false, BYTES("0123456789"),
     BYTES("10\r\n7\r\n78\r\nAB\r\n1\r\n12\r\nab\r\n$\r\n3\r\nX\r\n")},
    {"guarded record across the end after records out of order", false, BYTES("0123456789"),
     BYTES("10\r\n6\r\n6\r\nA\r\n2\r\n2\r\nB\r\n8\r\n89X\r\nCDE\r\n0\r\n0\r\nZ\r\n")},
    {"guarded negative offset after records out of order", false, BYTES("0123456789"),
     BYTES("10\r\n6\r\n6\r\nA\r\n2\r\n2\r\nB\r\n-4\r\n0\r\nC\r\n0\r\n0\r\nZ\r\n")},
    {"blocks out of order, later wins", true, BYTES("0123456789"),
     BYTES("10\r\n6\r\n3\r\nxyz\r\n0\r\n8\r\nABCDEFGH\r\n2\r\n1\r\n-\r\n")},
    {"blocks out of order grow the file past a hole", true, BYTES("0123"),
     BYTES("4\r\n12\r\n2\r\nyz\r\n2\r\n4\r\nabcd\r\n9\r\n1\r\nx\r\n")},
    {"block fault after blocks out of order", true, BYTES("0123456789"),
     BYTES("10\r\n7\r\n2\r\nab\r\n1\r\n2\r\ncd\r\n3\r\n2x\r\nef\r\n0\r\n1\r\nZ\r\n")},
    {"block negative offset after blocks out of order", true, BYTES("0123456789"),
     BYTES("10\r\n7\r\n2\r\nab\r\n1\r\n2\r\ncd\r\n-2\r\n4\r\nefgh\r\n0\r\n1\r\nZ\r\n")},
    {"padding after blocks out of order", true, BYTES("0123456789"),
     BYTES("10\r\n8\r\n4\r\nabcd\r\n1\r\n2\r\ncd\r\n3\r\n9\r\nxy")},
};

TEST(DifferentialPatchTest, AwkwardCasesGiveTheReferencesOutcome) {
    for (const HandCase& c : kHandCases) {
        SCOPED_TRACE(c.name);
        const std::string game(c.game, c.gameSize);
        const std::string script(c.script, c.scriptSize);
        if (c.block) {
            ExpectSameOutcome(kEngineBlock, kReferenceBlock, game, script);
        } else {
            ExpectSameOutcome(kEngineGuarded, kReferenceGuarded, game, script);
        }
    }
}

// Records spread over a file larger than the engine's window and queue: gaps just under and over
// a page, runs that cross a window's end, a block larger than the queue, a long padding.
std::string WideGame() {
    std::string game(1200 * 1024, '\0');
    std::mt19937 random(7);
    for (char& c : game) {
        c = static_cast<char>('a' + random() % 4);
    }
    return game;
}

// Guarded records along the wide game file, each as its three script lines.
std::vector<std::string> WideGuardedRecords(const std::string& game) {
    std::mt19937 random(11);
    std::vector<std::string> records;
    std::int64_t offset = 100;
    static const int kGaps[] = {0, 1, 4095, 4096, 4097, 20000, -5};
    for (int r = 0; offset + 300 < static_cast<std::int64_t>(game.size()); ++r) {
        const std::size_t length = 1 + random() % 40;
        std::string expected = game.substr(static_cast<std::size_t>(offset), length);
        if (r % 5 == 4) {
            expected[random() % length] = 'x';  // one in five matches in part
        }
        std::string replacement(length, 'A' + static_cast<char>(r % 26));
        records.push_back(std::to_string(offset) + "\r\n" + expected + "\r\n" + replacement +
                          "\r\n");
        offset += static_cast<std::int64_t>(length) + kGaps[r % 7];
        if (r % 50 == 49) {
            offset += 240 * 1024;  // the next window
        }
    }
    return records;
}

TEST(DifferentialPatchTest, GuardedRecordsAcrossWindowsGiveTheReferencesOutcome) {
    const std::string game = WideGame();
    std::string script = std::to_string(game.size()) + "\r\n";
    for (const std::string& record : WideGuardedRecords(game)) {
        script += record;
    }
    // A last record across the end: the bytes before it are handled, then the error.
    script += std::to_string(game.size() - 3) + "\r\n" + game.substr(game.size() - 3) + "abc\r\n" +
              "ZZZZZZ\r\n";
    ExpectSameOutcome(kEngineGuarded, kReferenceGuarded, game, script);
}

TEST(DifferentialPatchTest, GuardedRecordsOutOfOrderGiveTheReferencesOutcome) {
    // Runs of one to four neighbours in random order: windows that serve again and windows that
    // serve one record, large and small ones in turn.
    const std::string game = WideGame();
    const std::vector<std::string> records = WideGuardedRecords(game);
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    std::mt19937 random(5);
    for (std::size_t i = 0; i < records.size();) {
        const std::size_t length = std::min<std::size_t>(1 + random() % 4, records.size() - i);
        runs.emplace_back(i, length);
        i += length;
    }
    std::shuffle(runs.begin(), runs.end(), random);
    std::string script = std::to_string(game.size()) + "\r\n";
    for (const auto& [first, length] : runs) {
        for (std::size_t i = first; i < first + length; ++i) {
            script += records[i];
        }
    }
    ExpectSameOutcome(kEngineGuarded, kReferenceGuarded, game, script);
}

TEST(DifferentialPatchTest, BlocksAcrossWindowsGiveTheReferencesOutcome) {
    const std::string game = WideGame();
    std::string script = std::to_string(game.size()) + "\r\n";
    std::int64_t offset = 10;
    static const int kGaps[] = {0, 1, 4095, 4096, 4097, 30000, -7};
    for (int r = 0; r < 60; ++r) {
        const std::string text(static_cast<std::size_t>(20 + r), 'A' + static_cast<char>(r % 26));
        script +=
            std::to_string(offset) + "\r\n" + std::to_string(text.size()) + "\r\n" + text + "\r\n";
        offset += static_cast<std::int64_t>(text.size()) + kGaps[r % 7];
    }
    // A block larger than the queue, one past the end of the file with a hole before it, and a
    // script that ends inside a block padded past the end.
    const std::string large(300 * 1024, 'L');
    script += "700000\r\n" + std::to_string(large.size()) + "\r\n" + large + "\r\n";
    script += std::to_string(game.size() + 5000) + "\r\n3\r\nEND\r\n";
    script += std::to_string(game.size() - 10) + "\r\n70000\r\nab\r\ncd";
    ExpectSameOutcome(kEngineBlock, kReferenceBlock, game, script);
}

}  // namespace
