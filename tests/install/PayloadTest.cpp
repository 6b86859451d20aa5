// The translation a one-file installer carries after its program: found where the program's
// image ends, read back whole or refused as a damaged download, and installed as the int folder
// would install it. The programs here are this test's own executable, copied: a real ELF or PE
// file of the system the test runs on.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ChecksumList.h"
#include "GameCase.h"
#include "InOutError.h"
#include "Installer.h"
#include "Os.h"
#include "Payload.h"
#include "Sha256.h"
#include "Steps.h"
#include "TempFolder.h"
#include "TranslationFiles.h"
#include "UninstallerCopy.h"
#include "Xxh64.h"

namespace {

// Reads each step's script in the order Steps() gives. The folder string must already end with a
// separator, because the names are appended to it directly.
std::vector<translation::PayloadFile> FilesOf(const std::string& scriptsFolder) {
    std::vector<translation::PayloadFile> files;
    for (const translation::Step& step : translation::Steps()) {
        files.push_back({step.script, ReadFileBytes(scriptsFolder + step.script)});
    }
    return files;
}

// Returns no layout when the file is not taken for a program, as the cases below require.
std::optional<translation::ProgramLayout> LayoutOf(const std::string& path) {
    const os::File file = os::File::Open(path, os::File::Access::ReadShared);
    return translation::LayoutOfProgram(file);
}

// Passes only when `read` throws EInOutError with kDamagedInstaller. A normal return or another
// code is a failure, and an exception of another type leaves the lambda and fails the test.
void ExpectDamaged(const std::function<void()>& read, const std::string& what) {
    try {
        read();
        ADD_FAILURE() << what << ": read as whole";
    } catch (const EInOutError& error) {
        EXPECT_EQ(error.Code(), EInOutError::kDamagedInstaller) << what << ": " << error.what();
    }
}

// A copy of this test's own program, with `tail` appended.
std::string CopyOfThisProgram(const TempFolder& folder, const std::string& name,
                              const std::string& tail = {}) {
    // The executable's bytes followed by `tail`, written under `name`; the returned path is the
    // one folder.Write gives.
    return folder.Write(name, ReadFileBytes(os::ExecutablePath()) + tail);
}

TEST(ProgramImage, ARealProgramEndsWhereItsFileEndsAndACutOneDoesNot) {
    const std::optional<translation::ProgramLayout> self = LayoutOf(os::ExecutablePath());
    ASSERT_TRUE(self.has_value());
    // The test's executable carries nothing after its image, so the image ends where the file does
    // and no payload is seen.
    EXPECT_EQ(self->imageEnd, self->fileSize);
    EXPECT_FALSE(self->HasPayload());

    TempFolder folder;
    const std::string bytes = ReadFileBytes(os::ExecutablePath());
    const std::string half = folder.Write("half", bytes.substr(0, bytes.size() / 2));
    const std::optional<translation::ProgramLayout> cut = LayoutOf(half);
    ASSERT_TRUE(cut.has_value());
    // The half copy keeps the headers, so the same image end is still read from them; only the
    // smaller file size shows the cut.
    EXPECT_EQ(cut->imageEnd, self->imageEnd);
    EXPECT_LT(cut->fileSize, cut->imageEnd);
}

TEST(ProgramImage, WhatIsNoProgramIsToldSo) {
    const std::string self = ReadFileBytes(os::ExecutablePath());
    // A PE's signature, or an ELF's byte order, spoilt.
    std::string spoilt = self.substr(0, 4096);
    const bool pe = self.rfind("MZ", 0) == 0;
    // For a PE, the little-endian offset at 0x3C gives the place of the "PE\0\0" signature, and
    // its first byte is spoilt. For an ELF, byte 5 is the byte-order field, which XOR with 0x7F
    // takes out of its two valid values.
    spoilt[pe ? static_cast<unsigned char>(self[0x3C]) | static_cast<unsigned char>(self[0x3D]) << 8
              : 5] ^= 0x7F;
    std::string farHeader = std::string("MZ") + std::string(62, '\0');
    // An offset of 0x7F points past the end of this 64-byte file.
    farHeader[0x3C] = '\x7F';  // the PE header beyond the file
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"text", std::string(4096, 'x')},
        {"a bare MZ", std::string("MZ") + std::string(200, '\0')},
        {"a PE header past the end", farHeader},
        {"a header of 4 bytes",
         "\x7F"
         "ELF"},
        {"spoilt", spoilt},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        const std::string path = folder.Write("case", c.bytes);
        // Each case must be refused twice over: LayoutOf gives no layout, and ReadProgramPayload
        // reports a damaged installer instead of a program without a payload.
        EXPECT_FALSE(LayoutOf(path).has_value()) << c.what;
        ExpectDamaged([&] { translation::ReadProgramPayload(path); }, c.what);
    }
}

