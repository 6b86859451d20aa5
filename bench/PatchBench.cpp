// Benchmark of the patch engine: generates a realistic and a large workload, applies each with
// the byte-at-a-time reference, the engine, a bare loop of the positioned reads and writes the
// change needs (the floor) and the tools a user might pick instead, checks that every result is
// byte-identical, and prints the medians side by side as a Markdown table.
//
//   patch_bench [--work DIR] [--reps N] [--reference-reps N] [--large-reference-reps N]
//               [--only realistic|large] [--bar-update-us MICROSECONDS] [--skip-bsdiff 1]
//   patch_bench --apply-once block|guarded GAME SCRIPT   (one engine run; prints its memory)
//   patch_bench --install-folder DIR [in-order|shuffled [MIB]]   (the realistic workload,
//                                        records shuffled unless in-order, as the installer's
//                                        game folder DIR/game and DIR/int; with MIB, VORNA.DAT
//                                        and VORNAM.EXE of MIB MiB, records scaled alike)
//   patch_bench --install-steps GAME INT   (the installer's four steps without the window;
//                                            prints their seconds)
//   patch_bench --install GAME INT PROGRAM  (the window's whole run without it: the steps, the
//                                            backup, PROGRAM copied as the uninstaller; seconds)

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "BlockPatch.h"
#include "GuardedPatch.h"
#include "InOutError.h"
#include "Installer.h"
#include "Os.h"
#include "ReferencePatch.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// ---------------------------------------------------------------------------------------------
// Workloads

struct BlockRecord {
    std::int64_t offset;
    std::string text;  // line breaks are single carriage returns
};

struct GuardedRecord {
    std::int64_t offset;
    std::string expected;
    std::string replacement;
    bool matches;
};

struct Workload {
    std::string name;
    std::int64_t fileSize;
    std::vector<BlockRecord> blocks;
    std::vector<GuardedRecord> guarded;
    std::string original, expected, blockScript, guardedScript;  // paths
};

// The original file's byte at `offset`: a fixed function of the offset, so that a file of any
// size is made without holding it, never a carriage return or byte 26.
char OriginalByte(std::int64_t offset) {
    std::uint64_t x = static_cast<std::uint64_t>(offset) * 0x9E3779B97F4A7C15ull;
    x ^= x >> 31;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 29;
    return static_cast<char>(32 + x % 224);
}

std::string OriginalBytes(std::int64_t offset, std::size_t count) {
    std::string bytes(count, '\0');
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = OriginalByte(offset + static_cast<std::int64_t>(i));
    }
    return bytes;
}

// Block texts look like dialogue: words and spaces, a line break every few dozen bytes.
std::string BlockText(std::mt19937_64& random, std::size_t length) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz     .,ABCDEFGHIJ";
    std::string text(length, ' ');
    std::size_t sinceBreak = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (sinceBreak > 40 && random() % 30 == 0 && i + 1 < length) {
            text[i] = '\r';
            sinceBreak = 0;
        } else {
            text[i] = kLetters[random() % (sizeof kLetters - 1)];
            ++sinceBreak;
        }
    }
    return text;
}

// Sizes between half and one and a half times the mean, adding up to `total` exactly.
std::vector<std::size_t> Sizes(std::mt19937_64& random, std::size_t count, std::size_t total) {
    std::vector<std::size_t> sizes(count);
    const std::size_t mean = total / count;
    std::size_t sum = 0;
    for (auto& s : sizes) {
        s = mean / 2 + random() % (mean + 1);
        sum += s;
    }
    // Spread the difference over the records.
    for (std::size_t i = 0; sum != total; i = (i + 1) % count) {
        if (sum < total) {
            ++sizes[i];
            ++sum;
        } else if (sizes[i] > 1) {
            --sizes[i];
            --sum;
        }
    }
    return sizes;
}

