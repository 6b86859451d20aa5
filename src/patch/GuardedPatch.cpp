#include "GuardedPatch.h"

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "InOutError.h"
#include "PatchScript.h"
#include "detail/BatchedFile.h"
#include "detail/PatchRun.h"
#include "detail/ProgressGauge.h"
#include "detail/WritePlan.h"

namespace patch {

namespace {

// One byte at a time, straight to the file: for the record whose range the system would not read
// in one piece, so that the byte it fails on is found.
void ApplyRecordByteByByte(BatchedFile& game, ProgressGauge& gauge,
                           const HeldGuardedRecord& record) {
    for (std::size_t i = 0; i < record.expected.size(); ++i) {
        const std::int64_t position = record.offset + static_cast<std::int64_t>(i);
        if (ReplacesByte(static_cast<char>(game.ReadByte(position)), record.expected[i])) {
            game.WriteByte(position, static_cast<unsigned char>(record.replacement[i]));
        }
        gauge.Reach(position);
    }
}

// Writes the record's replacement over each run of the bytes `found` (the file's from the
// record's offset on, at most the record's length) that hold their expected value, a run as one
// piece. The bytes are copied first (a short range onto the stack, a long one into `scratch`):
// writing may move the window that `found` points into.
void WriteMatchingRuns(BatchedFile& game, const HeldGuardedRecord& record, std::string_view found,
                       std::string& scratch) {
    char shortCopy[64];
    const char* current = shortCopy;
    const std::size_t length = found.size();
    if (length <= sizeof shortCopy) {
        // An empty range (a record at the end of the file) may have no bytes to point at.
        if (length > 0) {
            std::memcpy(shortCopy, found.data(), length);
        }
    } else {
        scratch.assign(found);
        current = scratch.data();
    }
    ForEachReplacedRun(current, record.expected.data(), length,
                       [&](std::size_t from, std::size_t to) {
                           game.Write(record.offset + static_cast<std::int64_t>(from),
                                      record.replacement.data() + from, to - from);
                       });
}

// Replaces the bytes of the record's range that hold their expected value, writing each run of
// them as one piece; a range that reaches past the end of the file is handled up to the end.
void ApplyRecord(BatchedFile& game, ProgressGauge& gauge, const HeldGuardedRecord& record) {
    const std::size_t length = record.expected.size();
    const auto found = game.Read(record.offset, length);
    if (!found) {
        ApplyRecordByteByByte(game, gauge, record);
        return;
    }
    const std::size_t foundLength = found->size();
    std::string scratch;
    WriteMatchingRuns(game, record, *found, scratch);
    if (foundLength < length) {
        game.Flush();
        gauge.Stop(record.offset + static_cast<std::int64_t>(foundLength));
        throw EInOutError(EInOutError::kReadBeyondEnd);
    }
    gauge.Reach(record.End() - 1);
}

// The part of the script before the first record that writes outside a file of `fileSize`
// bytes: the planned part. That record fails, reaching outside the file.
std::size_t PlannedPart(const GuardedScript& script, std::int64_t fileSize) {
    const auto& records = script.records;
    std::size_t stop = 0;
    while (stop < records.size() &&
           (!records[stop].Writes() ||
            (records[stop].offset >= 0 && records[stop].End() <= fileSize))) {
        ++stop;
    }
    return stop;
}

// Applies the records before `stop` in the order of their offsets: each group of overlapping
// records is read in one piece, worked out in memory in the script's order and its changed bytes
// written, as the records one after the other would leave them. False, with nothing written, when
// the first read fails: the caller then applies the records one after the other. A read that
// fails later (the file changed or the disk fails meanwhile) has that group's records applied one
// after the other.
bool ApplyInOffsetOrder(const GuardedScript& script, std::size_t stop, BatchedFile& game,
                        ProgressGauge& gauge) {
    bool readAny = false;
    bool firstReadFailed = false;
    std::string bytes;
    std::vector<char> changed;
    ForEachOverlapGroup(
        script, stop,
        [&](std::int64_t start, std::int64_t end, std::span<const std::size_t> records) {
            if (firstReadFailed) {
                return;
            }
            const auto length = static_cast<std::size_t>(end - start);
            const auto found = game.Read(start, length);
            if (!found || found->size() < length) {
                if (!readAny) {
                    firstReadFailed = true;
                    return;
                }
                for (const std::size_t r : records) {
                    ApplyRecord(game, gauge, script.records[r]);
                }
                return;
            }
            readAny = true;
            if (records.size() == 1) {
                // Alone in its range, as most records are: its matching runs go out as they are
                // found, with nothing to mark.
                WriteMatchingRuns(game, script.records[records[0]], *found, bytes);
                gauge.Reach(end - 1);
                return;
            }
            bytes.assign(found->data(), length);
            changed.assign(length, 0);
            for (const std::size_t r : records) {
                const HeldGuardedRecord& record = script.records[r];
                const auto at = static_cast<std::size_t>(record.offset - start);
                char* held = bytes.data() + at;
                ForEachReplacedRun(held, record.expected.data(), record.expected.size(),
                                   [&](std::size_t from, std::size_t to) {
                                       std::memcpy(held + from, record.replacement.data() + from,
                                                   to - from);
                                       std::memset(changed.data() + at + from, 1, to - from);
                                   });
            }
            std::size_t i = 0;
            while (i < length) {
                while (i < length && changed[i] == 0) {
                    ++i;
                }
                const std::size_t runStart = i;
                while (i < length && changed[i] != 0) {
                    ++i;
                }
                if (i > runStart) {
                    game.Write(start + static_cast<std::int64_t>(runStart), bytes.data() + runStart,
                               i - runStart);
                }
            }
            gauge.Reach(end - 1);
        });
    return !firstReadFailed;
}

// Applies the records of the script, read whole, that lie inside the file in the order of their
// offsets and the rest one after the other: the first of those fails, ending the routine.
void ApplyGuardedRecords(const GuardedScript& script, BatchedFile& batched, ProgressGauge& gauge) {
    const std::size_t planned = PlannedPart(script, batched.FileSize());
    WriteRecords(
        script, planned, gauge, [&] { return ApplyInOffsetOrder(script, planned, batched, gauge); },
        [&](const HeldGuardedRecord& record) { ApplyRecord(batched, gauge, record); });
}

void Apply(os::File& game, const GuardedScript& script, PatchReporter& reporter) {
    RunPatch(
        game, reporter, [&script] { return script.ExpectedSize(); },
        [&script](BatchedFile& batched, ProgressGauge& gauge) {
            ApplyGuardedRecords(script, batched, gauge);
        });
}

}  // namespace

void ApplyGuardedPatch(const std::string& gameFilePath, const std::string& scriptPath,
                       PatchReporter& reporter) {
    // The game file first: when both are missing, the user hears of the game file. The script is
    // read whole before the first write.
    os::File game = os::File::Open(gameFilePath, os::File::Access::Update);
    const GuardedScript script = ReadGuardedScript(scriptPath);
    Apply(game, script, reporter);
}

void ApplyGuardedPatch(const std::string& gameFilePath, const GuardedScript& script,
                       PatchReporter& reporter) {
    os::File game = os::File::Open(gameFilePath, os::File::Access::Update);
    Apply(game, script, reporter);
}

}  // namespace patch
