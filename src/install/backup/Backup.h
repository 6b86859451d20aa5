#pragma once

// The backup: what the installation needs to give each game file back as it was before this
// program first changed it. It lies in one folder inside the game folder.
//
// On disk it is one file, <game>/cestina-zaloha/zaloha.dat, replaced whole on every change: it is
// written to zaloha.dat.tmp beside it, flushed, renamed over it, and the folder flushed, so that an
// interruption at any point leaves the old backup or the new one, never a mix. Its format, all
// numbers little-endian:
//   "VZALOHA2"                        8 bytes
//   u32 number of files
//   per file:
//     u8 length of the name, the name ("vorna.dat", as the installer names the file)
//     u8 flags: 1 the file existed, 2 the ranges hold the whole file
//     u64 original size, u64 hash of the whole original file (Xxh64.h)
//     u32 number of fingerprints, each u64 size and u64 hash: the files this program has put
//         in the file's place (the copy step only)
//     u32 number of ranges, each u64 offset, u64 length and the original bytes; the ranges are
//         in ascending order, do not touch one another, and lie inside the original size
//   u64 hash of every byte before it
// Every byte any run writes into a game file lies in one of its ranges or past its original
// size. So the original is rebuilt from the file as it stands, whatever run was interrupted
// where: cut or extend it to the original size, put back the ranges, and check the hash. No
// journal is needed besides: the backup is always complete before a game file changes.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ByteRange.h"
#include "Os.h"

namespace install {

struct SavedRange {
    std::int64_t offset = 0;
    std::string bytes;

    std::int64_t End() const { return offset + static_cast<std::int64_t>(bytes.size()); }
    bool operator==(const SavedRange&) const = default;
};

struct Fingerprint {
    std::int64_t size = 0;
    std::uint64_t checksum = 0;
    bool operator==(const Fingerprint&) const = default;
};

struct BackupEntry {
    std::string name;
    bool existed = true;
    // The ranges hold the whole file (sound.ltx), so it is given back without its current bytes.
    bool whole = false;
    Fingerprint original;
    std::vector<Fingerprint> installed;
    std::vector<SavedRange> ranges;

    bool operator==(const BackupEntry&) const = default;
};

struct Backup {
    std::vector<BackupEntry> files;

    const BackupEntry* Find(const std::string& name) const;
    // Puts `file` in place of the entry of its name, or adds it.
    void Put(BackupEntry file);
    bool operator==(const Backup&) const = default;
};

// An entry whose file, as it stands, is the original (a file this run changes first): the file is
// read once as the backup is written, in large pieces, for both the entry's hash and the bytes of
// its ranges, so that they are never all in memory at once (memory the process has not touched
// before costs a page fault a page). The entry's own `ranges` are empty.
struct UnreadRanges {
    std::string name;
    // The ranges to save, ascending and apart, as SavedRange's rules have them.
    std::vector<patch::ByteRange> spans;
    // Puts the original's `count` bytes at `offset` in `out`.
    std::function<void(std::int64_t offset, char* out, std::size_t count)> read;
};

}  // namespace install
