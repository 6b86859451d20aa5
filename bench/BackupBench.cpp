// Benchmark of what the backup adds to an installation: the same game folder installed by the
// patch routines and the copy alone (the installation's own work), and by install::Install, which
// first works out the backup from the scripts and one pass over each file (hashed whole) and
// writes it durably. Also the update over the translated folder, the restore, and the backup's size
// against the bytes the installation changes. Prints Markdown tables.
//
//   backup_bench [--work DIR] [--reps N] [--only realistic|large]
//   backup_bench --hash-speed            (the backup's hash over 256 MiB in memory)
//   backup_bench --sha256-speed          (SHA-256 over 256 MiB in memory, by each code)
//
// The game folder of a workload: vorna.dat of the workload's size with its block script,
// vornam.exe of the same size with its guarded script (a fifth of the records not matching),
// qorgen.dat of 1 MiB with 100 guarded records, and a sound.ltx of 100 KiB replaced by another.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Backup.h"
#include "BackupFolder.h"
#include "BlockPatch.h"
#include "GuardedPatch.h"
#include "Installer.h"
#include "Os.h"
#include "Sha256.h"
#include "Xxh64.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Converts a steady-clock interval to seconds as a double, so timings from the routines, installs
// and restores can be medianed and divided.
double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Sorts its own copy of the values and takes the middle one, or the mean of the two middle ones
// for an even count: {3, 1, 4, 2} sorts to 1 2 3 4 and gives (2 + 3) / 2 = 2.5. Callers must pass
// at least one value.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The original's byte at `offset`: never a carriage return or byte 26, so guarded lines hold it.
char OriginalByte(std::int64_t offset) {
    // Scrambles the offset with multiply and xor-shift steps so neighbouring offsets give
    // unrelated bytes, then maps the result into 32..255, which leaves out byte 13 and byte 26.
    // Being a pure function of the offset, a script can name the expected bytes without reading
    // the file.
    std::uint64_t x = static_cast<std::uint64_t>(offset) * 0x9E3779B97F4A7C15ull;
    x ^= x >> 31;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 29;
    return static_cast<char>(32 + x % 224);
}

std::string Text(std::mt19937_64& random, std::size_t length) {
    // The letters hold five spaces so that words come out short. There is no carriage return, so a
    // text never breaks a script line. sizeof minus one leaves out the terminating zero.
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz     .,ABCDEFGHIJ";
    std::string text(length, ' ');
    for (char& c : text) {
        c = kLetters[random() % (sizeof kLetters - 1)];
    }
    return text;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    // Truncates any earlier file and throws if the stream failed at any point of the open or the
    // write.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

void WriteOriginal(const std::string& path, std::int64_t size) {
    // Writes the file in 1 MiB chunks, so memory stays at one chunk whatever the size. For
    // example, 2.5 MiB is written as chunks of 1, 1 and 0.5 MiB.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::string chunk;
    for (std::int64_t at = 0; at < size; at += 1 << 20) {
        const auto count = static_cast<std::size_t>(std::min<std::int64_t>(1 << 20, size - at));
        chunk.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            chunk[i] = OriginalByte(at + static_cast<std::int64_t>(i));
        }
        out.write(chunk.data(), static_cast<std::streamsize>(count));
    }
}

// `count` record sizes that add up to `total`, spread along a file of `size` bytes.
std::vector<std::pair<std::int64_t, std::size_t>> Layout(std::mt19937_64& random, std::int64_t size,
                                                         std::size_t count, std::size_t total) {
    // Records sit at fixed spacing: a gap before each and one after the last, so with count
    // records the last ends at count * gap + total, at most size - gap. Needs count of at least
    // one.
    std::vector<std::pair<std::int64_t, std::size_t>> records;
    // With the realistic block script, total 1048576 over count 10000 gives a mean of 104 and a
    // gap of 15728640 / 10001 = 1572.
    const std::size_t mean = total / count;
    const std::int64_t gap =
        (size - static_cast<std::int64_t>(total)) / static_cast<std::int64_t>(count + 1);
    std::int64_t cursor = gap;
    std::size_t left = total;
    for (std::size_t i = 0; i < count; ++i) {
        // A random length of 1 to 2 * mean - 1 averages the mean. The last record takes whatever
        // is left, so the lengths add up to total exactly.
        std::size_t length = i + 1 == count ? left : 1 + random() % (2 * mean - 1);
        // The cap keeps at least one byte for each record still to come. After step i, left is at
        // least count - 1 - i, so the subtraction never wraps.
        length = std::min(length, left - (count - 1 - i));
        records.push_back({cursor, length});
        cursor += static_cast<std::int64_t>(length) + gap;
        left -= length;
    }
    return records;
}

