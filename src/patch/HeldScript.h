#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Os.h"
#include "PatchScript.h"

// The rest of a script read at once, before the game file is touched: the records in the script's
// order and what ended them, so that the writes can be planned over all of them.
//
// Memory stays close to the script's own size: the texts are copied once (only the bytes a record
// uses: a replacement's bytes past its expected ones are dropped), a record takes a few words, and
// records that change nothing (no expected bytes, no length) are left out. A block's
// carriage-return padding stays a count. Texts and records lie in the same few blocks of bulk
// memory, taken from the system in large pieces: an installer reads a script once per process,
// and there placing the held bytes in fresh small pages costs more than reading the script.

// Hands out pieces of bulk memory that never move, so that an address holds for the store's life.
class HeldMemory {
public:
    HeldMemory() = default;
    // Moved, never copied: the blocks go with it, so every address handed out holds.
    HeldMemory(HeldMemory&& other) noexcept
        : blocks_(std::move(other.blocks_)),
          free_(std::exchange(other.free_, nullptr)),
          left_(std::exchange(other.left_, 0)) {}
    HeldMemory& operator=(HeldMemory&&) = delete;
    HeldMemory(const HeldMemory&) = delete;
    HeldMemory& operator=(const HeldMemory&) = delete;

    // `count` bytes, aligned for any record.
    void* Take(std::size_t count);
    // A copy of `count` bytes at `data` followed by `more` bytes at `next`.
    const char* Keep(const char* data, std::size_t count, const char* next = nullptr,
                     std::size_t more = 0);

private:
    std::vector<os::BulkMemory> blocks_;
    char* free_ = nullptr;
    std::size_t left_ = 0;
};

// Records in the order they were added, in runs of a fixed count that never move: growing copies
// nothing, and an index finds its record with a shift.
template <typename Record>
class HeldRecords {
    static_assert(std::is_trivially_copyable_v<Record>);

public:
    explicit HeldRecords(HeldMemory& memory) : memory_(&memory) {}
    // The records of `other`, whose memory has moved to `memory`.
    HeldRecords(HeldRecords&& other, HeldMemory& memory) noexcept
        : memory_(&memory), runs_(std::move(other.runs_)), size_(std::exchange(other.size_, 0)) {}
    HeldRecords(HeldRecords&&) = delete;
    HeldRecords& operator=(HeldRecords&&) = delete;

    void push_back(const Record& record) {
        if ((size_ & kRunMask) == 0) {
            runs_.push_back(static_cast<Record*>(memory_->Take(sizeof(Record) << kRunShift)));
        }
        runs_.back()[size_ & kRunMask] = record;
        ++size_;
    }
    std::size_t size() const { return size_; }
    const Record& operator[](std::size_t i) const { return runs_[i >> kRunShift][i & kRunMask]; }

private:
    // 1024 records a run: a few tens of KiB, packed into the blocks beside the texts.
    static constexpr unsigned kRunShift = 10;
    static constexpr std::size_t kRunMask = (std::size_t{1} << kRunShift) - 1;

    HeldMemory* memory_;
    std::vector<Record*> runs_;
    std::size_t size_ = 0;
};

struct HeldGuardedRecord {
    std::int64_t offset = 0;
    // `length` expected bytes, then the `length` bytes that replace them.
    const char* bytes = nullptr;
    std::size_t length = 0;

    const char* Expected() const { return bytes; }
    const char* Replacement() const { return bytes + length; }
    std::int64_t End() const { return offset + static_cast<std::int64_t>(length); }
};

struct HeldBlockRecord {
    std::int64_t offset = 0;
    // The text's bytes and then carriage returns up to the block's length.
    std::int64_t length = 0;
    const char* text = nullptr;
    std::size_t textLength = 0;

    std::int64_t End() const { return offset + length; }
};

template <typename Record>
struct HeldScript {
    HeldScript() = default;
    // Moved, never copied: the records keep pointing into the memory that moves with them.
    HeldScript(HeldScript&& other) noexcept
        : memory(std::move(other.memory)),
          records(std::move(other.records), memory),
          fault(std::move(other.fault)) {}
    HeldScript& operator=(HeldScript&&) = delete;

    // Declared first: it outlives the records and texts it holds.
    HeldMemory memory;
    HeldRecords<Record> records{memory};
    // What the reader raised after the last record (a fault of the script's text or a failure
    // to read it), to be raised once the records before it are written; null at the script's end.
    std::exception_ptr fault;
};

using HeldGuardedScript = HeldScript<HeldGuardedRecord>;
using HeldBlockScript = HeldScript<HeldBlockRecord>;

// Reads the records that follow the expected size, until the script ends or the reader raises.
void HoldGuardedScript(PatchScriptReader& script, HeldGuardedScript& held);
void HoldBlockScript(PatchScriptReader& script, HeldBlockScript& held);

// A script read whole before its routine runs: the installation reads each script once, for the
// ranges its backup keeps and then for the routine, which writes exactly these records.
template <typename Held>
struct ScriptReadAhead {
    std::int32_t expectedSize = 0;
    // What reading the first line raised, raised by the routine in its place; null when none.
    std::exception_ptr expectedSizeFault;
    Held held;

    // The expected size, or what reading it raised, as the script's reader gives it.
    std::int32_t ExpectedSize() const {
        if (expectedSizeFault) {
            std::rethrow_exception(expectedSizeFault);
        }
        return expectedSize;
    }
};

using GuardedScriptReadAhead = ScriptReadAhead<HeldGuardedScript>;
using BlockScriptReadAhead = ScriptReadAhead<HeldBlockScript>;

// Reads the script at `path` as the routine reads it; a script that cannot be opened raises here.
GuardedScriptReadAhead ReadGuardedScriptAhead(const std::string& path);
BlockScriptReadAhead ReadBlockScriptAhead(const std::string& path);
