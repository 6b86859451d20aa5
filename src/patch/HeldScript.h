#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "PatchScript.h"

// The rest of a script read at once, before the game file is touched: the records in the script's
// order and what ended them, so that the writes can be planned over all of them.
//
// Memory stays close to the script's own size: the texts are copied into large chunks (only the
// bytes a record uses: a replacement's bytes past its expected ones are dropped), a record takes
// a few words, and records that change nothing (no expected bytes, no length) are left out. A
// block's carriage-return padding stays a count.

// Keeps texts in chunks that never move, so that a kept text's address holds for the store's life.
class TextStore {
public:
    TextStore() = default;
    // Moved, never copied: the kept texts' addresses go with the chunks.
    TextStore(TextStore&&) = default;
    TextStore& operator=(TextStore&&) = default;
    TextStore(const TextStore&) = delete;
    TextStore& operator=(const TextStore&) = delete;

    // A copy of `count` bytes at `data` followed by `more` bytes at `next`.
    const char* Keep(const char* data, std::size_t count, const char* next = nullptr,
                     std::size_t more = 0);

private:
    std::vector<std::unique_ptr<char[]>> chunks_;
    char* free_ = nullptr;
    std::size_t left_ = 0;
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
    // A deque grows without copying what it holds.
    std::deque<Record> records;
    // What the reader raised after the last record (a fault of the script's text or a failure
    // to read it), to be raised once the records before it are written; null at the script's end.
    std::exception_ptr fault;
    TextStore texts;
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
};

using GuardedScriptReadAhead = ScriptReadAhead<HeldGuardedScript>;
using BlockScriptReadAhead = ScriptReadAhead<HeldBlockScript>;

// Reads the script at `path` as the routine reads it; a script that cannot be opened raises here.
GuardedScriptReadAhead ReadGuardedScriptAhead(const std::string& path);
BlockScriptReadAhead ReadBlockScriptAhead(const std::string& path);
