#pragma once

// The records of the two script formats, read by the script line rules: the one reader that the
// patch routines, their dry run and the translators' tools share.
//
// A guarded script is its expected size, then records of an offset line, the expected bytes and
// their replacement. A block script is its expected size, then records of an offset line, a length
// line and as many text lines as the length takes, joined by single carriage returns. In both,
// records follow one another until the end of the script, tested after each record.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "InOutError.h"
#include "ScriptReader.h"

struct GuardedRecord {
    std::int32_t offset = 0;
    std::string expected;
    // At least as long as `expected`; its bytes past that length are never used.
    std::string replacement;
    // The line of the offset, counted from 1.
    int line = 0;
};

struct BlockRecord {
    std::int32_t offset = 0;
    std::int32_t length = 0;
    // The block's lines joined by single carriage returns.
    std::string text;
    // Carriage returns that follow `text` because the script ended inside the block:
    // text.size() + padding == length.
    std::int64_t padding = 0;
    // The line of the offset, counted from 1.
    int line = 0;
};

// What stops the installer in a script: the error it raises and the line it is raised on.
struct ScriptFault {
    EInOutError error;
    int line = 0;
};

// Reads the records of one script one after the other, raising each fault as the patch routines
// do: 106 for a number line that holds no number, kInvalidGuardedRecord for a replacement shorter
// than its expected bytes, kInvalidBlockRecord for a length that no number of lines makes. Nothing
// of a faulty record is returned.
class PatchScriptReader {
public:
    explicit PatchScriptReader(const std::string& path);

    // The first line. Read it before any record.
    std::int32_t ReadExpectedSize();
    // The next record into `record`; false when the script has ended. There is always a first
    // record, empty at the end of the script.
    bool NextGuarded(GuardedRecord& record);
    bool NextBlock(BlockRecord& record);

    // The line of the number last read, counted from 1; after a fault, the line of the fault
    // (a number that is none, or the offset of a record that cannot be applied).
    int FaultLine() const { return faultLine_; }

    void Close() { reader_.Close(); }

private:
    bool StartRecord();
    // A number line: the number, then the rest of its line skipped.
    std::int32_t ReadNumberLine();

    ScriptReader reader_;
    // The text of the block being read, swapped into the caller's record once it is whole: a
    // caller that reads into the same record each time reuses the memory of the one before (a
    // guarded record's texts are short enough to need none).
    std::string text_;
    bool first_ = true;
    int faultLine_ = 0;
};

// A whole script in memory: every record before the first fault, and the fault.
struct GuardedScript {
    // Empty when the first line itself is faulty.
    std::optional<std::int32_t> expectedSize;
    std::vector<GuardedRecord> records;
    std::optional<ScriptFault> fault;
};

struct BlockScript {
    std::optional<std::int32_t> expectedSize;
    std::vector<BlockRecord> records;
    std::optional<ScriptFault> fault;
};

// Read the script at `path` whole. A script that cannot be opened or read raises its EInOutError;
// a fault of the script's text is kept in `fault`.
GuardedScript ReadGuardedScript(const std::string& path);
BlockScript ReadBlockScript(const std::string& path);