TEST(Payload, ReadsBackWhatWasWritten) {
    GameCase game;
    const std::vector<translation::PayloadFile> files = FilesOf(game.Scripts(1));
    // The same program size is passed to encoding and to decoding; it is the offset the payload
    // records as its start.
    const translation::Payload payload =
        translation::DecodePayload(translation::EncodePayload(files, 12345), 12345);
    EXPECT_EQ(payload.programSize, 12345);
    // Version 2 is what EncodePayload writes; the first version is covered by the handmade test
    // below.
    EXPECT_EQ(payload.version, 2);
    ASSERT_EQ(payload.files.size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(payload.files[i].name, files[i].name);
        EXPECT_EQ(payload.files[i].bytes, files[i].bytes) << files[i].name;
    }
    ASSERT_NE(payload.Find("sound.int"), nullptr);
    EXPECT_EQ(payload.Find("sound.int")->bytes, files.back().bytes);
    // Find matches names exactly, so the upper-case name is not found.
    EXPECT_EQ(payload.Find("SOUND.INT"), nullptr);
}

TEST(Payload, EveryCutAndEveryChangedByteIsADamagedPayload) {
    const std::vector<translation::PayloadFile> files = {{"vorna.int", "100\r\n0\r\n1\r\nA"},
                                                         {"vornam.int", "10\r\n"},
                                                         {"qorgen.int", ""},
                                                         {"sound.int", "zvuk"}};
    const std::string bytes = translation::EncodePayload(files, 4096);
    // Every proper prefix, from zero bytes to one byte short, must be refused.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        ExpectDamaged([&] { translation::DecodePayload(bytes.substr(0, length), 4096); },
                      "cut to " + std::to_string(length));
    }
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        // Both the lowest and the highest bit of each byte are flipped in turn, which covers the
        // marks, counts, lengths, contents and trailer alike.
        for (const unsigned char flip : {0x01, 0x80}) {
            std::string changed = bytes;
            changed[at] = static_cast<char>(changed[at] ^ flip);
            ExpectDamaged([&] { translation::DecodePayload(changed, 4096); },
                          "byte " + std::to_string(at) + " changed");
        }
    }
    // The payload records 4096 as its start, so finding it at 4097 counts as damage.
    ExpectDamaged([&] { translation::DecodePayload(bytes, 4097); }, "found elsewhere in the file");
    // A byte after the end mark is refused, so the payload must be the last thing in what is
    // decoded.
    ExpectDamaged([&] { translation::DecodePayload(bytes + "x", 4096); }, "a byte after it");
    // Three of the four files, or one named otherwise, is no translation of this installer.
    ExpectDamaged(
        [&] {
            // Encoding three scripts succeeds; only decoding judges the set of files.
            translation::DecodePayload(
                translation::EncodePayload({files.begin(), files.begin() + 3}, 4096), 4096);
        },
        "a file left out");
}

