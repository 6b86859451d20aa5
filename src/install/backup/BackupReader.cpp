#include "BackupReader.h"

#include <algorithm>
#include <string>

#include "BackupFolder.h"
#include "BackupFormat.h"
#include "InOutError.h"
#include "Os.h"
#include "Pieces.h"

namespace install {
namespace {

// Whether the file at `path` holds exactly `bytes`, read a piece at a time: the comparison needs
// no second copy of a backup in memory.
bool HoldsBytes(const std::string& path, const std::string& bytes) {
    const os::File file = os::File::Open(path, os::File::Access::ReadShared);
    if (file.Size() != static_cast<std::int64_t>(bytes.size())) {
        return false;
    }
    std::size_t same = 0;
    bool differs = false;
    const std::int64_t compared = translation::ForEachPiece(
        file.Size(),
        [&file, &differs](std::int64_t at, char* out, std::size_t count) {
            return differs ? 0 : file.ReadAt(at, out, count);
        },
        [&](const char* piece, std::size_t count) {
            differs = bytes.compare(same, count, piece, count) != 0;
            same += differs ? 0 : count;
        });
    return !differs && compared == file.Size();
}

BackupAsRead ReadBackupAfter(const std::string& gameFolder, BackupAsRead* earlier) {
    const std::string path = BackupFolderPath(gameFolder) + kBackupFileName;
    // The installer makes the folder itself; one that leads elsewhere was put there by someone
    // else, and a restore would remove files wherever it leads.
    if (os::IsLink(gameFolder + BackupFolderName())) {
        throw DamagedBackup(BackupFolderName());
    }
    if (!os::FileExists(path)) {
        return {};
    }
    if (earlier != nullptr && earlier->backup && HoldsBytes(path, earlier->bytes)) {
        return std::move(*earlier);
    }
    BackupAsRead read{os::ReadWholeFile(path), std::nullopt};
    read.backup = DecodeBackup(read.bytes, std::string(BackupFolderName()) + "/" + kBackupFileName);
    return read;
}

}  // namespace

std::optional<Backup> ReadBackup(const std::string& gameFolder) {
    return ReadBackupAfter(gameFolder, nullptr).backup;
}

BackupAsRead ReadBackupWithBytes(const std::string& gameFolder) {
    return ReadBackupAfter(gameFolder, nullptr);
}

std::optional<Backup> ReadBackupAgain(const std::string& gameFolder, BackupAsRead earlier) {
    return ReadBackupAfter(gameFolder, &earlier).backup;
}

}  // namespace install
