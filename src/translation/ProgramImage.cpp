#include "ProgramImage.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "LittleEndian.h"

namespace translation {
namespace {

// Headers and tables of either format stay small; anything larger is not a program of ours.
constexpr std::uint32_t kMostTableEntries = 65535;
constexpr std::uint32_t kMostEntrySize = 256;

// Little-endian fields of a header read into memory; a field past its end reads as absent.
class Fields {
public:
    explicit Fields(std::string bytes) : bytes_(std::move(bytes)) {}
    std::optional<std::uint64_t> At(std::size_t offset, std::size_t width) const {
        if (offset > bytes_.size() || width > bytes_.size() - offset) {
            return std::nullopt;
        }
        return GetLittle(bytes_.data() + offset, width);
    }
    bool Starts(const char* mark, std::size_t length) const {
        return bytes_.size() >= length && std::memcmp(bytes_.data(), mark, length) == 0;
    }

private:
    std::string bytes_;
};

// What a header says to read is read only as far as the file goes.
struct Program {
    std::int64_t size;
    const ReadProgramBytes& read;
};

Fields ReadFields(const Program& program, std::int64_t offset, std::size_t count) {
    if (offset < 0 || offset >= program.size) {
        return Fields(std::string());
    }
    count = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(count), program.size - offset));
    const ReadProgramBytes& read = program.read;
    std::string bytes(count, '\0');
    bytes.resize(read(offset, bytes.data(), count));
    return Fields(std::move(bytes));
}

// The end of `offset` + `size`, both read from a header: absent when it overflows what any file
// holds.
std::optional<std::int64_t> EndOf(std::uint64_t offset, std::uint64_t size) {
    constexpr std::uint64_t kLargest = std::uint64_t{1} << 62;
    if (offset > kLargest || size > kLargest) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(offset + size);
}

// A PE's certificate table (its Authenticode signature): the one directory given as a file offset,
// not a memory address. A signing tool appends it as the file's last part, after whatever followed
// the image, so that a table that ends the file, or begins past its end (in the uninstaller's
// copy of a signed installer, which stops before its payload), is no part of the image. Any other
// counts in the image, as far as it goes.
struct Signature {
    std::int64_t start;
    std::int64_t end;
    bool appended;
};

std::optional<Signature> SignatureOf(const Program& program) {
    const auto peOffset = ReadFields(program, 0, 64).At(0x3C, 4);
    if (!peOffset || *peOffset > (1u << 20)) {
        return std::nullopt;
    }
    const Fields pe = ReadFields(program, static_cast<std::int64_t>(*peOffset), 4 + 20 + 240);
    const auto optionalSize = pe.At(4 + 16, 2);
    const auto magic = pe.At(24, 2);
    if (!pe.Starts("PE\0\0", 4) || !optionalSize || !magic ||
        (*magic != 0x10B && *magic != 0x20B)) {
        return std::nullopt;
    }
    const std::size_t directories = 24 + (*magic == 0x10B ? 96 : 112);
    constexpr std::size_t kCertificates = 4;
    const std::size_t entry = directories + 8 * kCertificates;
    const auto directoryCount = pe.At(directories - 4, 4);
    const auto offset = pe.At(entry, 4);
    const auto size = pe.At(entry + 4, 4);
    if (!directoryCount || *directoryCount <= kCertificates || entry + 8 > 24 + *optionalSize ||
        !offset || !size || *size == 0) {
        return std::nullopt;
    }
    const auto start = static_cast<std::int64_t>(*offset);
    const std::int64_t end = start + static_cast<std::int64_t>(*size);
    return Signature{start, end, end == program.size || start >= program.size};
}

