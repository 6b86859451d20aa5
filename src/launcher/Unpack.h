#pragma once

#include <cstdint>
#include <string>

namespace launcher {

// Unpacks the zstd-compressed ustar archive at `offset` (`size` bytes) of the open file `fd` into
// the existing folder `folder`: folders and regular files only, names relative and without "..".
// A damaged archive (the frame's checksum included) or a failed write raises a LaunchError;
// `source` names the file in messages.
void UnpackBundle(int fd, std::uint64_t offset, std::uint64_t size, const std::string& folder,
                  const std::string& source);

}  // namespace launcher
