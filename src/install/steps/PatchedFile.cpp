// A game file patched in place by a script, range by range: the block patch (vorna.dat) and the
// guarded patch (vornam.exe, qorgen.dat). The two differ only in their script's format, and so in
// the reader and the routine; the backup keeps the original bytes of every range a script may
// write, and the original is rebuilt from the file as it stands (OriginalFile.h).

#include <algorithm>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "BlockPatch.h"
#include "DryRun.h"
#include "FileOverlay.h"
#include "GuardedPatch.h"
#include "OriginalFile.h"
#include "Os.h"
#include "PatchedFile.h"
#include "Pieces.h"
#include "Sha256.h"
#include "StepRules.h"
#include "Xxh64.h"

namespace install {
namespace {

// The ranges of the original that a run of the script may write: every record's range, limited
// to the original's size (what grows past it needs no saving), in ascending order and merged.
// A block record writes its range whole, a guarded record only bytes inside its range; so this
// holds every byte a dry run could find changing, on the original as on a partly translated
// file, and needs no pass over the file. Beyond it, it keeps the few records a dry run would find
// applied already.
std::vector<patch::ByteRange> SpansOf(const StepScript& script, std::int64_t originalSize) {
    return std::visit(
        [originalSize](const auto& held) {
            std::vector<patch::ByteRange> spans;
            for (const auto& record : held.records) {
                const std::int64_t end = std::min(record.End(), originalSize);
                if (record.offset >= 0 && end > record.offset) {
                    spans.push_back({record.offset, end});
                }
            }
            return MergeSpans(std::move(spans));
        },
        script);
}

void ApplyPatch(const std::string& game, const patch::BlockScript& script, Observer& observer) {
    patch::ApplyBlockPatch(game, script, observer);
}

void ApplyPatch(const std::string& game, const patch::GuardedScript& script, Observer& observer) {
    patch::ApplyGuardedPatch(game, script, observer);
}

patch::Inspection InspectWith(patch::FileOverlay& file, const StepScript& script) {
    return std::visit([&file](const auto& held) { return patch::Inspect(file, held); }, script);
}

// The SHA-256 of the original that `script` would have made `file` from: the routine replaces
// each byte that holds what its record expects, so each byte that holds its record's replacement
// gets the expected byte back, the last record first; the bytes that did not fit stay as the
// original had them.
std::string UntranslatedHash(patch::FileOverlay& file, const patch::GuardedScript& script) {
    for (std::size_t i = script.records.size(); i-- > 0;) {
        const patch::HeldGuardedRecord& record = script.records[i];
        if (!record.Writes()) {
            continue;
        }
        std::string bytes = file.Read(record.offset, record.expected.size());
        for (std::size_t at = 0; at < bytes.size(); ++at) {
            if (bytes[at] == record.replacement[at]) {
                bytes[at] = record.expected[at];
            }
        }
        file.Write(record.offset, bytes);
    }
    translation::Sha256 sha;
    translation::ForEachPiece(
        file.Size(),
        [&file](std::int64_t at, char* out, std::size_t count) {
            const std::string bytes = file.Read(at, count);
            std::copy(bytes.begin(), bytes.end(), out);
            return bytes.size();
        },
        [&sha](const char* bytes, std::size_t count) { sha.Update(bytes, count); });
    return sha.HexDigest();
}

// The bytes of a file at some ranges of it, merged and in ascending order, held one after another.
class HeldSpans {
public:
    explicit HeldSpans(std::vector<patch::ByteRange> spans) : spans_(std::move(spans)) {
        std::size_t at = 0;
        for (const patch::ByteRange& span : spans_) {
            starts_.push_back(at);
            at += static_cast<std::size_t>(span.Length());
        }
        bytes_.resize(at);
    }

    // The bytes of the file as it stands, read in pieces that cover neighbouring spans.
    void ReadFrom(const os::File& file) {
        constexpr std::int64_t kPiece = 256 * 1024;
        std::string piece;
        for (std::size_t i = 0; i < spans_.size();) {
            std::size_t last = i + 1;
            while (last < spans_.size() && spans_[last].end - spans_[i].offset <= kPiece) {
                ++last;
            }
            const std::int64_t from = spans_[i].offset;
            piece.resize(static_cast<std::size_t>(spans_[last - 1].end - from));
            file.ReadAtZeroFilled(from, piece.data(), piece.size());
            for (; i < last; ++i) {
                std::copy_n(piece.data() + (spans_[i].offset - from), spans_[i].Length(),
                            bytes_.data() + starts_[i]);
            }
        }
    }

