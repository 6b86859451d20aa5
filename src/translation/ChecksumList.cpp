/*
 * Reads and checks the int folder's checksum list. ParseChecksumList cuts the bytes into lines
 * with NextListLine. It checks each line with ReadChecksumLine, refuses repeated names and gives
 * up at the first bad line. CheckScriptsFolder reads the list file within a size bound and parses
 * it. It then sorts the names into the step table's scripts, further translation files and
 * unchecked names, and hashes each covered file to collect misfits. FormatChecksumList writes
 * lines back in sha256sum form, and DescribeMisfits turns misfits into message text.
 */
#include "ChecksumList.h"

#include <algorithm>

#include "HexDigit.h"
#include "InOutError.h"
#include "Os.h"
#include "Sha256.h"
#include "Steps.h"

namespace translation {
namespace {

// A SHA-256 hash is 256 bits, so it takes 64 hexadecimal digits of 4 bits each.
constexpr std::size_t kHashDigits = 64;

// Works on ASCII only and does not depend on the locale, so read.hash is stored lower-case
// whatever case the list used.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool IsPlainFileName(std::string_view name) {
    // The unsigned cast keeps bytes 0x80 and above, as in UTF-8 names, from reading as negative
    // and so counting as control characters.
    const bool control = std::any_of(name.begin(), name.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    });
    return !name.empty() && !control && name.find_first_of("/\\:") == std::string_view::npos &&
           name != "." && name != "..";
}

bool IsReleaseName(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    });
}

// Splits at the first '/': "gog/vornam.int" gives release "gog" and file "vornam.int", while
// "vorna.int" gives an empty release.
ListedName SplitListedName(std::string_view name) {
    const std::size_t slash = name.find('/');
    if (slash == std::string_view::npos) {
        return {{}, std::string(name)};
    }
    return {std::string(name.substr(0, slash)), std::string(name.substr(slash + 1))};
}

// The originals' list counts in the int folder or in a release folder, but a step script counts
// only in a release folder. CheckScriptsFolder checks the int folder's own scripts separately.
bool IsFurtherTranslationFile(const ListedName& listed) {
    return os::SameNameIgnoringCase(listed.file, kOriginalsListName) ||
           (!listed.release.empty() && StepOfScript(listed.file) != nullptr);
}

std::string ReadChecksumLine(std::string_view line, ChecksumLine& read) {
    if (line.empty()) {
        return "prazdny radek";
    }
    // 64 digits, two separator characters and at least one name character make at least 67
    // characters. Only the first 64 must be hex digits, in either case.
    if (line.size() < kHashDigits + 3 ||
        !std::all_of(line.begin(), line.begin() + kHashDigits,
                     [](char c) { return os::HexDigitValue(c) >= 0; })) {
        return "radek nezacina 64 sestnactkovymi cislicemi a jmenem souboru";
    }
    // Index 64 must be a space, and index 65 a space (text mark) or '*' (binary mark).
    if (line[kHashDigits] != ' ' ||
        (line[kHashDigits + 1] != ' ' && line[kHashDigits + 1] != '*')) {
        return "za cislicemi nejsou dve mezery ani mezera a hvezdicka";
    }
    const std::string_view name = line.substr(kHashDigits + 2);
    const std::size_t slash = name.find('/');
    // With a slash, the part after it must be a plain file name, so a second slash is refused and
    // names reach only one level deep.
    const bool named =
        slash == std::string_view::npos
            ? IsPlainFileName(name)
            : IsReleaseName(name.substr(0, slash)) && IsPlainFileName(name.substr(slash + 1));
    if (!named) {
        return "jmeno souboru neni jmeno v teto slozce ani v jeji slozce vydani";
    }
    // read is written only after every check passes, so on a fault the caller's value is left as
    // it was.
    read.hash.clear();
    for (const char c : line.substr(0, kHashDigits)) {
        read.hash += Lower(c);
    }
    read.name = std::string(name);
    return {};
}

// Always writes the text mark of two spaces, even for a line that was read with '*'.
std::string FormatChecksumList(const std::vector<ChecksumLine>& lines) {
    std::string text;
    for (const ChecksumLine& line : lines) {
        text += line.hash + "  " + line.name + "\n";
    }
    return text;
}

std::string_view NextListLine(std::string_view bytes, std::size_t& start) {
    // For a last line without LF, find gives npos and min turns it into the end of bytes. For
    // "a\nb" the lines are "a" (start 2) and "b" (start 4, past size 3), which stops the caller's
    // loop. For "a\n", start reaches the size, so no empty last line is produced. Only one CR is
    // removed.
    const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
    std::string_view line = bytes.substr(start, end - start);
    start = end + 1;
    if (line.ends_with('\r')) {
        line.remove_suffix(1);
    }
    return line;
}

