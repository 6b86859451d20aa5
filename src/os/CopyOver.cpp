// Copying over a file, the same on every system; replacing the target is each system's own.

#include <algorithm>
#include <limits>
#include <string>

#include "ReplaceTarget.h"

namespace os {

void CopyFileOver(const std::string& source, const std::string& target) {
    CopyFileOver(source, target, std::numeric_limits<std::int64_t>::max());
}

void CopyFileOver(const std::string& source, const std::string& target, std::int64_t count) {
    CopyFileOver(source, target, count, CopyFlush::kBeforeReturn);
}

void CopyFileOver(const std::string& source, const std::string& target, std::int64_t count,
                  CopyFlush flush) {
    File input = File::Open(source, File::Access::ReadShared);
    ReplaceTarget(
        target, source,
        [&input, count](File& output) {
            // Large enough that a program of tens of megabytes takes few calls.
            std::string buffer(1 << 20, '\0');
            for (std::int64_t left = count; left > 0;) {
                const std::size_t want = static_cast<std::size_t>(
                    std::min<std::int64_t>(left, static_cast<std::int64_t>(buffer.size())));
                const std::size_t got = input.Read(buffer.data(), want);
                if (got == 0) {
                    break;
                }
                output.WriteAll(buffer.data(), got);
                left -= static_cast<std::int64_t>(got);
            }
        },
        flush);
    input.Close();
}

void WriteFileOver(std::string_view bytes, const std::string& target,
                   const std::string& permissionsOf) {
    ReplaceTarget(target, permissionsOf,
                  [bytes](File& output) { output.WriteAll(bytes.data(), bytes.size()); });
}

}  // namespace os
