/*
 * Turns two versions of a game file into patch records. ChangedSpans walks both versions a piece
 * at a time, gathers runs of differing bytes into Span values, merges a run into the previous span
 * when one record costs less than two, and hands each finished span to a callback in ascending
 * order. The guarded and block makers differ in the size rule they check first, in the Rules type
 * they pass (which changed bytes are refused, which gap bytes block a merge, what a record costs)
 * and in how their callback turns a Span into a record. Both refuse a file whose size exceeds the
 * 32-bit limit before comparing anything.
 */
#include "ScriptMaker.h"

#include "CzechCount.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

namespace vorna_int {

namespace {

// Record offsets and lengths are narrowed to std::int32_t, so a file larger than this could not be
// addressed by them; RequireSmallEnough compares against it.
constexpr std::int64_t kLargestFile = std::numeric_limits<std::int32_t>::max();
// A record's own lines take at most 26 bytes (offset, length and three line ends), and every
// byte of a gap costs at least one: a longer gap is never worth merging over.
constexpr std::int64_t kLongestMergedGap = 64;

// The original size goes through Bytes, while the translated size is printed as a bare number.
std::string Sizes(std::int64_t original, std::int64_t translated) {
    return "puvodni soubor ma " + Bytes(original) + ", preklad " + std::to_string(translated);
}

// Offset -1 makes this a refusal of the whole file, so its message carries no position.
void RequireSmallEnough(std::int64_t size) {
    if (size > kLargestFile) {
        throw Refusal(-1, "soubor je vetsi nez 2 GiB - 1, to skript neumi adresovat");
    }
}

// A run of changed bytes, or several merged over the unchanged bytes between them.
struct Span {
    // Position of the span's first byte; a merged span keeps the offset of its leftmost run.
    std::int64_t offset = 0;
    // The translated bytes it covers, and the original's (kept for guarded records only).
    std::string translated;
    // Stays empty for block records; for guarded ones it has the same length as translated,
    // because a guarded file keeps its size and every changed byte lies in the original.
    std::string original;
    // Count of '\r' in translated, handed to Cost; a merge adds the gap's count and the second
    // run's count to it.
    std::size_t carriageReturns = 0;
};

// The spans of changed bytes of `translated` against `original` (bytes past the original's end
// all count as changed), merged as the header says, each handed to `take` in ascending order,
// both versions read once along them a piece at a time. `rules` says of each changed byte
// whether it may change (its Check raises Refusal), which bytes no text can hold
// (Unwritable) and what a record over a span costs (Cost).
template <typename Rules, typename Take>
void ChangedSpans(const FileVersion& original, const FileVersion& translated,
                  std::size_t pieceBytes, bool keepOriginal, const Rules& rules, Take take) {
    const std::int64_t size = translated.Size();
    const std::int64_t common = std::min(original.Size(), size);
    // Each buffer holds one piece but never more than the file will fill, so a small or empty file
    // allocates only what it needs.
    std::string from(std::min<std::int64_t>(static_cast<std::int64_t>(pieceBytes), common), '\0');
    std::string to(std::min<std::int64_t>(static_cast<std::int64_t>(pieceBytes), size), '\0');
    // `last` is a finished span still waiting to see whether the next run merges into it, and
    // `run` is the span being grown; these two and the gap are all that is held.
    std::optional<Span> last;
    std::optional<Span> run;
    // The unchanged bytes since `last` ended, while a merge over them may still pay.
    std::string gap;
    // A merged record is priced at the offset of `last`, since that is where it would start.
    const auto cost = [&](const Span& span, std::size_t length, std::size_t returns) {
        return rules.Cost(span.offset, length, returns);
    };
    // Needs `run` set. It either folds `run` into `last` over the gap, or emits `last` and makes
    // `run` the new `last`. Example: 'X' at 1, gap 'c', 'Y' at 3 gives a merged length of 1 + 1 +
    // 1 = 3, and the merge happens only if Cost(1, 3) is strictly below Cost(1, 1) + Cost(3, 1).
    const auto endRun = [&] {
        if (last) {
            const bool mergeable = std::none_of(gap.begin(), gap.end(),
                                                [&](char byte) { return rules.Unwritable(byte); });
            const auto gapReturns =
                static_cast<std::size_t>(std::count(gap.begin(), gap.end(), '\r'));
            const std::size_t merged =
                last->translated.size() + gap.size() + run->translated.size();
            if (mergeable &&
                cost(*last, merged, last->carriageReturns + gapReturns + run->carriageReturns) <
                    cost(*last, last->translated.size(), last->carriageReturns) +
                        cost(*run, run->translated.size(), run->carriageReturns)) {
                last->translated.append(gap).append(run->translated);
                if (keepOriginal) {
                    // The gap bytes are unchanged, so the translated gap also serves as the
                    // expected original bytes.
                    last->original.append(gap).append(run->original);
                }
                last->carriageReturns += gapReturns + run->carriageReturns;
                // After a merge `last` stays pending, so a later run may merge into the widened
                // span as well.
                run.reset();
                gap.clear();
                return;
            }
            take(std::move(*last));
        }
        // When there was no `last`, the run simply becomes `last` and nothing is emitted yet.
        last = std::move(run);
        run.reset();
        gap.clear();
    };
    // Once `at` passes `common`, fromCount is 0 and every byte counts as changed; only a block
    // file can be longer than its original.
    for (std::int64_t at = 0; at < size;) {
        const auto count = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(pieceBytes), size - at));
        // Example: common 10, at 8, count 4 gives fromCount 2, so only the first two bytes of this
        // piece exist in the original.
        const auto fromCount = static_cast<std::size_t>(
            std::clamp<std::int64_t>(common - at, 0, static_cast<std::int64_t>(count)));
        translated.Read(at, to.data(), count);
        if (fromCount > 0) {
            original.Read(at, from.data(), fromCount);
        }
        for (std::size_t k = 0; k < count; ++k) {
            const std::int64_t i = at + static_cast<std::int64_t>(k);
            const bool inOriginal = k < fromCount;
            // An equal byte closes any open run and then extends the gap after `last`.
            if (inOriginal && from[k] == to[k]) {
                if (run) {
                    endRun();
                }
                if (last) {
                    // The gap may reach kLongestMergedGap bytes. The next unchanged byte emits
                    // `last` and drops the gap, and later unchanged bytes are ignored until a new
                    // run starts, because `last` is then empty.
                    if (static_cast<std::int64_t>(gap.size()) < kLongestMergedGap) {
                        gap.push_back(to[k]);
                    } else {
                        // Too long a gap is never worth merging over.
                        take(std::move(*last));
                        last.reset();
                        gap.clear();
                    }
                }
                continue;
            }
            // This runs on every changed byte and may throw Refusal, which abandons all records
            // made so far; `from` is null for a byte past the original's end.
            rules.Check(i, inOriginal ? &from[k] : nullptr, to[k]);
            if (!run) {
                run.emplace();
                run->offset = i;
            }
            run->translated.push_back(to[k]);
            if (keepOriginal && inOriginal) {
                run->original.push_back(from[k]);
            }
            run->carriageReturns += to[k] == '\r' ? 1 : 0;
        }
        at += static_cast<std::int64_t>(count);
    }
    // The file may end inside a run or with `last` still pending; a trailing gap is dropped.
    if (run) {
        endRun();
    }
    if (last) {
        take(std::move(*last));
    }
}

