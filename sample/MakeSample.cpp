// Writes a made-up sample for trying the installer: an "int" folder with the three patch scripts,
// the replacement sound file and their kontrola.sha256, a game folder holding the four files they
// change, and the same four files as the installation must leave them. Optionally also a newer
// "int" folder, as a translator's next version would be (other texts, records added and dropped, a
// block made shorter), and the four files as it leaves the original game. Optionally also a
// second, invented release of the game (another vornam.exe build, 512 bytes longer at its start,
// the same vorna.dat, qorgen.dat and sound.ltx): an "int" folder serving both releases (the same
// four scripts, their puvodni.sha256 and the release folder "gog" with its vornam.int and list),
// that release's game folder and the four files as the installation must leave them there.
//
// usage: vorna_make_sample <int folder> <game folder> <expected folder>
//                          [<newer int folder> <newer expected folder>
//                           [<int folder of both releases> <other release's game folder>
//                            <other release's expected folder>]]
//
// No byte comes from any real game: the files are pseudo-random bytes, the texts are invented.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "ChecksumList.h"
#include "OriginalsList.h"
#include "PatchScript.h"
#include "Sha256.h"

namespace {

using Bytes = std::string;

// Deterministic filler: printable ASCII and the upper letters of code page 1250, never a line end
// or Ctrl-Z, so that any run of it can stand in a script's text line.
class Filler {
public:
    explicit Filler(std::uint32_t seed) : state_(seed) {}
    Bytes Make(std::size_t size) {
        Bytes bytes(size, '\0');
        for (char& byte : bytes) {
            state_ = state_ * 1664525u + 1013904223u;
            const std::uint32_t pick = (state_ >> 16) % (95 + 64);
            byte = static_cast<char>(pick < 95 ? 32 + pick : 0xC0 + (pick - 95));
        }
        return bytes;
    }

private:
    std::uint32_t state_;
};

constexpr const char* kLineEnd = "\r\n";

struct Block {
    std::int64_t offset;
    std::vector<Bytes> lines;  // joined by single carriage returns in the file
};

struct Guarded {
    std::int64_t offset;
    Bytes expected;
    Bytes replacement;
};

Bytes Joined(const std::vector<Bytes>& lines) {
    Bytes block;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            block += '\r';
        }
        block += lines[i];
    }
    return block;
}

Bytes BlockScriptText(std::size_t fileSize, const std::vector<Block>& blocks) {
    Bytes script = std::to_string(fileSize) + " bytes" + kLineEnd;
    for (const Block& block : blocks) {
        script += std::to_string(block.offset) + kLineEnd;
        script += std::to_string(Joined(block.lines).size()) + kLineEnd;
        for (const Bytes& line : block.lines) {
            script += line + kLineEnd;
        }
    }
    return script;
}

Bytes GuardedScriptText(std::size_t fileSize, const std::vector<Guarded>& records) {
    Bytes script = std::to_string(fileSize) + kLineEnd;
    for (const Guarded& record : records) {
        char hex[32];
        std::snprintf(hex, sizeof hex, "$%llX", static_cast<unsigned long long>(record.offset));
        script += hex;
        script += kLineEnd;
        script += record.expected + kLineEnd;
        script += record.replacement + kLineEnd;
    }
    return script;
}

Bytes AppliedBlocks(Bytes file, const std::vector<Block>& blocks) {
    for (const Block& block : blocks) {
        const Bytes bytes = Joined(block.lines);
        file.replace(static_cast<std::size_t>(block.offset), bytes.size(), bytes);
    }
    return file;
}

Bytes AppliedGuarded(Bytes file, const std::vector<Guarded>& records) {
    for (const Guarded& record : records) {
        patch::ApplyGuardedRule(file.data() + record.offset, record.expected.data(),
                                record.replacement.data(), record.expected.size());
    }
    return file;
}

// A record expecting what `file` holds at `offset`, to be replaced by `replacement`.
Guarded Expecting(const Bytes& file, std::int64_t offset, const Bytes& replacement) {
    return {offset, file.substr(static_cast<std::size_t>(offset), replacement.size()), replacement};
}

