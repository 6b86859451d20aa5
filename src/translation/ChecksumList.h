#pragma once

// The int folder's list of checksums, kontrola.sha256: one line per file in the format sha256sum
// writes and checks ("<64 hex digits>  vorna.int", or " *" before the name for its binary mark),
// so that a download cut short or changed shows before the installer reads a script. vorna-int
// make writes it beside the four files; a player may check them with `sha256sum -c`.
//
// It also lists the originals' list (puvodni.sha256, OriginalsList.h) and the files of the
// release folders, the translation for other releases of the game, one level deep as
// "NAME/vornam.int" (NAME: lower-case ASCII letters, digits and '-'), so that `sha256sum -c` in
// the int folder checks them all.
//
// The list is outside input: it is read up to kLongestChecksumList bytes, a line that is not a
// checksum line makes the whole list unreadable, and its names are only ever matched to the step
// table's four scripts and the originals' list (ignoring case), never opened as paths. Other
// names are passed over: the installer reads nothing else from the folder.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace translation {

inline constexpr const char* kChecksumListName = "kontrola.sha256";
inline constexpr const char* kOriginalsListName = "puvodni.sha256";
// Four lines take about 300 bytes; the rest is room for names a translator lists beside them.
inline constexpr std::int64_t kLongestChecksumList = 16 * 1024;

struct ChecksumLine {
    // 64 lower-case hexadecimal digits.
    std::string hash;
    std::string name;
};

// A name of a file in the int folder itself: not empty, no control character, no path separator
// or drive, not "." or "..".
bool IsPlainFileName(std::string_view name);
// A release folder's name: lower-case ASCII letters, digits and '-', not empty.
bool IsReleaseName(std::string_view name);

struct ListedName {
    // The release folder ("gog" of "gog/vornam.int"); empty for the int folder's own files.
    std::string release;
    std::string file;
};
ListedName SplitListedName(std::string_view name);
// Whether a listed file is one the translation carries beside the int folder's own four scripts:
// a list of originals (puvodni.sha256, the int folder's or a release folder's) or a release
// folder's script.
bool IsFurtherTranslationFile(const ListedName& listed);

// The line of a sha256sum list that starts at `start`, without its LF or CR LF; `start` moves to
// the next line.
std::string_view NextListLine(std::string_view bytes, std::size_t& start);

// Why `line` is no checksum line of the int folder's list; empty when it is one, then read into
// `read` (its hash in lower case).
std::string ReadChecksumLine(std::string_view line, ChecksumLine& read);

// The lines as sha256sum writes them: the hash, two spaces, the name, a line feed.
std::string FormatChecksumList(const std::vector<ChecksumLine>& lines);

struct ParsedChecksumList {
    std::vector<ChecksumLine> lines;
    // The first line that is no checksum line (counted from 1), with why; 0 when there is none.
    int badLine = 0;
    std::string fault;
};

// Takes line feeds or CR LF, upper- or lower-case digits, the text or the binary mark. Refuses
// (badLine, fault) an empty line, a name that is not a plain file name (IsPlainFileName) nor
// "NAME/file" with a release folder's name and a plain file name, a name listed twice (ignoring
// case), and a list longer than kLongestChecksumList.
ParsedChecksumList ParseChecksumList(std::string_view bytes);

enum class ListVerdict {
    // No kontrola.sha256 in the folder: it is read as it is.
    NoList,
    Fits,
    // A script missing from the list or from the folder, or whose bytes have another hash.
    DoesNotFit,
    // The list cannot be read, is too long or holds a line that is no checksum line.
    Unreadable,
};

struct Misfit {
    enum class Why { NotListed, Missing, OtherHash };
    // The script as the step table names it ("vorna.int"), or another file the installer reads,
    // as the list names it ("puvodni.sha256", "gog/vornam.int").
    std::string script;
    Why why;
};

struct ListCheck {
    ListVerdict verdict = ListVerdict::NoList;
    // When it does not fit: each script that does not, in the step table's order.
    std::vector<Misfit> misfits;
    // When it is unreadable: why (plain ASCII Czech).
    std::string fault;
    // Names in the list that are none of the four scripts, as written there.
    std::vector<std::string> unchecked;
};

// The scripts folder `scripts` (with or without a separator at its end) against its
// kontrola.sha256, found there without regard to case. The four scripts must be listed; the
// originals' list and the release folders' scripts and lists must fit where the list names them. A
// script that exists but cannot be read raises its EInOutError.
ListCheck CheckScriptsFolder(const std::string& scripts);

// "vorna.int (jiny obsah), sound.int (chybi v seznamu)": the misfits for a message.
std::string DescribeMisfits(const std::vector<Misfit>& misfits);

}  // namespace translation