TEST(ProgramPayload, IsReadFromTheProgramFileAndADamagedOneIsRefused) {
    GameCase game;
    TempFolder folder;
    const std::string plain = CopyOfThisProgram(folder, "plain");
    // A plain copy gives an empty optional rather than an error: a program with nothing after its
    // image.
    EXPECT_FALSE(translation::ReadProgramPayload(plain).has_value());

    // For this executable the file size equals the image end (see the first test), which is where
    // the payload begins.
    const std::int64_t programSize = LayoutOf(plain)->fileSize;
    const std::vector<translation::PayloadFile> files = FilesOf(game.Scripts(1));
    const std::string payload = translation::EncodePayload(files, programSize);
    const std::string packed = CopyOfThisProgram(folder, "packed", payload);
    const std::optional<translation::Payload> read = translation::ReadProgramPayload(packed);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->programSize, programSize);
    ASSERT_EQ(read->files.size(), 4u);
    EXPECT_EQ(read->files[0].bytes, files[0].bytes);

    const std::string whole = ReadFileBytes(packed);
    const auto end = static_cast<std::int64_t>(whole.size());
    struct Damage {
        const char* what;
        std::int64_t size;  // the file cut to this size
        // -1 leaves every byte as it is.
        std::int64_t changedAt;
    } damages[] = {
        {"cut by its last byte", end - 1, -1},
        {"cut in the middle of the payload",
         programSize + static_cast<std::int64_t>(payload.size()) / 2, -1},
        {"cut after the payload's first byte", programSize + 1, -1},
        {"cut into the program", end / 2, -1},
        {"a byte of a script changed", end, end - 60},
    };
    for (const Damage& damage : damages) {
        // Each damage starts from the whole packed file, cut to its size; a changed byte flips bit
        // 0x20.
        std::string bytes = whole.substr(0, static_cast<std::size_t>(damage.size));
        if (damage.changedAt >= 0) {
            bytes[static_cast<std::size_t>(damage.changedAt)] ^= 0x20;
        }
        const std::string path = folder.Write("damaged", bytes);
        ExpectDamaged([&] { translation::ReadProgramPayload(path); }, damage.what);
    }
    // Something else appended to the program is not taken for a program without a translation.
    const std::string other = CopyOfThisProgram(folder, "other", "not a payload at all");
    // Bytes after the image without the payload's format are refused as damaged, not taken for a
    // program that carries no payload.
    ExpectDamaged([&] { translation::ReadProgramPayload(other); }, "other bytes appended");
}

// A signed Windows program as signing tools make it: a small PE32 image (headers and one section,
// 0x200 bytes each), then what followed it (`tail`), zeros up to a multiple of 8 bytes, and the
// certificate table that the optional header's security directory names.
constexpr std::size_t kPeHeader = 0x40;
// The optional header follows the 4-byte signature and the 20-byte COFF header.
constexpr std::size_t kOptionalHeader = kPeHeader + 24;
// In a PE32 optional header the data directories start at byte 96, and the security directory is
// the fifth of them (index 4, 8 bytes each): 0x40 + 24 + 96 + 32 = 0xD8.
constexpr std::size_t kSecurityDirectory = kOptionalHeader + 96 + 4 * 8;

// Writes `width` bytes, lowest first, over bytes already in place; `at + width` must lie within
// the string.
void PutLittleEndian(std::string& bytes, std::size_t at, std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i) & 0xFF);
    }
}

std::string PeProgram() {
    // 0x200 bytes of headers followed by one 0x200-byte section, so the image ends at 0x400.
    std::string bytes(0x400, '\0');
    bytes.replace(0, 2, "MZ");
    PutLittleEndian(bytes, 0x3C, kPeHeader, 4);
    bytes.replace(kPeHeader, 4, std::string("PE\0\0", 4));
    PutLittleEndian(bytes, kPeHeader + 4, 0x14C, 2);      // i386
    PutLittleEndian(bytes, kPeHeader + 6, 1, 2);          // one section
    // SizeOfOptionalHeader: 96 fixed bytes plus 16 directories of 8 bytes, giving 224.
    PutLittleEndian(bytes, kPeHeader + 20, 96 + 128, 2);  // the optional header, 16 directories
    // The executable-image and 32-bit-machine characteristics flags.
    PutLittleEndian(bytes, kPeHeader + 22, 0x102, 2);     // an executable for 32 bits
    // The PE32 optional header magic.
    PutLittleEndian(bytes, kOptionalHeader, 0x10B, 2);
    PutLittleEndian(bytes, kOptionalHeader + 60, 0x200, 4);  // the headers' size
    // NumberOfRvaAndSizes: all 16 directory slots are present, the security one among them.
    PutLittleEndian(bytes, kOptionalHeader + 92, 16, 4);
    // The section table follows the optional header, at 0x40 + 24 + 224 = 0x138.
    const std::size_t section = kOptionalHeader + 96 + 128;
    bytes.replace(section, 5, ".text");
    PutLittleEndian(bytes, section + 16, 0x200, 4);  // its size in the file
    PutLittleEndian(bytes, section + 20, 0x200, 4);  // and where it starts
    return bytes;
}

