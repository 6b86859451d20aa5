// What make says a translation changes (so that swapped folders show at once), and the insertion
// into vorna.dat that moves every text after it.

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "ChangeSummary.h"

namespace {

using vorna_int::FindInsertion;
using vorna_int::FormatChanges;
using vorna_int::Insertion;
using vorna_int::SummarizeChanges;

// The count is of differing positions, not of the shown span. In the second row S/H, t/r, r/t,
// t/space, g/h, a/r, m/u and e/dot differ while a, a space and the dots match, giving 8. The
// growing file counts its five appended bytes " plus" as changed, and the wording follows the
// count: "1 bajt zmenen", "4 bajty zmeneny", "8 bajtu zmeneno".
TEST(ChangeSummary, CountsTheChangedBytesAndShowsTheFirstThreeTexts) {
    struct Row {
        const char* what;
        std::string original;
        std::string translated;
        std::string expected;
    } rows[] = {
        {"nothing changed", "Start game", "Start game", "0 bajtu zmeneno"},
        {"one text, widened to the words around it", "..Start game..Quit..", "..Hrat  hru...Quit..",
         "8 bajtu zmeneno: \"..Start game..Quit..\" -> \"..Hrat  hru...Quit..\""},
        {"swapped folders show the translation undone", "\x01Hrat hru\x01", "\x01Start ga\x01",
         "7 bajtu zmeneno: \"Hrat hru\" -> \"Start ga\""},
        {"four texts, three shown",
         "\x01"
         "aa\x01\x01\x01\x01\x01"
         "bb\x01\x01\x01\x01\x01"
         "cc\x01\x01\x01\x01\x01"
         "dd\x01",
         "\x01"
         "AA\x01\x01\x01\x01\x01"
         "BB\x01\x01\x01\x01\x01"
         "CC\x01\x01\x01\x01\x01"
         "DD\x01",
         "8 bajtu zmeneno: \"aa\" -> \"AA\", \"bb\" -> \"BB\", \"cc\" -> \"CC\""},
        {"a file that grows",
         "\x02"
         "end",
         "\x02"
         "end plus",
         "5 bajtu zmeneno: \"end\" -> \"end plus\""},
        {"bytes outside text are escaped", std::string("\x00\x01", 2), std::string("\x00\xff", 2),
         "1 bajt zmenen: \"\\x01\" -> \"\\xFF\""},
    };
    // Each row runs SummarizeChanges and FormatChanges together on whole in-memory strings.
    for (const Row& row : rows) {
        EXPECT_EQ(FormatChanges(SummarizeChanges(row.original, row.translated)), row.expected)
            << row.what;
    }
}

// The texts are put together by appending: GCC 12 warns falsely of "text" + std::string&&.
std::string Joined(std::initializer_list<std::string_view> parts) {
    std::string joined;
    for (const std::string_view part : parts) {
        joined.append(part);
    }
    return joined;
}

// Only a true insertion is reported, as its offset and size: "Dlouhy " at byte 14 gives {14, 7}.
// Appending, a same-size change, or three bytes inserted three bytes before the end report none.
TEST(ChangeSummary, FindsATextInsertedIntoTheFileButNotOneWrittenInPlace) {
    const std::string texts = "Vitej v lese. Cesta vede na sever.\rStrom.\rKamen u cesty.\r";
    const std::string_view all = texts;
    struct Row {
        const char* what;
        std::string original;
        std::string translated;
        std::optional<Insertion> expected;
    } rows[] = {
        {"inserted", texts, Joined({all.substr(0, 14), "Dlouhy ", all.substr(14)}),
         Insertion{14, 7}},
        {"appended", texts, Joined({all, "Dalsi text."}), std::nullopt},
        {"in place and appended", texts, Joined({"Vitaj", all.substr(5), "Dalsi."}), std::nullopt},
        {"the same size", texts, Joined({"V", all.substr(1)}), std::nullopt},
        {"inserted near the end: too little moved to tell", texts,
         Joined({all.substr(0, all.size() - 3), "XYZ", all.substr(all.size() - 3)}), std::nullopt},
    };
    // ASSERT ends the test when only one side has a value, so expected-> is never read from an
    // empty optional.
    for (const Row& row : rows) {
        const std::optional<Insertion> found = FindInsertion(row.original, row.translated);
        ASSERT_EQ(found.has_value(), row.expected.has_value()) << row.what;
        if (found) {
            EXPECT_EQ(found->offset, row.expected->offset) << row.what;
            EXPECT_EQ(found->length, row.expected->length) << row.what;
        }
    }
}

// The files are read a piece (64 KiB) at a time: a change across a piece's end is one text, and
// an insertion far into a large file is found.
TEST(ChangeSummary, ReadsLargeFilesAPieceAtATime) {
    // The 12-byte text at 65530 runs over the 64 KiB piece end at 65536, and the replaced bytes
    // 65534 to 65537 straddle it. Still, one text with 4 changed bytes is reported.
    std::string original(200000, '\x01');
    original.replace(65530, 12, "Start game!!");
    // translated starts as a copy, so only the four replaced bytes differ.
    std::string translated = original;
    translated.replace(65534, 4, "HRAT");
    EXPECT_EQ(FormatChanges(SummarizeChanges(original, translated)),
              "4 bajty zmeneny: \"Start game!!\" -> \"StarHRATme!!\"");
    std::string text;
    // Numbered lines of about 14 bytes each until the text reaches 200000 bytes, so the insertion
    // at 70000 lies past the first piece.
    for (int i = 0; text.size() < 200000; ++i) {
        text += "Text cislo ";
        text += std::to_string(i);
        text += ".\r";
    }
    std::string inserted = text;
    inserted.insert(70000, "NOVY");
    const std::optional<Insertion> found = FindInsertion(text, inserted);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->length, 4);
    // The first difference: where the inserted bytes begin to differ from the original's.
    EXPECT_GE(found->offset, 70000);
    EXPECT_LE(found->offset, 70004);
}

}  // namespace