std::optional<std::int64_t> PeImageEnd(const Program& program) {
    const Fields dos = ReadFields(program, 0, 64);
    const std::optional<std::uint64_t> peOffset = dos.At(0x3C, 4);
    if (!peOffset || *peOffset > (1u << 20)) {
        return std::nullopt;
    }
    // The signature, the file header (20 bytes) and an optional header of at most 240 bytes.
    const Fields pe = ReadFields(program, static_cast<std::int64_t>(*peOffset), 4 + 20 + 240);
    if (!pe.Starts("PE\0\0", 4)) {
        return std::nullopt;
    }
    const auto sections = pe.At(4 + 2, 2);
    const auto symbols = pe.At(4 + 8, 4);
    const auto symbolCount = pe.At(4 + 12, 4);
    const auto optionalSize = pe.At(4 + 16, 2);
    const auto magic = pe.At(24, 2);
    if (!sections || !symbols || !symbolCount || !optionalSize || !magic) {
        return std::nullopt;
    }
    const bool pe32 = *magic == 0x10B;
    if (!pe32 && *magic != 0x20B) {
        return std::nullopt;
    }
    const std::size_t optional = 24;
    const auto headersSize = pe.At(optional + 60, 4);
    const std::size_t directories = optional + (pe32 ? 96 : 112);
    const auto directoryCount = pe.At(directories - 4, 4);
    if (!headersSize || !directoryCount) {
        return std::nullopt;
    }
    std::int64_t end = static_cast<std::int64_t>(*headersSize);
    if (const std::optional<Signature> table = SignatureOf(program); table && !table->appended) {
        end = std::max(end, table->end);
    }
    const std::int64_t table =
        static_cast<std::int64_t>(*peOffset) + optional + static_cast<std::int64_t>(*optionalSize);
    const Fields section = ReadFields(program, table, static_cast<std::size_t>(*sections) * 40);
    for (std::uint64_t i = 0; i < *sections; ++i) {
        const auto size = section.At(i * 40 + 16, 4);
        const auto offset = section.At(i * 40 + 20, 4);
        if (!size || !offset) {
            return std::nullopt;
        }
        if (*size > 0) {
            end = std::max(end, static_cast<std::int64_t>(*offset + *size));
        }
    }
    end = std::max(end, table + static_cast<std::int64_t>(*sections) * 40);
    // A program not stripped keeps a symbol table after its sections, then its string table,
    // which begins with its own length.
    if (*symbols != 0) {
        const std::optional<std::int64_t> strings = EndOf(*symbols, *symbolCount * 18);
        if (!strings) {
            return std::nullopt;
        }
        const auto stringsSize = ReadFields(program, *strings, 4).At(0, 4);
        end = std::max(end, *strings + static_cast<std::int64_t>(stringsSize.value_or(4)));
    }
    return end;
}

