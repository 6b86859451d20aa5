#include "ScriptMaker.h"

#include "ByteRange.h"
#include "CzechCount.h"

#include <limits>

namespace vorna_int {

namespace {

constexpr std::int64_t kLargestFile = std::numeric_limits<std::int32_t>::max();
// A record's own lines take at most 26 bytes (offset, length and three line ends), and every
// byte of a gap costs at least one: a longer gap is never worth merging over.
constexpr std::int64_t kLongestMergedGap = 64;

std::string Sizes(std::size_t original, std::size_t translated) {
    return "puvodni soubor ma " + Bytes(static_cast<std::int64_t>(original)) + ", preklad " +
           std::to_string(translated);
}

void RequireSmallEnough(std::size_t size) {
    if (static_cast<std::int64_t>(size) > kLargestFile) {
        throw Refusal(-1, "soubor je vetsi nez 2 GiB - 1, to skript neumi adresovat");
    }
}

// The spans of changed bytes of `translated` against `original` (bytes past the original's end
// all count as changed), merged as the header says. `unwritable(byte)` names the bytes no text
// can hold; `cost(span)` is the script bytes of a record over a span.
template <typename Unwritable, typename Cost>
std::vector<patch::ByteRange> ChangedSpans(std::string_view original, std::string_view translated,
                                           Unwritable unwritable, Cost cost) {
    const auto size = static_cast<std::int64_t>(translated.size());
    const auto common = static_cast<std::int64_t>(original.size());
    const auto changed = [&](std::int64_t i) {
        return i >= common || original[i] != translated[i];
    };
    std::vector<patch::ByteRange> spans;
    std::int64_t i = 0;
    while (i < size) {
        if (!changed(i)) {
            ++i;
            continue;
        }
        patch::ByteRange run{i, i};
        while (run.end < size && changed(run.end)) {
            ++run.end;
        }
        if (!spans.empty()) {
            patch::ByteRange& last = spans.back();
            bool mergeable = run.offset - last.end <= kLongestMergedGap;
            for (std::int64_t g = last.end; mergeable && g < run.offset; ++g) {
                mergeable = !unwritable(translated[g]);
            }
            if (mergeable &&
                cost(patch::ByteRange{last.offset, run.end}) < cost(last) + cost(run)) {
                last.end = run.end;
                i = run.end;
                continue;
            }
        }
        spans.push_back(run);
        i = run.end;
    }
    return spans;
}

}  // namespace

Refusal::Refusal(std::int64_t offset, const std::string& reason)
    : std::runtime_error(offset < 0 ? reason : "posun " + std::to_string(offset) + ": " + reason),
      offset_(offset) {}

std::vector<patch::GuardedRecordToWrite> MakeGuardedRecords(std::string_view original,
                                                            std::string_view translated,
                                                            patch::OffsetBase base) {
    if (original.size() != translated.size()) {
        throw Refusal(-1, "hlidany soubor se nesmi zvetsit ani zmensit: " +
                              Sizes(original.size(), translated.size()));
    }
    RequireSmallEnough(original.size());
    for (std::size_t i = 0; i < original.size(); ++i) {
        if (original[i] == translated[i]) {
            continue;
        }
        for (const auto& [text, whose] :
             {std::pair{original, "puvodni"}, std::pair{translated, "prelozeny"}}) {
            if (patch::FindUnwritableInGuardedText(text.substr(i, 1)) == 0) {
                throw Refusal(static_cast<std::int64_t>(i),
                              std::string(whose) + " bajt je " + (text[i] == '\r' ? "13" : "26") +
                                  " a meni se: " + patch::UnwritableReason(text[i], true));
            }
        }
    }
    const auto unwritable = [](char byte) {
        return patch::FindUnwritableInGuardedText(std::string_view(&byte, 1)) == 0;
    };
    const auto cost = [base](patch::ByteRange span) {
        return patch::GuardedRecordCost(span.offset, static_cast<std::size_t>(span.Length()), base);
    };
    std::vector<patch::GuardedRecordToWrite> records;
    for (const patch::ByteRange& span : ChangedSpans(original, translated, unwritable, cost)) {
        const auto start = static_cast<std::size_t>(span.offset);
        const auto length = static_cast<std::size_t>(span.Length());
        patch::GuardedRecordToWrite record;
        record.offset = static_cast<std::int32_t>(span.offset);
        record.expected = std::string(original.substr(start, length));
        record.replacement = std::string(translated.substr(start, length));
        records.push_back(std::move(record));
    }
    return records;
}

std::vector<patch::BlockRecordToWrite> MakeBlockRecords(std::string_view original,
                                                        std::string_view translated,
                                                        patch::OffsetBase base) {
    if (translated.size() < original.size()) {
        throw Refusal(
            -1, "blokovy soubor se nesmi zmensit: " + Sizes(original.size(), translated.size()));
    }
    RequireSmallEnough(translated.size());
    for (std::size_t i = 0; i < translated.size(); ++i) {
        const bool changed = i >= original.size() || original[i] != translated[i];
        if (changed && patch::FindUnwritableInBlock(translated.substr(i, 1)) == 0) {
            throw Refusal(static_cast<std::int64_t>(i),
                          std::string(i >= original.size() ? "novy" : "prelozeny") +
                              " bajt je 26: " + patch::UnwritableReason(translated[i], false));
        }
    }
    // The carriage returns before each offset, so that a span's cost is found at once.
    std::vector<std::uint32_t> returnsBefore(translated.size() + 1, 0);
    for (std::size_t i = 0; i < translated.size(); ++i) {
        returnsBefore[i + 1] = returnsBefore[i] + (translated[i] == '\r' ? 1 : 0);
    }
    const auto unwritable = [](char byte) {
        return patch::FindUnwritableInBlock(std::string_view(&byte, 1)) == 0;
    };
    const auto cost = [&](patch::ByteRange span) {
        const auto start = static_cast<std::size_t>(span.offset);
        const auto end = static_cast<std::size_t>(span.end);
        return patch::BlockRecordCost(span.offset, end - start,
                                      returnsBefore[end] - returnsBefore[start], base);
    };
    std::vector<patch::BlockRecordToWrite> records;
    for (const patch::ByteRange& span : ChangedSpans(original, translated, unwritable, cost)) {
        patch::BlockRecordToWrite record;
        record.offset = static_cast<std::int32_t>(span.offset);
        record.text = std::string(translated.substr(static_cast<std::size_t>(span.offset),
                                                    static_cast<std::size_t>(span.Length())));
        record.length = static_cast<std::int32_t>(record.text.size());
        records.push_back(std::move(record));
    }
    return records;
}

}  // namespace vorna_int