// Check reads *from unconditionally. MakeGuardedRecords requires equal sizes, so every byte lies
// in the original and `from` is always set here.
struct GuardedRules {
    patch::OffsetBase base;
    // True when the finder reports the one byte as unwritable at position 0. Such a byte blocks a
    // merge over it and, if it changes, makes Check refuse.
    static bool Unwritable(char byte) {
        return patch::FindUnwritableInGuardedText(std::string_view(&byte, 1)) == 0;
    }
    // Both bytes are tested, because a guarded record carries the original bytes as well as the
    // translated ones.
    static void Check(std::int64_t offset, const char* from, char to) {
        for (const auto& [byte, whose] :
             {std::pair{*from, "puvodni"}, std::pair{to, "prelozeny"}}) {
            if (Unwritable(byte)) {
                throw Refusal(offset, std::string(whose) + " bajt je " +
                                          (byte == '\r' ? "13" : "26") +
                                          " a meni se: " + patch::UnwritableReason(byte, true));
            }
        }
    }
    std::size_t Cost(std::int64_t offset, std::size_t length, std::size_t) const {
        return patch::GuardedRecordCost(offset, length, base);
    }
};

struct BlockRules {
    patch::OffsetBase base;
    static bool Unwritable(char byte) {
        return patch::FindUnwritableInBlock(std::string_view(&byte, 1)) == 0;
    }
    // Only the translated byte is tested, since a block record writes just the new text; the
    // message says whether the byte is new (past the original's end) or replaces one.
    static void Check(std::int64_t offset, const char* from, char to) {
        if (Unwritable(to)) {
            throw Refusal(offset, std::string(from == nullptr ? "novy" : "prelozeny") +
                                      " bajt je 26: " + patch::UnwritableReason(to, false));
        }
    }
    // Unlike the guarded cost, this one depends on the number of carriage returns in the text.
    std::size_t Cost(std::int64_t offset, std::size_t length, std::size_t returns) const {
        return patch::BlockRecordCost(offset, length, returns, base);
    }
};

}  // namespace