std::optional<std::int64_t> ElfImageEnd(const Program& program) {
    const Fields header = ReadFields(program, 0, 64);
    const auto elfClass = header.At(4, 1);
    const auto order = header.At(5, 1);
    if (!header.Starts("\x7F"
                       "ELF",
                       4) ||
        !elfClass || !order || *order != 1 || (*elfClass != 1 && *elfClass != 2)) {
        return std::nullopt;
    }
    const bool wide = *elfClass == 2;
    const std::size_t word = wide ? 8 : 4;
    const auto programHeaders = header.At(wide ? 0x20 : 0x1C, word);
    const auto sectionHeaders = header.At(wide ? 0x28 : 0x20, word);
    const auto headerSize = header.At(wide ? 0x34 : 0x28, 2);
    const auto programEntry = header.At(wide ? 0x36 : 0x2A, 2);
    const auto programCount = header.At(wide ? 0x38 : 0x2C, 2);
    const auto sectionEntry = header.At(wide ? 0x3A : 0x2E, 2);
    auto sectionCount = header.At(wide ? 0x3C : 0x30, 2);
    if (!programHeaders || !sectionHeaders || !headerSize || !programEntry || !programCount ||
        !sectionEntry || !sectionCount) {
        return std::nullopt;
    }
    std::int64_t end = static_cast<std::int64_t>(*headerSize);
    const auto tableEnd = [](std::uint64_t offset, std::uint64_t entry, std::uint64_t count) {
        return EndOf(offset, entry * count);
    };
    if (*programCount > 0) {
        const auto table = tableEnd(*programHeaders, *programEntry, *programCount);
        if (!table || *programEntry < (wide ? 0x38u : 0x20u) || *programEntry > kMostEntrySize) {
            return std::nullopt;
        }
        end = std::max(end, *table);
    }
    // A table the file no longer holds (cut short) still says how far the image went.
    if (*programCount > 0 && end <= program.size) {
        const Fields segments = ReadFields(program, static_cast<std::int64_t>(*programHeaders),
                                           static_cast<std::size_t>(*programEntry * *programCount));
        for (std::uint64_t i = 0; i < *programCount; ++i) {
            const std::size_t at = static_cast<std::size_t>(i * *programEntry);
            const auto offset = segments.At(at + (wide ? 8 : 4), word);
            const auto size = segments.At(at + (wide ? 0x20 : 0x10), word);
            if (!offset || !size) {
                return std::nullopt;
            }
            const auto segmentEnd = EndOf(*offset, *size);
            if (!segmentEnd) {
                return std::nullopt;
            }
            end = std::max(end, *segmentEnd);
        }
    }
    if (*sectionHeaders != 0) {
        if (*sectionEntry < (wide ? 0x40u : 0x28u) || *sectionEntry > kMostEntrySize) {
            return std::nullopt;
        }
        // Past 65279 sections the count moves into the first section's size.
        if (*sectionCount == 0) {
            sectionCount =
                ReadFields(program, static_cast<std::int64_t>(*sectionHeaders), 0x28 + word)
                    .At(wide ? 0x20 : 0x14, word);
            if (!sectionCount || *sectionCount > kMostTableEntries) {
                return std::nullopt;
            }
        }
        const auto table = tableEnd(*sectionHeaders, *sectionEntry, *sectionCount);
        if (!table) {
            return std::nullopt;
        }
        end = std::max(end, *table);
    }
    if (*sectionHeaders != 0 && end <= program.size) {
        const Fields sections = ReadFields(program, static_cast<std::int64_t>(*sectionHeaders),
                                           static_cast<std::size_t>(*sectionEntry * *sectionCount));
        constexpr std::uint64_t kNoBits = 8;
        for (std::uint64_t i = 0; i < *sectionCount; ++i) {
            const std::size_t at = static_cast<std::size_t>(i * *sectionEntry);
            const auto type = sections.At(at + 4, 4);
            const auto offset = sections.At(at + (wide ? 0x18 : 0x10), word);
            const auto size = sections.At(at + (wide ? 0x20 : 0x14), word);
            if (!type || !offset || !size) {
                return std::nullopt;
            }
            if (*type != kNoBits && *type != 0) {
                const auto sectionEnd = EndOf(*offset, *size);
                if (!sectionEnd) {
                    return std::nullopt;
                }
                end = std::max(end, *sectionEnd);
            }
        }
    }
    return end;
}

}  // namespace

std::int64_t ProgramTailEnd(std::int64_t fileSize, std::int64_t imageEnd,
                            const ReadProgramBytes& read) {
    const Program program{fileSize, read};
    const std::optional<Signature> table =
        ReadFields(program, 0, 2).Starts("MZ", 2) ? SignatureOf(program) : std::nullopt;
    if (!table || table->end != fileSize || table->start < imageEnd) {
        return fileSize;
    }
    // The zero bytes that align the table to 8 bytes belong to the signature.
    std::int64_t tail = table->start;
    const std::int64_t padded = std::max(imageEnd, tail - 7);
    const Fields padding = ReadFields(program, padded, static_cast<std::size_t>(tail - padded));
    while (tail > padded && padding.At(static_cast<std::size_t>(tail - 1 - padded), 1) == 0u) {
        --tail;
    }
    return tail;
}

std::optional<std::int64_t> ProgramImageEnd(std::int64_t fileSize, const ReadProgramBytes& read) {
    if (fileSize < 64) {
        return std::nullopt;
    }
    const Program program{fileSize, read};
    const Fields start = ReadFields(program, 0, 4);
    if (start.Starts("MZ", 2)) {
        return PeImageEnd(program);
    }
    if (start.Starts("\x7F"
                     "ELF",
                     4)) {
        return ElfImageEnd(program);
    }
    return std::nullopt;
}

}  // namespace translation