Workload Generate(const std::string& name, std::int64_t fileSize, std::size_t blockCount,
                  std::size_t blockBytes, std::size_t guardedCount, std::size_t guardedBytes,
                  unsigned seed) {
    std::mt19937_64 random(seed);
    Workload w;
    w.name = name;
    w.fileSize = fileSize;
    const auto blockSizes = Sizes(random, blockCount, blockBytes);
    const auto guardedSizes = Sizes(random, guardedCount, guardedBytes);
    // Records of both kinds interleaved along the file in ascending order, as a translation
    // made by walking through the file gives them.
    std::vector<bool> isBlock(blockCount + guardedCount, false);
    std::fill(isBlock.begin(), isBlock.begin() + static_cast<std::ptrdiff_t>(blockCount), true);
    std::shuffle(isBlock.begin(), isBlock.end(), random);
    const std::int64_t spare = fileSize - static_cast<std::int64_t>(blockBytes + guardedBytes);
    const std::int64_t meanGap = spare / static_cast<std::int64_t>(isBlock.size() + 1);
    std::int64_t cursor = 0;
    std::size_t b = 0;
    std::size_t g = 0;
    for (const bool block : isBlock) {
        cursor += static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(meanGap + 1)) +
                  meanGap / 2;
        if (block) {
            const std::size_t size = blockSizes[b++];
            w.blocks.push_back({cursor, BlockText(random, size)});
            cursor += static_cast<std::int64_t>(size);
        } else {
            const std::size_t size = guardedSizes[g++];
            GuardedRecord r{cursor, OriginalBytes(cursor, size), BlockText(random, size), true};
            for (char& c : r.replacement) {
                c = c == '\r' ? '_' : c;
            }
            if (g % 5 == 0) {
                // One in five does not match: every byte differs from the file's.
                r.matches = false;
                for (char& c : r.expected) {
                    c = static_cast<char>(c == 'q' ? 'r' : 'q');
                }
            }
            w.guarded.push_back(std::move(r));
            cursor += static_cast<std::int64_t>(size);
        }
    }
    if (cursor > fileSize) {
        throw std::runtime_error("records do not fit into the file");
    }
    return w;
}

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

std::string BlockScriptText(const Workload& w) {
    std::string script = std::to_string(w.fileSize) + "\r\n";
    for (const auto& r : w.blocks) {
        std::string lines = r.text;
        std::string joined;
        for (char c : lines) {
            if (c == '\r') {
                joined += "\r\n";
            } else {
                joined += c;
            }
        }
        script += std::to_string(r.offset) + "\r\n" + std::to_string(r.text.size()) + "\r\n" +
                  joined + "\r\n";
    }
    return script;
}

std::string GuardedScriptText(const Workload& w) {
    std::string script = std::to_string(w.fileSize) + "\r\n";
    for (const auto& r : w.guarded) {
        script += std::to_string(r.offset) + "\r\n" + r.expected + "\r\n" + r.replacement + "\r\n";
    }
    return script;
}

// Writes the original file and the expected result a megabyte at a time.
void WriteGameFiles(const Workload& w) {
    std::ofstream original(w.original, std::ios::binary | std::ios::trunc);
    std::ofstream expected(w.expected, std::ios::binary | std::ios::trunc);
    constexpr std::int64_t kChunk = 1 << 20;
    std::size_t nextBlock = 0;
    std::size_t nextGuarded = 0;
    for (std::int64_t start = 0; start < w.fileSize; start += kChunk) {
        const auto count = static_cast<std::size_t>(std::min(kChunk, w.fileSize - start));
        std::string chunk = OriginalBytes(start, count);
        original.write(chunk.data(), static_cast<std::streamsize>(count));
        const std::int64_t end = start + static_cast<std::int64_t>(count);
        const auto apply = [&](std::int64_t offset, const std::string& bytes) {
            for (std::size_t i = 0; i < bytes.size(); ++i) {
                const std::int64_t at = offset + static_cast<std::int64_t>(i);
                if (at >= start && at < end) {
                    chunk[static_cast<std::size_t>(at - start)] = bytes[i];
                }
            }
        };
        // Records may straddle a chunk's end: look at each until it starts past the chunk.
        for (std::size_t i = nextBlock; i < w.blocks.size() && w.blocks[i].offset < end; ++i) {
            apply(w.blocks[i].offset, w.blocks[i].text);
            if (w.blocks[i].offset + static_cast<std::int64_t>(w.blocks[i].text.size()) <= end) {
                nextBlock = i + 1;
            }
        }
        for (std::size_t i = nextGuarded; i < w.guarded.size() && w.guarded[i].offset < end; ++i) {
            if (w.guarded[i].matches) {
                apply(w.guarded[i].offset, w.guarded[i].replacement);
            }
            if (w.guarded[i].offset + static_cast<std::int64_t>(w.guarded[i].expected.size()) <=
                end) {
                nextGuarded = i + 1;
            }
        }
        expected.write(chunk.data(), static_cast<std::streamsize>(count));
    }
    if (!original || !expected) {
        throw std::runtime_error("cannot write the game files");
    }
}

// ---------------------------------------------------------------------------------------------
// Helpers