std::string BlockScriptText(std::mt19937_64& random, std::int64_t size, std::size_t count,
                            std::size_t total) {
    // The first line is the file size. Then each record adds three lines ended by carriage return
    // and line feed: its offset, its length and its replacement text. The Layout and Text calls
    // draw from the caller's generator, so calling them in a different order changes every later
    // file.
    std::string script = std::to_string(size) + "\r\n";
    for (const auto& [offset, length] : Layout(random, size, count, total)) {
        script += std::to_string(offset) + "\r\n" + std::to_string(length) + "\r\n" +
                  Text(random, length) + "\r\n";
    }
    return script;
}

std::string GuardedScriptText(std::mt19937_64& random, std::int64_t size, std::size_t count,
                              std::size_t total) {
    // Same layout as the block script, but the second line of a record is the bytes the file holds
    // there, taken from OriginalByte. Those bytes never contain a carriage return, so each stays
    // one line.
    std::string script = std::to_string(size) + "\r\n";
    std::size_t index = 0;
    for (const auto& [offset, length] : Layout(random, size, count, total)) {
        std::string expected(length, ' ');
        for (std::size_t i = 0; i < length; ++i) {
            expected[i] = OriginalByte(offset + static_cast<std::int64_t>(i));
        }
        // Records 5, 10, 15 and so on get a changed first byte. Swapping between 'x' and 'y'
        // guarantees the byte differs from the original's, so 20000 records give 4000 that do not
        // match.
        if (index++ % 5 == 4) {
            expected[0] = expected[0] == 'x' ? 'y' : 'x';  // a fifth do not match
        }
        script +=
            std::to_string(offset) + "\r\n" + expected + "\r\n" + Text(random, length) + "\r\n";
    }
    return script;
}

// size is the length of both vorna.dat and vornam.exe. The block fields drive vorna.int and the
// guarded fields drive vornam.int.
struct Workload {
    const char* name;
    std::int64_t size;
    std::size_t blockCount;
    std::size_t blockBytes;
    std::size_t guardedCount;
    std::size_t guardedBytes;
};

// The order matters: Run treats the last entry, index 3, as the file copied whole, and counts
// changed bytes only over the three before it.
constexpr const char* kFiles[] = {"vorna.dat", "vornam.exe", "qorgen.dat", "sound.ltx"};

class Bench {
public:
    // Writes the originals and scripts once per workload under original and int. Every repetition
    // copies them into game, so the originals are never patched. The fixed seed 7 makes every run
    // build the same files.
    Bench(const Workload& w, const std::string& folder) : w_(w), root_(folder) {
        fs::create_directories(root_ + "/original");
        fs::create_directories(root_ + "/int");
        std::mt19937_64 random(7);
        WriteOriginal(root_ + "/original/vorna.dat", w.size);
        WriteOriginal(root_ + "/original/vornam.exe", w.size);
        WriteOriginal(root_ + "/original/qorgen.dat", 1 << 20);
        WriteFile(root_ + "/original/sound.ltx", Text(random, 100 << 10));
        WriteFile(root_ + "/int/vorna.int",
                  BlockScriptText(random, w.size, w.blockCount, w.blockBytes));
        WriteFile(root_ + "/int/vornam.int",
                  GuardedScriptText(random, w.size, w.guardedCount, w.guardedBytes));
        WriteFile(root_ + "/int/qorgen.int", GuardedScriptText(random, 1 << 20, 100, 2000));
        WriteFile(root_ + "/int/sound.int", Text(random, 100 << 10));
    }