std::string Signed(std::string file) {
    // Pads with zeros to a multiple of 8, so the table starts 8-aligned. A 0x400 program needs no
    // padding, its table sits at 0x400 and the whole file is 0x998 bytes.
    file.resize((file.size() + 7) / 8 * 8, '\0');
    std::string table(0x598, 'c');
    // The certificate entry's dwLength covers the whole table; the rest of the table is filler.
    PutLittleEndian(table, 0, table.size(), 4);
    PutLittleEndian(table, 4, 0x200, 2);  // WIN_CERT_REVISION_2_0
    PutLittleEndian(table, 6, 2, 2);      // WIN_CERT_TYPE_PKCS_SIGNED_DATA
    // For the security directory the first field is a file offset, not an RVA: the table starts
    // where the padded file ends.
    PutLittleEndian(file, kSecurityDirectory, file.size(), 4);
    PutLittleEndian(file, kSecurityDirectory + 4, table.size(), 4);
    return file + table;
}

TEST(ProgramPayload, IsFoundBeforeTheSignatureOfASignedProgram) {
    TempFolder folder;
    const std::string program = PeProgram();
    const std::string plain = folder.Write("plain.exe", program);
    ASSERT_TRUE(LayoutOf(plain).has_value());
    EXPECT_FALSE(LayoutOf(plain)->HasPayload());

    const std::string signedPlain = folder.Write("signed.exe", Signed(program));
    const std::optional<translation::ProgramLayout> layout = LayoutOf(signedPlain);
    ASSERT_TRUE(layout.has_value());
    // Both ends are 0x400: the table follows the image directly, with nothing between them to read
    // as a payload.
    EXPECT_EQ(layout->imageEnd, 0x400);
    EXPECT_EQ(layout->tailEnd, 0x400);
    EXPECT_TRUE(layout->IsSigned());
    EXPECT_FALSE(layout->HasPayload());
    EXPECT_FALSE(translation::ReadProgramPayload(signedPlain).has_value());

    // Payloads of every length modulo 8, so that the signature's alignment takes 0 to 7 zeros.
    for (std::size_t extra = 0; extra < 8; ++extra) {
        const std::vector<translation::PayloadFile> files = {{"vorna.int", std::string(extra, 'v')},
                                                             {"vornam.int", "10\r\n"},
                                                             {"qorgen.int", ""},
                                                             {"sound.int", "zvuk"}};
        // The payload records 0x400, the end of the image, as its start; Signed then pads program
        // and payload together before the table.
        const std::string payload = translation::EncodePayload(files, 0x400);
        const std::string whole = Signed(program + payload);
        const std::string path = folder.Write("packed.exe", whole);
        const std::optional<translation::Payload> read = translation::ReadProgramPayload(path);
        ASSERT_TRUE(read.has_value()) << extra;
        EXPECT_EQ(read->programSize, 0x400);
        EXPECT_EQ(read->files[0].bytes, files[0].bytes);
        EXPECT_TRUE(LayoutOf(path)->IsSigned());

        // The uninstaller's copy, the program up to its payload, names a table past its end.
        const std::string copy = folder.Write("copy.exe", whole.substr(0, 0x400));
        EXPECT_FALSE(translation::ReadProgramPayload(copy).has_value()) << extra;
        // That stale directory does not make the copy count as signed, and the copy reads as a
        // plain program without a payload.
        EXPECT_FALSE(LayoutOf(copy)->IsSigned());

        // The program is 0x400 bytes, already a multiple of 8, so the table starts after the
        // payload rounded up to 8. For example, a 101-byte payload puts it at 0x400 + 104.
        const std::size_t table = program.size() + (payload.size() + 7) / 8 * 8;
        struct Damage {
            const char* what;
            std::size_t size;  // the file cut to this size
            // 0 means no byte is changed; no case changes byte 0.
            std::size_t changedAt;
        } damages[] = {
            {"cut in the signature", table + 100, 0},
            {"cut by the signature's last byte", whole.size() - 1, 0},
            {"cut in the payload", program.size() + payload.size() / 2, 0},
            {"a byte of the payload changed", whole.size(), program.size() + 30},
        };
        for (const Damage& damage : damages) {
            std::string bytes = whole.substr(0, damage.size);
            // A cut file is only cut; the whole-size case flips bit 0x20 of a payload byte 30
            // bytes after the program.
            if (damage.changedAt != 0) {
                bytes[damage.changedAt] ^= 0x20;
            }
            const std::string damaged = folder.Write("damaged.exe", bytes);
            // Appended piecewise: GCC 12 at -O3 warns falsely of "const char*" + std::string.
            std::string what = damage.what;
            what += ", alignment ";
            what += std::to_string(extra);
            ExpectDamaged([&] { translation::ReadProgramPayload(damaged); }, what);
        }
    }

    // A payload packed after the signature: the table does not end the file, so it counts in
    // the image, and the payload after it is read as from any program.
    const std::string signedProgram = Signed(program);
    // The payload's start is recorded after the table, so that is where it must be found.
    const auto signedSize = static_cast<std::int64_t>(signedProgram.size());
    const std::vector<translation::PayloadFile> files = {
        {"vorna.int", "v"}, {"vornam.int", ""}, {"qorgen.int", ""}, {"sound.int", ""}};
    const std::string after =
        folder.Write("after.exe", signedProgram + translation::EncodePayload(files, signedSize));
    const std::optional<translation::Payload> read = translation::ReadProgramPayload(after);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->programSize, signedSize);
    // The table is no longer at the end of the file, so it is not taken for a signature but counts
    // as part of the image before the payload.
    EXPECT_FALSE(LayoutOf(after)->IsSigned());
}