    // Where the held bytes from `offset` on lie: the range a caller takes from there lies within
    // one span.
    char* At(std::int64_t offset) {
        const auto span = std::upper_bound(
            spans_.begin(), spans_.end(), offset,
            [](std::int64_t at, const patch::ByteRange& range) { return at < range.end; });
        const auto i = static_cast<std::size_t>(span - spans_.begin());
        return bytes_.data() + starts_[i] + (offset - span->offset);
    }

    const std::string& Bytes() const { return bytes_; }

private:
    std::vector<patch::ByteRange> spans_;
    std::vector<std::size_t> starts_;
    std::string bytes_;
};

// Where a record's bytes end, as a run writes them.
std::int64_t WrittenEnd(const patch::HeldGuardedRecord& record) {
    return record.End();
}
std::int64_t WrittenEnd(const patch::HeldBlockRecord& record) {
    return record.offset + static_cast<std::int64_t>(record.text.size()) + record.padding;
}

void ApplyHeld(HeldSpans& held, const patch::HeldGuardedRecord& record) {
    patch::ApplyGuardedRule(held.At(record.offset), record.expected.data(),
                            record.replacement.data(), record.expected.size());
}

void ApplyHeld(HeldSpans& held, const patch::HeldBlockRecord& record) {
    char* to = held.At(record.offset);
    std::copy(record.text.begin(), record.text.end(), to);
    std::fill_n(to + record.text.size(), record.padding, '\r');
}

// Whether the file at `current`, which fits its entry `saved`, holds what `script` makes of the
// original: worked out over the only spans where the two can differ (the script's ranges, the
// saved ranges and the growth past the original's end), which hold the file's bytes read in
// large pieces, the saved ranges put back and the records applied in the script's order.
// Nothing for a script with a record before the file's start or a guarded one past the
// original's end, which only the dry run over the whole file judges as the routine would meet it.
std::optional<bool> HoldsTranslation(const os::File& current, const BackupEntry& saved,
                                     const StepScript& script) {
    return std::visit(
        [&](const auto& held) -> std::optional<bool> {
            const std::int64_t size = saved.original.size;
            std::int64_t translatedSize = size;
            for (const auto& record : held.records) {
                const std::int64_t end = WrittenEnd(record);
                if (record.offset < 0 ||
                    (std::is_same_v<std::decay_t<decltype(held)>, patch::GuardedScript> &&
                     end > size)) {
                    return std::nullopt;
                }
                // A record that writes nothing leaves the size alone, wherever it lies.
                if (end > record.offset) {
                    translatedSize = std::max(translatedSize, end);
                }
            }
            held.RaiseFailure();
            if (current.Size() != translatedSize) {
                return false;
            }
            std::vector<patch::ByteRange> spans = SpansOf(script, size);
            for (const SavedRange& range : saved.ranges) {
                spans.push_back({range.offset, range.End()});
            }
            spans.push_back({size, translatedSize});
            const std::vector<patch::ByteRange> merged = MergeSpans(std::move(spans));
            HeldSpans now(merged);
            now.ReadFrom(current);
            HeldSpans translated = now;
            for (const SavedRange& range : saved.ranges) {
                std::copy(range.bytes.begin(), range.bytes.end(), translated.At(range.offset));
            }
            // Past the original's end only what the records write.
            if (translatedSize > size) {
                std::fill_n(translated.At(size), translatedSize - size, '\0');
            }
            for (const auto& record : held.records) {
                if (WrittenEnd(record) > record.offset) {
                    ApplyHeld(translated, record);
                }
            }
            return translated.Bytes() == now.Bytes();
        },
        script);
}

class PatchedFile final : public StepRules {
public:
    using Reader = StepScript (*)(const patch::ScriptSource& source);

    constexpr explicit PatchedFile(Reader read) : read_(read) {}

