#include "BackupWriter.h"

#include <algorithm>

#include "BackupFolder.h"
#include "BackupFormat.h"
#include "InOutError.h"
#include "Os.h"
#include "Pieces.h"
#include "Xxh64.h"

namespace install {

void WriteBackup(const std::string& gameFolder, Backup& backup,
                 const std::vector<UnreadRanges>& unread) {
    os::WriteFileDurably(BackupFolderPath(gameFolder), kBackupFileName, [&](os::File& file) {
        const Writer::Sink sink = [&file](std::int64_t at, const char* data, std::size_t count) {
            file.WriteAllAt(at, data, count);
        };
        const Encoded encoded = EncodeEntries(backup, unread, sink);
        for (std::size_t i = 0; i < backup.files.size(); ++i) {
            backup.files[i].original.checksum = encoded.checksums[i];
        }
        const std::int64_t end = encoded.end;
        // The trailing hash covers the bytes in order, which went out in another: it is taken
        // from the file as written, still in the system's cache.
        translation::Xxh64 hash;
        const std::int64_t hashed = translation::ForEachPiece(
            end,
            [&file](std::int64_t at, char* out, std::size_t count) {
                return file.ReadAt(at, out, count);
            },
            [&hash](const char* bytes, std::size_t count) { hash.Update(bytes, count); });
        if (hashed != end) {
            throw EInOutError(EInOutError::kReadBeyondEnd);
        }
        char little[8];
        translation::PutLittle(hash.Value(), 8, little);
        file.WriteAllAt(end, little, sizeof little);
    });
    // The folder's own entry in the game folder, flushed last: the flushes before it have mostly
    // carried it to disk already, so that on a journalling file system this one costs little.
    os::FlushFolder(gameFolder);
}

}  // namespace install
