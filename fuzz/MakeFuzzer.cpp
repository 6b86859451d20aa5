// libFuzzer target: the round trip of vorna-int make. Arbitrary bytes give an original and a
// translated game file; the maker's records, written as a script and applied to a copy of the
// original by the byte-at-a-time reference routine, must give the translation exactly. Or the
// maker refuses, and then exactly at the first change that no script can carry (a byte 26 in a
// block; a byte 13 or 26, original or translated, in a guarded file).
//
// The maker reads both files a piece at a time: a second make, reading pieces of 1 to 64 bytes,
// must write the same script.
//
// Input: byte 0 picks the routine (bit 0: block script), the offsets' base (bit 1:
// hexadecimal) and the second make's pieces (bits 2-7: 1 to 64 bytes); byte 1 how many bytes a
// block file grows by (0-63); the rest is halved: the first half is the original, the second a
// mask XORed onto it (zero bytes leave a byte unchanged), and the growth's bytes follow the mask.

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "InOutError.h"
#include "PatchScriptWriter.h"
#include "RecordingReporter.h"
#include "ReferencePatch.h"
#include "ScriptMaker.h"

namespace {

constexpr std::size_t kMaxInput = 8192;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "make round trip: %s\n", what.c_str());
    std::abort();
}

const std::string& Folder() {
    static const std::string folder = [] {
        const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(base) + "/vorna-make-fuzz-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        static std::string removeAtExit;
        removeAtExit = pattern;
        std::atexit([] {
            for (const char* name : {"/game.dat", "/patch.int"}) {
                unlink((removeAtExit + name).c_str());
            }
            rmdir(removeAtExit.c_str());
        });
        return pattern;
    }();
    return folder;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        std::perror(path.c_str());
        std::abort();
    }
    close(fd);
}

std::string ReadFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) {
        std::abort();
    }
    std::string bytes;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) {
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    close(fd);
    return bytes;
}

// The first change no script can carry, by the line rules alone.
std::optional<std::size_t> FirstUnwritable(bool block, const std::string& original,
                                           const std::string& translated) {
    for (std::size_t i = 0; i < translated.size(); ++i) {
        const bool changed = i >= original.size() || original[i] != translated[i];
        if (!changed) {
            continue;
        }
        const char from = i < original.size() ? original[i] : 0;
        const char to = translated[i];
        if (block ? to == '\x1a' : (from == '\r' || from == '\x1a' || to == '\r' || to == '\x1a')) {
            return i;
        }
    }
    return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || size > kMaxInput) {
        return -1;
    }
    const bool block = (data[0] & 1) != 0;
    const patch::OffsetBase base =
        (data[0] & 2) != 0 ? patch::OffsetBase::Hexadecimal : patch::OffsetBase::Decimal;
    const std::string rest(reinterpret_cast<const char*>(data) + 2, size - 2);
    const std::size_t growth = block ? std::min<std::size_t>(data[1] % 64, rest.size()) : 0;
    const std::size_t half = (rest.size() - growth) / 2;
    const std::string original = rest.substr(0, half);
    std::string translated = original;
    for (std::size_t i = 0; i < half; ++i) {
        translated[i] = static_cast<char>(original[i] ^ rest[half + i]);
    }
    translated += rest.substr(2 * half, growth);

    const std::optional<std::size_t> unwritable = FirstUnwritable(block, original, translated);
    const std::size_t piece = 1 + (data[0] >> 2);
    std::string script;
    try {
        const vorna_int::BytesVersion from(original);
        const vorna_int::BytesVersion to(translated);
        std::string inPieces;
        if (block) {
            script = patch::FormatBlockScript(
                static_cast<std::int64_t>(original.size()),
                vorna_int::MakeBlockRecords(original, translated, base), base);
            inPieces =
                patch::FormatBlockScript(static_cast<std::int64_t>(original.size()),
                                         vorna_int::MakeBlockRecords(from, to, base, piece), base);
        } else {
            script = patch::FormatGuardedScript(
                static_cast<std::int64_t>(original.size()),
                vorna_int::MakeGuardedRecords(original, translated, base), base);
            inPieces = patch::FormatGuardedScript(
                static_cast<std::int64_t>(original.size()),
                vorna_int::MakeGuardedRecords(from, to, base, piece), base);
        }
        if (inPieces != script) {
            Fail("a make in pieces of " + std::to_string(piece) + " bytes wrote another script");
        }
    } catch (const vorna_int::Refusal& refusal) {
        if (!unwritable || refusal.Offset() != static_cast<std::int64_t>(*unwritable)) {
            Fail(std::string("refused at the wrong offset: ") + refusal.what());
        }
        return 0;
    } catch (const patch::UnwritableRecord& record) {
        Fail(std::string("made a record it cannot write: ") + record.what());
    }
    if (unwritable) {
        Fail("made a script for a change it cannot carry at " + std::to_string(*unwritable));
    }

    const std::string gamePath = Folder() + "/game.dat";
    const std::string scriptPath = Folder() + "/patch.int";
    WriteFile(gamePath, original);
    WriteFile(scriptPath, script);
    RecordingReporter reporter;
    try {
        if (block) {
            reference::ApplyBlockPatch(gamePath, scriptPath, reporter);
        } else {
            reference::ApplyGuardedPatch(gamePath, scriptPath, reporter);
        }
    } catch (const EInOutError& error) {
        Fail("the reference stopped: " + error.Message());
    }
    if (!reporter.notices.empty()) {
        Fail("the header is not the original's size");
    }
    if (ReadFile(gamePath) != translated) {
        Fail("the script does not make the translation");
    }
    return 0;
}
