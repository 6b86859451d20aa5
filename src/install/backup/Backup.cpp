/*
 * Looks up and replaces backup entries by exact, case-sensitive name; Put keeps one entry per name
 * and adds new names at the end.
 */
#include "Backup.h"

#include <utility>

namespace install {

const BackupEntry* Backup::Find(const std::string& name) const {
    for (const BackupEntry& file : files) {
        if (file.name == name) {
            return &file;
        }
    }
    return nullptr;
}

void Backup::Put(BackupEntry file) {
    for (BackupEntry& existing : files) {
        if (existing.name == file.name) {
            existing = std::move(file);
            return;
        }
    }
    files.push_back(std::move(file));
}

}  // namespace install