ParsedChecksumList ParseChecksumList(std::string_view bytes) {
    ParsedChecksumList parsed;
    if (static_cast<std::int64_t>(bytes.size()) > kLongestChecksumList) {
        parsed.badLine = 1;
        parsed.fault = "seznam je delsi nez " + std::to_string(kLongestChecksumList) + " B";
        return parsed;
    }
    int number = 0;
    for (std::size_t start = 0; start < bytes.size();) {
        ++number;
        const std::string_view line = NextListLine(bytes, start);
        ChecksumLine read;
        std::string fault = ReadChecksumLine(line, read);
        // Matching ignores case, as the folder lookups in CheckScriptsFolder do, so "Vorna.int"
        // after "vorna.int" is a repeat.
        if (fault.empty() &&
            std::any_of(parsed.lines.begin(), parsed.lines.end(), [&](const ChecksumLine& earlier) {
                return os::SameNameIgnoringCase(earlier.name, read.name);
            })) {
            fault = read.name + " je v seznamu podruhe";
        }
        if (!fault.empty()) {
            // Clearing lines means a caller gets either every line or none.
            parsed.lines.clear();
            parsed.badLine = number;
            parsed.fault = std::move(fault);
            return parsed;
        }
        parsed.lines.push_back(std::move(read));
    }
    return parsed;
}

// verdict stays NoList when the folder has no list file. Errors reading the list become
// Unreadable. Hashing errors for listed files are raised by calls outside the try, so they leave
// as EInOutError.
ListCheck CheckScriptsFolder(const std::string& scripts) {
    ListCheck check;
    // The tool names the folder as the translator typed it.
    const std::string folder = os::WithSeparator(scripts);
    const std::string listPath = os::ResolveIgnoringCase(folder, kChecksumListName);
    if (!os::FileExists(listPath)) {
        return check;
    }
    std::string bytes;
    try {
        os::File file = os::File::Open(listPath, os::File::Access::ReadShared);
        // The size is checked on the open file before reading, which also keeps the cast below at
        // or under kLongestChecksumList.
        if (file.Size() > kLongestChecksumList) {
            check.verdict = ListVerdict::Unreadable;
            check.fault = "seznam je delsi nez " + std::to_string(kLongestChecksumList) + " B";
            return check;
        }
        bytes = file.ReadStringAt(0, static_cast<std::size_t>(file.Size()));
        file.Close();
    } catch (const EInOutError& error) {
        check.verdict = ListVerdict::Unreadable;
        check.fault = error.Message();
        return check;
    }
    const ParsedChecksumList parsed = ParseChecksumList(bytes);
    if (parsed.badLine != 0) {
        check.verdict = ListVerdict::Unreadable;
        check.fault = "radek " + std::to_string(parsed.badLine) + ": " + parsed.fault;
        return check;
    }
    // Beside the four scripts: the originals' list and each release folder's scripts and list,
    // when the list names them (an int folder from before them names none).
    std::vector<const ChecksumLine*> further;
    // The pointers in further point into parsed, which is const and outlives both loops. The int
    // folder's step scripts are skipped here because the step loop checks them. Other names go to
    // further or to unchecked in list order, and unchecked names never change the verdict.
    for (const ChecksumLine& line : parsed.lines) {
        const ListedName listed = SplitListedName(line.name);
        if (listed.release.empty() && StepOfScript(listed.file) != nullptr) {
            continue;
        }
        if (IsFurtherTranslationFile(listed)) {
            further.push_back(&line);
        } else {
            check.unchecked.push_back(line.name);
        }
    }
    // A name matches a step only as a whole, ignoring case, so "gog/vorna.int" never stands for
    // the int folder's vorna.int. Each step records only the first check it fails: listed,
    // present, same hash.
    for (const Step& step : Steps()) {
        const auto listed =
            std::find_if(parsed.lines.begin(), parsed.lines.end(), [&](const ChecksumLine& line) {
                return os::SameNameIgnoringCase(line.name, step.script);
            });
        const std::string path = os::ResolveIgnoringCase(folder, step.script);
        if (listed == parsed.lines.end()) {
            check.misfits.push_back({step.script, Misfit::Why::NotListed});
        } else if (!os::FileExists(path)) {
            check.misfits.push_back({step.script, Misfit::Why::Missing});
        } else if (Sha256HexOfFile(path) != listed->hash) {
            check.misfits.push_back({step.script, Misfit::Why::OtherHash});
        }
    }
    // Further files came from the list, so only Missing or OtherHash can occur. A release name is
    // resolved ignoring case inside folder before the file is resolved inside it.
    for (const ChecksumLine* line : further) {
        const ListedName listed = SplitListedName(line->name);
        std::string inFolder = folder;
        if (!listed.release.empty()) {
            inFolder = os::WithSeparator(os::ResolveIgnoringCase(folder, listed.release));
        }
        const std::string path = os::ResolveIgnoringCase(inFolder, listed.file);
        if (!os::FileExists(path)) {
            check.misfits.push_back({line->name, Misfit::Why::Missing});
        } else if (Sha256HexOfFile(path) != line->hash) {
            check.misfits.push_back({line->name, Misfit::Why::OtherHash});
        }
    }
    check.verdict = check.misfits.empty() ? ListVerdict::Fits : ListVerdict::DoesNotFit;
    return check;
}

// Misfits are joined by ", "; an empty vector gives an empty string.
std::string DescribeMisfits(const std::vector<Misfit>& misfits) {
    std::string text;
    for (const Misfit& misfit : misfits) {
        if (!text.empty()) {
            text += ", ";
        }
        text += misfit.script;
        switch (misfit.why) {
            case Misfit::Why::NotListed:
                text += " (chybi v seznamu)";
                break;
            case Misfit::Why::Missing:
                text += " (chybi soubor)";
                break;
            case Misfit::Why::OtherHash:
                text += " (jiny obsah)";
                break;
        }
    }
    return text;
}

}  // namespace translation
