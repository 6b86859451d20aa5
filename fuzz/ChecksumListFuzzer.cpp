// libFuzzer target: the int folder's kontrola.sha256 on arbitrary bytes. The list comes from the
// download, so its reader must never crash, never take a name that leads out of the folder or
// deeper than one release folder, and what it takes must be what it would write back.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ChecksumList.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "checksum list reader: %s\n", what.c_str());
    std::abort();
}

bool IsLowerHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const translation::ParsedChecksumList parsed = translation::ParseChecksumList(bytes);
    if (parsed.badLine != 0) {
        if (!parsed.lines.empty() || parsed.fault.empty()) {
            Fail("a refused list kept lines or gave no reason");
        }
        return 0;
    }
    for (const translation::ChecksumLine& line : parsed.lines) {
        if (line.hash.size() != 64) {
            Fail("a hash of " + std::to_string(line.hash.size()) + " digits");
        }
        for (const char c : line.hash) {
            if (!IsLowerHex(c)) {
                Fail("a hash digit '" + std::string(1, c) + "'");
            }
        }
        // A plain name, or one release folder's level: "NAME/file".
        const translation::ListedName listed = translation::SplitListedName(line.name);
        const bool releaseNamed =
            !listed.release.empty() &&
            std::all_of(listed.release.begin(), listed.release.end(), [](char c) {
                return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
            });
        if (listed.file.empty() || listed.file == "." || listed.file == ".." ||
            listed.file.find_first_of("/\\:") != std::string::npos ||
            (line.name.find('/') != std::string::npos && !releaseNamed)) {
            Fail("took the name '" + line.name + "'");
        }
        for (const char c : line.name) {
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
                Fail("took a control character in a name");
            }
        }
    }
    // What it took, written as make writes it, reads back the same.
    const translation::ParsedChecksumList again =
        translation::ParseChecksumList(translation::FormatChecksumList(parsed.lines));
    if (again.badLine != 0 || again.lines.size() != parsed.lines.size()) {
        Fail("its own writing of an accepted list is refused");
    }
    for (std::size_t i = 0; i < parsed.lines.size(); ++i) {
        if (again.lines[i].hash != parsed.lines[i].hash ||
            again.lines[i].name != parsed.lines[i].name) {
            Fail("a line reads back otherwise");
        }
    }
    return 0;
}
