/*
 * Builds the test game on disk. The constructor writes four original files from seeded letters and
 * then two editions of patch scripts generated from the range tables below. It then works out each
 * edition's expected files by applying the reference routines to a fresh copy. MakeGame copies the
 * originals into an emptied folder, and Scripts and FoldersFor point a run at one edition's script
 * folder. ReadGameFiles and DescribeDifference compare a folder's four files with an expected set.
 */
#include "GameCase.h"

#include <filesystem>

#include "RecordingReporter.h"
#include "ReferencePatch.h"

namespace fs = std::filesystem;

namespace {

// A block record writes `length` new letters at `offset`, and its length also gets its own script
// line.
struct Block {
    std::int64_t offset;
    std::size_t length;
};

// A guarded record covers a range inside the original file; its old bytes are written into the
// script before the new ones.
struct Guarded {
    std::int64_t offset;
    std::size_t length;
};

// vorna.dat grows: edition 1 past its end by a little, edition 2 by more and with a gap.
constexpr std::size_t kVornaSize = 4000;
// Edition 1 ends at 3990 + 20 = 4010, ten bytes past the 4000-byte file. Edition 2 reaches 3980 +
// 150 = 4130, then skips to 4200 and ends at 4210.
constexpr Block kBlocks1[] = {{100, 50}, {1000, 80}, {3990, 20}};
constexpr Block kBlocks2[] = {{100, 50}, {1000, 40}, {2000, 60}, {3980, 150}, {4200, 10}};
constexpr std::size_t kVornamSize = 3000;
constexpr Guarded kVornam1[] = {{200, 10}, {500, 20}};
// The last range ends at 2990 + 10 = 3000, exactly the file's end, so the substr in
// GuardedScriptText stays in range.
constexpr Guarded kVornam2[] = {{200, 10}, {500, 20}, {700, 15}, {2990, 10}};
constexpr std::size_t kQorgenSize = 2000;
constexpr Guarded kQorgen1[] = {{50, 5}};
constexpr Guarded kQorgen2[] = {{50, 5}, {1500, 8}};

// Writes the size line, then offset, length and the letters for each record, each on its own CRLF
// line. Record i uses seed + i, and each edition has its own base seed, so shared ranges still get
// different bytes.
std::string BlockScriptText(std::size_t size, const Block* blocks, std::size_t count,
                            unsigned seed) {
    std::string script = std::to_string(size) + "\r\n";
    for (std::size_t i = 0; i < count; ++i) {
        script += std::to_string(blocks[i].offset) + "\r\n" + std::to_string(blocks[i].length) +
                  "\r\n" + Letters(blocks[i].length, seed + static_cast<unsigned>(i)) + "\r\n";
    }
    return script;
}

// There is no length line; the old slice and its same-length replacement carry the length. The
// size line is the original file's size.
std::string GuardedScriptText(const std::string& original, const Guarded* records,
                              std::size_t count, unsigned seed) {
    std::string script = std::to_string(original.size()) + "\r\n";
    for (std::size_t i = 0; i < count; ++i) {
        const auto at = static_cast<std::size_t>(records[i].offset);
        script += std::to_string(records[i].offset) + "\r\n" +
                  original.substr(at, records[i].length) + "\r\n" +
                  Letters(records[i].length, seed + static_cast<unsigned>(i)) + "\r\n";
    }
    return script;
}

template <std::size_t N>
constexpr std::size_t Count(const Block (&)[N]) {
    return N;
}
template <std::size_t N>
constexpr std::size_t Count(const Guarded (&)[N]) {
    return N;
}

}  // namespace

std::string Letters(std::size_t count, unsigned seed) {
    std::string bytes(count, ' ');
    // The seed is mixed by one multiplication plus one before the linear congruential steps, and
    // unsigned arithmetic wraps, so the overflow is defined. Bits from 16 up, taken modulo 26,
    // pick a letter from a to z.
    unsigned state = seed * 2654435761u + 1;
    for (char& c : bytes) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>('a' + (state >> 16) % 26);
    }
    return bytes;
}

