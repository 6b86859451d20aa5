// The originals' list, puvodni.sha256: what make writes reads back, the release folder's mark,
// and every line that is no line of it refused.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OriginalsList.h"
#include "Sha256.h"

namespace {

// Sixty-four hex digits is the length of a SHA-256 digest in hex; kHashB uses all sixteen
// lower-case digits, so a parser that takes only some of them fails here.
const std::string kHashA(64, 'a');
const std::string kHashB = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
// The whole mark line with its newline, so the cases can put it before the entries, after them or
// twice.
const std::string kMark = "# hlavni slozka " + kHashA + "\n";

TEST(OriginalsList, WhatItWritesReadsBack) {
    const std::vector<translation::ChecksumLine> lines = {{kHashA, "vorna.dat"},
                                                          {kHashB, "vornam.exe"}};
    // With an empty mark no mark line is written, and each entry is the hash, two spaces, the name
    // and LF.
    EXPECT_EQ(translation::FormatOriginalsList(lines, ""),
              kHashA + "  vorna.dat\n" + kHashB + "  vornam.exe\n");
    // A mark puts its line first, ahead of the entries in the order given. Parsing that text must
    // give back the mark and both entries in the same order.
    const std::string text = translation::FormatOriginalsList(lines, kHashB);
    EXPECT_EQ(text, "# hlavni slozka " + kHashB + "\n" + kHashA + "  vorna.dat\n" + kHashB +
                        "  vornam.exe\n");
    const translation::ParsedOriginalsList parsed = translation::ParseOriginalsList(text);
    // badLine 0 means the text was read; the fault is streamed only to show why it was not.
    EXPECT_EQ(parsed.badLine, 0) << parsed.fault;
    EXPECT_EQ(parsed.madeAgainst, kHashB);
    ASSERT_EQ(parsed.lines.size(), 2u);
    EXPECT_EQ(parsed.lines[1].hash, kHashB);
    EXPECT_EQ(parsed.lines[1].name, "vornam.exe");
}

TEST(OriginalsList, ReadsItsOwnLinesAndRefusesAnythingElse) {
    struct Case {
        const char* what;
        std::string text;
        int badLine;        // 0: read
        std::size_t lines;  // when read
        bool marked;        // when read
    } cases[] = {
        {"the three patched files",
         kHashB + "  vorna.dat\n" + kHashA + "  vornam.exe\n" + kHashA + "  qorgen.dat\n", 0, 3,
         false},
        {"one file", kHashB + "  vornam.exe\n", 0, 1, false},
        {"the mark after the lines, CR LF, capitals, the binary mark",
         kHashB + " *VORNAM.EXE\r\n" + kMark, 0, 1, true},
        {"nothing at all", "", 0, 0, false},
        {"only the mark", kMark, 0, 0, true},
        {"the copied file", kHashB + "  sound.ltx\n", 1, 0, false},
        {"a script's name", kHashB + "  vornam.int\n", 1, 0, false},
        {"another file", kHashB + "  readme.txt\n", 1, 0, false},
        {"a file in a folder", kHashB + "  gog/vornam.exe\n", 1, 0, false},
        {"a path out of the folder", kHashB + "  ../vornam.exe\n", 1, 0, false},
        {"a file twice", kHashB + "  vornam.exe\n" + kHashA + "  Vornam.Exe\n", 2, 0, false},
        {"the mark twice", kMark + kHashB + "  vornam.exe\n" + kMark, 3, 0, false},
        {"another comment", "# poznamka\n" + kHashB + "  vornam.exe\n", 1, 0, false},
        {"a mark of upper-case digits", "# hlavni slozka " + std::string(64, 'A') + "\n", 1, 0,
         false},
        {"a mark of 63 digits", "# hlavni slozka " + kHashA.substr(1) + "\n", 1, 0, false},
        {"a mark with a space after", "# hlavni slozka " + kHashA + " \n", 1, 0, false},
        {"a damaged line", kHashB.substr(1) + "  vornam.exe\n", 1, 0, false},
        {"an empty line between", kHashB + "  vornam.exe\n\n" + kHashA + "  vorna.dat\n", 2, 0,
         false},
        {"too long",
         std::string(static_cast<std::size_t>(translation::kLongestOriginalsList) + 1, '#'), 1, 0,
         false},
    };
    for (const Case& c : cases) {
        const translation::ParsedOriginalsList parsed = translation::ParseOriginalsList(c.text);
        EXPECT_EQ(parsed.badLine, c.badLine) << c.what << ": " << parsed.fault;
        // A refused text must give a fault and nothing else: no entries and no mark, so no caller
        // can act on part of a bad list.
        if (c.badLine != 0) {
            EXPECT_FALSE(parsed.fault.empty()) << c.what;
            EXPECT_TRUE(parsed.lines.empty()) << c.what;
            EXPECT_TRUE(parsed.madeAgainst.empty()) << c.what;
        } else {
            // For a read text, only the number of entries and whether a mark was found are
            // checked.
            EXPECT_EQ(parsed.lines.size(), c.lines) << c.what;
            EXPECT_EQ(parsed.madeAgainst.empty(), !c.marked) << c.what;
        }
    }
}

TEST(OriginalsList, TheMainFolderMarkIsOfTheIntFoldersOwnLinesOnly) {
    const std::vector<translation::ChecksumLine> own = {{kHashA, "vorna.int"},
                                                        {kHashB, "puvodni.sha256"}};
    std::vector<translation::ChecksumLine> withRelease = own;
    // The subfolder entry goes in the middle, not at the end, so leaving it out of the mark cannot
    // depend on its place.
    withRelease.insert(withRelease.begin() + 1, {kHashB, "gog/vornam.int"});
    // The mark is the SHA-256 hex of the checksum list formatted from the lines. Leaving out the
    // "gog/" line keeps it unchanged, while any change of the folder's own hashes changes it.
    EXPECT_EQ(translation::MainFolderMark(own),
              translation::Sha256HexOf(translation::FormatChecksumList(own)));
    EXPECT_EQ(translation::MainFolderMark(withRelease), translation::MainFolderMark(own));
    std::vector<translation::ChecksumLine> changed = own;
    changed[0].hash = kHashB;
    EXPECT_NE(translation::MainFolderMark(changed), translation::MainFolderMark(own));
}

}  // namespace
