/*
 * Thin wrappers over os. PathIn resolves a name without regard to case inside a folder, where an
 * empty folder means the current one. WriteWholeFile replaces a file, then flushes and closes it.
 */
#include "IntFiles.h"

#include "Os.h"

namespace vorna_int {

std::string PathIn(const std::string& folder, const std::string& name) {
    return os::ResolveIgnoringCase(os::WithSeparator(folder.empty() ? "." : folder), name);
}

bool FileExists(const std::string& path) {
    return os::FileExists(path);
}

void WriteWholeFile(const std::string& path, std::string_view bytes) {
    os::File file = os::File::Open(path, os::File::Access::Replace);
    file.WriteAll(bytes.data(), bytes.size());
    file.Flush();
    file.Close();
}

}  // namespace vorna_int
