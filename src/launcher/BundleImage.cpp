/*
 * Reads a 64-bit ELF image's section table to find the payload section's offset and size and the
 * id section's text, checking every read and range against the file's size. A failed read, a bad
 * header, an out-of-range table or a missing payload or id each throws a LaunchError that reports
 * a damaged download.
 */
#include "BundleImage.h"

#include <elf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "LaunchError.h"
#include "Messages.h"

namespace launcher {
namespace {

[[noreturn]] void Damaged(const std::string& path) {
    throw LaunchError{messages::Fill<messages::Id::DownloadDamaged>(path)};
}

// Loops because pread may return fewer bytes than asked; both an error and end of file (zero
// bytes) count as damage.
void ReadExactly(int fd, void* out, std::size_t count, std::uint64_t offset,
                 const std::string& path) {
    auto* bytes = static_cast<char*>(out);
    while (count > 0) {
        const ssize_t got = ::pread(fd, bytes, count, static_cast<off_t>(offset));
        if (got <= 0) {
            Damaged(path);
        }
        bytes += got;
        count -= static_cast<std::size_t>(got);
        offset += static_cast<std::uint64_t>(got);
    }
}

}  // namespace

BundleImage ReadBundleImage(int fd, const std::string& path) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        Damaged(path);
    }
    const auto fileSize = static_cast<std::uint64_t>(status.st_size);
    Elf64_Ehdr header{};
    ReadExactly(fd, &header, sizeof header, 0, path);
    // Bounding the section count to 1..1024 and the name-table index to within it keeps the
    // table's allocation small and the later indexing in range.
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize != sizeof(Elf64_Shdr) ||
        header.e_shnum == 0 || header.e_shnum > 1024 || header.e_shstrndx >= header.e_shnum) {
        Damaged(path);
    }
    // The section table is the last of the image: a file cut short loses it first.
    const std::uint64_t tableSize = std::uint64_t{header.e_shnum} * sizeof(Elf64_Shdr);
    // The second test subtracts only after the first has shown e_shoff is within the file, so it
    // cannot wrap around.
    if (header.e_shoff > fileSize || tableSize > fileSize - header.e_shoff) {
        Damaged(path);
    }
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    ReadExactly(fd, sections.data(), tableSize, header.e_shoff, path);
    const auto within = [fileSize](const Elf64_Shdr& section) {
        return section.sh_offset <= fileSize && section.sh_size <= fileSize - section.sh_offset;
    };
    const Elf64_Shdr& names = sections[header.e_shstrndx];
    // The name table is capped at 1 MiB before it is allocated.
    if (!within(names) || names.sh_size > (1u << 20)) {
        Damaged(path);
    }
    std::string table(names.sh_size, '\0');
    ReadExactly(fd, table.data(), table.size(), names.sh_offset, path);
    // A name offset past the table gives an empty name; c_str() stops at the next NUL, so the last
    // name ends at the string's own terminator.
    const auto nameOf = [&table](const Elf64_Shdr& section) -> std::string {
        if (section.sh_name >= table.size()) {
            return {};
        }
        return std::string(table.c_str() + section.sh_name);
    };

    BundleImage image;
    bool payload = false;
    for (const Elf64_Shdr& section : sections) {
        const std::string name = nameOf(section);
        if (name == kPayloadSection && within(section)) {
            image.payloadOffset = section.sh_offset;
            image.payloadSize = section.sh_size;
            payload = true;
        } else if (name == kIdSection && within(section) && section.sh_size <= 128) {
            image.id.resize(section.sh_size);
            ReadExactly(fd, image.id.data(), image.id.size(), section.sh_offset, path);
        }
    }
    // Trailing newlines and NULs are trimmed, so "3fa0\n" becomes "3fa0".
    while (!image.id.empty() && (image.id.back() == '\n' || image.id.back() == '\0')) {
        image.id.pop_back();
    }
    // The id names a folder: hexadecimal digits only.
    const bool plainId =
        !image.id.empty() && image.id.find_first_not_of("0123456789abcdef") == std::string::npos;
    if (!payload || !plainId) {
        Damaged(path);
    }
    return image;
}

}  // namespace launcher
