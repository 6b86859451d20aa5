#pragma once

// The record reader: the records of a script one after the other, over the line reader
// (ScriptLineReader.h); what the held form of a script (PatchScript.h) is read with.

#include <cstdint>
#include <string>
#include <string_view>

#include "InOutError.h"
#include "PatchScript.h"
#include "ScriptLineReader.h"

namespace patch {

// Reads the records of one script one after the other, raising each fault as the patch routines
// do: 106 for a number line that holds no number, kInvalidGuardedRecord for a replacement shorter
// than its expected bytes, kInvalidBlockRecord for a length that no number of lines makes. Nothing
// of a faulty record is returned.
class ScriptRecordReader {
public:
    // A record as the reader gives it, its texts in the reader's memory.
    struct Guarded {
        std::int32_t offset = 0;
        std::string_view expected;
        std::string_view replacement;
        int line = 0;
    };

    struct Block {
        std::int32_t offset = 0;
        std::int32_t length = 0;
        std::string_view text;
        std::int32_t padding = 0;
        int line = 0;
    };

    explicit ScriptRecordReader(const ScriptSource& source);

    // The first line. Read it before any record.
    std::int32_t ReadExpectedSize();
    // The next record into `record`, its texts valid until the next call; false when the script
    // has ended. There is always a first record, empty at the end of the script.
    bool NextGuarded(Guarded& record);
    bool NextBlock(Block& record);

    // The line of the number last read, counted from 1; after a fault, the line of the fault
    // (a number that is none, or the offset of a record that cannot be applied).
    int FaultLine() const { return faultLine_; }

    void Close() { reader_.Close(); }

private:
    bool StartRecord();
    // A number line: the number, then the rest of its line skipped.
    std::int32_t ReadNumberLine();

    ScriptLineReader reader_;
    // The texts of the record being read: their memory is reused record after record.
    std::string expected_;
    std::string replacement_;
    std::string text_;
    bool first_ = true;
    int faultLine_ = 0;
};

}  // namespace patch