    // The game folder as the original, on disk, no backup.
    std::string Fresh() {
        // Removing the whole game folder also removes the backup folder the installation writes
        // inside it, so each install starts with no backup.
        const std::string game = root_ + "/game/";
        fs::remove_all(game);
        fs::create_directories(game);
        for (const char* name : kFiles) {
            os::CopyFileOver(root_ + "/original/" + name, game + name);
        }
        return game;
    }

    // The folders end in a slash because the routines below append file names directly.
    install::RunInputs RunInputs() {
        install::RunInputs folders;
        folders.game = root_ + "/game/";
        folders.scripts = root_ + "/int/";
        return folders;
    }

    // The installation's own work: the three routines and the copy.
    double Routines() {
        // The same four changes the installation makes, without the backup. The timer starts after
        // the paths are built.
        const install::RunInputs f = RunInputs();
        // Quiet throws on any notice, so a notice from a routine aborts the benchmark rather than
        // being timed.
        Quiet quiet;
        const auto start = Clock::now();
        patch::ApplyBlockPatch(f.game + "vorna.dat", f.scripts + "vorna.int", quiet);
        patch::ApplyGuardedPatch(f.game + "vornam.exe", f.scripts + "vornam.int", quiet);
        patch::ApplyGuardedPatch(f.game + "qorgen.dat", f.scripts + "qorgen.int", quiet);
        os::CopyFileOver(f.scripts + "sound.int", f.game + "sound.ltx");
        return Seconds(Clock::now() - start);
    }

    double Install() {
        Quiet quiet;
        const auto start = Clock::now();
        install::Install(RunInputs(), quiet);
        return Seconds(Clock::now() - start);
    }

    double Restore() {
        Quiet quiet;
        const auto start = Clock::now();
        install::Restore(RunInputs().game, quiet);
        return Seconds(Clock::now() - start);
    }

    // Reads each game file whole, in kFiles order. In the large workload that is two 256 MiB
    // strings per snapshot.
    std::vector<std::string> Snapshot() {
        std::vector<std::string> files;
        for (const char* name : kFiles) {
            const std::string path = root_ + "/game/" + name;
            std::ifstream in(path, std::ios::binary);
            files.emplace_back(std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>());
        }
        return files;
    }

