#include "PatchScript.h"

#include <utility>

namespace {

[[noreturn]] void UnreachableLength(std::int32_t offset, std::int32_t length) {
    throw EInOutError(EInOutError::kInvalidBlockRecord,
                      "Invalid block record at offset " + std::to_string(offset) +
                          ": its lines do not add up to the length " + std::to_string(length));
}

[[noreturn]] void ShortReplacement(std::int32_t offset) {
    throw EInOutError(EInOutError::kInvalidGuardedRecord,
                      "Invalid patch record at offset " + std::to_string(offset) +
                          ": the replacement is shorter than the expected bytes");
}

}  // namespace

PatchScriptReader::PatchScriptReader(const std::string& path) : reader_(path) {}

std::int32_t PatchScriptReader::ReadNumberLine() {
    try {
        const std::int32_t value = reader_.ReadNumber();
        faultLine_ = reader_.NumberLine();
        reader_.NextLine();
        return value;
    } catch (const EInOutError&) {
        faultLine_ = reader_.NumberLine();
        throw;
    }
}

std::int32_t PatchScriptReader::ReadExpectedSize() {
    return ReadNumberLine();
}

bool PatchScriptReader::StartRecord() {
    if (!first_ && reader_.AtEnd()) {
        return false;
    }
    first_ = false;
    return true;
}

bool PatchScriptReader::NextGuarded(GuardedRecord& record) {
    if (!StartRecord()) {
        return false;
    }
    const std::int32_t offset = ReadNumberLine();
    const int line = faultLine_;
    std::string expected = reader_.ReadText();
    reader_.NextLine();
    std::string replacement = reader_.ReadText();
    reader_.NextLine();
    if (replacement.size() < expected.size()) {
        faultLine_ = line;
        ShortReplacement(offset);
    }
    record.offset = offset;
    record.expected = std::move(expected);
    record.replacement = std::move(replacement);
    record.line = line;
    return true;
}

bool PatchScriptReader::NextBlock(BlockRecord& record) {
    if (!StartRecord()) {
        return false;
    }
    const std::int32_t offset = ReadNumberLine();
    const int line = faultLine_;
    const std::int32_t length = ReadNumberLine();
    std::string& text = text_;
    text.clear();
    reader_.AppendText(text);
    reader_.NextLine();
    // Lines are joined by single carriage returns until the block has its length; a length that
    // no number of lines can make would never be reached.
    std::int64_t padding = 0;
    while (static_cast<std::int64_t>(text.size()) != length) {
        if (static_cast<std::int64_t>(text.size()) > length) {
            faultLine_ = line;
            UnreachableLength(offset, length);
        }
        if (reader_.AtEnd()) {
            // Every further line reads empty: the block ends in carriage returns.
            padding = length - static_cast<std::int64_t>(text.size());
            break;
        }
        text += '\r';
        reader_.AppendText(text);
        reader_.NextLine();
    }
    record.offset = offset;
    record.length = length;
    record.text.swap(text);
    record.padding = padding;
    record.line = line;
    return true;
}

namespace {

// Reads a script whole with `next` (one of the reader's record functions), keeping its fault.
template <typename Script, typename Record, typename Next>
Script ReadWhole(const std::string& path, Next next) {
    PatchScriptReader reader(path);
    Script script;
    try {
        script.expectedSize = reader.ReadExpectedSize();
        Record record;
        while ((reader.*next)(record)) {
            script.records.push_back(std::move(record));
            record = Record{};
        }
    } catch (const EInOutError& error) {
        // A failure to read the file itself is no fault of the script's text.
        const int code = error.Code();
        if (code != EInOutError::kInvalidNumber && code != EInOutError::kInvalidGuardedRecord &&
            code != EInOutError::kInvalidBlockRecord) {
            throw;
        }
        script.fault = ScriptFault{error, reader.FaultLine()};
    }
    reader.Close();
    return script;
}

}  // namespace

GuardedScript ReadGuardedScript(const std::string& path) {
    return ReadWhole<GuardedScript, GuardedRecord>(path, &PatchScriptReader::NextGuarded);
}

BlockScript ReadBlockScript(const std::string& path) {
    return ReadWhole<BlockScript, BlockRecord>(path, &PatchScriptReader::NextBlock);
}
