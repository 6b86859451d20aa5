#include "GuardedPatch.h"

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "BatchedFile.h"
#include "HeldScript.h"
#include "InOutError.h"
#include "PatchRun.h"
#include "PatchScript.h"
#include "ProgressGauge.h"
#include "WritePlan.h"

namespace {

// One byte at a time, straight to the file: for the record whose range the system would not read
// in one piece, so that the byte it fails on is found.
void ApplyRecordByteByByte(BatchedFile& game, ProgressGauge& gauge,
                           const HeldGuardedRecord& record) {
    for (std::size_t i = 0; i < record.length; ++i) {
        const std::int64_t position = record.offset + static_cast<std::int64_t>(i);
        if (game.ReadByte(position) == static_cast<unsigned char>(record.Expected()[i])) {
            game.WriteByte(position, static_cast<unsigned char>(record.Replacement()[i]));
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
    const char* expected = record.Expected();
    std::size_t i = 0;
    while (i < length) {
        while (i < length && current[i] != expected[i]) {
            ++i;
        }
        const std::size_t runStart = i;
        while (i < length && current[i] == expected[i]) {
            ++i;
        }
        if (i > runStart) {
            game.Write(record.offset + static_cast<std::int64_t>(runStart),
                       record.Replacement() + runStart, i - runStart);
        }
    }
}

// Replaces the bytes of the record's range that hold their expected value, writing each run of
// them as one piece; a range that reaches past the end of the file is handled up to the end.
void ApplyRecord(BatchedFile& game, ProgressGauge& gauge, const HeldGuardedRecord& record) {
    const auto found = game.Read(record.offset, record.length);
    if (!found) {
        ApplyRecordByteByByte(game, gauge, record);
        return;
    }
    const std::size_t foundLength = found->size();
    std::string scratch;
    WriteMatchingRuns(game, record, *found, scratch);
    if (foundLength < record.length) {
        game.Flush();
        gauge.Stop(record.offset + static_cast<std::int64_t>(foundLength));
        throw EInOutError(EInOutError::kReadBeyondEnd);
    }
    gauge.Reach(record.End() - 1);
}

// How many records from the first lie wholly inside a file of `fileSize` bytes: the planned
// part of the script. The record after them fails, reaching outside the file.
std::size_t RecordsInsideFile(const HeldGuardedScript& held, std::int64_t fileSize) {
    std::size_t count = 0;
    while (count < held.records.size() && held.records[count].offset >= 0 &&
           held.records[count].End() <= fileSize) {
        ++count;
    }
    return count;
}

// Applies the first `count` records in the order of their offsets: each group of overlapping
// records is read in one piece, worked out in memory in the script's order and its changed bytes
// written, as the records one after the other would leave them. False, with nothing written, when
// the first read fails: the caller then applies the records one after the other. A read that
// fails later (the file changed or the disk fails meanwhile) has that group's records applied one
// after the other.
bool ApplyInOffsetOrder(const HeldGuardedScript& held, std::size_t count, BatchedFile& game,
                        ProgressGauge& gauge) {
    bool readAny = false;
    bool firstReadFailed = false;
    std::string bytes;
    std::vector<char> changed;
    ForEachOverlapGroup(
        held.records, count,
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
                    ApplyRecord(game, gauge, held.records[r]);
                }
                return;
            }
            readAny = true;
            if (records.size() == 1) {
                // Alone in its range, as most records are: its matching runs go out as they are
                // found, with nothing to mark.
                WriteMatchingRuns(game, held.records[records[0]], *found, bytes);
                gauge.Reach(end - 1);
                return;
            }
            bytes.assign(found->data(), length);
            changed.assign(length, 0);
            for (const std::size_t r : records) {
                const HeldGuardedRecord& record = held.records[r];
                const auto at = static_cast<std::size_t>(record.offset - start);
                for (std::size_t i = 0; i < record.length; ++i) {
                    if (bytes[at + i] == record.Expected()[i]) {
                        bytes[at + i] = record.Replacement()[i];
                        changed[at + i] = 1;
                    }
                }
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
void ApplyGuardedRecords(const HeldGuardedScript& held, BatchedFile& batched,
                         ProgressGauge& gauge) {
    const std::size_t planned = RecordsInsideFile(held, batched.FileSize());
    std::size_t next = 0;
    if (ApplyInOffsetOrder(held, planned, batched, gauge)) {
        if (planned > 0) {
            // The last byte the records handle in the script's order, as the user sees it.
            gauge.Reach(held.records[planned - 1].End() - 1);
        }
        next = planned;
    }
    for (; next < held.records.size(); ++next) {
        ApplyRecord(batched, gauge, held.records[next]);
    }
    if (held.fault) {
        std::rethrow_exception(held.fault);
    }
}

}  // namespace

void ApplyGuardedPatch(const std::string& gameFilePath, const std::string& scriptPath,
                       PatchReporter& reporter) {
    // The game file first: when both are missing, the user hears of the game file.
    os::File game = os::File::Open(gameFilePath, os::File::Access::Update);
    PatchScriptReader script(scriptPath);
    RunPatch(
        game, reporter, [&script] { return script.ReadExpectedSize(); },
        [&script](BatchedFile& batched, ProgressGauge& gauge) {
            // The script is read whole before the first write.
            HeldGuardedScript held;
            HoldGuardedScript(script, held);
            ApplyGuardedRecords(held, batched, gauge);
        });
    script.Close();
}

void ApplyGuardedPatchReadAhead(const std::string& gameFilePath,
                                const GuardedScriptReadAhead& script, PatchReporter& reporter) {
    os::File game = os::File::Open(gameFilePath, os::File::Access::Update);
    RunPatch(
        game, reporter, [&script] { return script.ExpectedSize(); },
        [&script](BatchedFile& batched, ProgressGauge& gauge) {
            ApplyGuardedRecords(script.held, batched, gauge);
        });
}