    void Run(int reps) {
        // Each repetition runs the routines and the installation one after the other, so that
        // the machine's load at the time weighs on both alike.
        std::vector<double> routines, installs, added, updates, restores;
        std::vector<std::string> expected;
        std::int64_t backupSize = 0;
        // Within a repetition: fresh folder, routines, fresh folder, install, compare, backup
        // size, install again as an update, compare, restore. The added time is taken within the
        // repetition, so the printed figure is the median of differences, not the difference of
        // medians.
        for (int r = 0; r < reps; ++r) {
            Fresh();
            routines.push_back(Routines());
            // Only the first repetition's routine result becomes the reference for every later
            // comparison.
            if (r == 0) {
                expected = Snapshot();
            }
            Fresh();
            installs.push_back(Install());
            added.push_back(installs.back() - routines.back());
            Check(Snapshot() == expected, "the installation differs from the routines' result");
            // Overwritten each repetition, so the size printed is the last repetition's backup.
            backupSize = static_cast<std::int64_t>(
                fs::file_size(RunInputs().game + install::BackupFolderName() + "/zaloha.dat"));
            // Runs over the translated folder with its backup already present, and must leave the
            // same bytes as the first install.
            updates.push_back(Install());
            Check(Snapshot() == expected, "the update differs from the routines' result");
            restores.push_back(Restore());
        }
        // Restores the originals in order to measure what the scripts change. The check fails if
        // the scripts leave every file as it was.
        Fresh();
        const std::vector<std::string> original = Snapshot();
        Check(original != expected, "the scripts change nothing");
        std::int64_t changed = 0;
        // Counts positions where bytes differ, plus any difference in length: "abc" against "abd"
        // counts 1, and against "abdx" counts 2.
        for (std::size_t f = 0; f + 1 < original.size(); ++f) {
            const std::size_t common = std::min(original[f].size(), expected[f].size());
            for (std::size_t i = 0; i < common; ++i) {
                changed += original[f][i] != expected[f][i] ? 1 : 0;
            }
            changed += static_cast<std::int64_t>(std::max(original[f].size(), expected[f].size()) -
                                                 common);
        }
        // The size of the original sound.ltx: 100 << 10 = 102400 bytes.
        const auto sound = static_cast<std::int64_t>(original[3].size());
        const double own = Median(routines);
        const double with = Median(installs);
        const double extra = Median(added);
        std::printf(
            "#### %s: vorna.dat and vornam.exe of %lld MiB, %zu block bytes in %zu "
            "records, %zu guarded bytes in %zu records\n\n",
            w_.name, static_cast<long long>(w_.size >> 20), w_.blockBytes, w_.blockCount,
            w_.guardedBytes, w_.guardedCount);
        std::printf("| what | seconds (median of %d) | against the installation's own work |\n",
                    reps);
        std::printf("|---|---:|---|\n");
        std::printf("| routines and copy alone (the installation's own work) | %.4f | |\n", own);
        // The share is extra over own. For example, own 0.2 s and extra 0.04 s print as 20%.
        std::printf(
            "| **install::Install on the original (backup included)** | **%.4f** | "
            "backup adds %.4f s = **%.0f%%** (the median of the differences within a "
            "repetition; target: at most 25%%) |\n",
            with, extra, 100 * extra / own);
        std::printf("| install::Install over the translated folder (update) | %.4f | %.2fx |\n",
                    Median(updates), Median(updates) / own);
        std::printf("| install::Restore | %.4f | %.2fx |\n\n", Median(restores),
                    Median(restores) / own);
        std::printf("| what | bytes |\n|---|---:|\n");
        std::printf("| bytes the installation changes in the three patched files | %lld |\n",
                    static_cast<long long>(changed));
        std::printf("| sound.ltx (kept whole) | %lld |\n", static_cast<long long>(sound));
        // The ratio divides by changed + sound, while the target shown is 2 * changed + sound.
        // With changed = 1000000, the target is 2102400 and the divisor is 1102400.
        std::printf(
            "| **backup file** | **%lld** = %.2fx (bytes changed x 2 + sound.ltx = %lld: "
            "target) |\n\n",
            static_cast<long long>(backupSize),
            static_cast<double>(backupSize) / static_cast<double>(changed + sound),
            static_cast<long long>(2 * changed + sound));
        std::fflush(stdout);
    }

private:
    // Ignores the steps and progress, and turns any notice into an exception that ends the run
    // with exit code 1.
    class Quiet : public install::Observer {
    public:
        void StepStarted(const std::string&) override {}
        void SetProgressMax(std::int32_t) override {}
        void SetProgressPosition(std::int32_t) override {}
        void ShowNotice(const std::string& text) override {
            throw std::runtime_error("unexpected notice: " + text);
        }
    };

    // Throws the message when the condition fails. main catches it, prints it and returns 1.
    static void Check(bool condition, const char* what) {
        if (!condition) {
            throw std::runtime_error(what);
        }
    }

    // The workload is held by value, and root_ is the absolute folder for this workload's files.
    Workload w_;
    std::string root_;
};

}  // namespace

// Hashes the same 256 MiB five times. Each hash is xored into sink, which is printed, so every
// call feeds the output. Five equal values xor to that value itself. As a rate example, 268435456
// bytes in 0.1 s prints 2.68 GB/s.
int HashSpeed() {
    std::string bytes(std::size_t{256} << 20, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = OriginalByte(static_cast<std::int64_t>(i));
    }
    std::vector<double> times;
    std::uint64_t sink = 0;
    for (int r = 0; r < 5; ++r) {
        const auto start = Clock::now();
        sink ^= translation::Xxh64Of(bytes);
        times.push_back(Seconds(Clock::now() - start));
    }
    std::printf("hash of 256 MiB in memory: %.4f s (median of 5) = %.2f GB/s [%016llx]\n",
                Median(times), static_cast<double>(bytes.size()) / Median(times) / 1e9,
                static_cast<unsigned long long>(sink));
    return 0;
}

