#include "BackupReader.h"

#include <algorithm>
#include <string>

#include "BackupFolder.h"
#include "BackupFormat.h"
#include "InOutError.h"
#include "Os.h"

namespace install {
namespace {

// Whether the file at `path` holds exactly `bytes`, read a piece at a time: the comparison needs
// no second copy of a backup in memory.
bool HoldsBytes(const std::string& path, const std::string& bytes) {
    const os::File file = os::File::Open(path, os::File::Access::ReadShared);
    if (file.Size() != static_cast<std::int64_t>(bytes.size())) {
        return false;
    }
    constexpr std::size_t kPiece = 256 * 1024;
    std::string piece(std::min(kPiece, bytes.size()), '\0');
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t got = file.ReadAt(static_cast<std::int64_t>(at), piece.data(),
                                            std::min(piece.size(), bytes.size() - at));
        if (got == 0 || bytes.compare(at, got, piece, 0, got) != 0) {
            return false;
        }
        at += got;
    }
    return true;
}

BackupAsRead ReadBackupAfter(const std::string& gameFolder, BackupAsRead* earlier) {
    const std::string path = BackupFolderPath(gameFolder) + kBackupFileName;
    // The installer makes the folder itself; one that leads elsewhere was put there by someone
    // else, and a restore would remove files wherever it leads.
    if (os::IsLink(gameFolder + BackupFolderName())) {
        throw EInOutError(
            EInOutError::kDamagedBackup,
            "Zaloha je poskozena (" + std::string(BackupFolderName()) + "), nic nebylo zmeneno");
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
