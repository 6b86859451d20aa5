// libFuzzer target: Steam's KeyValues text (libraryfolders.vdf, appmanifest_*.acf) on arbitrary
// bytes. Anyone may write these files: the reader must never crash or hang, must keep its bounds,
// and what it accepts must read back the same from its own writing.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "KeyValues.h"
#include "Steam.h"

namespace {

// Prints the reason to stderr, then aborts, so that libFuzzer records the input that caused it.
[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "KeyValues reader: %s\n", what);
    std::abort();
}

// Wraps text in double quotes. Each quote or backslash gets a backslash before it, and newline and
// tab become \n and \t; every other byte, other control bytes included, goes out as it is. For
// example, a"b becomes "a\"b".
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Writes only the children of the block, never its own key, so the top block comes out without
// braces. A nested block is its quoted key, then its children between braces on lines of their
// own; a string entry is its key, a tab and its value.
void Write(const find::KeyValue& block, std::string& out) {
    for (const find::KeyValue& entry : block.children) {
        out += Quoted(entry.key);
        if (entry.isBlock) {
            out += "\n{\n";
            Write(entry, out);
            out += "}\n";
        } else {
            out += '\t' + Quoted(entry.value) + '\n';
        }
    }
}

// Counts block levels below the given block. A block holding only strings counts 0, and one
// holding a block of strings counts 1. It also aborts on a string entry that has children, so the
// walk checks the tree's shape as well.
std::size_t Depth(const find::KeyValue& block) {
    std::size_t deepest = 0;
    for (const find::KeyValue& entry : block.children) {
        if (entry.isBlock) {
            const std::size_t depth = 1 + Depth(entry);
            deepest = depth > deepest ? depth : deepest;
        } else if (!entry.children.empty()) {
            Fail("a string entry with children");
        }
    }
    return deepest;
}

bool Same(const find::KeyValue& a, const find::KeyValue& b) {
    // Sizes are compared first, so indexing b's children by a's indices stays in range.
    if (a.key != b.key || a.value != b.value || a.isBlock != b.isBlock ||
        a.children.size() != b.children.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.children.size(); ++i) {
        if (!Same(a.children[i], b.children[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string dir = find::InstallDirOfManifest(text);
    // The installdir must be one name inside the common folder. An empty one passes this check.
    if (dir == "." || dir == ".." || dir.find_first_of("/\\:") != std::string::npos) {
        Fail("an installdir that leaves the common folder");
    }
    // The result is discarded; the call only runs the library-folder reader on the same bytes, so
    // that a crash or hang in it shows.
    find::LibrariesOfVdf(text);
    const std::optional<find::KeyValue> top = find::ParseKeyValues(text);
    if (!top) {
        return 0;
    }
    if (!top->isBlock || Depth(*top) > find::kMaxKeyValuesDepth) {
        Fail("deeper than its bound");
    }
    std::string written;
    Write(*top, written);
    const std::optional<find::KeyValue> again = find::ParseKeyValues(written);
    if (!again) {
        Fail("its own writing of an accepted text is refused");
    }
    // Bare words and quoted strings read alike, so only the tree is compared.
    if (!Same(*top, *again)) {
        Fail("an accepted text reads back otherwise");
    }
    return 0;
}
