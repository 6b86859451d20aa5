/*
 * Packs the translation's files into bytes appended after an installer program's image, and reads
 * them back. The layout is a start mark and a 4-byte count, then for each file a 1-byte name
 * length, the name and an 8-byte size. The files' bytes follow in the same order, then a trailer
 * holding an XXH64 of everything before it, the program size and an end mark. All numbers are
 * stored least significant byte first. DecodePayload checks the marks and trailer before walking
 * the body with Cursor. ReadProgramPayload decodes the bytes between the image end and the tail
 * end.
 */
#include "Payload.h"

#include <algorithm>
#include <cstring>

#include "ChecksumList.h"
#include "InOutError.h"
#include "LittleEndian.h"
#include "Os.h"
#include "ProgramImage.h"
#include "Steps.h"
#include "Xxh64.h"

namespace translation {
namespace {

// Both marks are 8 bytes, so decoding can skip kStartMark.size() for either one.
constexpr std::string_view kStartMark = "VORNAINT";
constexpr std::string_view kStartMark2 = "VORNAIN2";
// More than a translation's int folder holds with a few release folders.
constexpr std::size_t kMostFiles = 256;
constexpr std::string_view kEndMark = "VORNAEND";
// The trailer is 24 bytes: checksum, program size and end mark.
constexpr std::size_t kTrailerSize = 8 + 8 + kEndMark.size();

void PutNumber(std::string& out, std::uint64_t value, int width) {
    char little[8];
    PutLittle(value, static_cast<std::size_t>(width), little);
    out.append(little, static_cast<std::size_t>(width));
}

[[noreturn]] void Damaged() {
    throw EInOutError(EInOutError::kDamagedInstaller);
}

// Reads the payload's fields in order; a field past the end is a damaged payload.
class Cursor {
public:
    explicit Cursor(std::string_view bytes) : bytes_(bytes) {}