bool SameFiles(const std::string& a, const std::string& b) {
    if (fs::file_size(a) != fs::file_size(b)) {
        return false;
    }
    std::ifstream x(a, std::ios::binary);
    std::ifstream y(b, std::ios::binary);
    std::vector<char> bx(1 << 20);
    std::vector<char> by(1 << 20);
    while (x && y) {
        x.read(bx.data(), static_cast<std::streamsize>(bx.size()));
        y.read(by.data(), static_cast<std::streamsize>(by.size()));
        if (x.gcount() != y.gcount() ||
            std::memcmp(bx.data(), by.data(), static_cast<std::size_t>(x.gcount())) != 0) {
            return false;
        }
    }
    return true;
}

void Require(bool condition, const std::string& what) {
    if (!condition) {
        throw std::runtime_error(what);
    }
}

// A fresh copy of the original, already on disk, so that a timed fsync covers only the run's
// own writes.
void FreshCopy(const Workload& w, const std::string& target) {
    os::CopyFileOver(w.original, target);
    os::File file = os::File::Open(target, os::File::Access::Update);
    file.Flush();
    file.Close();
}

// Runs a program with its arguments (no shell); output goes to /dev/null. Returns wall seconds.
double RunProgram(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
        throw std::runtime_error("cannot start " + argv[0]);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds = Seconds(Clock::now() - start);
    posix_spawn_file_actions_destroy(&actions);
    Require(WIFEXITED(status) && WEXITSTATUS(status) == 0, argv[0] + " failed");
    return seconds;
}

// Counts the progress updates and the time spent in them.
class TimingReporter : public patch::PatchReporter {
public:
    void SetProgressMax(std::int32_t) override {}
    void SetProgressPosition(std::int32_t position) override {
        const auto start = Clock::now();
        last = position;
        ++updates;
        inside += Clock::now() - start;
    }
    void ShowNotice(const std::string&) override { ++notices; }

    std::int32_t last = -1;
    long long updates = 0;
    long long notices = 0;
    Clock::duration inside{};
};

using Routine = void (*)(const std::string&, const std::string&, patch::PatchReporter&);

struct Timing {
    double block = 0;
    double guarded = 0;
    double Total() const { return block + guarded; }
};

struct EngineResult {
    Timing median;
    long long updates = 0;
    double secondsInUpdates = 0;
    double runSeconds = 0;
};

// Runs the routines on each workload in turn, `reps` rounds, so that a change in the machine's
// load meets every workload alike; the medians of each.
std::vector<EngineResult> TimeSideBySide(const std::vector<const Workload*>& workloads,
                                         Routine block, Routine guarded, int reps,
                                         const std::string& work) {
    std::vector<std::vector<double>> blocks(workloads.size());
    std::vector<std::vector<double>> guardeds(workloads.size());
    std::vector<EngineResult> results(workloads.size());
    for (int rep = 0; rep < reps; ++rep) {
        for (std::size_t i = 0; i < workloads.size(); ++i) {
            const Workload& w = *workloads[i];
            FreshCopy(w, work);
            TimingReporter reporter;
            auto start = Clock::now();
            block(work, w.blockScript, reporter);
            const double b = Seconds(Clock::now() - start);
            start = Clock::now();
            guarded(work, w.guardedScript, reporter);
            const double g = Seconds(Clock::now() - start);
            Require(reporter.notices == 0, "unexpected notice");
            Require(SameFiles(work, w.expected), "result differs from the expected file");
            blocks[i].push_back(b);
            guardeds[i].push_back(g);
            results[i].updates = reporter.updates;
            results[i].secondsInUpdates = Seconds(reporter.inside);
            results[i].runSeconds = b + g;
        }
    }
    for (std::size_t i = 0; i < workloads.size(); ++i) {
        results[i].median = {Median(blocks[i]), Median(guardeds[i])};
    }
    return results;
}

EngineResult TimeRoutines(const Workload& w, Routine block, Routine guarded, int reps,
                          const std::string& work) {
    return TimeSideBySide({&w}, block, guarded, reps, work)[0];
}

// Each routine in a process of its own (`--apply-once`), as an installer runs it: once per
// process, from start to exit, so that the program's start-up and the first touch of all the
// memory it uses are counted, which a loop in one process pays only once. The workloads in turn,
// as in TimeSideBySide.
std::vector<Timing> TimePerProcess(const std::vector<const Workload*>& workloads,
                                   const std::string& self, int reps, const std::string& work) {
    std::vector<std::vector<double>> blocks(workloads.size());
    std::vector<std::vector<double>> guardeds(workloads.size());
    for (int rep = 0; rep < reps; ++rep) {
        for (std::size_t i = 0; i < workloads.size(); ++i) {
            const Workload& w = *workloads[i];
            FreshCopy(w, work);
            blocks[i].push_back(RunProgram({self, "--apply-once", "block", work, w.blockScript}));
            guardeds[i].push_back(
                RunProgram({self, "--apply-once", "guarded", work, w.guardedScript}));
            Require(SameFiles(work, w.expected), "result differs from the expected file");
        }
    }
    std::vector<Timing> medians;
    for (std::size_t i = 0; i < workloads.size(); ++i) {
        medians.push_back({Median(blocks[i]), Median(guardeds[i])});
    }
    return medians;
}

