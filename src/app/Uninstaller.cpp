#include "Uninstaller.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "Application.h"
#include "Installer.h"
#include "Os.h"
#include "Unit3.h"

namespace {

bool IsSeparator(char c) {
    return c == '/' || c == os::PathSeparator();
}

// Where the last name of `path` begins.
std::size_t NameStart(const std::string& path, std::size_t end) {
    std::size_t start = end;
    while (start > 0 && !IsSeparator(path[start - 1])) {
        --start;
    }
    return start;
}

// Whether `folder` holds nothing but what a FUSE file system keeps of a removed file that a
// program still has open: ".fuse_hidden" and a number (FUSE itself: ntfs-3g, exfat-fuse), or
// ".ghost-ntfs-3g-" and one (lowntfs-3g); or nothing, where a file system lists no such file.
bool HoldsOnlyHiddenRemovedFiles(const std::string& folder) {
    const std::vector<std::string> files = os::FilesIn(folder);
    return os::Subfolders(folder).empty() &&
           std::all_of(files.begin(), files.end(), [](const std::string& name) {
               return name.rfind(".fuse_hidden", 0) == 0 || name.rfind(".ghost-ntfs-3g-", 0) == 0;
           });
}

// A FUSE file system keeps the running uninstaller's removed file until the program ends, so
// the restore cannot remove the backup folder the uninstaller runs from: a short-lived shell,
// left running, removes it once the file is gone (or gives up after ten seconds).
void RemoveOwnFolderAfterExit(const std::string& programPath) {
    const std::string folder = os::FolderOf(programPath);
    try {
        if (!os::FolderExists(folder) || !HoldsOnlyHiddenRemovedFiles(folder)) {
            return;
        }
        os::StartProgram("/bin/sh",
                         {"-c",
                          "exec </dev/null >/dev/null 2>&1; i=0; while [ $i -lt 100 ]; do "
                          "sleep 0.1; rmdir -- \"$1\" && exit 0; i=$((i + 1)); done",
                          "sh", folder});
    } catch (const std::exception&) {
        // The translation is gone; an empty folder left behind holds nothing any run reads.
    }
}

}  // namespace

bool IsUninstallerPath(const std::string& programPath) {
    // The name the installation gives the copy it leaves in the backup folder.
    const std::string name = programPath.substr(NameStart(programPath, programPath.size()));
    return os::SameNameIgnoringCase(name, install::UninstallerName(programPath));
}

std::string GameFolderOfUninstaller(const std::string& programPath) {
    std::size_t end = NameStart(programPath, programPath.size());  // the program's folder ...
    while (end > 0 && IsSeparator(programPath[end - 1])) {
        --end;
    }
    return programPath.substr(0, NameStart(programPath, end));  // ... and the one above it
}

int StartUninstaller() {
    const std::string program = os::ExecutablePath();
    const std::string gameFolder = GameFolderOfUninstaller(program);
    if (os::CanRemoveRunningProgram()) {
        const int status = UninstallerProject(gameFolder);
        RemoveOwnFolderAfterExit(program);
        return status;
    }
    try {
        const std::string copy = os::TemporaryFolder() + "vorna-odinstalovat.exe";
        os::CopyFileOver(program, copy);
        os::StartProgram(copy, {"--uninstall", gameFolder});
        // Running now, the copy can only be removed later.
        os::RemoveWhenPossible(copy);
        return 0;
    } catch (const std::exception& error) {
        // Nothing has changed yet: the window itself says what went wrong.
        vcl::Application->Initialize();
        vcl::Application->SetTitle("Instalator cestiny do Tessmir:Vorna");
        vcl::Application->HandleException(error);
        return 1;
    }
}

int UninstallerProject(const std::string& gameFolder) {
    vcl::Application->Initialize();
    vcl::Application->SetTitle("Instalator cestiny do Tessmir:Vorna");
    vcl::Application->CreateForm(Form3);
    Form3->SetGameFolder(gameFolder);
    vcl::Application->Run();
    return 0;
}
