#pragma once

// Where an executable's own bytes end, as its headers give it: a Windows program (PE, 32 or 64
// bit) or a Linux one (ELF, little-endian, 32 or 64 bit). Whatever follows that end in the file is
// no part of the program: the system neither loads nor needs it, and the translation appended
// there (Payload.h) is found by it. Outside input: every header field is checked against the file.

#include <cstdint>
#include <functional>
#include <optional>

namespace translation {

// Reads `count` bytes of the file at `offset` into `out` and returns how many it read: all of
// them, or fewer only where the file ends (as os::File::ReadAt does).
using ReadProgramBytes =
    std::function<std::size_t(std::int64_t offset, void* out, std::size_t count)>;

// The offset just past the last byte the headers of the program account for (its headers, its
// sections or segments, its section table, a PE's symbol table), which may lie beyond `fileSize`
// in a file cut short. A PE's certificates count too unless a signing tool appended them as the
// file's last part (ProgramTailEnd). Nothing when the file is neither a PE nor an ELF program,
// or its headers do not hold together.
std::optional<std::int64_t> ProgramImageEnd(std::int64_t fileSize, const ReadProgramBytes& read);

// Where what follows the image ends: `fileSize`, or in a signed Windows program the start of the
// certificate table that ends the file after its image, less the zero bytes that align it.
std::int64_t ProgramTailEnd(std::int64_t fileSize, std::int64_t imageEnd,
                            const ReadProgramBytes& read);

}  // namespace translation