// The positioned reads and writes the change needs and nothing else: one write per block
// record; one read and, where it matches, one write per guarded record; one flush each.
Timing TimeFloor(const Workload& w, int reps, const std::string& work) {
    std::vector<double> blocks;
    std::vector<double> guardeds;
    std::string buffer;
    for (int rep = 0; rep < reps; ++rep) {
        FreshCopy(w, work);
        auto start = Clock::now();
        {
            os::File file = os::File::Open(work, os::File::Access::Update);
            for (const auto& r : w.blocks) {
                Require(file.WriteAt(r.offset, r.text.data(), r.text.size()) == r.text.size(),
                        "short write");
            }
            file.Flush();
            file.Close();
        }
        blocks.push_back(Seconds(Clock::now() - start));
        start = Clock::now();
        {
            os::File file = os::File::Open(work, os::File::Access::Update);
            for (const auto& r : w.guarded) {
                buffer.resize(r.expected.size());
                file.ReadAt(r.offset, buffer.data(), buffer.size());
                if (buffer == r.expected) {
                    file.WriteAt(r.offset, r.replacement.data(), r.expected.size());
                }
            }
            file.Flush();
            file.Close();
        }
        guardeds.push_back(Seconds(Clock::now() - start));
        Require(SameFiles(work, w.expected), "floor result differs from the expected file");
    }
    return {Median(blocks), Median(guardeds)};
}

struct Peer {
    std::string name;
    std::function<std::vector<std::string>(const std::string& out)> apply;
    // The copy makes the original again, not the patched file.
    bool copiesOriginal = false;
};

double TimePeer(const Workload& w, const Peer& peer, int reps, const std::string& out) {
    std::vector<double> times;
    for (int rep = 0; rep < reps; ++rep) {
        fs::remove(out);
        times.push_back(RunProgram(peer.apply(out)));
        Require(SameFiles(out, peer.copiesOriginal ? w.original : w.expected),
                peer.name + " result differs from the expected file");
    }
    fs::remove(out);
    return Median(times);
}

// `cp --reflink=never` of the game file and both scripts into a folder of their own, then `sync`
// of the three copies: what copying the files costs when the copy is made as durable as the
// installation makes its change.
double TimeCopyAndSync(const Workload& w, int reps, const std::string& folder) {
    std::vector<double> times;
    const std::vector<std::string> sources = {w.original, w.blockScript, w.guardedScript};
    for (int rep = 0; rep < reps; ++rep) {
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::vector<std::string> copy = {"cp", "--reflink=never"};
        std::vector<std::string> sync = {"sync"};
        for (const std::string& source : sources) {
            copy.push_back(source);
            sync.push_back(folder + "/" + fs::path(source).filename().string());
        }
        copy.push_back(folder + "/");
        times.push_back(RunProgram(copy) + RunProgram(sync));
        Require(SameFiles(sync[1], w.original), "the copy differs from the original");
    }
    fs::remove_all(folder);
    return Median(times);
}

long VmHwmKib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

// One engine run in a process of its own, so that its peak memory is its own.
int ApplyOnce(const std::string& kind, const std::string& game, const std::string& script) {
    const long before = VmHwmKib();
    TimingReporter reporter;
    if (kind == "block") {
        patch::ApplyBlockPatch(game, script, reporter);
    } else {
        patch::ApplyGuardedPatch(game, script, reporter);
    }
    const long after = VmHwmKib();
    std::printf("%ld %ld\n", before, after);
    return 0;
}

// Peak memory above the baseline of one engine run of each script, in KiB (the larger of the two).
long PeakMemoryAbove(const Workload& w, const std::string& self, const std::string& work) {
    long worst = 0;
    FreshCopy(w, work);
    for (const std::string kind : {"block", "guarded"}) {
        const std::string out = work + ".memory";
        const std::string command = self + " --apply-once " + kind + " " + work + " " +
                                    (kind == "block" ? w.blockScript : w.guardedScript) + " > " +
                                    out;
        Require(std::system(command.c_str()) == 0, "memory run failed");
        std::ifstream in(out);
        long before = 0;
        long after = 0;
        in >> before >> after;
        worst = std::max(worst, after - before);
        fs::remove(out);
    }
    Require(SameFiles(work, w.expected), "memory run result differs from the expected file");
    return worst;
}

