/*
 * Works out what each record of a guarded or block script would do to a file, on a FileOverlay
 * that takes what a run would write, so each record is judged after the writes of those before it.
 * InspectScript drives both kinds: it raises the script's failure first, then calls the kind's
 * judge on each record in order and notes whether the record can change anything. Summarize and
 * SummarizeFittingBytes then fold the findings into one verdict on the whole file.
 */
#include "DryRun.h"

#include <algorithm>

namespace patch {

std::size_t Inspection::Count(RecordState state) const {
    return static_cast<std::size_t>(
        std::count_if(records.begin(), records.end(),
                      [state](const RecordFinding& finding) { return finding.state == state; }));
}

namespace {

// Each byte counts once: as expected where ReplacesByte holds for it and its replacement differs,
// as replacement where it already holds that, and as neither otherwise. A byte whose replacement
// equals its expected value sets no flag.
RecordState JudgeGuarded(FileOverlay& file, const HeldGuardedRecord& record,
                         RecordFinding& finding) {
    if (record.offset < 0) {
        return RecordState::BadOffset;
    }
    const std::string_view expected = record.expected;
    // Read clips at the overlay's end and gives nothing at or past it, so near the end current is
    // shorter than expected and only the bytes present are classified and rewritten.
    const std::string current = file.Read(record.offset, expected.size());
    bool anyExpected = false;     // a byte a run would replace by a different one
    bool anyReplacement = false;  // a byte that already holds its different replacement
    bool anyNeither = false;
    std::string result = current;
    ApplyGuardedRule(result.data(), expected.data(), record.replacement.data(), result.size());
    for (std::size_t i = 0; i < current.size(); ++i) {
        if (ReplacesByte(current[i], expected[i])) {
            if (expected[i] != record.replacement[i]) {
                anyExpected = true;
            }
        } else if (current[i] == record.replacement[i]) {
            anyReplacement = true;
        } else {
            anyNeither = true;
        }
    }
    finding.holdsExpected = anyExpected;
    finding.holdsReplacement = anyReplacement;
    // The rewrite comes before the past-end test, so a record reaching past the end still leaves
    // its leading bytes in the overlay for the records after it.
    if (result != current) {
        file.Write(record.offset, result);
    }
    if (current.size() < expected.size()) {
        return RecordState::PastEnd;
    }
    if (anyNeither) {
        return RecordState::Mismatch;
    }
    // Example: one byte still expected and another already replaced gives Partial, only expected
    // ones give Applies, and no flag at all gives Applied.
    if (anyExpected && anyReplacement) {
        return RecordState::Partial;
    }
    // A record whose replacement equals what it expects is applied either way.
    return anyExpected ? RecordState::Applies : RecordState::Applied;
}

RecordState JudgeBlock(FileOverlay& file, const HeldBlockRecord& record, RecordFinding& finding) {
    if (record.offset < 0) {
        return RecordState::BadOffset;
    }
    std::string block(record.text);
    block.append(static_cast<std::size_t>(record.padding), '\r');
    // Example: offset 90, a block of 20 bytes and a file of 100 give 110 > 100, so the block is
    // written, the overlay grows to 110 and the state is PastEnd. An empty block is never past the
    // end.
    const bool pastEnd =
        !block.empty() && record.offset + static_cast<std::int64_t>(block.size()) > file.Size();
    if (pastEnd) {
        file.Write(record.offset, block);
        finding.holdsExpected = true;
        return RecordState::PastEnd;
    }
    // An empty block always reads back equal, so it is Applied with neither flag set.
    if (file.Read(record.offset, block.size()) == block) {
        finding.holdsReplacement = !block.empty();
        return RecordState::Applied;
    }
    file.Write(record.offset, block);
    finding.holdsExpected = true;
    return RecordState::Applies;
}

bool GuardedChangesNothing(const HeldGuardedRecord& record) {
    return record.replacement.compare(0, record.expected.size(), record.expected) == 0;
}

bool BlockChangesNothing(const HeldBlockRecord& record) {
    return record.length == 0;
}

template <typename Script, typename Judge, typename ChangesNothing>
Inspection InspectScript(FileOverlay& file, const Script& script, Judge judge,
                         ChangesNothing changesNothing) {
    script.RaiseFailure();
    Inspection inspection;
    inspection.expectedSize = script.expectedSize;
    // This is taken before any judge writes and sizeAfter after the last, so the two differ by
    // what past-end writes grew.
    inspection.sizeBefore = file.Size();
    inspection.fault = script.fault;
    for (const auto& record : script.records) {
        RecordFinding finding{record.offset, record.line};
        finding.state = judge(file, record, finding);
        finding.changesNothing = changesNothing(record);
        inspection.records.push_back(finding);
    }
    inspection.sizeAfter = file.Size();
    return inspection;
}

}  // namespace

Inspection Inspect(FileOverlay& file, const GuardedScript& script) {
    return InspectScript(file, script, JudgeGuarded, GuardedChangesNothing);
}

Inspection Inspect(FileOverlay& file, const BlockScript& script) {
    Inspection inspection = InspectScript(file, script, JudgeBlock, BlockChangesNothing);
    inspection.blocks = true;
    return inspection;
}

// Applied records that change nothing count as neither applied nor pending, so a script made only
// of them summarizes as Original. Example: one Applied record that changes bytes plus one Applies
// gives PartlyTranslated. Any Mismatch or BadOffset ends the walk at once.
ScriptVerdict Summarize(const Inspection& inspection) {
    bool anyApplied = false;
    bool anyPending = false;
    for (const RecordFinding& finding : inspection.records) {
        switch (finding.state) {
            case RecordState::Applied:
                anyApplied = anyApplied || !finding.changesNothing;
                break;
            case RecordState::Applies:
                anyPending = true;
                break;
            case RecordState::Partial:
                anyApplied = true;
                anyPending = true;
                break;
            case RecordState::PastEnd:
                // A block past the end grows the file, as the translation did; a guarded record
                // there meets a file shorter than the one it was made for.
                if (!inspection.blocks) {
                    return ScriptVerdict::ChangedElsewhere;
                }
                anyPending = true;
                break;
            case RecordState::Mismatch:
            case RecordState::BadOffset:
                return ScriptVerdict::ChangedElsewhere;
        }
    }
    if (anyApplied && anyPending) {
        return ScriptVerdict::PartlyTranslated;
    }
    return anyApplied ? ScriptVerdict::Translated : ScriptVerdict::Original;
}

// Only the two flags are read, never the state, so mismatching bytes weigh nothing. When no
// finding sets either flag, a script with no records included, the verdict is ChangedElsewhere.
ScriptVerdict SummarizeFittingBytes(const Inspection& inspection) {
    bool anyExpected = false;
    bool anyReplacement = false;
    for (const RecordFinding& finding : inspection.records) {
        anyExpected = anyExpected || finding.holdsExpected;
        anyReplacement = anyReplacement || finding.holdsReplacement;
    }
    if (anyExpected && anyReplacement) {
        return ScriptVerdict::PartlyTranslated;
    }
    if (anyExpected) {
        return ScriptVerdict::Original;
    }
    return anyReplacement ? ScriptVerdict::Translated : ScriptVerdict::ChangedElsewhere;
}

const char* RecordStateName(RecordState state) {
    switch (state) {
        case RecordState::Applies:
            return "applies";
        case RecordState::Applied:
            return "applied";
        case RecordState::Partial:
            return "partly applied";
        case RecordState::Mismatch:
            return "does not match";
        case RecordState::PastEnd:
            return "past the end";
        case RecordState::BadOffset:
            return "bad offset";
    }
    // Reached only for a value outside the listed enumerators.
    return "";
}

}  // namespace patch
