// What make says a translation changes (so that swapped folders show at once), and the insertion
// into vorna.dat that moves every text after it.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ChangeSummary.h"

namespace {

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
    for (const Row& row : rows) {
        EXPECT_EQ(FormatChanges(SummarizeChanges(row.original, row.translated)), row.expected)
            << row.what;
    }
}

TEST(ChangeSummary, FindsATextInsertedIntoTheFileButNotOneWrittenInPlace) {
    const std::string texts = "Vitej v lese. Cesta vede na sever.\rStrom.\rKamen u cesty.\r";
    struct Row {
        const char* what;
        std::string original;
        std::string translated;
        std::optional<Insertion> expected;
    } rows[] = {
        {"inserted", texts, texts.substr(0, 14) + "Dlouhy " + texts.substr(14), Insertion{14, 7}},
        {"appended", texts, texts + "Dalsi text.", std::nullopt},
        {"in place and appended", texts, "Vitaj" + texts.substr(5) + "Dalsi.", std::nullopt},
        {"the same size", texts, "V" + texts.substr(1), std::nullopt},
        {"inserted near the end: too little moved to tell", texts,
         texts.substr(0, texts.size() - 3) + "XYZ" + texts.substr(texts.size() - 3), std::nullopt},
    };
    for (const Row& row : rows) {
        const std::optional<Insertion> found = FindInsertion(row.original, row.translated);
        ASSERT_EQ(found.has_value(), row.expected.has_value()) << row.what;
        if (found) {
            EXPECT_EQ(found->offset, row.expected->offset) << row.what;
            EXPECT_EQ(found->length, row.expected->length) << row.what;
        }
    }
}

}  // namespace