std::string Fixed(double value, int digits = 3) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    return text;
}

std::string Ratio(double value) {
    char text[32];
    std::snprintf(text, sizeof text, value >= 100 ? "%.0fx" : "%.2fx", value);
    return text;
}

// How the engine compares with something that took `other` seconds against its `engine`.
std::string Versus(double other, double engine) {
    return other >= engine ? Ratio(other / engine) + " faster" : Ratio(engine / other) + " slower";
}

std::string Machine() {
    std::string cpu = "unknown CPU";
    std::ifstream info("/proc/cpuinfo");
    std::string line;
    while (std::getline(info, line)) {
        if (line.rfind("model name", 0) == 0) {
            cpu = line.substr(line.find(':') + 2);
            break;
        }
    }
    return cpu + ", " + std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) + " cores";
}

void RunWorkload(Workload& w, const std::string& folder, const std::string& self, int reps,
                 int referenceReps, double barUpdateSeconds, bool skipBsdiff) {
    fs::create_directories(folder);
    w.original = folder + "/original.dat";
    w.expected = folder + "/expected.dat";
    w.blockScript = folder + "/vorna.int";
    w.guardedScript = folder + "/vornam.int";
    std::fprintf(stderr, "[%s] writing files\n", w.name.c_str());
    WriteGameFiles(w);
    WriteText(w.blockScript, BlockScriptText(w));
    WriteText(w.guardedScript, GuardedScriptText(w));

    const std::string work = folder + "/work.dat";
    const std::string out = folder + "/peer-out.dat";
    const std::string xdelta = folder + "/patch.xdelta";
    const std::string bsdiff = folder + "/patch.bsdiff";
    const std::string zstd = folder + "/patch.zst";
    // zstd needs its window to cover the whole original.
    int windowLog = 10;
    while ((std::int64_t{1} << windowLog) < w.fileSize) {
        ++windowLog;
    }
    const std::string longFlag = "--long=" + std::to_string(windowLog);
    std::fprintf(stderr, "[%s] making the peers' patches\n", w.name.c_str());
    // Made once and kept in the work folder (the workloads are the same on every run); a patch
    // is written under another name first, so that an interrupted run leaves none half made.
    const auto makePatch = [](const std::string& patch, auto argv) {
        if (!fs::exists(patch)) {
            argv.push_back(patch + ".part");
            RunProgram(argv);
            fs::rename(patch + ".part", patch);
        }
    };
    makePatch(xdelta,
              std::vector<std::string>{"xdelta3", "-e", "-f", "-B",
                                       std::to_string(std::max<std::int64_t>(w.fileSize, 1 << 24)),
                                       "-s", w.original, w.expected});
    // The large patch takes bsdiff a quarter of an hour on a quiet machine, over an hour on a busy
    // one: --skip-bsdiff leaves bspatch out.
    if (!skipBsdiff) {
        makePatch(bsdiff, std::vector<std::string>{"bsdiff", w.original, w.expected});
    }
    makePatch(zstd, std::vector<std::string>{"zstd", "-q", "-f", longFlag,
                                             "--patch-from=" + w.original, w.expected, "-o"});
    std::vector<Peer> peers = {
        {"`xdelta3 -d -s`",
         [&](const std::string& o) {
             return std::vector<std::string>{
                 "xdelta3",
                 "-d",
                 "-f",
                 "-B",
                 std::to_string(std::max<std::int64_t>(w.fileSize, 1 << 24)),
                 "-s",
                 w.original,
                 xdelta,
                 o};
         }},
        {"`bspatch`",
         [&](const std::string& o) {
             return std::vector<std::string>{"bspatch", w.original, o, bsdiff};
         }},
        {"`zstd -d --patch-from`",
         [&](const std::string& o) {
             return std::vector<std::string>{
                 "zstd", "-q", "-f", "-d", longFlag, "--patch-from=" + w.original, zstd, "-o", o};
         }},
        {"`cp --reflink=never` (whole file, for scale)",
         [&](const std::string& o) {
             return std::vector<std::string>{"cp", "--reflink=never", w.original, o};
         },
         true},
    };

    // The same change with the records in random order, as scripts made by hand or merged from
    // several files give them.
    Workload shuffled = w;
    std::mt19937_64 random(99);
    std::shuffle(shuffled.blocks.begin(), shuffled.blocks.end(), random);
    std::shuffle(shuffled.guarded.begin(), shuffled.guarded.end(), random);
    shuffled.blockScript = folder + "/vorna-shuffled.int";
    shuffled.guardedScript = folder + "/vornam-shuffled.int";
    WriteText(shuffled.blockScript, BlockScriptText(shuffled));
    WriteText(shuffled.guardedScript, GuardedScriptText(shuffled));
    if (skipBsdiff) {
        peers.erase(std::remove_if(peers.begin(), peers.end(),
                                   [](const Peer& peer) { return peer.name == "`bspatch`"; }),
                    peers.end());
    }
    std::fprintf(stderr, "[%s] engine, records in order and shuffled, in turn\n", w.name.c_str());
    const std::vector<EngineResult> engines = TimeSideBySide(
        {&w, &shuffled}, patch::ApplyBlockPatch, patch::ApplyGuardedPatch, reps, work);
    const EngineResult& engine = engines[0];
    const EngineResult& engineShuffled = engines[1];
    std::fprintf(stderr, "[%s] engine, one process per script, in order and shuffled\n",
                 w.name.c_str());
    const std::vector<Timing> perProcess = TimePerProcess({&w, &shuffled}, self, reps, work);
    std::fprintf(stderr, "[%s] floor\n", w.name.c_str());
    const Timing floor = TimeFloor(w, reps, work);
    std::map<std::string, double> peerTimes;
    for (const auto& peer : peers) {
        std::fprintf(stderr, "[%s] %s\n", w.name.c_str(), peer.name.c_str());
        peerTimes[peer.name] = TimePeer(w, peer, reps, out);
    }
    std::fprintf(stderr, "[%s] cp + sync\n", w.name.c_str());
    const double copyAndSync = TimeCopyAndSync(w, reps, folder + "/copy");
    std::fprintf(stderr, "[%s] memory\n", w.name.c_str());
    const long memory = PeakMemoryAbove(w, self, work);
    const long memoryShuffled = PeakMemoryAbove(shuffled, self, work);
    std::fprintf(stderr, "[%s] reference (%d run%s)\n", w.name.c_str(), referenceReps,
                 referenceReps == 1 ? "" : "s");
    const EngineResult ref = TimeRoutines(w, reference::ApplyBlockPatch,
                                          reference::ApplyGuardedPatch, referenceReps, work);
    fs::remove(work);

    std::size_t blockBytes = 0;
    for (const auto& r : w.blocks) {
        blockBytes += r.text.size();
    }
    std::size_t guardedBytes = 0;
    for (const auto& r : w.guarded) {
        guardedBytes += r.expected.size();
    }
    std::printf(
        "\n### %s: %lld MiB file, %zu block bytes in %zu records, %zu guarded bytes in "
        "%zu records (a fifth not matching)\n\n",
        w.name.c_str(), static_cast<long long>(w.fileSize >> 20), blockBytes, w.blocks.size(),
        guardedBytes, w.guarded.size());
    std::printf("| what | block script (s) | guarded script (s) | total (s) | the engine is |\n");
    std::printf("|---|---:|---:|---:|---|\n");
    std::printf("| reference, byte at a time (%d run%s) | %s | %s | %s | %s |\n", referenceReps,
                referenceReps == 1 ? "" : "s", Fixed(ref.median.block).c_str(),
                Fixed(ref.median.guarded).c_str(), Fixed(ref.median.Total()).c_str(),
                Versus(ref.median.Total(), engine.median.Total()).c_str());
    std::printf("| **engine** (median of %d) | **%s** | **%s** | **%s** | |\n", reps,
                Fixed(engine.median.block, 4).c_str(), Fixed(engine.median.guarded, 4).c_str(),
                Fixed(engine.median.Total(), 4).c_str());
    std::printf(
        "| engine, same records in random order | %s | %s | %s | (%s / %s of the floor) |\n",
        Fixed(engineShuffled.median.block, 4).c_str(),
        Fixed(engineShuffled.median.guarded, 4).c_str(),
        Fixed(engineShuffled.median.Total(), 4).c_str(),
        Ratio(engineShuffled.median.block / floor.block).c_str(),
        Ratio(engineShuffled.median.guarded / floor.guarded).c_str());
    std::printf("| engine, one process per script, start to exit | %s | %s | %s | |\n",
                Fixed(perProcess[0].block, 4).c_str(), Fixed(perProcess[0].guarded, 4).c_str(),
                Fixed(perProcess[0].Total(), 4).c_str());
    std::printf("| the same, records in random order | %s | %s | %s | |\n",
                Fixed(perProcess[1].block, 4).c_str(), Fixed(perProcess[1].guarded, 4).c_str(),
                Fixed(perProcess[1].Total(), 4).c_str());
    std::printf(
        "| floor: one positioned call per record + fsync | %s | %s | %s | %s / %s of "
        "the floor (block / guarded) |\n",
        Fixed(floor.block, 4).c_str(), Fixed(floor.guarded, 4).c_str(),
        Fixed(floor.Total(), 4).c_str(), Ratio(engine.median.block / floor.block).c_str(),
        Ratio(engine.median.guarded / floor.guarded).c_str());
    for (const auto& peer : peers) {
        const double t = peerTimes[peer.name];
        std::printf("| %s | | | %s | %s |\n", peer.name.c_str(), Fixed(t, 4).c_str(),
                    Versus(t, engine.median.Total()).c_str());
    }
    std::printf(
        "| `cp --reflink=never` of the file and both scripts, then `sync` of the copies "
        "| | | %s | %s |\n",
        Fixed(copyAndSync, 4).c_str(), Versus(copyAndSync, engine.median.Total()).c_str());
    std::printf(
        "\nShuffled against in order: %s (block %s, guarded %s). Against `cp` + `sync`: in order "
        "%s, shuffled %s.\n",
        Ratio(engineShuffled.median.Total() / engine.median.Total()).c_str(),
        Ratio(engineShuffled.median.block / engine.median.block).c_str(),
        Ratio(engineShuffled.median.guarded / engine.median.guarded).c_str(),
        Ratio(engine.median.Total() / copyAndSync).c_str(),
        Ratio(engineShuffled.median.Total() / copyAndSync).c_str());
    std::printf(
        "\nEngine: %lld progress updates in the last run, %.1f us inside the benchmark's "
        "reporter (%.3f%% of the run)",
        engine.updates, engine.secondsInUpdates * 1e6,
        100 * engine.secondsInUpdates / engine.runSeconds);
    if (barUpdateSeconds > 0) {
        // Every update is counted as a visible change of the front end's bar.
        const double bar = static_cast<double>(engine.updates) * barUpdateSeconds;
        std::printf(
            "; at %.0f us per update of a Qt progress bar (set and repainted), %.2f%% of "
            "the run",
            barUpdateSeconds * 1e6, 100 * bar / (engine.runSeconds + bar));
    }
    const auto scriptKib = static_cast<long>(
        (fs::file_size(w.blockScript) + fs::file_size(w.guardedScript) + 1023) / 1024);
    std::printf(
        ". Peak memory above the process's baseline: %ld KiB with the records in order, %ld KiB "
        "shuffled (the larger of the two routines; the scripts take %ld KiB).\n",
        memory, memoryShuffled, scriptKib);
    std::fflush(stdout);
}

