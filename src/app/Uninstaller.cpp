#include "Uninstaller.h"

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
        return UninstallerProject(gameFolder);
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