    FilePlan Plan(const translation::Step& step, const Paths& paths,
                  const BackupEntry* saved) const override {
        // The routine's own first failure, before anything is written: it opens the game file for
        // writing, then reads the script.
        os::File::Open(paths.game, os::File::Access::Update).Close();
        FilePlan plan{paths, BackupEntry{}, false,
                      paths.readAhead ? paths.readAhead : ReadScript(paths), std::nullopt};
        plan.paths.readAhead.reset();
        if (saved != nullptr && PlanFromFittingEntry(*saved, plan)) {
            return plan;
        }
        // First changed by this run, or changed elsewhere since the backup: the file as it stands
        // is the original from now on. It is read as the backup is written, for its hash and the
        // original bytes of its ranges, before any run changes it.
        plan.backup.name = step.gameFile;
        auto file =
            std::make_shared<os::File>(os::File::Open(paths.game, os::File::Access::ReadShared));
        plan.backup.original.size = file->Size();
        UnreadRanges unread;
        unread.name = step.gameFile;
        unread.spans = SpansOf(*plan.script, plan.backup.original.size);
        unread.read = [file](std::int64_t offset, char* out, std::size_t count) {
            file->ReadAtZeroFilled(offset, out, count);
        };
        plan.unread = std::move(unread);
        return plan;
    }

    void Apply(FilePlan& plan, const BackupEntry& entry, Observer& observer) const override {
        // An update: the original goes back first, so that the result is what the new int folder
        // makes of the original game, not a mix of two translations.
        if (plan.update) {
            WriteBackOriginal(plan.paths.game, entry);
        }
        // Moved out, so that its memory goes once the routine is done.
        const std::shared_ptr<const StepScript> script = std::move(plan.script);
        std::visit([&](const auto& held) { ApplyPatch(plan.paths.game, held, observer); }, *script);
    }

    FileState State(const translation::Step&, const Paths& paths, const BackupEntry* saved,
                    bool fitsSaved) const override {
        if (saved == nullptr) {
            patch::FileOverlay overlay(paths.game);
            // A record that fits another release of the game (bytes that are neither its
            // expected nor its replacement) says nothing of this file.
            return FileStateOfVerdict(
                patch::SummarizeFittingBytes(InspectWith(overlay, *ReadScript(paths))));
        }
        const OriginalFile original(paths.game, *saved);
        if (!fitsSaved && !original.Fits()) {
            return FileState::ChangedElsewhere;
        }
        if (original.Unchanged()) {
            return FileState::Original;
        }
        // What the scripts make of the original, against the file: outside the backup's ranges
        // and the script's changes both are the original, so only those ranges and the growth
        // past the original's end are compared.
        const std::shared_ptr<const StepScript> script =
            paths.readAhead ? paths.readAhead : ReadScript(paths);
        if (const std::optional<bool> holds = HoldsTranslation(
                os::File::Open(paths.game, os::File::Access::ReadShared), *saved, *script)) {
            return *holds ? FileState::Translated : FileState::PartlyTranslated;
        }
        patch::FileOverlay translated(paths.game);
        RebuildOriginal(translated, *saved);
        InspectWith(translated, *script);
        std::vector<patch::ByteRange> spans = SpansOf(*script, saved->original.size);
        os::File current = os::File::Open(paths.game, os::File::Access::ReadShared);
        if (current.Size() != translated.Size()) {
            return FileState::PartlyTranslated;
        }
        for (const SavedRange& range : saved->ranges) {
            spans.push_back({range.offset, range.End()});
        }
        spans.push_back({saved->original.size, std::max(saved->original.size, translated.Size())});
        for (const patch::ByteRange& span : MergeSpans(std::move(spans))) {
            constexpr auto kPiece = static_cast<std::int64_t>(translation::kPieceSize);
            for (std::int64_t at = span.offset; at < span.end; at += kPiece) {
                const auto count = static_cast<std::size_t>(std::min(kPiece, span.end - at));
                if (current.ReadStringAt(at, count) != translated.Read(at, count)) {
                    return FileState::PartlyTranslated;
                }
            }
        }
        return FileState::Translated;
    }

    RestoreNeed CheckRestore(const std::string& path, const BackupEntry& entry) const override {
        if (!os::FileExists(path)) {
            return RestoreNeed::Stale;
        }
        const OriginalFile original(path, entry);
        if (!original.Fits()) {
            return RestoreNeed::Stale;
        }
        return original.Unchanged() ? RestoreNeed::Nothing : RestoreNeed::Changes;
    }

