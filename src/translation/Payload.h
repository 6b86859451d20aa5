#pragma once

// The translation a one-file installer carries: the files of the int folder, appended to a copy
// of the installer program by `vorna-int pack`. The program reads them from its own file instead
// of an int folder beside it. All numbers little-endian:
//   "VORNAIN2"                      8 bytes, where the program's image ends (ProgramImage.h)
//   u32 number of files
//   per file: u8 length of the name, the name ("vorna.int", "gog/vornam.int"), u64 size
//   the files' bytes, in the same order
//   u64 hash of every byte of the payload before it (Xxh64.h)
//   u64 where the payload starts in the file (the size of the program before it)
//   "VORNAEND"                      8 bytes, the file's last
// The files: the four of the step table, each once, in its order, then the int folder's lists
// (kontrola.sha256, puvodni.sha256) and the release folders' files, named as kontrola.sha256
// names them (ChecksumList.h), each once. The first version, "VORNAINT", carried exactly the
// four scripts; installers already shipped carry it, and it is still read.
// A file cut anywhere after its image, or changed in a byte of its payload, is told from a
// program without one: bytes past the image that are not a whole payload mean a damaged file.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace os {
class File;
}  // namespace os

namespace translation {

struct PayloadFile {
    // As the step table names the script ("vorna.int").
    std::string name;
    std::string bytes;
};

struct Payload {
    // The program's own bytes before the payload: what its uninstaller keeps of it.
    std::int64_t programSize = 0;
    // 1 or 2, as the start mark says.
    int version = 0;
    // The four scripts in the step table's order, then the others (version 2 only).
    std::vector<PayloadFile> files;

    // The file named exactly `script`; null when there is none.
    const PayloadFile* Find(std::string_view script) const;
};

// The bytes to append to a program of `programSize` bytes so that it carries `files` (the step
// table's four scripts and any other files of the int folder, in any order): version 2.
std::string EncodePayload(const std::vector<PayloadFile>& files, std::int64_t programSize);
// The first version, as installers already shipped read it: the four scripts only.
std::string EncodePayloadVersion1(const std::vector<PayloadFile>& files, std::int64_t programSize);

// A payload read back from its bytes, found at `start` in its program's file. Raises
// kDamagedInstaller for anything that is not a whole payload as EncodePayload writes it.
Payload DecodePayload(std::string_view bytes, std::int64_t start);

// The mark every installer program carries in its bytes, by which `vorna-int pack` tells one of
// ours from any other program: kInstallerMarkHead followed by kInstallerMarkTail. Kept in two
// halves so that a program that only packs (vorna-int) does not carry it whole. An installer that
// reads the payload's version 2 also carries kInstallerMarkHead followed by kPayloadVersion2Mark:
// pack refuses an older one, which would call the one file damaged.
inline constexpr std::string_view kInstallerMarkHead = "VORNA-CESTINA:";
inline constexpr std::string_view kInstallerMarkTail = "instalator-s-prekladem";
inline constexpr std::string_view kPayloadVersion2Mark = "cte-preklad-verze-2";

constexpr bool IsInstallerMark(std::string_view mark) {
    return mark.size() == kInstallerMarkHead.size() + kInstallerMarkTail.size() &&
           mark.substr(0, kInstallerMarkHead.size()) == kInstallerMarkHead &&
           mark.substr(kInstallerMarkHead.size()) == kInstallerMarkTail;
}

constexpr bool IsPayloadVersion2Mark(std::string_view mark) {
    return mark.size() == kInstallerMarkHead.size() + kPayloadVersion2Mark.size() &&
           mark.substr(0, kInstallerMarkHead.size()) == kInstallerMarkHead &&
           mark.substr(kInstallerMarkHead.size()) == kPayloadVersion2Mark;
}

// How a program file is made: the end of its image, and its size. A signed Windows program ends
// in its signature, appended after the payload: what lies between the image and it is the
// payload.
struct ProgramLayout {
    std::int64_t imageEnd = 0;
    std::int64_t fileSize = 0;
    // Where the bytes after the image end: `fileSize`, or where the signature begins.
    std::int64_t tailEnd = 0;

    bool HasPayload() const { return tailEnd != imageEnd; }
    bool IsSigned() const { return tailEnd != fileSize; }
};

// The layout of the program open in `file`; nothing when it is neither a PE nor an ELF program.
std::optional<ProgramLayout> LayoutOfProgram(const os::File& file);

// What the program at `path` carries after its image: nothing for a program without a payload.
// Raises kDamagedInstaller when the file ends before its image does or what follows the image is
// not a whole payload, and when the file is no program at all (the running program's own file,
// so only a damaged one can be that).
std::optional<Payload> ReadProgramPayload(const std::string& path);

}  // namespace translation
