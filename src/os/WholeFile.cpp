// Reading a file whole, the same on every system.

#include "Os.h"

namespace os {

std::string ReadWholeFile(const std::string& path) {
    File file = File::Open(path, File::Access::ReadShared);
    // Sized once: a file that grows meanwhile is read as it was when opened.
    std::string bytes(static_cast<std::size_t>(file.Size()), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::size_t got = file.Read(bytes.data() + done, bytes.size() - done);
        if (got == 0) {
            break;  // the file shrank meanwhile
        }
        done += got;
    }
    bytes.resize(done);
    file.Close();
    return bytes;
}

}  // namespace os
