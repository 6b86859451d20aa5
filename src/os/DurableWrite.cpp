// Writing a file durably, the same on every system.

#include "Os.h"

namespace os {

void WriteFileDurably(const std::string& folder, const std::string& name, std::string_view bytes) {
    WriteFileDurably(folder, name,
                     [bytes](File& file) { file.WriteAll(bytes.data(), bytes.size()); });
}

void WriteFileDurably(const std::string& folder, const std::string& name,
                      const std::function<void(File&)>& write) {
    const std::string temporary = folder + name + ".tmp";
    try {
        File file = File::Open(temporary, File::Access::Replace);
        write(file);
        file.Flush();
        file.Close();
        RenameOver(temporary, folder + name);
        FlushFolder(folder);
    } catch (...) {
        try {
            RemoveFile(temporary);
        } catch (const EInOutError&) {
            // The failure that matters is the one already on its way.
        }
        throw;
    }
}

}  // namespace os
