#include <algorithm>
#include <functional>
#include <optional>
#include <string>

#include "Backup.h"
#include "BackupEncoding.h"
#include "Checksum.h"
#include "InOutError.h"
#include "Os.h"

namespace install {
namespace {

constexpr const char* kBackupFile = "zaloha.dat";

}  // namespace

const char* BackupFolderName() {
    return "cestina-zaloha";
}

std::string BackupFolderPath(const std::string& gameFolder) {
    return gameFolder + BackupFolderName() + os::PathSeparator();
}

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
    const std::string path = BackupFolderPath(gameFolder) + kBackupFile;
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
    read.backup = DecodeBackup(read.bytes, std::string(BackupFolderName()) + "/" + kBackupFile);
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

bool CreateBackupFolder(const std::string& gameFolder) {
    const std::string folder = BackupFolderPath(gameFolder);
    if (os::FolderExists(folder)) {
        return false;
    }
    os::CreateFolder(folder);
    return true;
}

void WriteBackup(const std::string& gameFolder, Backup& backup,
                 const std::vector<UnreadRanges>& unread) {
    CreateBackupFolder(gameFolder);
    os::WriteFileDurably(BackupFolderPath(gameFolder), kBackupFile, [&](os::File& file) {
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
        Hash64 hash;
        std::string piece(kPiece, '\0');
        for (std::int64_t at = 0; at < end;) {
            const std::size_t got =
                file.ReadAt(at, piece.data(),
                            static_cast<std::size_t>(std::min<std::int64_t>(end - at, kPiece)));
            if (got == 0) {
                throw EInOutError(EInOutError::kReadBeyondEnd);
            }
            hash.Update(piece.data(), got);
            at += static_cast<std::int64_t>(got);
        }
        char little[8];
        PutLittle(hash.Value(), 8, little);
        file.WriteAllAt(end, little, sizeof little);
    });
    // The folder's own entry in the game folder, flushed last: the flushes before it have mostly
    // carried it to disk already, so that on a journalling file system this one costs little.
    os::FlushFolder(gameFolder);
}

void RemoveBackup(const std::string& gameFolder) {
    const std::string folder = BackupFolderPath(gameFolder);
    os::RemoveFile(folder + kBackupFile);
    os::FlushFolder(folder);
    // Only what the installer writes there goes, by name: a file the player keeps in the folder
    // stays, and the folder with it. The Linux and the Windows program may share one folder.
    for (const std::string& name : {std::string(kBackupFile), std::string(kUninstallerNames[0]),
                                    std::string(kUninstallerNames[1])}) {
        for (const std::string& file : {name, name + ".tmp"}) {
            try {
                os::RemoveFile(folder + file);
            } catch (const EInOutError&) {
                // The uninstaller that runs from here keeps its own file; the backup is gone
                // with zaloha.dat, and a leftover holds nothing a later run reads.
            }
        }
    }
    try {
        // Refused while anything else is left in it.
        os::RemoveFolder(folder);
        os::FlushFolder(gameFolder);
    } catch (const EInOutError&) {
        // A folder that is not empty, or that the system does not let go of yet, holds no
        // backup either.
    }
}

}  // namespace install
