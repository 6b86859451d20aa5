// libFuzzer target: Wine's registry files (system.reg, user.reg) on arbitrary bytes. A prefix is
// anyone's to write: the reader must never crash or hang, and what it keeps must read back the
// same from its own writing.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "RegistryRecords.h"
#include "WineRegistry.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "Wine registry reader: %s\n", what);
    std::abort();
}

// Backslash, double quote and closing bracket get a backslash before them; a byte below 0x20
// becomes "\x00" and two lower-case hex digits, so byte 0x0A becomes \x000a. Every other byte is
// kept as it is.
std::string Escaped(const std::string& text) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"' || c == ']') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            out += "\\x00";
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The result is dropped: this parse with the record-key filter runs only so that a crash or
    // hang in it shows.
    find::WineRegistry::Parse(text, find::IsRecordKey);
    // A filter that accepts every key keeps the most, so the checks below cover all that the
    // reader can keep.
    const find::WineRegistry all =
        find::WineRegistry::Parse(text, [](const std::string&) { return true; });
    std::string written = "WINE REGISTRY Version 2\n";
    for (const auto& [key, values] : all.Keys()) {
        // Keys are kept lower-cased, so a key with any ASCII capital fails here.
        if (key != find::LowerAscii(key)) {
            Fail("a key not in lower case");
        }
        written += "\n[" + Escaped(key) + "] 0\n";
        for (const auto& [name, value] : values) {
            // Each value listed under Keys() must also be found by Value() with the same key and
            // name.
            if (all.Value(key, name) == nullptr || *all.Value(key, name) != value) {
                Fail("a kept value cannot be asked for");
            }
            written += "\"" + Escaped(name) + "\"=\"" + Escaped(value) + "\"\n";
        }
    }
    // The rewritten text is read back with the same accept-everything filter, and every value kept
    // from the input must come back unchanged under its key and name.
    const find::WineRegistry again =
        find::WineRegistry::Parse(written, [](const std::string&) { return true; });
    for (const auto& [key, values] : all.Keys()) {
        for (const auto& [name, value] : values) {
            const std::string* read = again.Value(key, name);
            if (read == nullptr || *read != value) {
                Fail("a kept value reads back otherwise");
            }
        }
    }
    return 0;
}
