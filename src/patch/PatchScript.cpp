/*
 * Reads a patch script source whole into a HeldScript. It copies each record's bytes into the
 * script's own memory. It also builds the order in which a run writes the records, sorted by
 * offset. Reading stops at the first exception. Faults in the script's text are kept as a
 * ScriptFault with its line, and other failures are kept as an exception. Both are kept, not
 * raised, so the records read before them can still be applied.
 */
#include "PatchScript.h"

#include <algorithm>
#include <cstring>

#include "detail/HeldMemory.h"
#include "detail/ScriptRecordReader.h"

namespace patch {

// The bytes are changed in place, only inside the runs where ForEachReplacedRun finds them holding
// their expected value.
void ApplyGuardedRule(char* bytes, const char* expected, const char* replacement,
                      std::size_t count) {
    ForEachReplacedRun(bytes, expected, count, [&](std::size_t from, std::size_t to) {
        std::memcpy(bytes + from, replacement + from, to - from);
    });
}

namespace {

// These codes mean the script's text is malformed, as opposed to a failure to read it; only these
// get a fault line.
bool IsFaultOfTheText(const EInOutError& error) {
    const int code = error.Code();
    return code == EInOutError::kInvalidNumber || code == EInOutError::kInvalidGuardedRecord ||
           code == EInOutError::kInvalidBlockRecord;
}

HeldGuardedRecord Keep(HeldMemory& memory, const ScriptRecordReader::Guarded& record) {
    HeldGuardedRecord kept;
    kept.offset = record.offset;
    kept.line = record.line;
    const std::size_t length = record.expected.size();
    // The replacement is copied right after the expected bytes and keeps its own full size, so
    // `replacement` may differ in length from `expected`.
    const char* bytes = memory.Keep(record.expected.data(), length, record.replacement.data(),
                                    record.replacement.size());
    kept.expected = {bytes, length};
    kept.replacement = {bytes + length, record.replacement.size()};
    return kept;
}

HeldBlockRecord Keep(HeldMemory& memory, const ScriptRecordReader::Block& record) {
    HeldBlockRecord kept;
    kept.offset = record.offset;
    kept.length = record.length;
    kept.padding = record.padding;
    kept.line = record.line;
    kept.text = {memory.Keep(record.text.data(), record.text.size()), record.text.size()};
    return kept;
}

// Adds `record` and its place in the order a run writes. While the records come along the file
// and each writes, that order is theirs and nothing is listed; from the first that does not, the
// writing records are listed, and sorted once the script is read.
template <typename Record>
void Add(HeldScript<Record>& script, const Record& record, bool& listOutOfOrder) {
    const std::size_t index = script.records.size();
    if (script.writesInScriptOrder) {
        // Equal offsets keep the fast path. Take offsets 10, 20, 5, all writing: 10 and 20 are
        // appended unlisted. 5 ends the fast path, lists (10,0) and (20,1), then adds (5,2) and
        // marks the list out of order. A record that does not write also ends the fast path, but
        // it is never listed.
        if (record.Writes() && (index == 0 || record.offset >= script.records[index - 1].offset)) {
            script.records.push_back(record);
            return;
        }
        script.writesInScriptOrder = false;
        for (std::size_t i = 0; i < index; ++i) {
            script.writeOrder.push_back({{script.records[i].offset, script.records[i].End()}, i});
        }
    }
    script.records.push_back(record);
    if (record.Writes()) {
        if (!script.writeOrder.empty() && record.offset < script.writeOrder.back().range.offset) {
            listOutOfOrder = true;
        }
        script.writeOrder.push_back({{record.offset, record.End()}, index});
    }
}

template <typename Record, typename ReadRecord, typename Next>
HeldScript<Record> Read(const ScriptSource& source, Next next) {
    ScriptRecordReader reader(source);
    HeldScript<Record> script;
    bool listOutOfOrder = false;
    try {
        // The expected size is read inside the try block, so a fault on the first line is kept
        // like any later one.
        script.expectedSize = reader.ReadExpectedSize();
        ReadRecord record;
        while ((reader.*next)(record)) {
            Add(script, Keep(*script.memory, record), listOutOfOrder);
        }
    } catch (const EInOutError& error) {
        if (IsFaultOfTheText(error)) {
            script.fault = ScriptFault{error, reader.FaultLine()};
        } else {
            script.failure = std::current_exception();
        }
    } catch (...) {
        script.failure = std::current_exception();
    }
    if (listOutOfOrder) {
        // std::sort is not stable, so ties on offset are broken by record index. This keeps the
        // script's order among records at the same offset; the sorted example gives (5,2), (10,0),
        // (20,1).
        std::sort(script.writeOrder.begin(), script.writeOrder.end(),
                  [](const PlannedRecord& a, const PlannedRecord& b) {
                      return a.range.offset < b.range.offset ||
                             (a.range.offset == b.range.offset && a.record < b.record);
                  });
    }
    // The list is sorted even after a fault, so the records read before it are planned like a
    // whole script.
    reader.Close();
    return script;
}

}  // namespace

GuardedScript ReadGuardedScript(const ScriptSource& source) {
    return Read<HeldGuardedRecord, ScriptRecordReader::Guarded>(source,
                                                                &ScriptRecordReader::NextGuarded);
}

BlockScript ReadBlockScript(const ScriptSource& source) {
    return Read<HeldBlockRecord, ScriptRecordReader::Block>(source, &ScriptRecordReader::NextBlock);
}

}  // namespace patch