void Write(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

// The four files of an int folder and its kontrola.sha256, as vorna-int make writes them.
void WriteIntFolder(const std::filesystem::path& folder, const Bytes& vornaInt,
                    const Bytes& vornamInt, const Bytes& qorgenInt, const Bytes& soundInt) {
    std::vector<translation::ChecksumLine> lines;
    for (const auto& [name, bytes] :
         {std::pair{"vorna.int", &vornaInt}, std::pair{"vornam.int", &vornamInt},
          std::pair{"qorgen.int", &qorgenInt}, std::pair{"sound.int", &soundInt}}) {
        Write(folder / name, *bytes);
        lines.push_back({translation::Sha256HexOf(*bytes), name});
    }
    Write(folder / translation::kChecksumListName, translation::FormatChecksumList(lines));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 6 && argc != 9) {
        std::cerr << "usage: vorna_make_sample <int folder> <game folder> <expected folder> "
                     "[<newer int folder> <newer expected folder> [<int folder of both releases> "
                     "<other release's game folder> <other release's expected folder>]]\n";
        return 2;
    }
    const std::filesystem::path intFolder = argv[1];
    const std::filesystem::path gameFolder = argv[2];
    const std::filesystem::path expectedFolder = argv[3];
    try {
        for (const auto& folder : {intFolder, gameFolder, expectedFolder}) {
            std::filesystem::create_directories(folder);
        }

        // vorna.dat: the game's texts, overwritten by blocks (one of three lines, one empty).
        const Bytes vornaDat = Filler(1).Make(6000);
        const std::vector<Block> blocks = {
            {100, {"Vitej, poutniku, v udoli Vorny."}},
            {400, {"Prvni radek dopisu", "", "Treti radek dopisu"}},
            {2048, {"Kouzlo ohnive koule"}},
            {5960, {"Posledni slova na konci souboru."}},
        };

        // vornam.exe: the program's menu texts, replaced byte by byte where they are as expected.
        const Bytes vornamExe = Filler(2).Make(8000);
        std::vector<Guarded> vornamRecords = {
            Expecting(vornamExe, 0x100, "Nova hra    "),
            Expecting(vornamExe, 3000, "Nahrat pozici"),
            Expecting(vornamExe, 7988, "Konec hry..."),
        };
        // One record whose expected bytes match only in part: the others stay as they are.
        vornamRecords[1].expected[4] = static_cast<char>(vornamRecords[1].expected[4] ^ 1);

        // qorgen.dat: the dialogues.
        const Bytes qorgenDat = Filler(3).Make(3000);
        const std::vector<Guarded> qorgenRecords = {
            Expecting(qorgenDat, 10, "Kdo jsi, cizinche?"),
            Expecting(qorgenDat, 1500, "Hadanka: co ma zuby, ale nekouse?"),
        };

        const Bytes soundInt = Filler(4).Make(1500);
        const Bytes soundLtx = Filler(5).Make(4000);

        WriteIntFolder(intFolder, BlockScriptText(vornaDat.size(), blocks),
                       GuardedScriptText(vornamExe.size(), vornamRecords),
                       GuardedScriptText(qorgenDat.size(), qorgenRecords), soundInt);

        Write(gameFolder / "vorna.dat", vornaDat);
        Write(gameFolder / "vornam.exe", vornamExe);
        Write(gameFolder / "qorgen.dat", qorgenDat);
        Write(gameFolder / "sound.ltx", soundLtx);

        Write(expectedFolder / "vorna.dat", AppliedBlocks(vornaDat, blocks));
        Write(expectedFolder / "vornam.exe", AppliedGuarded(vornamExe, vornamRecords));
        Write(expectedFolder / "qorgen.dat", AppliedGuarded(qorgenDat, qorgenRecords));
        Write(expectedFolder / "sound.ltx", soundInt);

        if (argc == 9) {
            const std::filesystem::path releasesIntFolder = argv[6];
            const std::filesystem::path otherGameFolder = argv[7];
            const std::filesystem::path otherExpectedFolder = argv[8];
            for (const auto& folder : {releasesIntFolder, releasesIntFolder / "gog",
                                       otherGameFolder, otherExpectedFolder}) {
                std::filesystem::create_directories(folder);
            }
            // The other build: 512 bytes more at its start, the menu texts as far further on.
            const Bytes otherExe = Filler(7).Make(512) + vornamExe;
            std::vector<Guarded> otherRecords = vornamRecords;
            for (Guarded& record : otherRecords) {
                record.offset += 512;
            }
            const Bytes vornaInt = BlockScriptText(vornaDat.size(), blocks);
            const Bytes vornamInt = GuardedScriptText(vornamExe.size(), vornamRecords);
            const Bytes qorgenInt = GuardedScriptText(qorgenDat.size(), qorgenRecords);
            const Bytes otherVornamInt = GuardedScriptText(otherExe.size(), otherRecords);
            std::vector<translation::ChecksumLine> lines;
            const auto add = [&](const std::string& name, const Bytes& bytes) {
                Write(releasesIntFolder / name, bytes);
                lines.push_back({translation::Sha256HexOf(bytes), name});
            };
            add("vorna.int", vornaInt);
            add("vornam.int", vornamInt);
            add("qorgen.int", qorgenInt);
            add("sound.int", soundInt);
            add(translation::kOriginalsListName,
                translation::FormatOriginalsList(
                    {{translation::Sha256HexOf(vornaDat), "vorna.dat"},
                     {translation::Sha256HexOf(vornamExe), "vornam.exe"},
                     {translation::Sha256HexOf(qorgenDat), "qorgen.dat"}},
                    ""));
            const std::string mark = translation::MainFolderMark(lines);
            add(std::string("gog/") + translation::kOriginalsListName,
                translation::FormatOriginalsList(
                    {{translation::Sha256HexOf(otherExe), "vornam.exe"}}, mark));
            add("gog/vornam.int", otherVornamInt);
            Write(releasesIntFolder / translation::kChecksumListName,
                  translation::FormatChecksumList(lines));

            Write(otherGameFolder / "vorna.dat", vornaDat);
            Write(otherGameFolder / "vornam.exe", otherExe);
            Write(otherGameFolder / "qorgen.dat", qorgenDat);
            Write(otherGameFolder / "sound.ltx", soundLtx);

            Write(otherExpectedFolder / "vorna.dat", AppliedBlocks(vornaDat, blocks));
            Write(otherExpectedFolder / "vornam.exe", AppliedGuarded(otherExe, otherRecords));
            Write(otherExpectedFolder / "qorgen.dat", AppliedGuarded(qorgenDat, qorgenRecords));
            Write(otherExpectedFolder / "sound.ltx", soundInt);
        }
        if (argc >= 6) {
            const std::filesystem::path newerIntFolder = argv[4];
            const std::filesystem::path newerExpectedFolder = argv[5];
            for (const auto& folder : {newerIntFolder, newerExpectedFolder}) {
                std::filesystem::create_directories(folder);
            }
            // The bytes the older version changed and this one leaves alone must come back.
            const std::vector<Block> newerBlocks = {
                {100, {"Vitej, poutniku, v krajine Vorny!"}},
                {400, {"Prvni radek"}},
                {2048, {"Kouzlo ohnive koule"}},
                {3500, {"Novy text druhe verze prekladu."}},
            };
            const std::vector<Guarded> newerVornamRecords = {
                Expecting(vornamExe, 0x100, "Nova hra!   "),
                Expecting(vornamExe, 5000, "Ulozit pozici"),
                Expecting(vornamExe, 7988, "Konec hry..."),
            };
            std::vector<Guarded> newerQorgenRecords = qorgenRecords;
            newerQorgenRecords.push_back(Expecting(qorgenDat, 2500, "Sbohem, poutniku."));
            const Bytes newerSoundInt = Filler(6).Make(1700);

            WriteIntFolder(newerIntFolder, BlockScriptText(vornaDat.size(), newerBlocks),
                           GuardedScriptText(vornamExe.size(), newerVornamRecords),
                           GuardedScriptText(qorgenDat.size(), newerQorgenRecords), newerSoundInt);

            Write(newerExpectedFolder / "vorna.dat", AppliedBlocks(vornaDat, newerBlocks));
            Write(newerExpectedFolder / "vornam.exe",
                  AppliedGuarded(vornamExe, newerVornamRecords));
            Write(newerExpectedFolder / "qorgen.dat",
                  AppliedGuarded(qorgenDat, newerQorgenRecords));
            Write(newerExpectedFolder / "sound.ltx", newerSoundInt);
        }
    } catch (const std::exception& error) {
        std::cerr << "vorna_make_sample: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