// The installer's game files and scripts made of the realistic workload, its records shuffled or
// in order: VORNA.DAT takes the block script, VORNAM.EXE the guarded one (both start as the
// workload's original, of `mib` MiB, 16 in the realistic workload, with records in proportion),
// QORGEN.DAT a small guarded script, and SOUND.LTX is copied over.
int MakeInstallFolder(const std::string& folder, bool shuffled, std::int64_t mib) {
    const auto scaled = [mib](std::size_t count) {
        return static_cast<std::size_t>(static_cast<std::int64_t>(count) * mib / 16);
    };
    Workload w = Generate("realistic", mib << 20, scaled(10000), scaled(1 << 20), scaled(20000),
                          scaled(200000), 1);
    std::mt19937_64 random(99);
    if (shuffled) {
        std::shuffle(w.blocks.begin(), w.blocks.end(), random);
        std::shuffle(w.guarded.begin(), w.guarded.end(), random);
    }
    fs::create_directories(folder + "/game");
    fs::create_directories(folder + "/int");
    w.original = folder + "/game/vorna.dat";
    w.expected = folder + "/expected.dat";
    WriteGameFiles(w);
    fs::remove(w.expected);
    fs::copy_file(w.original, folder + "/game/vornam.exe", fs::copy_options::overwrite_existing);
    WriteText(folder + "/int/vorna.int", BlockScriptText(w));
    WriteText(folder + "/int/vornam.int", GuardedScriptText(w));
    Workload small = Generate("small", 4 << 20, 1, 100, 1000, 10000, 4);
    if (shuffled) {
        std::shuffle(small.guarded.begin(), small.guarded.end(), random);
    }
    small.original = folder + "/game/qorgen.dat";
    small.expected = folder + "/expected.dat";
    WriteGameFiles(small);
    fs::remove(small.expected);
    WriteText(folder + "/int/qorgen.int", GuardedScriptText(small));
    WriteText(folder + "/game/sound.ltx", OriginalBytes(0, 200000));
    WriteText(folder + "/int/sound.int", OriginalBytes(7, 200000));
    return 0;
}

