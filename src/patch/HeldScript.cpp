/*
 * Copies the records of a patch script into memory that never moves, before the game file is
 * touched. TextStore::Keep hands out pieces of large chunks for the record texts. The two Hold
 * routines copy each record that changes something and record whatever ends the reading as a
 * fault. ReadAhead reads the expected size first and only then the records.
 */
#include "HeldScript.h"

#include <algorithm>
#include <cstring>

namespace {

// Large enough that chunks are few, small enough that the last one's unused part does not count.
constexpr std::size_t kChunkSize = 1024 * 1024;

}  // namespace

const char* TextStore::Keep(const char* data, std::size_t count, const char* next,
                            std::size_t more) {
    const std::size_t total = count + more;
    // When the piece does not fit, a new chunk is started and the old chunk's remainder is left
    // unused. A 3 MiB text gets a chunk of exactly 3 MiB; a 10-byte text gets 1 MiB.
    if (total > left_) {
        const std::size_t size = std::max(total, kChunkSize);
        // Not zeroed: every byte is copied over before it is read.
        chunks_.push_back(std::make_unique_for_overwrite<char[]>(size));
        free_ = chunks_.back().get();
        left_ = size;
    }
    char* kept = free_;
    // The guards let a zero count come with a null pointer, which memcpy may not be given.
    if (count > 0) {
        std::memcpy(kept, data, count);
    }
    if (more > 0) {
        std::memcpy(kept + count, next, more);
    }
    free_ += total;
    left_ -= total;
    return kept;
}

void HoldGuardedScript(PatchScriptReader& script, HeldGuardedScript& held) {
    try {
        GuardedRecord record;
        while (script.NextGuarded(record)) {
            // A record with no expected bytes can replace nothing, so it is not held.
            if (record.expected.empty()) {
                continue;
            }
            HeldGuardedRecord kept;
            kept.offset = record.offset;
            kept.length = record.expected.size();
            // Expected and replacement bytes are copied side by side, `length` of each, so
            // Expected() and Replacement() find them from one pointer.
            kept.bytes = held.texts.Keep(record.expected.data(), kept.length,
                                         record.replacement.data(), kept.length);
            held.records.push_back(kept);
        }
    } catch (...) {
        // The records held before the exception stay in `held`; the fault is raised later, after
        // they are written.
        held.fault = std::current_exception();
    }
}

void HoldBlockScript(PatchScriptReader& script, HeldBlockScript& held) {
    try {
        BlockRecord record;
        while (script.NextBlock(record)) {
            if (record.length <= 0) {
                continue;
            }
            HeldBlockRecord kept;
            kept.offset = record.offset;
            kept.length = record.length;
            kept.textLength = record.text.size();
            // Only the text is copied; the padding up to `length` is recovered as length −
            // textLength.
            kept.text = held.texts.Keep(record.text.data(), kept.textLength);
            held.records.push_back(kept);
        }
    } catch (...) {
        held.fault = std::current_exception();
    }
}

namespace {

template <typename Script, typename Hold>
Script ReadAhead(const std::string& path, Hold hold) {
    PatchScriptReader reader(path);
    Script script;
    try {
        script.expectedSize = reader.ReadExpectedSize();
    } catch (...) {
        script.expectedSizeFault = std::current_exception();
        // Without an expected size no records are read, and `held` stays empty.
        return script;
    }
    hold(reader, script.held);
    reader.Close();
    return script;
}

}  // namespace

GuardedScriptReadAhead ReadGuardedScriptAhead(const std::string& path) {
    return ReadAhead<GuardedScriptReadAhead>(path, HoldGuardedScript);
}

BlockScriptReadAhead ReadBlockScriptAhead(const std::string& path) {
    return ReadAhead<BlockScriptReadAhead>(path, HoldBlockScript);
}
