// Copying over a file, the same on every system; replacing the target is each system's own.

#include <limits>
#include <string>

#include "ReplaceTarget.h"

namespace os {

void CopyFileOver(const std::string& source, const std::string& target) {
    // The largest count means the whole file: CopyTo stops early once a read of the source returns
    // nothing.
    CopyFileOver(source, target, std::numeric_limits<std::int64_t>::max());
}

void CopyFileOver(const std::string& source, const std::string& target, std::int64_t count) {
    CopyFileOver(source, target, count, CopyFlush::kBeforeReturn);
}

void CopyFileOver(const std::string& source, const std::string& target, std::int64_t count,
                  CopyFlush flush) {
    // The source is opened before the target is touched, so a missing source fails without
    // changing anything.
    File input = File::Open(source, File::Access::ReadShared);
    ReplaceTarget(
        target, source, [&input, count](File& output) { input.CopyTo(output, count); }, flush);
    // Closing explicitly lets a close failure throw; if ReplaceTarget throws, the destructor
    // releases the handle quietly instead.
    input.Close();
}

void WriteFileOver(std::string_view bytes, const std::string& target,
                   const std::string& permissionsOf) {
    ReplaceTarget(target, permissionsOf,
                  [bytes](File& output) { output.WriteAll(bytes.data(), bytes.size()); });
}

}  // namespace os
