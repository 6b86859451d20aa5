#pragma once

// What InputsOfProgram (Installer.h) reads ahead of the run while it hashes the game files'
// originals, handed to the run so that it does not read it again: the patch steps' scripts
// (reading them is most of the plan's time, and the run would otherwise wait for the hashing
// first and for the scripts after it) and the backup as the hashing read it. Only the int
// folder's own scripts are read ahead, the ones nearly every game folder takes; a step that takes
// a release folder's script reads it in the plan, as does a run without a read-ahead (inside
// src/install only).

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Backup.h"
#include "BackupReader.h"
#include "Installer.h"
#include "StepRules.h"

namespace install {

class ReadAhead {
public:
    // Reads the int folder's own script of every step of `folders`. A script that cannot be
    // read is left to the plan, which raises that when it comes to the step.
    explicit ReadAhead(const RunInputs& folders);

    // The script read ahead for `step` when the plan would read it from `paths` (the same file
    // or the same carried copy), once: the plan holds it from then on. Nothing otherwise.
    std::shared_ptr<const StepScript> TakeScript(const translation::Step& step, const Paths& paths);

    // Keeps the backup as the hashing read it.
    void KeepBackup(BackupAsRead read);
    // The backup of `gameFolder` (ReadBackup, Backup.h), decoded again only when its bytes have
    // changed since the hashing read them; once.
    std::optional<Backup> TakeBackup(const std::string& gameFolder);

private:
    struct Read {
        const translation::Step* step;
        Paths from;
        std::shared_ptr<const StepScript> script;
    };
    std::mutex mutex_;
    std::vector<Read> scripts_;
    std::optional<BackupAsRead> backup_;
};

}  // namespace install
