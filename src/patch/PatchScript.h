#pragma once

// The one model of a patch script, of either format: read once from its bytes (a file's, or bytes
// already in memory) and held whole, with every record in the order of the script and, beside
// them, the order in which a run writes them. The patch routines, their dry run, the installation
// (the backup's ranges, then the routine) and the translators' tools all work from it.
//
// A guarded script is its expected size, then records of an offset line, the expected bytes and
// their replacement. A block script is its expected size, then records of an offset line, a length
// line and as many text lines as the length takes, joined by single carriage returns. In both,
// records follow one another until the end of the script, tested after each record.
//
// Memory stays close to the script's own size: the texts are copied once, a record takes a few
// words and a block's carriage-return padding stays a count, all in bulk memory (HeldMemory).

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "ByteRange.h"
#include "HeldRecords.h"
#include "InOutError.h"
#include "ScriptSource.h"

namespace patch {

// The rule of a guarded record: a byte of the file is replaced only where the file holds the
// expected byte. Every use of the rule goes through these.
constexpr bool ReplacesByte(char found, char expected) {
    return found == expected;
}

// Calls `replace(from, to)` for each run of the bytes from … to − 1 of `found` (`count` bytes of
// the file from a record's offset on) that the rule replaces, in ascending order. `replace` may
// change the bytes of its own run.
template <typename Replace>
void ForEachReplacedRun(const char* found, const char* expected, std::size_t count,
                        Replace&& replace) {
    std::size_t i = 0;
    while (i < count) {
        while (i < count && !ReplacesByte(found[i], expected[i])) {
            ++i;
        }
        const std::size_t from = i;
        while (i < count && ReplacesByte(found[i], expected[i])) {
            ++i;
        }
        if (i > from) {
            replace(from, i);
        }
    }
}

// The rule over `count` bytes of a file held in memory, in place.
void ApplyGuardedRule(char* bytes, const char* expected, const char* replacement,
                      std::size_t count);

// What stops the installer in a script: the error it raises and the line it is raised on.
struct ScriptFault {
    EInOutError error;
    int line = 0;
};

struct HeldGuardedRecord {
    std::int32_t offset = 0;
    // The line of the offset, counted from 1.
    int line = 0;
    std::string_view expected;
    // At least as long as `expected`; a run never uses its bytes past that length.
    std::string_view replacement;

    std::int64_t End() const { return offset + static_cast<std::int64_t>(expected.size()); }
    // Whether a run writes anything for the record.
    bool Writes() const { return !expected.empty(); }
};

struct HeldBlockRecord {
    std::int32_t offset = 0;
    // The block's bytes: `text`, then `padding` carriage returns (the script ended inside it).
    std::int32_t length = 0;
    std::int32_t padding = 0;
    // The line of the offset, counted from 1.
    int line = 0;
    // The block's lines joined by single carriage returns.
    std::string_view text;

    std::int64_t End() const { return offset + static_cast<std::int64_t>(length); }
    bool Writes() const { return length > 0; }
};

// A record's place in the order a run writes: its range and its index in the script.
struct PlannedRecord {
    ByteRange range;
    std::size_t record = 0;
};

template <typename Record>
struct HeldScript {
    HeldScript() = default;
    // Moved, never copied: the records keep pointing into the memory that moves with them.
    HeldScript(HeldScript&& other) noexcept
        : memory(std::move(other.memory)),
          expectedSize(other.expectedSize),
          records(std::move(other.records), *memory),
          writesInScriptOrder(other.writesInScriptOrder),
          writeOrder(std::move(other.writeOrder)),
          fault(std::move(other.fault)),
          failure(std::move(other.failure)) {}
    HeldScript& operator=(HeldScript&&) = delete;

    // Declared first: it outlives the records and texts it holds.
    HeldMemoryPointer memory = NewHeldMemory();
    // The first line; empty when it is faulty (then there are no records).
    std::optional<std::int32_t> expectedSize;
    // Every record before the first fault, in the script's order, those that change nothing too.
    HeldRecords<Record> records{*memory};
    // The records a run writes (Writes()) by ascending offset, the script's order among equal
    // offsets: `records` itself when `writesInScriptOrder` (a script written along the file, each
    // of its records writing), else `writeOrder`.
    bool writesInScriptOrder = true;
    std::vector<PlannedRecord> writeOrder;
    // What ended the records before the end of the script: a fault of its text (a number that is
    // none, a record that cannot be applied), or a failure to read it further (the system's, or
    // memory). A run raises either once the records before it are written; whoever uses the
    // records without running them raises the failure first (RaiseFailure).
    std::optional<ScriptFault> fault;
    std::exception_ptr failure;

    // The expected size, or what reading it raised.
    std::int32_t ExpectedSize() const {
        if (!expectedSize) {
            RaiseEnd();
        }
        return *expectedSize;
    }
    void RaiseFailure() const {
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
    // Raises what ended the records, if anything did.
    void RaiseEnd() const {
        RaiseFailure();
        if (fault) {
            throw fault->error;
        }
    }
};

using GuardedScript = HeldScript<HeldGuardedRecord>;
using BlockScript = HeldScript<HeldBlockRecord>;

// Reads the whole script from `source`. A file that cannot be opened raises its EInOutError;
// whatever stops the reading after that is kept in `fault` or `failure`.
GuardedScript ReadGuardedScript(const ScriptSource& source);
BlockScript ReadBlockScript(const ScriptSource& source);

}  // namespace patch
