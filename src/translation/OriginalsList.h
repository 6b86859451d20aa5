#pragma once

// The originals a translation is for, puvodni.sha256: one line per patched game file in the
// format sha256sum writes and checks ("<64 hex digits>  vornam.exe"), the hash of the file as the
// release of the game it was made from holds it, so that a player can check a game folder with
// `sha256sum -c` inside it. vorna-int make writes one into the int folder and one into each
// release folder, for the files whose scripts that folder holds.
//
// A release folder's list also records the int folder it was made against, as a comment line
// that sha256sum passes over:
//
//     # hlavni slozka <64 hex digits>
//
// the hash of the int folder's own lines of its kontrola.sha256 (MainFolderMark), so that lint
// can tell a release folder made against an earlier translation.
//
// The list is outside input, read like kontrola.sha256 (ChecksumList.h): bounded, a line that is
// neither a checksum line nor the one mark makes the whole list unreadable, and its names are
// only matched to the step table's patched game files (ignoring case), never opened as paths.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ChecksumList.h"

namespace translation {

// Three lines and the mark take about 300 bytes.
inline constexpr std::int64_t kLongestOriginalsList = 4 * 1024;

struct ParsedOriginalsList {
    // Each names a game file that a script patches (vorna.dat, vornam.exe, qorgen.dat), as
    // written in the list.
    std::vector<ChecksumLine> lines;
    // A release folder's mark (64 lower-case hexadecimal digits); empty when there is none.
    std::string madeAgainst;
    // The first line that is no line of this list (counted from 1), with why; 0 when there is
    // none.
    int badLine = 0;
    std::string fault;
};

// Takes what ReadChecksumLine takes, and at most one mark. Refuses (badLine, fault) an empty
// line, any other comment, a name that is no patched game file (sound.ltx included: sound.int
// serves every release), a file listed twice, and a list longer than kLongestOriginalsList.
ParsedOriginalsList ParseOriginalsList(std::string_view bytes);

// The list as make writes it: the mark first when `madeAgainst` is not empty, then the lines.
std::string FormatOriginalsList(const std::vector<ChecksumLine>& lines,
                                const std::string& madeAgainst);

// The mark of an int folder: the SHA-256 of its kontrola.sha256's lines without a release
// folder, in their order, as FormatChecksumList writes them.
std::string MainFolderMark(const std::vector<ChecksumLine>& checksumListLines);

}  // namespace translation