// The run of a program that carries edition 1, with an int folder of edition 2 beside it.
TEST(ProgramPayload, InstallsWhatTheIntFolderWouldAndTheUninstallerIsTheProgramAlone) {
    GameCase game;
    TempFolder folder;
    const std::string plain = CopyOfThisProgram(folder, "plain");
    const std::int64_t programSize = LayoutOf(plain)->fileSize;
    const auto packedWith = [&](int edition) {
        const std::string packed = CopyOfThisProgram(
            folder, "packed" + std::to_string(edition),
            translation::EncodePayload(FilesOf(game.Scripts(edition)), programSize));
        return std::make_shared<const translation::Payload>(
            *translation::ReadProgramPayload(packed));
    };
    const std::string gameFolder = game.MakeGame("game");
    install::RunInputs folders = game.FoldersFor(gameFolder, 2);
    // The payload read from the packed program goes in beside an int folder of edition 2; the
    // files must come out as edition 1, so the carried payload takes precedence over the folder.
    folders.payload = packedWith(1);
    folders.program = folder.File("packed1");
    RecordingObserver observer;
    install::Install(folders, observer);
    EXPECT_EQ(ReadGameFiles(gameFolder), game.Translated(1))
        << DescribeDifference(ReadGameFiles(gameFolder), game.Translated(1));
    // The uninstaller copy lies in the backup folder under the name UninstallerName derives from
    // the running program's path.
    const std::string uninstaller = gameFolder + "cestina-zaloha" + os::PathSeparator() +
                                    install::UninstallerName(folders.program);
    // Its bytes are the plain copy's bytes, so only the program part of the packed file is kept,
    // without the payload.
    EXPECT_EQ(ReadFileBytes(uninstaller), ReadFileBytes(plain));

    // An update by the same program carrying edition 2 finds its uninstaller in place: the
    // copy is compared by the program's part, so a read-only one is never written again.
    MakeReadOnly(uninstaller);
    folders.payload = packedWith(2);
    folders.program = folder.File("packed2");
    install::Install(folders, observer);
    EXPECT_EQ(ReadGameFiles(gameFolder), game.Translated(2))
        << DescribeDifference(ReadGameFiles(gameFolder), game.Translated(2));
    // Every inspected file must also be seen as translated once the update is done.
    for (const install::FileStatus& status : install::InspectFolder(folders)) {
        EXPECT_EQ(status.state, install::FileState::Translated) << status.name;
    }

    // Restore must report Restored and bring back the original files, with the uninstaller taken
    // from the one-file program.
    EXPECT_EQ(install::Restore(gameFolder, observer), install::RestoreOutcome::Restored);
    EXPECT_EQ(ReadGameFiles(gameFolder), game.Original());
}

}  // namespace

namespace {

// This overload appends to the end, while the earlier one writes over bytes at an offset; they
// differ by parameter count.
void PutLittleEndian(std::string& out, std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i) {
        out += static_cast<char>(value >> (8 * i) & 0xFF);
    }
}

// The same four scripts as in the damage test, in step order.
const std::vector<translation::PayloadFile> kScripts = {{"vorna.int", "100\r\n0\r\n1\r\nA"},
                                                        {"vornam.int", "10\r\n"},
                                                        {"qorgen.int", ""},
                                                        {"sound.int", "zvuk"}};