GameCase::GameCase() {
    original_["vorna.dat"] = Letters(kVornaSize, 1);
    original_["vornam.exe"] = Letters(kVornamSize, 2);
    original_["qorgen.dat"] = Letters(kQorgenSize, 3);
    original_["sound.ltx"] = "zvuky hry\r\n" + Letters(200, 4);
    for (const auto& [name, bytes] : original_) {
        root_.Write("original/" + name, *bytes);
    }

    // References into the std::map stay valid while the scripts are built from them.
    const std::string& vornam = *original_["vornam.exe"];
    const std::string& qorgen = *original_["qorgen.dat"];
    root_.Write("int1/vorna.int", BlockScriptText(kVornaSize, kBlocks1, Count(kBlocks1), 10));
    root_.Write("int1/vornam.int", GuardedScriptText(vornam, kVornam1, Count(kVornam1), 20));
    root_.Write("int1/qorgen.int", GuardedScriptText(qorgen, kQorgen1, Count(kQorgen1), 30));
    root_.Write("int1/sound.int", "preklad zvuku 1\r\n");
    root_.Write("int2/vorna.int", BlockScriptText(kVornaSize, kBlocks2, Count(kBlocks2), 40));
    root_.Write("int2/vornam.int", GuardedScriptText(vornam, kVornam2, Count(kVornam2), 50));
    root_.Write("int2/qorgen.int", GuardedScriptText(qorgen, kQorgen2, Count(kQorgen2), 60));
    root_.Write("int2/sound.int", "preklad zvuku 2, delsi\r\n");

    // Runs last, once every script file exists, because Reference reads them from disk.
    first_ = Reference(1, "reference1");
    second_ = Reference(2, "reference2");
}

GameFiles GameCase::Reference(int edition, const std::string& name) const {
    const std::string game = MakeGame(name);
    const std::string scripts = Scripts(edition);
    RecordingReporter reporter;
    reference::ApplyBlockPatch(game + "vorna.dat", scripts + "vorna.int", reporter);
    reference::ApplyGuardedPatch(game + "vornam.exe", scripts + "vornam.int", reporter);
    reference::ApplyGuardedPatch(game + "qorgen.dat", scripts + "qorgen.int", reporter);
    // Removed first: MinGW's copy_file does not overwrite even when told to.
    fs::remove(game + "sound.ltx");
    fs::copy_file(scripts + "sound.int", game + "sound.ltx");
    return ReadGameFiles(game);
}

// Removes any earlier folder of that name first, so each call starts from exact originals; the
// result ends in a separator for appending file names.
std::string GameCase::MakeGame(const std::string& name, bool withSound) const {
    const fs::path folder = root_.Path() / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const char* file : kGameFileNames) {
        if (withSound || std::string(file) != "sound.ltx") {
            fs::copy_file(root_.Path() / "original" / file, folder / file);
        }
    }
    return folder.string() + static_cast<char>(fs::path::preferred_separator);
}

std::string GameCase::Scripts(int edition) const {
    return root_.Folder() + "int" + std::to_string(edition) +
           static_cast<char>(fs::path::preferred_separator);
}

install::RunInputs GameCase::FoldersFor(const std::string& game, int edition) const {
    install::RunInputs folders;
    folders.game = game;
    folders.scripts = Scripts(edition);
    return folders;
}

// A missing file becomes nullopt, so comparing two maps also catches a deleted file.
GameFiles ReadGameFiles(const std::string& gameFolder) {
    GameFiles files;
    for (const char* name : kGameFileNames) {
        const std::string path = gameFolder + name;
        files[name] =
            fs::exists(path) ? std::optional<std::string>(ReadFileBytes(path)) : std::nullopt;
    }
    return files;
}

// Only names in expected are checked. When sizes are equal but the bytes differ, some index must
// differ, so the scan stops inside both strings.
std::string DescribeDifference(const GameFiles& actual, const GameFiles& expected) {
    std::string text;
    for (const auto& [name, bytes] : expected) {
        const auto found = actual.find(name);
        const std::optional<std::string> got = found == actual.end() ? std::nullopt : found->second;
        if (got == bytes) {
            continue;
        }
        const auto describe = [](const std::optional<std::string>& b) {
            return b ? std::to_string(b->size()) + " bytes" : std::string("missing");
        };
        text += name + ": " + describe(got) + ", expected " + describe(bytes);
        if (got && bytes && got->size() == bytes->size()) {
            std::size_t at = 0;
            while ((*got)[at] == (*bytes)[at]) {
                ++at;
            }
            text += ", first difference at " + std::to_string(at);
        }
        text += "; ";
    }
    return text;
}
