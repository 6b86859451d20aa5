/*
 * Reads records through the line reader. Each Next call checks StartRecord, reads the offset line,
 * then reads text lines into member strings that are reused for every record, and returns views
 * into them. On a fault, faultLine_ is first pointed at the record's offset line and then the
 * error is raised, so the caller never sees part of a faulty record.
 */
#include "ScriptRecordReader.h"

#include <utility>

namespace patch {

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

ScriptRecordReader::ScriptRecordReader(const ScriptSource& source) : reader_(source) {}

// faultLine_ is set whether or not the number parses, so FaultLine names the line of the bad
// number when the error propagates.
std::int32_t ScriptRecordReader::ReadNumberLine() {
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

std::int32_t ScriptRecordReader::ReadExpectedSize() {
    return ReadNumberLine();
}

// The first call succeeds even at the end, so an empty script still yields one empty record.
bool ScriptRecordReader::StartRecord() {
    if (!first_ && reader_.AtEnd()) {
        return false;
    }
    first_ = false;
    return true;
}

bool ScriptRecordReader::NextGuarded(ScriptRecordReader::Guarded& record) {
    if (!StartRecord()) {
        return false;
    }
    const std::int32_t offset = ReadNumberLine();
    const int line = faultLine_;
    expected_.clear();
    reader_.AppendText(expected_);
    reader_.NextLine();
    replacement_.clear();
    reader_.AppendText(replacement_);
    reader_.NextLine();
    // The fault is reported at the offset line, not at the replacement's own line.
    if (replacement_.size() < expected_.size()) {
        faultLine_ = line;
        ShortReplacement(offset);
    }
    record.offset = offset;
    record.expected = expected_;
    record.replacement = replacement_;
    record.line = line;
    return true;
}

bool ScriptRecordReader::NextBlock(ScriptRecordReader::Block& record) {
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
    // Example: length 5 with first line "ab" gives "ab\rcd" after one more line. Length 3
    // overshoots to 5 and faults; a negative length faults at once, since 0 > length.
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
    record.text = text;
    // The cast fits, because padding is between 0 and length.
    record.padding = static_cast<std::int32_t>(padding);
    record.line = line;
    return true;
}

}  // namespace patch