// A payload written byte by byte as the format says, with its start mark.
std::string Handmade(const std::string& mark, const std::vector<translation::PayloadFile>& files,
                     std::uint64_t start) {
    // The layout is the 8-byte mark, a 4-byte count, then for each file a 1-byte name length, the
    // name and an 8-byte size, then all the contents in the same order.
    std::string bytes = mark;
    PutLittleEndian(bytes, files.size(), 4);
    for (const translation::PayloadFile& file : files) {
        PutLittleEndian(bytes, file.name.size(), 1);
        bytes += file.name;
        PutLittleEndian(bytes, file.bytes.size(), 8);
    }
    for (const translation::PayloadFile& file : files) {
        bytes += file.bytes;
    }
    // XXH64 of everything before it, mark included, then the start offset and the end mark: a
    // 24-byte trailer.
    PutLittleEndian(bytes, translation::Xxh64Of(bytes), 8);
    PutLittleEndian(bytes, start, 8);
    return bytes + "VORNAEND";
}

// A payload of the first version, as installers already shipped carry it.
TEST(Payload, TheFirstVersionAsShippedIsStillRead) {
    const std::string bytes = Handmade("VORNAINT", kScripts, 4096);
    // The encoder's first version must match the handmade bytes exactly, and decoding must report
    // version 1.
    EXPECT_EQ(translation::EncodePayloadVersion1(kScripts, 4096), bytes);
    const translation::Payload payload = translation::DecodePayload(bytes, 4096);
    EXPECT_EQ(payload.version, 1);
    ASSERT_EQ(payload.files.size(), 4u);
    for (std::size_t i = 0; i < kScripts.size(); ++i) {
        EXPECT_EQ(payload.files[i].name, kScripts[i].name);
        EXPECT_EQ(payload.files[i].bytes, kScripts[i].bytes);
    }
}

TEST(Payload, CarriesTheListsAndTheReleaseFoldersScriptsAfterTheFour) {
    std::vector<translation::PayloadFile> files = {{"gog/vornam.int", "jiny skript"},
                                                   {"puvodni.sha256", "seznam"},
                                                   {"kontrola.sha256", "kontrola"},
                                                   {"gog/puvodni.sha256", "seznam gog"}};
    // The four scripts go after the first extra file, so the order given to the encoder is mixed.
    files.insert(files.begin() + 1, kScripts.begin(), kScripts.end());
    const std::string bytes = translation::EncodePayload(files, 4096);
    EXPECT_EQ(bytes.substr(0, 8), "VORNAIN2");
    const translation::Payload payload = translation::DecodePayload(bytes, 4096);
    EXPECT_EQ(payload.version, 2);
    std::vector<std::string> names;
    for (const translation::PayloadFile& file : payload.files) {
        names.push_back(file.name);
    }
    // The four scripts come back first in step order, then the other files in byte order of their
    // names, whatever order they were given in.
    EXPECT_EQ(names, (std::vector<std::string>{"vorna.int", "vornam.int", "qorgen.int", "sound.int",
                                               "gog/puvodni.sha256", "gog/vornam.int",
                                               "kontrola.sha256", "puvodni.sha256"}));
    ASSERT_NE(payload.Find("gog/vornam.int"), nullptr);
    EXPECT_EQ(payload.Find("gog/vornam.int")->bytes, "jiny skript");

    // Every cut and every changed byte of it is a damaged payload too.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        ExpectDamaged([&] { translation::DecodePayload(bytes.substr(0, length), 4096); },
                      "cut to " + std::to_string(length));
    }
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        std::string changed = bytes;
        changed[at] = static_cast<char>(changed[at] ^ 0x01);
        ExpectDamaged([&] { translation::DecodePayload(changed, 4096); },
                      "byte " + std::to_string(at) + " changed");
    }
}

