#include "ChangeSummary.h"

#include <algorithm>

#include "CzechCount.h"

namespace {

// Changed runs this close together are one text.
constexpr std::size_t kJoinedGap = 4;
// How far a text is widened to each side, and how much of it is shown.
constexpr std::size_t kWidening = 12;
constexpr std::size_t kShownLength = 40;
// Below this many bytes after the first difference, a shift proves nothing.
constexpr std::size_t kShortestShiftedRest = 16;

bool IsText(unsigned char byte) {
    return byte >= 0x20 && byte != 0x7f;
}

std::string Quoted(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string quoted = "\"";
    const std::size_t shown = std::min(bytes.size(), kShownLength);
    for (std::size_t i = 0; i < shown; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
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

ChangeSummary SummarizeChanges(std::string_view original, std::string_view translated,
                               std::size_t shown) {
    ChangeSummary summary;
    const std::size_t common = std::min(original.size(), translated.size());
    summary.changedBytes =
        static_cast<std::int64_t>(std::max(original.size(), translated.size()) - common);
    // The changed runs, as [start, end) in the common part; the growth is a run of its own.
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    bool collecting = shown > 0;
    for (std::size_t i = 0; i < common; ++i) {
        if (original[i] == translated[i]) {
            continue;
        }
        ++summary.changedBytes;
        if (!collecting) {
            continue;
        }
        if (runs.empty() || i > runs.back().second + kJoinedGap) {
            if (runs.size() == shown) {
                collecting = false;
                continue;
            }
            runs.emplace_back(i, i + 1);
        } else {
            runs.back().second = i + 1;
        }
    }
    if (translated.size() > original.size()) {
        runs.emplace_back(original.size(), translated.size());
    }
    for (const auto& [runStart, runEnd] : runs) {
        if (summary.first.size() == shown) {
            break;
        }
        // Widened over the unchanged text around it, both files holding the same bytes there.
        std::size_t start = runStart;
        while (start > 0 && runStart - start < kWidening && start - 1 < common &&
               original[start - 1] == translated[start - 1] &&
               IsText(static_cast<unsigned char>(original[start - 1]))) {
            --start;
        }
        std::size_t end = std::min(runEnd, common);
        while (end < common && end - runEnd < kWidening && original[end] == translated[end] &&
               IsText(static_cast<unsigned char>(original[end]))) {
            ++end;
        }
        const std::size_t translatedEnd = runEnd > common ? runEnd : end;
        summary.first.emplace_back(
            std::string(original.substr(start, std::min(end, original.size()) - start)),
            std::string(translated.substr(start, translatedEnd - start)));
    }
    return summary;
}

std::string FormatChanges(const ChangeSummary& summary) {
    std::string text =
        Counted(summary.changedBytes, "bajt zmenen", "bajty zmeneny", "bajtu zmeneno");
    const char* separator = ": ";
    for (const auto& [original, translated] : summary.first) {
        text += separator + Quoted(original) + " -> " + Quoted(translated);
        separator = ", ";
    }
    return text;
}

std::optional<Insertion> FindInsertion(std::string_view original, std::string_view translated) {
    if (translated.size() <= original.size()) {
        return std::nullopt;
    }
    const std::size_t shift = translated.size() - original.size();
    const auto differing = std::mismatch(original.begin(), original.end(), translated.begin());
    const auto first = static_cast<std::size_t>(differing.first - original.begin());
    const std::size_t rest = original.size() - first;
    if (rest < kShortestShiftedRest) {
        return std::nullopt;
    }
    std::size_t moved = 0;
    std::size_t inPlace = 0;
    for (std::size_t i = first; i < original.size(); ++i) {
        moved += original[i] == translated[i + shift] ? 1 : 0;
        inPlace += original[i] == translated[i] ? 1 : 0;
    }
    // Nine tenths of the rest found again further on, and most of it no longer in its place.
    if (moved * 10 < rest * 9 || inPlace * 2 >= rest) {
        return std::nullopt;
    }
    return Insertion{static_cast<std::int64_t>(first), static_cast<std::int64_t>(shift)};
}