// Fills the buffer the same way as HashSpeed, so both measures hash equal bytes.
int Sha256Speed() {
    std::string bytes(std::size_t{256} << 20, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = OriginalByte(static_cast<std::int64_t>(i));
    }
    // The code the program chooses on this processor first, then each code forced.
    const translation::Sha256Code chosen = translation::Sha256CodeInUse();
    // The chosen code comes first, so its figures can be set against both forced codes.
    const std::pair<translation::Sha256Code, const char*> codes[] = {
        {chosen, "chosen"},
        {translation::Sha256Code::kShaExtensions, "SHA extensions"},
        {translation::Sha256Code::kPortable, "portable"}};
    for (const auto& [code, name] : codes) {
        // Skips a code the processor cannot run, rather than forcing it.
        if (!translation::Sha256CodeRuns(code)) {
            std::printf("SHA-256 (%s): this processor has none\n", name);
            continue;
        }
        translation::UseSha256Code(code);
        // Wall-clock and processor time: `openssl speed` divides by the user time the process
        // had, which on a busy machine is well under the wall clock.
        std::vector<double> times;
        std::vector<double> processorTimes;
        std::string digest;
        for (int r = 0; r < 5; ++r) {
            const auto start = Clock::now();
            // std::clock counts processor time, not wall time, so the two rates differ when the
            // machine is busy.
            const std::clock_t processorStart = std::clock();
            digest = translation::Sha256HexOf(bytes);
            processorTimes.push_back(static_cast<double>(std::clock() - processorStart) /
                                     CLOCKS_PER_SEC);
            times.push_back(Seconds(Clock::now() - start));
        }
        const double size = static_cast<double>(bytes.size());
        std::printf(
            "SHA-256 (%s) of 256 MiB in memory, medians of 5: %.4f s = %.3f GB/s wall-clock, "
            "%.4f s = %.3f GB/s processor time [%s]\n",
            name, Median(times), size / Median(times) / 1e9, Median(processorTimes),
            size / Median(processorTimes) / 1e9, digest.c_str());
    }
    // Puts back the code chosen for this processor after the forced runs.
    translation::UseSha256Code(chosen);
    return 0;
}

// The two speed modes apply only when they are the sole argument.
int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--hash-speed") {
        return HashSpeed();
    }
    if (argc == 2 && std::string(argv[1]) == "--sha256-speed") {
        return Sha256Speed();
    }
    std::string work = "build-bench/work-backup";
    std::string only;
    int reps = 5;
    // Options are read in pairs, so a last argument without a value is ignored. atoi turns a
    // non-number into 0.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--work") {
            work = argv[i + 1];
        } else if (option == "--reps") {
            reps = std::atoi(argv[i + 1]);
        } else if (option == "--only") {
            only = argv[i + 1];
        } else {
            std::fprintf(stderr, "unknown option %s\n", option.c_str());
            return 2;
        }
    }
    try {
        // Realistic: 16 MiB files, 10000 block records making 1 MiB, and 20000 guarded records
        // making 200000 bytes. Large: 256 MiB files, with record counts and bytes raised to match.
        const Workload kWorkloads[] = {
            {"realistic", 16 << 20, 10000, 1 << 20, 20000, 200000},
            {"large", std::int64_t{256} << 20, 100000, 32 << 20, 80000, 800000},
        };
        for (const Workload& w : kWorkloads) {
            // An empty --only runs both workloads. A name matching neither runs nothing and still
            // returns 0.
            if (only.empty() || only == w.name) {
                // Each workload gets its own folder under the absolute work path, so the two never
                // share files.
                Bench bench(w, fs::absolute(work).string() + "/" + w.name);
                bench.Run(reps);
            }
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "backup_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
