/*
 * Turns a ChangeSummary into one line. The first part is the changed-byte count, passed to Counted
 * with three word forms. After it come the recorded text pairs, each quoted and cut to 40 bytes.
 */
#include "ChangeSummary.h"

#include "CzechCount.h"

namespace vorna_int {

namespace {

constexpr std::size_t kShownLength = 40;

std::string Quoted(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string quoted = "\"";
    const std::size_t shown = std::min(bytes.size(), kShownLength);
    for (std::size_t i = 0; i < shown; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        // Only printable ASCII is shown as itself. '"' and '\\' are escaped too, so the quoting
        // stays readable; byte 0x9A, for example, is shown as \x9A.
        if (byte >= 0x20 && byte < 0x7f && byte != '"' && byte != '\\') {
            quoted += static_cast<char>(byte);
        } else {
            quoted += "\\x";
            quoted += kHex[byte >> 4];
            quoted += kHex[byte & 15];
        }
    }
    if (shown < bytes.size()) {
        quoted += "...";
    }
    return quoted + "\"";
}

}  // namespace

std::string FormatChanges(const ChangeSummary& summary) {
    std::string text =
        Counted(summary.changedBytes, "bajt zmenen", "bajty zmeneny", "bajtu zmeneno");
    // ": " goes before the first pair and ", " between the later ones; with no pairs, the line is
    // just the count.
    const char* separator = ": ";
    for (const auto& [original, translated] : summary.first) {
        text += separator + Quoted(original) + " -> " + Quoted(translated);
        separator = ", ";
    }
    return text;
}

}  // namespace vorna_int
