// libFuzzer target: arbitrary bytes as a patch script, applied by the engine and by the
// byte-at-a-time reference to two copies of one game file. Any difference in the resulting file,
// the notices, the progress maximum and final position, or the error raised aborts the run.
// The engine reads a script whole and writes in the order of offsets, so the seeds include
// records out of order, overlapping ones and ones that undo what an earlier one wrote.
//
// Input: byte 0 picks the routine (bit 0: block script) and the scale of the game file (bit 1:
// bytes 1-2 count units of 256 bytes, so that records reach past the engine's read window and
// write queue), bytes 1-2 the game file's size (0-4095 units), the rest is the script. The game
// file holds the script's own bytes over and over, so that expected texts find themselves in it.
//
// Bounds, so that a fuzzed number cannot make either routine run for minutes or take gigabytes:
// before running, the script is read as the block routine reads it and refused (the input is
// left out of the corpus) when its blocks would write more than kMaxBlockBytes in all. That caps
// the reference's padding in memory and its one-call-per-byte time. Offsets are left alone: a
// block at 2^31-1 makes a sparse file of 2 GiB, which costs nothing in a temporary folder on
// tmpfs, and the files are compared region by region of data (SEEK_DATA/SEEK_HOLE) instead of
// being read whole.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "BlockPatch.h"
#include "GuardedPatch.h"
#include "InOutError.h"
#include "ReferencePatch.h"
#include "ScriptLineReader.h"

namespace {

constexpr std::int64_t kMaxBlockBytes = 16 * 1024;

class Recorder : public patch::PatchReporter {
public:
    void SetProgressMax(std::int32_t maximum) override { maxima.push_back(maximum); }
    void SetProgressPosition(std::int32_t position) override { lastPosition = position; }
    void ShowNotice(const std::string& text) override { notices.push_back(text); }