// Example: Refusal(12, reason) reads "posun 12: reason"; a negative offset leaves the reason as it
// is.
Refusal::Refusal(std::int64_t offset, const std::string& reason)
    : std::runtime_error(offset < 0 ? reason : "posun " + std::to_string(offset) + ": " + reason),
      offset_(offset) {}

// string_view::copy starts at `offset`; FileVersion's contract keeps offset + count within Size().
void BytesVersion::Read(std::int64_t offset, char* into, std::size_t count) const {
    bytes_.copy(into, count, static_cast<std::size_t>(offset));
}

// Sizes must match before anything is compared. Each span keeps its original bytes, which become
// the record's expected text, and its translated bytes become the replacement.
std::vector<patch::GuardedRecordToWrite> MakeGuardedRecords(const FileVersion& original,
                                                            const FileVersion& translated,
                                                            patch::OffsetBase base,
                                                            std::size_t pieceBytes) {
    if (original.Size() != translated.Size()) {
        throw Refusal(-1, "hlidany soubor se nesmi zvetsit ani zmensit: " +
                              Sizes(original.Size(), translated.Size()));
    }
    RequireSmallEnough(original.Size());
    std::vector<patch::GuardedRecordToWrite> records;
    ChangedSpans(original, translated, pieceBytes, true, GuardedRules{base}, [&](Span&& span) {
        patch::GuardedRecordToWrite record;
        // The narrowing cast fits because RequireSmallEnough has already refused any size above
        // the int32 maximum.
        record.offset = static_cast<std::int32_t>(span.offset);
        record.expected = std::move(span.original);
        record.replacement = std::move(span.translated);
        records.push_back(std::move(record));
    });
    return records;
}

std::vector<patch::BlockRecordToWrite> MakeBlockRecords(const FileVersion& original,
                                                        const FileVersion& translated,
                                                        patch::OffsetBase base,
                                                        std::size_t pieceBytes) {
    // A larger translation is allowed; its bytes past the original's end all count as changed and
    // land in the last records.
    if (translated.Size() < original.Size()) {
        throw Refusal(
            -1, "blokovy soubor se nesmi zmensit: " + Sizes(original.Size(), translated.Size()));
    }
    RequireSmallEnough(translated.Size());
    std::vector<patch::BlockRecordToWrite> records;
    ChangedSpans(original, translated, pieceBytes, false, BlockRules{base}, [&](Span&& span) {
        patch::BlockRecordToWrite record;
        record.offset = static_cast<std::int32_t>(span.offset);
        record.length = static_cast<std::int32_t>(span.translated.size());
        record.text = std::move(span.translated);
        records.push_back(std::move(record));
    });
    return records;
}

// Wraps both byte strings in BytesVersion and compares them with the default piece size.
std::vector<patch::GuardedRecordToWrite> MakeGuardedRecords(std::string_view original,
                                                            std::string_view translated,
                                                            patch::OffsetBase base) {
    return MakeGuardedRecords(BytesVersion(original), BytesVersion(translated), base);
}

std::vector<patch::BlockRecordToWrite> MakeBlockRecords(std::string_view original,
                                                        std::string_view translated,
                                                        patch::OffsetBase base) {
    return MakeBlockRecords(BytesVersion(original), BytesVersion(translated), base);
}

}  // namespace vorna_int
