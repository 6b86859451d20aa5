// libFuzzer target: the originals' list, puvodni.sha256, on arbitrary bytes. The list comes from
// the download, so its reader must never crash, take only the patched game files' names, once
// each, and what it takes must be what it would write back.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "OriginalsList.h"
#include "Os.h"
#include "Steps.h"

namespace {

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "originals list reader: %s\n", what.c_str());
    std::abort();
}

// True only for exactly 64 digits, each 0-9 or a-f. Uppercase digits are refused, as in the
// checksum list.
bool IsLowerHex(const std::string& digits) {
    if (digits.size() != 64) {
        return false;
    }
    for (const char c : digits) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const translation::ParsedOriginalsList parsed = translation::ParseOriginalsList(bytes);
    if (parsed.badLine != 0) {
        // A refused list must keep nothing: no lines, no mark, and it must give its reason.
        if (!parsed.lines.empty() || !parsed.madeAgainst.empty() || parsed.fault.empty()) {
            Fail("a refused list kept lines or a mark, or gave no reason");
        }
        return 0;
    }
    // An empty mark means the list has none; any mark given must be a full lowercase hash.
    if (!parsed.madeAgainst.empty() && !IsLowerHex(parsed.madeAgainst)) {
        Fail("a mark '" + parsed.madeAgainst + "'");
    }
    // Each flag belongs to one position in Steps(). index counts the steps passed before the
    // match, so two lines naming the same game file are caught, even when their names differ only
    // in case.
    bool seen[8] = {};
    for (const translation::ChecksumLine& line : parsed.lines) {
        if (!IsLowerHex(line.hash)) {
            Fail("a hash '" + line.hash + "'");
        }
        std::size_t index = 0;
        bool patched = false;
        for (const translation::Step& step : translation::Steps()) {
            // Only a step that patches its file in place may be named, and the names are compared
            // ignoring case.
            if (translation::PatchesInPlace(step.kind) &&
                os::SameNameIgnoringCase(line.name, step.gameFile)) {
                patched = true;
                break;
            }
            ++index;
        }
        if (!patched) {
            Fail("took the name '" + line.name + "'");
        }
        if (seen[index]) {
            Fail("took " + line.name + " twice");
        }
        seen[index] = true;
    }
    // The accepted lines and mark are written back and read again. They must match in count, in
    // order and byte for byte.
    const translation::ParsedOriginalsList again = translation::ParseOriginalsList(
        translation::FormatOriginalsList(parsed.lines, parsed.madeAgainst));
    if (again.badLine != 0 || again.lines.size() != parsed.lines.size() ||
        again.madeAgainst != parsed.madeAgainst) {
        Fail("its own writing of an accepted list is refused or reads otherwise");
    }
    for (std::size_t i = 0; i < parsed.lines.size(); ++i) {
        if (again.lines[i].hash != parsed.lines[i].hash ||
            again.lines[i].name != parsed.lines[i].name) {
            Fail("a line reads back otherwise");
        }
    }
    return 0;
}
