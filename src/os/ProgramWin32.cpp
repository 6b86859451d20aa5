// Windows implementation of the running program's part of Os.h. The program is built for the
// GUI subsystem, so it starts without a console; and Windows keeps the file of a running
// program from being removed.

#include "WindowsApi.h"
// After windows.h.
#include <io.h>

#include <cstdio>

#include "Os.h"
#include "Win32Error.h"

namespace os {
namespace {

bool IsUsable(HANDLE handle) {
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           ::GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

}  // namespace

void AttachParentConsole() {
    // Streams the parent redirected arrive as handles and stay where they point.
    const bool outputRedirected = IsUsable(::GetStdHandle(STD_OUTPUT_HANDLE));
    const bool errorRedirected = IsUsable(::GetStdHandle(STD_ERROR_HANDLE));
    if (!::AttachConsole(ATTACH_PARENT_PROCESS)) {
        return;  // started from no console (Explorer, a shortcut): nothing to write to
    }
    if (!outputRedirected && std::freopen("CONOUT$", "w", stdout) != nullptr) {
        std::setvbuf(stdout, nullptr, _IONBF, 0);
    }
    if (!errorRedirected && std::freopen("CONOUT$", "w", stderr) != nullptr) {
        std::setvbuf(stderr, nullptr, _IONBF, 0);
    }
}

bool StandardErrorIsTerminal() {
    return ::_isatty(::_fileno(stderr)) != 0;
}

bool CanRemoveRunningProgram() {
    return false;
}

bool IsStartable(const std::string&) {
    return true;
}

std::string TemporaryFolder() {
    char path[MAX_PATH + 1] = {};
    const DWORD length = ::GetTempPathA(sizeof(path), path);
    if (length == 0) {
        throw LastError("GetTempPathA", EInOutError::kFileNotFound);
    }
    if (length > MAX_PATH) {
        throw ErrorFromSystem(ERROR_FILENAME_EXCED_RANGE);
    }
    return path;  // ends in a backslash
}

void StartProgram(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::string commandLine = WindowsCommandLine(words);
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!::CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          nullptr, &startup, &process)) {
        throw LastError("CreateProcessA", EInOutError::kFileNotFound);
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
}

void RemoveWhenPossible(const std::string& path) {
    if (!::DeleteFileA(path.c_str())) {
        // Scheduling needs an administrator's rights; without them the file stays behind in
        // the temporary folder, as the uninstallers' copies there do.
        ::MoveFileExA(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    }
}

}  // namespace os
