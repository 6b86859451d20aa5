/*
 * Reads and writes originals' lists. ParseOriginalsList walks lines with NextListLine as the
 * checksum list does, but it accepts one mark comment and only the names of game files a step
 * patches in place. It empties its result at the first bad line. FormatOriginalsList puts the mark
 * before FormatChecksumList's lines, and MainFolderMark hashes the int folder's own checksum lines
 * into the value such a mark records.
 */
#include "OriginalsList.h"

#include <algorithm>

#include "HexDigit.h"
#include "Os.h"
#include "Sha256.h"
#include "Steps.h"

namespace translation {
namespace {

constexpr std::string_view kMarkStart = "# hlavni slozka ";

// Unlike a checksum line, the mark takes exactly 64 digits and only lower-case ones.
bool IsLowerHex(std::string_view digits) {
    return digits.size() == 64 && std::all_of(digits.begin(), digits.end(), os::IsLowerHexDigit);
}

// Only steps whose kind patches in place count, and names are matched ignoring case.
bool IsPatchedGameFile(std::string_view name) {
    return std::any_of(Steps().begin(), Steps().end(), [&](const Step& step) {
        return PatchesInPlace(step.kind) && os::SameNameIgnoringCase(name, step.gameFile);
    });
}

}  // namespace

ParsedOriginalsList ParseOriginalsList(std::string_view bytes) {
    ParsedOriginalsList parsed;
    if (static_cast<std::int64_t>(bytes.size()) > kLongestOriginalsList) {
        parsed.badLine = 1;
        parsed.fault = "seznam je delsi nez " + std::to_string(kLongestOriginalsList) + " B";
        return parsed;
    }
    int number = 0;
    for (std::size_t start = 0; start < bytes.size();) {
        ++number;
        const std::string_view line = NextListLine(bytes, start);
        std::string fault;
        if (line.starts_with('#')) {
            // min keeps substr inside a short line such as "#", where substr past the end would
            // throw; starts_with then refuses that line.
            const std::string_view digits = line.substr(std::min(line.size(), kMarkStart.size()));
            if (!line.starts_with(kMarkStart) || !IsLowerHex(digits)) {
                fault = "radek neni radek seznamu ani znacka hlavni slozky";
            } else if (!parsed.madeAgainst.empty()) {
                fault = "znacka hlavni slozky je v seznamu podruhe";
            } else {
                parsed.madeAgainst = std::string(digits);
                continue;
            }
        } else {
            ChecksumLine read;
            fault = ReadChecksumLine(line, read);
            if (fault.empty() && !IsPatchedGameFile(read.name)) {
                fault = read.name + " neni soubor hry, ktery preklad upravuje";
            } else if (fault.empty() && std::any_of(parsed.lines.begin(), parsed.lines.end(),
                                                    [&](const ChecksumLine& earlier) {
                                                        return os::SameNameIgnoringCase(
                                                            earlier.name, read.name);
                                                    })) {
                fault = read.name + " je v seznamu podruhe";
            }
            if (fault.empty()) {
                parsed.lines.push_back(std::move(read));
                continue;
            }
        }
        // Any fault clears both the lines and the mark, so a caller sees either the whole list or
        // nothing.
        parsed.lines.clear();
        parsed.madeAgainst.clear();
        parsed.badLine = number;
        parsed.fault = std::move(fault);
        return parsed;
    }
    return parsed;
}

std::string FormatOriginalsList(const std::vector<ChecksumLine>& lines,
                                const std::string& madeAgainst) {
    std::string text;
    if (!madeAgainst.empty()) {
        text += std::string(kMarkStart) + madeAgainst + "\n";
    }
    return text + FormatChecksumList(lines);
}

// Release lines are left out, so "vorna.int" and "gog/vornam.int" hash as the single line of
// vorna.int. Names keep their written case, and a change of case changes the hash.
std::string MainFolderMark(const std::vector<ChecksumLine>& checksumListLines) {
    std::vector<ChecksumLine> own;
    for (const ChecksumLine& line : checksumListLines) {
        if (SplitListedName(line.name).release.empty()) {
            own.push_back(line);
        }
    }
    return Sha256HexOf(FormatChecksumList(own));
}

}  // namespace translation
