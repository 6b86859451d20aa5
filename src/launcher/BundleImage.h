#pragma once

#include <cstdint>
#include <string>

namespace launcher {

// Where the carried folder lies in the launcher's own file: two sections of its ELF image, the
// compressed tar (kPayloadSection) and the name of its content (kIdSection, the hash that names
// its folder in the cache). They are sections the system never maps, so the image ends after
// them and a translation packed onto the file follows the whole of it.
inline constexpr const char* kPayloadSection = ".vorna.bundle";
inline constexpr const char* kIdSection = ".vorna.bundle.id";

struct BundleImage {
    std::string id;
    std::uint64_t payloadOffset = 0;
    std::uint64_t payloadSize = 0;
};

// Reads the section table of the open file `fd` (the launcher itself, `path` for messages); a
// file cut short or without the sections raises a LaunchError.
BundleImage ReadBundleImage(int fd, const std::string& path);

}  // namespace launcher
