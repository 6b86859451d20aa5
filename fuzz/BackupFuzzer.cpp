// libFuzzer target: the backup's reader on arbitrary bytes. A backup comes from the game folder,
// which anyone who can write that folder may have put there, so the reader must never crash, read
// outside its bytes, or accept an entry the installer would not have written.
//
// Each input is read twice: as it stands, which its trailing hash nearly always refuses, and with
// its last eight bytes replaced by the hash of the rest, so that the fuzzer reaches the entries
// (anyone can compute that hash). What is accepted must keep every rule of the format and encode
// back to the very bytes it was read from.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "Backup.h"
#include "BackupFormat.h"
#include "InOutError.h"
#include "Steps.h"
#include "Xxh64.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "backup reader: %s\n", what.c_str());
    std::abort();
}

void ExpectSound(const install::Backup& backup, const std::string& bytes) {
    std::set<std::string> names;
    for (const install::BackupEntry& file : backup.files) {
        const translation::Step* step = translation::StepOfFile(file.name);
        if (step == nullptr) {
            Fail("accepted the name '" + file.name + "'");
        }
        if (!names.insert(file.name).second) {
            Fail("accepted " + file.name + " twice");
        }
        if (translation::PatchesInPlace(step->kind) &&
            (!file.existed || file.whole || !file.installed.empty())) {
            Fail("accepted a patched file's entry of the copy's kind: " + file.name);
        }
        std::int64_t end = -1;
        std::int64_t covered = 0;
        for (const install::SavedRange& range : file.ranges) {
            if (range.bytes.empty() || range.offset <= end || range.End() > file.original.size) {
                Fail("accepted a range out of order or outside the file: " + file.name);
            }
            end = range.End();
            covered += static_cast<std::int64_t>(range.bytes.size());
        }
        if (file.whole && covered != file.original.size) {
            Fail("accepted a whole file with gaps: " + file.name);
        }
        if (!file.existed && (file.original.size != 0 || !file.ranges.empty())) {
            Fail("accepted bytes of a file that did not exist: " + file.name);
        }
    }
    if (install::EncodeBackup(backup) != bytes) {
        Fail("what was read does not encode back to its bytes");
    }
}

void Read(const std::string& bytes) {
    try {
        ExpectSound(install::DecodeBackup(bytes, "fuzz"), bytes);
    } catch (const EInOutError& error) {
        if (error.Code() != EInOutError::kDamagedBackup) {
            Fail("refused with the code " + std::to_string(error.Code()));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    Read(input);
    if (size >= 8) {
        std::string sealed = input.substr(0, size - 8);
        std::uint64_t hash = translation::Xxh64Of(sealed);
        for (int i = 0; i < 8; ++i) {
            sealed += static_cast<char>(hash >> (8 * i));
        }
        Read(sealed);
    }
    return 0;
}