// The four steps of the installation as the main window runs them, without the window.
int RunInstallSteps(const std::string& game, const std::string& scripts) {
    TimingReporter reporter;
    const auto start = Clock::now();
    patch::ApplyBlockPatch(game + "/vorna.dat", scripts + "/vorna.int", reporter);
    patch::ApplyGuardedPatch(game + "/vornam.exe", scripts + "/vornam.int", reporter);
    patch::ApplyGuardedPatch(game + "/qorgen.dat", scripts + "/qorgen.int", reporter);
    os::CopyFileOver(scripts + "/sound.int", game + "/sound.ltx");
    std::printf("%.4f\n", Seconds(Clock::now() - start));
    return 0;
}

// The whole run the window starts on Start, without the window: the four steps with the backup
// and the uninstaller's copy of `program`, timed inside the process.
int RunInstall(const std::string& game, const std::string& scripts, const std::string& program) {
    class Silent final : public install::Observer {
    public:
        void StepStarted(const std::string&) override {}
        void SetProgressMax(std::int32_t) override {}
        void SetProgressPosition(std::int32_t) override {}
        void ShowNotice(const std::string&) override {}
    } silent;
    install::RunInputs folders;
    folders.game = game + "/";
    folders.scripts = scripts + "/";
    folders.program = program;
    const auto start = Clock::now();
    install::Install(folders, silent);
    std::printf("%.4f\n", Seconds(Clock::now() - start));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        std::vector<std::string> args(argv + 1, argv + argc);
        if (args.size() == 4 && args[0] == "--apply-once") {
            return ApplyOnce(args[1], args[2], args[3]);
        }
        if (args.size() >= 2 && args.size() <= 4 && args[0] == "--install-folder") {
            if (args.size() >= 3 && args[2] != "in-order" && args[2] != "shuffled") {
                throw std::runtime_error("--install-folder: in-order or shuffled, not " + args[2]);
            }
            return MakeInstallFolder(args[1], args.size() < 3 || args[2] == "shuffled",
                                     args.size() == 4 ? std::stoll(args[3]) : 16);
        }
        if (args.size() == 3 && args[0] == "--install-steps") {
            return RunInstallSteps(args[1], args[2]);
        }
        if (args.size() == 4 && args[0] == "--install") {
            return RunInstall(args[1], args[2], args[3]);
        }
        std::string work = "bench-work";
        int reps = 5;
        int referenceReps = 3;
        int largeReferenceReps = 1;
        std::string only;
        double barUpdateSeconds = 0;
        bool skipBsdiff = false;
        for (std::size_t i = 0; i + 1 < args.size(); i += 2) {
            if (args[i] == "--work") {
                work = args[i + 1];
            } else if (args[i] == "--reps") {
                reps = std::stoi(args[i + 1]);
            } else if (args[i] == "--reference-reps") {
                referenceReps = std::stoi(args[i + 1]);
            } else if (args[i] == "--large-reference-reps") {
                largeReferenceReps = std::stoi(args[i + 1]);
            } else if (args[i] == "--bar-update-us") {
                barUpdateSeconds = std::stod(args[i + 1]) * 1e-6;
            } else if (args[i] == "--skip-bsdiff") {
                skipBsdiff = args[i + 1] == "1";
            } else if (args[i] == "--only") {
                only = args[i + 1];
            } else {
                throw std::runtime_error("unknown option " + args[i]);
            }
        }
        const std::string self = fs::canonical("/proc/self/exe").string();
        std::printf("Machine: %s.\n", Machine().c_str());
        if (only.empty() || only == "realistic") {
            Workload realistic = Generate("realistic", 16 << 20, 10000, 1 << 20, 20000, 200000, 1);
            RunWorkload(realistic, work + "/realistic", self, reps, referenceReps, barUpdateSeconds,
                        skipBsdiff);
        }
        if (only.empty() || only == "large") {
            Workload large =
                Generate("large", std::int64_t{256} << 20, 100000, 32 << 20, 80000, 800000, 2);
            RunWorkload(large, work + "/large", self, reps, largeReferenceReps, barUpdateSeconds,
                        skipBsdiff);
        }
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "patch_bench: %s\n", error.what());
        return 1;
    }
}