    std::uint64_t Number(int width) {
        return GetLittle(Take(static_cast<std::size_t>(width)).data(),
                         static_cast<std::size_t>(width));
    }
    std::string_view Take(std::size_t count) {
        // Compares against what is left rather than adding to at_, so a huge count cannot wrap
        // around.
        if (count > bytes_.size() - at_) {
            Damaged();
        }
        const std::string_view field = bytes_.substr(at_, count);
        at_ += count;
        return field;
    }
    std::size_t Left() const { return bytes_.size() - at_; }
    std::size_t At() const { return at_; }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

// The match is case-sensitive; steps.size() means no step has this script.
std::size_t StepIndexOfScript(std::string_view name) {
    const auto steps = Steps();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (name == steps[i].script) {
            return i;
        }
    }
    return steps.size();
}

}  // namespace

const PayloadFile* Payload::Find(std::string_view script) const {
    for (const PayloadFile& file : files) {
        if (file.name == script) {
            return &file;
        }
    }
    return nullptr;
}

namespace {

std::string Encoded(std::string_view startMark, const std::vector<const PayloadFile*>& ordered,
                    std::int64_t programSize) {
    std::string out(startMark);
    PutNumber(out, ordered.size(), 4);
    for (const PayloadFile* file : ordered) {
        PutNumber(out, file->name.size(), 1);
        out += file->name;
        PutNumber(out, file->bytes.size(), 8);
    }
    for (const PayloadFile* file : ordered) {
        out += file->bytes;
    }
    // The checksum covers the mark, the header and all file bytes, and is taken before any trailer
    // bytes are added.
    PutNumber(out, Xxh64Of(out), 8);
    PutNumber(out, static_cast<std::uint64_t>(programSize), 8);
    out += kEndMark;
    return out;
}

std::vector<const PayloadFile*> ScriptsInOrder(const std::vector<PayloadFile>& files) {
    std::vector<const PayloadFile*> ordered;
    for (const Step& step : Steps()) {
        for (const PayloadFile& file : files) {
            if (file.name == step.script) {
                ordered.push_back(&file);
            }
        }
    }
    return ordered;
}

// A name a version 2 payload may carry beside the four scripts: one kontrola.sha256 names.
bool IsFurtherName(std::string_view name) {
    const ListedName listed = SplitListedName(name);
    return (listed.release.empty() || IsReleaseName(listed.release)) &&
           IsPlainFileName(listed.file) && StepIndexOfScript(name) == Steps().size();
}

}  // namespace

// Scripts in step order come first, as DecodePayload requires. Every other file follows, sorted
// bytewise by name, so the bytes do not depend on the order of files.
std::string EncodePayload(const std::vector<PayloadFile>& files, std::int64_t programSize) {
    std::vector<const PayloadFile*> ordered = ScriptsInOrder(files);
    std::vector<const PayloadFile*> further;
    for (const PayloadFile& file : files) {
        if (StepIndexOfScript(file.name) == Steps().size()) {
            further.push_back(&file);
        }
    }
    std::sort(further.begin(), further.end(),
              [](const PayloadFile* a, const PayloadFile* b) { return a->name < b->name; });
    ordered.insert(ordered.end(), further.begin(), further.end());
    return Encoded(kStartMark2, ordered, programSize);
}

// Version 1 holds only the step scripts; any other file is left out.
std::string EncodePayloadVersion1(const std::vector<PayloadFile>& files, std::int64_t programSize) {
    return Encoded(kStartMark, ScriptsInOrder(files), programSize);
}

Payload DecodePayload(std::string_view bytes, std::int64_t start) {
    // The bytes must hold at least 32: a start mark and the trailer.
    if (bytes.size() < kStartMark.size() + kTrailerSize ||
        (bytes.substr(0, kStartMark.size()) != kStartMark &&
         bytes.substr(0, kStartMark2.size()) != kStartMark2) ||
        bytes.substr(bytes.size() - kEndMark.size()) != kEndMark) {
        Damaged();
    }
    const int version = bytes.substr(0, kStartMark.size()) == kStartMark ? 1 : 2;
    const std::string_view body = bytes.substr(0, bytes.size() - kTrailerSize);
    Cursor trailer(bytes.substr(body.size()));
    // || evaluates left to right, so the first Number reads the checksum and the second reads the
    // program size. The stored size must equal start, so a payload found at another offset is
    // refused.
    if (trailer.Number(8) != Xxh64Of(body) ||
        trailer.Number(8) != static_cast<std::uint64_t>(start)) {
        Damaged();
    }
    Cursor cursor(body);
    cursor.Take(kStartMark.size());
    const std::size_t count = static_cast<std::size_t>(cursor.Number(4));
    const auto steps = Steps();
    // ?: binds more loosely than ||, so version 1 needs exactly the step count, and version 2
    // needs a count from the step count up to kMostFiles.
    if (version == 1 ? count != steps.size() : count < steps.size() || count > kMostFiles) {
        Damaged();
    }
    Payload payload;
    payload.programSize = start;
    payload.version = version;
    std::vector<std::uint64_t> sizes;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t length = static_cast<std::size_t>(cursor.Number(1));
        std::string name(cursor.Take(length));
        // The first steps.size() names must be the step scripts in table order, and later ones
        // must be further names. Repeats, ignoring case, are refused.
        const bool named = i < steps.size() ? StepIndexOfScript(name) == i : IsFurtherName(name);
        if (!named || std::any_of(payload.files.begin(), payload.files.end(),
                                  [&](const PayloadFile& earlier) {
                                      return os::SameNameIgnoringCase(earlier.name, name);
                                  })) {
            Damaged();
        }
        const std::uint64_t size = cursor.Number(8);
        // Each size must fit in what is left before anything is allocated; Take below checks the
        // sizes taken together.
        if (size > cursor.Left()) {
            Damaged();
        }
        payload.files.push_back({std::move(name), {}});
        sizes.push_back(size);
    }
    for (std::size_t i = 0; i < count; ++i) {
        payload.files[i].bytes = std::string(cursor.Take(static_cast<std::size_t>(sizes[i])));
    }
    // Bytes after the last file make the payload damaged.
    if (cursor.Left() != 0) {
        Damaged();
    }
    return payload;
}

std::optional<ProgramLayout> LayoutOfProgram(const os::File& file) {
    const std::int64_t size = file.Size();
    // The ProgramImage functions read the open file through this callback.
    const ReadProgramBytes read = [&file](std::int64_t offset, void* out, std::size_t count) {
        return file.ReadAt(offset, out, count);
    };
    const std::optional<std::int64_t> end = ProgramImageEnd(size, read);
    if (!end) {
        return std::nullopt;
    }
    return ProgramLayout{*end, size, ProgramTailEnd(size, *end, read)};
}

std::optional<Payload> ReadProgramPayload(const std::string& path) {
    os::File file = os::File::Open(path, os::File::Access::ReadShared);
    const std::optional<ProgramLayout> layout = LayoutOfProgram(file);
    // A file shorter than its image end is damaged.
    if (!layout || layout->fileSize < layout->imageEnd) {
        Damaged();
    }
    if (!layout->HasPayload()) {
        return std::nullopt;
    }
    const std::string bytes = file.ReadStringAt(
        layout->imageEnd, static_cast<std::size_t>(layout->tailEnd - layout->imageEnd));
    file.Close();
    // Passing imageEnd as start ties the trailer's program size to the place where the payload was
    // found.
    return DecodePayload(bytes, layout->imageEnd);
}

}  // namespace translation