TEST(Payload, RefusesWhatNoIntFolderHolds) {
    struct Case {
        const char* what;
        std::vector<translation::PayloadFile> further;
    } cases[] = {
        {"a name leaving the folder", {{"../vornam.int", "x"}}},
        {"two levels", {{"gog/a/vornam.int", "x"}}},
        {"a release folder in capitals", {{"GOG/vornam.int", "x"}}},
        {"a backslash", {{"gog\\vornam.int", "x"}}},
        {"a drive", {{"c:vornam.int", "x"}}},
        {"an absolute path", {{"/etc/passwd", "x"}}},
        {"a script again, in capitals", {{"VORNA.INT", "x"}}},
        {"one name twice", {{"gog/vornam.int", "x"}, {"gog/VORNAM.INT", "y"}}},
        {"an empty name", {{"", "x"}}},
    };
    for (const Case& c : cases) {
        std::vector<translation::PayloadFile> files = kScripts;
        // Each case adds its files after the four scripts, and the result is encoded and then
        // decoded; the lambda covers both steps, and the damaged-installer error is expected from
        // one of them.
        files.insert(files.end(), c.further.begin(), c.further.end());
        ExpectDamaged(
            [&] { translation::DecodePayload(translation::EncodePayload(files, 4096), 4096); },
            c.what);
    }
    // A script missing is refused in either version, whatever else is carried.
    std::vector<translation::PayloadFile> three(kScripts.begin() + 1, kScripts.end());
    three.push_back({"puvodni.sha256", "seznam"});
    // vorna.int is left out, so the carried list does not stand in for a missing script.
    ExpectDamaged(
        [&] { translation::DecodePayload(translation::EncodePayload(three, 4096), 4096); },
        "vorna.int missing");
    // The first version carries the four scripts and nothing else.
    std::vector<translation::PayloadFile> five = kScripts;
    five.push_back({"puvodni.sha256", "seznam"});
    ExpectDamaged([&] { translation::DecodePayload(Handmade("VORNAINT", five, 4096), 4096); },
                  "five files in the first version");
    // The same five files under the version 2 mark are read, so the mark alone decides whether
    // extra files are allowed.
    EXPECT_EQ(translation::DecodePayload(Handmade("VORNAIN2", five, 4096), 4096).files.size(), 5u);
}

// What the later choice of scripts reads beside the four: the same files from an int folder and
// from the payload packed from it.
TEST(TranslationFiles, AreTheSameFromTheFolderAndFromItsPayload) {
    GameCase game;
    TempFolder folder;
    std::vector<translation::PayloadFile> files = FilesOf(game.Scripts(1));
    for (const translation::PayloadFile& file : files) {
        // Written as an int folder under "int/", laid out as the payload's names give it.
        folder.Write("int/" + file.name, file.bytes);
    }
    std::vector<translation::ChecksumLine> lines;
    for (const translation::PayloadFile& file : files) {
        lines.push_back({translation::Sha256HexOf(file.bytes), file.name});
    }
    const std::vector<translation::PayloadFile> further = {
        {"puvodni.sha256", std::string(64, 'a') + "  vornam.exe\n"},
        {"gog/puvodni.sha256", std::string(64, 'b') + "  vornam.exe\n"},
        {"gog/vornam.int", "skript gog"}};
    for (const translation::PayloadFile& file : further) {
        folder.Write("int/" + file.name, file.bytes);
        lines.push_back({translation::Sha256HexOf(file.bytes), file.name});
        files.push_back(file);
    }
    // A file the list does not name is not read from the folder.
    folder.Write("int/steam/vornam.int", "nikde v seznamu");
    // The checksum list names every file: the four scripts, the two lists and the release-folder
    // script, though not steam/vornam.int.
    const std::string list = translation::FormatChecksumList(lines);
    folder.Write("int/kontrola.sha256", list);
    files.push_back({"kontrola.sha256", list});

    // The folder needs a trailing separator because names are appended to it.
    const std::string scripts = os::WithSeparator(folder.File("int"));
    const translation::Payload payload =
        translation::DecodePayload(translation::EncodePayload(files, 100), 100);
    const auto namesAndBytes = [](const std::vector<translation::TranslationFile>& read) {
        std::map<std::string, std::string> held;
        for (const translation::TranslationFile& file : read) {
            held[file.name] = file.bytes;
        }
        return held;
    };
    std::map<std::string, std::string> expected;
    // Only the files beyond the four scripts, and not kontrola.sha256 itself, are expected to be
    // read back.
    for (const translation::PayloadFile& file : further) {
        expected[file.name] = file.bytes;
    }
    EXPECT_EQ(namesAndBytes(translation::FurtherTranslationFiles(scripts, nullptr)), expected);
    // An empty folder path with the payload must give the same names and bytes as the folder.
    EXPECT_EQ(namesAndBytes(translation::FurtherTranslationFiles({}, &payload)), expected);
    // An int folder from before the lists has none.
    os::RemoveFile(folder.File("int/kontrola.sha256"));
    // Without kontrola.sha256 the folder gives no further files, even though they are still on
    // disk.
    EXPECT_TRUE(translation::FurtherTranslationFiles(scripts, nullptr).empty());
}

}  // namespace
