// Windows implementation of the rights part of Os.h: whether the process may create files in a
// folder, whether it runs elevated, and starting the program again with the "runas" verb (the
// elevation prompt from Vista on, the "Run as" dialog on XP).
//
// Only functions that Windows XP has; TokenElevation is an information class XP does not know:
// the call fails there and the answer is Elevation::Unknown.
//
// Two test switches, for Wine, where every process counts as elevated and no prompt is shown:
//   VORNA_TEST_ELEVATION=limited | unknown   the answer of ProcessElevation();
//   VORNA_TEST_RUNAS=log:FILE | cancel:FILE  StartProgramElevated appends its call to FILE (the
//                                            verb, the program and the parameters, one a line)
//                                            and then makes it (log) or answers as a refused
//                                            prompt (cancel).

#include "WindowsApi.h"
// After windows.h.
#include <shellapi.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "Os.h"
#include "Win32Error.h"
#include "Win32Path.h"

namespace os {
namespace {

// TokenElevation and TOKEN_ELEVATION came with Vista; the headers at XP's level lack them.
constexpr auto kTokenElevation = static_cast<TOKEN_INFORMATION_CLASS>(20);

bool IsReadOnlyVolume(const std::string& folder) {
    // The volume's root is never longer than the folder.
    const std::wstring path = SystemPath(folder);
    std::wstring volume(path.size() + 2, L'\0');
    DWORD flags = 0;
    return ::GetVolumePathNameW(path.c_str(), volume.data(), static_cast<DWORD>(volume.size())) &&
           ::GetVolumeInformationW(volume.c_str(), nullptr, 0, nullptr, nullptr, &flags, nullptr,
                                   0) &&
           (flags & FILE_READ_ONLY_VOLUME) != 0;
}

// What VORNA_TEST_RUNAS asks for: "" (the real call), "log" or "cancel", and its file.
std::string_view TestRunAs(std::string& file) {
    const char* value = std::getenv("VORNA_TEST_RUNAS");
    if (value == nullptr) {
        return {};
    }
    const std::string_view switchValue(value);
    for (const std::string_view mode : {std::string_view("log"), std::string_view("cancel")}) {
        if (switchValue.size() > mode.size() + 1 && switchValue.substr(0, mode.size()) == mode &&
            switchValue[mode.size()] == ':') {
            file = std::string(switchValue.substr(mode.size() + 1));
            return mode;
        }
    }
    return {};
}

void RecordCall(const std::string& file, const std::string& program,
                const std::string& parameters) {
    const std::string lines = "runas\n" + program + "\n" + parameters + "\n";
    const HANDLE record = ::CreateFileW(SystemPath(file).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ,
                                        nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (record != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        ::WriteFile(record, lines.data(), static_cast<DWORD>(lines.size()), &written, nullptr);
        ::CloseHandle(record);
    }
}

}  // namespace

CreateAccess MayCreateFilesIn(const std::string& folder) {
    const std::string stem = WithSeparator(folder) + "vorna-zkouska-zapisu-" +
                             std::to_string(::GetCurrentProcessId()) + '-';
    for (int attempt = 0;; ++attempt) {
        const std::wstring probe = SystemPath(stem + std::to_string(attempt) + ".tmp");
        // Removed by the system with its handle, even when the process dies in between.
        const HANDLE handle = ::CreateFileW(
            probe.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
            FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            ::CloseHandle(handle);
            return CreateAccess::Allowed;
        }
        const DWORD error = ::GetLastError();
        switch (error) {
            case ERROR_FILE_EXISTS:
            case ERROR_ALREADY_EXISTS:
                if (attempt < 100) {
                    continue;
                }
                break;
            case ERROR_ACCESS_DENIED:
                // A CD or a volume mounted read-only refuses so on some systems.
                return IsReadOnlyVolume(WithSeparator(folder)) ? CreateAccess::ReadOnlyMedium
                                                               : CreateAccess::Denied;
            case ERROR_WRITE_PROTECT:
                return CreateAccess::ReadOnlyMedium;
            default:
                break;
        }
        throw ErrorOfFailedCall("CreateFileW", static_cast<int>(error), EInOutError::kAccessDenied);
    }
}

Elevation ProcessElevation() {
    if (const char* test = std::getenv("VORNA_TEST_ELEVATION")) {
        const std::string_view value(test);
        if (value == "limited") {
            return Elevation::NotElevated;
        }
        if (value == "unknown") {
            return Elevation::Unknown;
        }
    }
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return Elevation::Unknown;
    }
    DWORD elevated = 0;
    DWORD size = 0;
    const BOOL known =
        ::GetTokenInformation(token, kTokenElevation, &elevated, sizeof(elevated), &size);
    ::CloseHandle(token);
    if (!known) {
        return Elevation::Unknown;  // Windows XP
    }
    return elevated != 0 ? Elevation::Elevated : Elevation::NotElevated;
}

bool CanStartElevated() {
    return true;
}

bool StartProgramElevated(const std::string& program, const std::vector<std::string>& arguments) {
    const std::string parameters = WindowsCommandLine(arguments);
    std::string recordFile;
    const std::string_view test = TestRunAs(recordFile);
    if (!test.empty()) {
        RecordCall(recordFile, program, parameters);
        if (test == "cancel") {
            return false;
        }
    }
    const std::wstring folder = WideOf(CurrentFolder());
    const std::wstring file = SystemPath(program);
    const std::wstring wideParameters = WideOf(parameters);
    SHELLEXECUTEINFOW execute{};
    execute.cbSize = sizeof(execute);
    // The errors are ours to report; the prompt stays the system's.
    execute.fMask = SEE_MASK_FLAG_NO_UI;
    // The prompt in front of the window that asked for it.
    execute.hwnd = ::GetActiveWindow();
    execute.lpVerb = L"runas";
    execute.lpFile = file.c_str();
    execute.lpParameters = wideParameters.c_str();
    execute.lpDirectory = folder.c_str();
    execute.nShow = SW_SHOWNORMAL;
    if (::ShellExecuteExW(&execute)) {
        return true;
    }
    const DWORD error = ::GetLastError();
    if (error == ERROR_CANCELLED) {
        return false;  // the user said no to the prompt
    }
    throw ErrorOfFailedCall("ShellExecuteExW", static_cast<int>(error), EInOutError::kAccessDenied);
}

}  // namespace os