    std::vector<std::int32_t> maxima;
    std::int32_t lastPosition = -1;
    std::vector<std::string> notices;
};

struct Outcome {
    Recorder reporter;
    bool failed = false;
    int code = 0;
    std::string message;
};

[[noreturn]] void Mismatch(const char* what) {
    std::fprintf(stderr, "engine and reference differ: %s\n", what);
    std::abort();
}

const std::string& Folder() {
    static const std::string folder = [] {
        const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(base) + "/vorna-fuzz-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        // The files go when the fuzzer exits, however it exits.
        static std::string removeAtExit;
        removeAtExit = pattern;
        std::atexit([] {
            for (const char* name : {"/engine.dat", "/reference.dat", "/patch.int"}) {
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

// Sum of the lengths the block routine would write, read the way it reads them; a script error
// ends the count where it ends the routine.
std::int64_t BlockBytes(const std::string& scriptPath) {
    std::int64_t total = 0;
    try {
        patch::ScriptLineReader script(scriptPath);
        script.ReadNumber();
        script.NextLine();
        do {
            script.ReadNumber();
            script.NextLine();
            const std::int64_t length = script.ReadNumber();
            script.NextLine();
            std::int64_t have = static_cast<std::int64_t>(script.ReadText().size());
            script.NextLine();
            while (have < length && !script.AtEnd()) {
                have += 1 + static_cast<std::int64_t>(script.ReadText().size());
                script.NextLine();
            }
            if (have > length) {
                break;  // refused before a byte of it is written
            }
            total += length;
            if (total > kMaxBlockBytes) {
                return total;
            }
        } while (!script.AtEnd());
    } catch (const EInOutError&) {
    }
    return total;
}

Outcome Apply(bool block, bool engine, const std::string& gamePath, const std::string& scriptPath) {
    Outcome outcome;
    try {
        // The engine's routines that read the script from its path (each has an overload that
        // takes a script already read).
        using Routine = void (*)(const std::string&, const std::string&, patch::PatchReporter&);
        const Routine blockRoutine = patch::ApplyBlockPatch;
        const Routine guardedRoutine = patch::ApplyGuardedPatch;
        if (block) {
            (engine ? blockRoutine : reference::ApplyBlockPatch)(gamePath, scriptPath,
                                                                 outcome.reporter);
        } else {
            (engine ? guardedRoutine : reference::ApplyGuardedPatch)(gamePath, scriptPath,
                                                                     outcome.reporter);
        }
    } catch (const EInOutError& error) {
        outcome.failed = true;
        outcome.code = error.Code();
        outcome.message = error.Message();
    }
    return outcome;
}

// The regions of a file that hold data; everything else reads as zero bytes.
std::vector<std::pair<off_t, off_t>> DataRegions(int fd, off_t size) {
    std::vector<std::pair<off_t, off_t>> regions;
    off_t at = 0;
    while (at < size) {
        const off_t data = lseek(fd, at, SEEK_DATA);
        if (data < 0) {
            break;
        }
        off_t hole = lseek(fd, data, SEEK_HOLE);
        if (hole < 0) {
            hole = size;
        }
        regions.emplace_back(data, hole);
        at = hole;
    }
    return regions;
}

bool SameFiles(const std::string& a, const std::string& b) {
    const int fa = open(a.c_str(), O_RDONLY);
    const int fb = open(b.c_str(), O_RDONLY);
    struct stat sa {};
    struct stat sb {};
    if (fa < 0 || fb < 0 || fstat(fa, &sa) != 0 || fstat(fb, &sb) != 0) {
        std::abort();
    }
    bool same = sa.st_size == sb.st_size;
    if (same) {
        auto regions = DataRegions(fa, sa.st_size);
        const auto more = DataRegions(fb, sb.st_size);
        regions.insert(regions.end(), more.begin(), more.end());
        std::vector<char> x(1 << 16);
        std::vector<char> y(1 << 16);
        for (const auto& [from, to] : regions) {
            for (off_t at = from; same && at < to;) {
                const auto count = static_cast<std::size_t>(
                    std::min<off_t>(to - at, static_cast<off_t>(x.size())));
                const ssize_t gx = pread(fa, x.data(), count, at);
                const ssize_t gy = pread(fb, y.data(), count, at);
                same = gx == gy && gx > 0 && std::memcmp(x.data(), y.data(), count) == 0;
                at += static_cast<off_t>(count);
            }
        }
    }
    close(fa);
    close(fb);
    return same;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return -1;
    }
    const bool block = (data[0] & 1) != 0;
    const std::size_t unit = (data[0] & 2) != 0 ? 256 : 1;
    const std::size_t gameSize =
        ((static_cast<std::size_t>(data[1]) << 8 | data[2]) & 0x0fff) * unit;
    const std::string script(reinterpret_cast<const char*>(data) + 3, size - 3);
    std::string game(gameSize, '\0');
    for (std::size_t i = 0; i < gameSize; ++i) {
        game[i] = script.empty() ? static_cast<char>(i) : script[i % script.size()];
    }

    const std::string& folder = Folder();
    const std::string scriptPath = folder + "/patch.int";
    const std::string referencePath = folder + "/reference.dat";
    const std::string enginePath = folder + "/engine.dat";
    WriteFile(scriptPath, script);
    if (block && BlockBytes(scriptPath) > kMaxBlockBytes) {
        return -1;
    }
    WriteFile(referencePath, game);
    WriteFile(enginePath, game);

    const Outcome expected = Apply(block, false, referencePath, scriptPath);
    const Outcome actual = Apply(block, true, enginePath, scriptPath);
    if (actual.failed != expected.failed || actual.code != expected.code ||
        actual.message != expected.message) {
        std::fprintf(stderr, "reference: %d \"%s\", engine: %d \"%s\"\n", expected.code,
                     expected.message.c_str(), actual.code, actual.message.c_str());
        Mismatch("error");
    }
    if (actual.reporter.notices != expected.reporter.notices) {
        Mismatch("notices");
    }
    if (actual.reporter.maxima != expected.reporter.maxima) {
        Mismatch("progress maximum");
    }
    if (actual.reporter.lastPosition != expected.reporter.lastPosition) {
        std::fprintf(stderr, "reference: %d, engine: %d\n", expected.reporter.lastPosition,
                     actual.reporter.lastPosition);
        Mismatch("final progress position");
    }
    if (!SameFiles(referencePath, enginePath)) {
        Mismatch("game file");
    }
    return 0;
}
