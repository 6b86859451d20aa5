#pragma once

// The dry run of the two patch routines: what each record of a script would do to a game file,
// worked out without writing a byte. Later records see what earlier ones would have written, as
// they do in a real run, so overlapping records are judged as the routine would meet them.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "FileOverlay.h"
#include "PatchScript.h"

namespace patch {

enum class RecordState {
    // The file holds what the record expects (a guarded record), or bytes the record would
    // overwrite with others (a block record): a run changes them.
    Applies,
    // The file already holds the record's result: a run changes nothing here.
    Applied,
    // A guarded record whose bytes hold partly the expected values, partly their replacements.
    Partial,
    // A guarded record with a byte that holds neither: a run leaves that byte alone.
    Mismatch,
    // The record reaches past the end of the file: a guarded record stops the run there with
    // "Read beyond end of file"; a block record grows the file.
    PastEnd,
    // A negative offset, which the system refuses: the run stops with an I/O error.
    BadOffset,
};

struct RecordFinding {
    std::int32_t offset = 0;
    int line = 0;
    RecordState state = RecordState::Applies;
    // The record changes no byte whatever the file holds (its replacement equals what it expects,
    // a block of no bytes): it is `Applied`, on the original file as on the translated one.
    bool changesNothing = false;
    // Some byte holds what the record expects (a block record: differs from its block, or lies
    // past the end), which a run would change.
    bool holdsExpected = false;
    // Some byte already holds the record's replacement where that differs from the expected one
    // (a block record: the block is there).
    bool holdsReplacement = false;
};

struct Inspection {
    // A block script's findings (a guarded script's otherwise).
    bool blocks = false;
    // The size the script expects; empty when its first line is faulty.
    std::optional<std::int32_t> expectedSize;
    // The file's size before and after the run.
    std::int64_t sizeBefore = 0;
    std::int64_t sizeAfter = 0;
    // One finding per record, in the script's order, up to the script's fault.
    std::vector<RecordFinding> records;
    // The fault of the script's text the routine would stop on after `records`.
    std::optional<ScriptFault> fault;

    bool SizeMatches() const { return expectedSize && *expectedSize == sizeBefore; }
    // How many records are in `state`.
    std::size_t Count(RecordState state) const;
};

// Judges every record of `script` against `file`, writing into the overlay what the routine would
// write (the bytes before the end of a guarded record that reaches past it included), so that the
// overlay ends as the file would. Records after one that would stop the run are judged as well, on
// the overlay as it stands. A script that could not be read whole raises its failure instead.
Inspection Inspect(FileOverlay& file, const GuardedScript& script);
Inspection Inspect(FileOverlay& file, const BlockScript& script);

// What the findings say of the whole file, without knowing what it held before.
enum class ScriptVerdict {
    // Every record would change its bytes, none is applied (a block file: none holds its block).
    Original,
    // Every record is applied.
    Translated,
    // Some records are applied, others not yet, or are partly.
    PartlyTranslated,
    // A guarded record meets bytes that are neither its expected ones nor their replacement, or
    // one reaches outside the file: the file is neither the original nor the translation.
    ChangedElsewhere,
};
ScriptVerdict Summarize(const Inspection& inspection);

// What the findings say of the whole file when some records may not fit it at all (records made
// for another release of the game): a byte that holds neither what a record expects nor its
// replacement counts for nothing. Expected bytes and no replacement are the original,
// replacements and no expected byte the translation, both a partial one; neither, nothing of the
// script fits: changed elsewhere.
ScriptVerdict SummarizeFittingBytes(const Inspection& inspection);

// The plain words of a state, as the tools print them ("applies", "applied", "partly applied",
// "does not match", "past the end", "bad offset").
const char* RecordStateName(RecordState state);

}  // namespace patch
