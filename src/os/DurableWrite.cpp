// Writing a file durably, the same on every system: the one way a file of ours is replaced.

#include "ReplaceTarget.h"

namespace os {

void WriteDurably(const std::string& target, const std::function<void(File&)>& fill,
                  const std::function<void(const std::string& temporary)>& beforeRename,
                  CopyFlush flush) {
    const std::string temporary = target + ".tmp";
    try {
        RemoveFile(temporary);  // left by an interrupted run: of no use
        File file = File::Open(temporary, File::Access::Replace);
        fill(file);
        if (flush == CopyFlush::kBeforeReturn) {
            file.Flush();
        }
        file.Close();
        if (beforeRename) {
            beforeRename(temporary);
        }
        RenameOver(temporary, target);
        if (flush == CopyFlush::kBeforeReturn) {
            FlushFolder(FolderOf(target));
        }
    } catch (...) {
        try {
            RemoveFile(temporary);
        } catch (const EInOutError&) {
            // The failure that matters is the one already on its way.
        }
        throw;
    }
}

void WriteFileDurably(const std::string& folder, const std::string& name, std::string_view bytes) {
    WriteFileDurably(folder, name,
                     [bytes](File& file) { file.WriteAll(bytes.data(), bytes.size()); });
}

void WriteFileDurably(const std::string& folder, const std::string& name,
                      const std::function<void(File&)>& write) {
    WriteDurably(folder + name, write, nullptr);
}

}  // namespace os
