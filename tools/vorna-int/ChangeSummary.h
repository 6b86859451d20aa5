#pragma once

// What a translation changes in a game file, said so that a translator sees at once whether it is
// what they meant: how many bytes change and the first texts as "puvodni -> preklad" (original and
// translated folders given the other way round show the translation undone). And a text inserted
// into a file, which moves everything after it.
//
// Both read the two files a piece at a time, never whole: a file is anything with Size() and
// Read(offset, into, count), as the maker reads game files; BytesInMemory holds bytes already read.

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorna_int {

struct ChangeSummary {
    // Bytes that differ where both files have them, and those the translation adds.
    std::int64_t changedBytes = 0;
    // The first changed texts, each widened to the text around it: original, translation.
    std::vector<std::pair<std::string, std::string>> first;
};

// "4 bajty zmeneny: "Start" -> "Hrat", ..." (texts quoted, bytes outside printable ASCII as \xNN,
// a long text cut).
std::string FormatChanges(const ChangeSummary& summary);

// Bytes put into the translated file at `offset` that move the rest of the original by `length`.
struct Insertion {
    std::int64_t offset = 0;
    std::int64_t length = 0;
};

// Bytes in memory, read as a file.
class BytesInMemory {
public:
    explicit BytesInMemory(std::string_view bytes) : bytes_(bytes) {}
    std::int64_t Size() const { return static_cast<std::int64_t>(bytes_.size()); }
    void Read(std::int64_t offset, char* into, std::size_t count) const {
        bytes_.copy(into, count, static_cast<std::size_t>(offset));
    }

private:
    std::string_view bytes_;
};

// What the summary reads: a file's size and its bytes a piece at a time.
template <class File>
concept ReadsAsFile = requires(const File& file, char* into) {
    { file.Size() } -> std::convertible_to<std::int64_t>;
    file.Read(std::int64_t{0}, into, std::size_t{0});
};

namespace change_summary {

// How much of the files is compared at a time.
inline constexpr std::size_t kPiece = 64 * 1024;
// Changed runs this close together are one text.
inline constexpr std::int64_t kJoinedGap = 4;
// How far a text is widened to each side, and how much of it is read (FormatChanges shows less).
inline constexpr std::int64_t kWidening = 12;
inline constexpr std::int64_t kLongestText = 64;
// Below this many bytes after the first difference, a shift proves nothing.
inline constexpr std::int64_t kShortestShiftedRest = 16;

inline bool IsText(char byte) {
    const auto value = static_cast<unsigned char>(byte);
    return value >= 0x20 && value != 0x7f;
}

template <class File>
std::string ReadText(const File& file, std::int64_t start, std::int64_t end) {
    std::string text(static_cast<std::size_t>(std::min(end, start + kLongestText) - start), '\0');
    file.Read(start, text.data(), text.size());
    return text;
}

// Calls `each(offset, a, b)` for every byte of [from, from + count) of `first` and, moved by
// `shift`, of `second`, in order; stops where it returns false.
template <class File, class Each>
void ForEachPair(const File& first, const File& second, std::int64_t from, std::int64_t count,
                 std::int64_t shift, Each each) {
    std::vector<char> a(kPiece);
    std::vector<char> b(kPiece);
    for (std::int64_t at = from; at < from + count;) {
        const auto piece = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(kPiece), from + count - at));
        first.Read(at, a.data(), piece);
        second.Read(at + shift, b.data(), piece);
        for (std::size_t i = 0; i < piece; ++i) {
            if (!each(at + static_cast<std::int64_t>(i), a[i], b[i])) {
                return;
            }
        }
        at += static_cast<std::int64_t>(piece);
    }
}

}  // namespace change_summary

template <ReadsAsFile File>
ChangeSummary SummarizeChanges(const File& original, const File& translated,
                               std::size_t shown = 3) {
    using namespace change_summary;
    ChangeSummary summary;
    const std::int64_t common = std::min(original.Size(), translated.Size());
    summary.changedBytes = std::max(original.Size(), translated.Size()) - common;
    // The first changed runs, as [start, end) in the common part; the growth is a run of its own.
    std::vector<std::pair<std::int64_t, std::int64_t>> runs;
    bool collecting = shown > 0;
    ForEachPair(original, translated, 0, common, 0, [&](std::int64_t at, char a, char b) {
        if (a == b) {
            return true;
        }
        ++summary.changedBytes;
        if (!collecting) {
            return true;
        }
        if (runs.empty() || at > runs.back().second + kJoinedGap) {
            if (runs.size() == shown) {
                collecting = false;
                return true;
            }
            runs.emplace_back(at, at + 1);
        } else {
            runs.back().second = at + 1;
        }
        return true;
    });
    if (translated.Size() > original.Size()) {
        runs.emplace_back(original.Size(), translated.Size());
    }
    for (const auto& [runStart, runEnd] : runs) {
        if (summary.first.size() == shown) {
            break;
        }
        // Widened over the unchanged text around it, which both files hold.
        const std::int64_t before = std::max<std::int64_t>(0, runStart - kWidening);
        const std::string left = ReadText(original, before, runStart);
        std::int64_t start = runStart;
        while (start > before && IsText(left[static_cast<std::size_t>(start - 1 - before)])) {
            --start;
        }
        const std::int64_t changedEnd = std::min(runEnd, common);
        const std::string right =
            ReadText(original, changedEnd, std::min(common, changedEnd + kWidening));
        std::int64_t end = changedEnd;
        while (end - changedEnd < static_cast<std::int64_t>(right.size()) &&
               IsText(right[static_cast<std::size_t>(end - changedEnd)])) {
            ++end;
        }
        summary.first.emplace_back(ReadText(original, start, std::min(end, original.Size())),
                                   ReadText(translated, start, runEnd > common ? runEnd : end));
    }
    return summary;
}

inline ChangeSummary SummarizeChanges(std::string_view original, std::string_view translated,
                                      std::size_t shown = 3) {
    return SummarizeChanges(BytesInMemory(original), BytesInMemory(translated), shown);
}

// An insertion where the translated file is longer and, from the first difference on, holds
// almost all of the original moved by the growth, rather than in place.
template <ReadsAsFile File>
std::optional<Insertion> FindInsertion(const File& original, const File& translated) {
    using namespace change_summary;
    if (translated.Size() <= original.Size()) {
        return std::nullopt;
    }
    const std::int64_t shift = translated.Size() - original.Size();
    std::int64_t first = original.Size();
    ForEachPair(original, translated, 0, original.Size(), 0, [&](std::int64_t at, char a, char b) {
        if (a != b) {
            first = at;
            return false;
        }
        return true;
    });
    const std::int64_t rest = original.Size() - first;
    if (rest < kShortestShiftedRest) {
        return std::nullopt;
    }
    std::int64_t moved = 0;
    ForEachPair(original, translated, first, rest, shift, [&](std::int64_t, char a, char b) {
        moved += a == b ? 1 : 0;
        return true;
    });
    std::int64_t inPlace = 0;
    ForEachPair(original, translated, first, rest, 0, [&](std::int64_t, char a, char b) {
        inPlace += a == b ? 1 : 0;
        return true;
    });
    // Nine tenths of the rest found again further on, and most of it no longer in its place.
    if (moved * 10 < rest * 9 || inPlace * 2 >= rest) {
        return std::nullopt;
    }
    return Insertion{first, shift};
}

inline std::optional<Insertion> FindInsertion(std::string_view original,
                                              std::string_view translated) {
    return FindInsertion(BytesInMemory(original), BytesInMemory(translated));
}

}  // namespace vorna_int