    void RestoreFile(const std::string&, const std::string& path,
                     const BackupEntry& entry) const override {
        if (!OriginalFile(path, entry).Unchanged()) {
            WriteBackOriginal(path, entry);
        }
    }

    bool AcceptsEntry(const BackupEntry& entry) const override {
        // A patched file's entry that says it was missing, is kept whole or was put in place by
        // this program would let a restore delete or replace the game's own file.
        return entry.existed && !entry.whole && entry.installed.empty();
    }

    std::optional<OriginalHash> HashOriginal(const Paths& paths,
                                             const BackupEntry* saved) const override {
        // On an update the original is what the backup gives back: rebuilt from the file and the
        // saved ranges, and hashed as it is rebuilt, with the backup's own hash beside it to tell
        // whether the file still fits its entry.
        if (saved != nullptr && saved->existed && !saved->whole) {
            const OriginalFile original(paths.game, *saved);
            translation::Xxh64 fits;
            translation::Sha256 sha;
            translation::ForEachPiece(
                saved->original.size,
                [&original](std::int64_t at, char* out, std::size_t count) {
                    return original.ReadInto(at, out, count);
                },
                [&](const char* bytes, std::size_t count) {
                    fits.Update(bytes, count);
                    sha.Update(bytes, count);
                });
            if (fits.Value() == saved->original.checksum) {
                return OriginalHash{sha.HexDigest(), true};
            }
        }
        // Otherwise the file as it stands is the original, as the plan takes it.
        return OriginalHash{translation::Sha256HexOfFile(paths.game), false};
    }

    bool TranslatedBy(const Paths& paths, const std::string& originalSha256) const override {
        patch::FileOverlay overlay(paths.game);
        const std::shared_ptr<const StepScript> script = ReadScript(paths);
        if (const auto* guarded = std::get_if<patch::GuardedScript>(script.get())) {
            return UntranslatedHash(overlay, *guarded) == originalSha256;
        }
        // A block file holds every block of the script only when the script has translated it.
        return patch::Summarize(InspectWith(overlay, *script)) == patch::ScriptVerdict::Translated;
    }

    std::shared_ptr<const StepScript> ReadScript(const Paths& paths) const override {
        return std::make_shared<const StepScript>(
            read_(paths.carried != nullptr ? patch::ScriptSource::InMemory(paths.carried->bytes)
                                           : patch::ScriptSource(paths.script)));
    }

private:
    // Plans the file over its backup entry `saved`: when the file still fits the entry, `plan`
    // takes the entry with the original bytes of every range its script may write, and is an
    // update when the file holds an earlier run's bytes; true then. False when the file no
    // longer fits the entry (changed elsewhere since): the file as it stands is the original.
    static bool PlanFromFittingEntry(const BackupEntry& saved, FilePlan& plan) {
        if (saved.whole || !saved.existed) {
            return false;
        }
        // One pass over the file: the hash of the entry's original, the original bytes of every
        // range the script may write, and whether the file holds an earlier run's bytes.
        OriginalFile::Scan scan = OriginalFile(plan.paths.game, saved)
                                      .ScanWith(SpansOf(*plan.script, saved.original.size));
        if (scan.checksum != saved.original.checksum) {
            return false;
        }
        // The saved entry with the scan's ranges, which hold its own.
        plan.backup = BackupEntry{saved.name,     saved.existed,   saved.whole,
                                  saved.original, saved.installed, std::move(scan.ranges)};
        plan.update = !scan.unchanged;
        return true;
    }

    Reader read_;
};

template <typename Script, Script (*read)(const patch::ScriptSource&)>
StepScript ReadAs(const patch::ScriptSource& source) {
    return read(source);
}

}  // namespace

const StepRules& BlockPatchRules() {
    static constexpr PatchedFile kind(ReadAs<patch::BlockScript, patch::ReadBlockScript>);
    return kind;
}

const StepRules& GuardedPatchRules() {
    static constexpr PatchedFile kind(ReadAs<patch::GuardedScript, patch::ReadGuardedScript>);
    return kind;
}

}  // namespace install
