#pragma once

// What a translation changes in a game file, said so that a translator sees at once whether it is
// what they meant: how many bytes change and the first texts as "puvodni -> preklad" (original and
// translated folders given the other way round show the translation undone). And a text inserted
// into a file, which moves everything after it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct ChangeSummary {
    // Bytes that differ where both files have them, and those the translation adds.
    std::int64_t changedBytes = 0;
    // The first changed texts, each widened to the text around it: original, translation.
    std::vector<std::pair<std::string, std::string>> first;
};

ChangeSummary SummarizeChanges(std::string_view original, std::string_view translated,
                               std::size_t shown = 3);

// "4 bajty zmeneny: "Start" -> "Hrat", ..." (texts quoted, bytes outside printable ASCII as \xNN).
std::string FormatChanges(const ChangeSummary& summary);

// Bytes put into the translated file at `offset` that move the rest of the original by `length`.
struct Insertion {
    std::int64_t offset = 0;
    std::int64_t length = 0;
};

// An insertion where the translated file is longer and, from the first difference on, holds
// almost all of the original moved by the growth, rather than in place.
std::optional<Insertion> FindInsertion(std::string_view original, std::string_view translated);
