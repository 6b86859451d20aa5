#include "IntFiles.h"

#include "Os.h"

std::string PathIn(const std::string& folder, const std::string& name) {
    std::string withSeparator = folder.empty() ? std::string(1, '.') : folder;
    const char last = withSeparator.back();
    if (last != os::PathSeparator() && last != '/') {
        withSeparator += os::PathSeparator();
    }
    return os::ResolveIgnoringCase(withSeparator, name);
}

bool FileExists(const std::string& path) {
    return os::FileExists(path);
}

std::string ReadWholeFile(const std::string& path) {
    os::File file = os::File::Open(path, os::File::Access::ReadShared);
    std::string bytes(static_cast<std::size_t>(file.Size()), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::size_t got =
            file.ReadAt(static_cast<std::int64_t>(done), bytes.data() + done, bytes.size() - done);
        if (got == 0) {
            bytes.resize(done);  // the file shrank meanwhile
            break;
        }
        done += got;
    }
    file.Close();
    return bytes;
}

void WriteWholeFile(const std::string& path, std::string_view bytes) {
    os::File file = os::File::Open(path, os::File::Access::Replace);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::size_t wrote = file.Write(bytes.data() + done, bytes.size() - done);
        if (wrote == 0) {
            throw EInOutError(EInOutError::kDiskFull);
        }
        done += wrote;
    }
    file.Flush();
    file.Close();
}
