// Windows implementation of the running program's part of Os.h. The program is built for the
// GUI subsystem, so it starts without a console; and Windows keeps the file of a running
// program from being removed.

#include "WindowsApi.h"
// After windows.h.
#include <io.h>
#include <shellapi.h>

#include <cstdio>

#include "Os.h"
#include "PathInText.h"
#include "Win32Error.h"
#include "Win32Path.h"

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

void WriteProgramText(std::FILE* stream, std::string_view text) {
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode)) {
        const std::string bytes = WithoutPathMarks(text);
        std::fwrite(bytes.data(), 1, bytes.size(), stream);
        return;
    }
    std::wstring wide;
    for (const TextPart& part : TextParts(text)) {
        if (part.isPath) {
            wide += WideOf(part.bytes);
            continue;
        }
        const int length = static_cast<int>(part.bytes.size());
        const int wideLength =
            ::MultiByteToWideChar(1250, 0, part.bytes.data(), length, nullptr, 0);
        const std::size_t at = wide.size();
        wide.resize(at + static_cast<std::size_t>(wideLength));
        ::MultiByteToWideChar(1250, 0, part.bytes.data(), length, wide.data() + at, wideLength);
    }
    std::fflush(stream);  // what went through the stream before stays before
    DWORD written = 0;
    ::WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

bool StandardErrorIsTerminal() {
    return ::_isatty(::_fileno(stderr)) != 0;
}

bool CanRemoveRunningProgram() {
    return false;
}

std::vector<std::string> ProgramArguments(int, char**) {
    int count = 0;
    LPWSTR* words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (words == nullptr) {
        throw LastError("CommandLineToArgvW", EInOutError::kInvalidFilename);
    }
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) {
        arguments.push_back(Utf8Of(words[i]));
    }
    ::LocalFree(words);
    return arguments;
}

bool IsStartable(const std::string&) {
    return true;
}

std::string TemporaryFolder() {
    std::wstring path(MAX_PATH + 1, L'\0');
    for (;;) {
        const DWORD length = ::GetTempPathW(static_cast<DWORD>(path.size()), path.data());
        if (length == 0) {
            throw LastError("GetTempPathW", EInOutError::kFileNotFound);
        }
        if (length < path.size()) {
            path.resize(length);
            return Utf8Of(path);  // ends in a backslash
        }
        path.resize(length + 1);
    }
}

void StartProgram(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::wstring commandLine = WideOf(WindowsCommandLine(words));
    // Started in its own folder: a program started from the folder it is to remove (the
    // uninstaller from the backup folder) would otherwise hand it its current folder, which
    // Windows keeps from being removed.
    const std::wstring folder = WideOf(FolderOf(program));
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(SystemPath(program).c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                          0, nullptr, folder.empty() ? nullptr : folder.c_str(), &startup,
                          &process)) {
        throw LastError("CreateProcessW", EInOutError::kFileNotFound);
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
}

void RemoveWhenPossible(const std::string& path) {
    // Not waited for: the running copy's file stays held as long as it runs.
    const std::wstring systemPath = SystemPath(path);
    if (!::DeleteFileW(systemPath.c_str())) {
        // Scheduling needs an administrator's rights; without them the file stays behind in
        // the temporary folder, as the uninstallers' copies there do.
        ::MoveFileExW(systemPath.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    }
}

}  // namespace os
