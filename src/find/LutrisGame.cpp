/*
 * Pulls exe, prefix and working_dir out of a Lutris YAML file by scanning it line by line rather
 * than parsing YAML. An unindented line starts a top-level key, and only "game:" switches inGame
 * on. Inside that block, lines are kept only at the indentation of the block's first key, split at
 * ": ", and their values are unquoted by Scalar. Other keys, nested lines and lines that don't fit
 * are passed over, and a key that never appears leaves its field empty.
 */
#include "LutrisGame.h"

namespace find {
namespace {

// A trailing '\r' is dropped too, so CRLF files read like LF ones.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// A scalar as YAML writes a path: plain, 'single' ('' for a quote) or "double" (with "\\" and
// "\"" escapes).
std::string Scalar(std::string_view text) {
    text = Trimmed(text);
    std::string out;
    // Inside single quotes a doubled quote stands for one, so 'it''s' gives it's.
    if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'') {
        text = text.substr(1, text.size() - 2);
        for (std::size_t i = 0; i < text.size(); ++i) {
            out += text[i];
            if (text[i] == '\'' && i + 1 < text.size() && text[i + 1] == '\'') {
                ++i;
            }
        }
        return out;
    }
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        text = text.substr(1, text.size() - 2);
        for (std::size_t i = 0; i < text.size(); ++i) {
            // Inside double quotes a backslash keeps the next character as itself, so "C:\\Games"
            // gives C:\Games and \n stays the letter n.
            if (text[i] == '\\' && i + 1 < text.size()) {
                ++i;
            }
            out += text[i];
        }
        return out;
    }
    // A plain scalar ends at a comment.
    const std::size_t comment = text.find(" #");
    return std::string(Trimmed(text.substr(0, comment)));
}

}  // namespace

LutrisGame ParseLutrisGame(std::string_view text) {
    LutrisGame game;
    bool inGame = false;
    // The indentation of the block's own keys; deeper lines belong to nested values.
    std::size_t keyIndent = std::string_view::npos;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view line = text.substr(start, end - start);
        // Moving start past the end of the text ends the loop after a last line that has no '\n'.
        start = end + 1;
        const std::string_view trimmed = Trimmed(line);
        if (trimmed.empty() || trimmed.front() == '#') {
            continue;
        }
        // trimmed is non-empty here, so line has a first character to test.
        const bool indented = line.front() == ' ' || line.front() == '\t';
        if (!indented) {
            // Any unindented line ends the previous block. Only the exact line "game:" opens the
            // block that is read, and the key indentation is reset for it.
            inGame = trimmed == "game:";
            keyIndent = std::string_view::npos;
            continue;
        }
        if (!inGame) {
            continue;
        }
        const std::size_t indent = line.find_first_not_of(" \t");
        if (keyIndent == std::string_view::npos) {
            // The first indented line of the block fixes the key indentation. With keys at 2
            // spaces, a nested line at 4 is skipped.
            keyIndent = indent;
        }
        if (indent != keyIndent) {
            continue;
        }
        // A key with an empty value ends in ':' once trimmed, so it has no ": " and is skipped, as
        // is "key:value".
        const std::size_t colon = trimmed.find(": ");
        if (colon == std::string_view::npos) {
            continue;
        }
        const std::string_view key = trimmed.substr(0, colon);
        // A later line with the same key overwrites the earlier value.
        const std::string value = Scalar(trimmed.substr(colon + 2));
        if (key == "exe") {
            game.exe = value;
        } else if (key == "prefix") {
            game.prefix = value;
        } else if (key == "working_dir") {
            game.workingDir = value;
        }
    }
    return game;
}

}  // namespace find
