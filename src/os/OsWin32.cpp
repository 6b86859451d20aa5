// Windows implementation of Os.h. Paths are byte strings in the system's ANSI code page and go to
// the -A functions as they are; Windows matches names without regard to case by itself.
//
// The program runs on Windows XP and later: the toolchain keeps _WIN32_WINNT at XP's value, so
// that a call of a later system does not compile, and tests/app checks the executables' imports.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h.
#include <winternl.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "Mutation.h"
#include "Os.h"
#include "ReplaceTarget.h"
#include "Win32Path.h"

namespace os {
namespace {

HANDLE ToHandle(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

// INVALID_HANDLE_VALUE is -1, the class's own empty value.
std::intptr_t FromHandle(HANDLE handle) {
    return reinterpret_cast<std::intptr_t>(handle);
}

// The error of the failed `call`, from the number it left for the thread. A call that fails
// without leaving one still says what failed, with `code`, the table's code for the operation.
EInOutError LastError(const char* call, int code) {
    return ErrorOfFailedCall(call, static_cast<int>(::GetLastError()), code);
}

}  // namespace

// The -A functions stop at MAX_PATH. A longer path goes to the -W function instead, converted as
// the -A function would (the ANSI code page) and made absolute in the "\\?\" form that lifts
// the limit.
std::wstring LongPath(const std::string& path) {
    const int length = static_cast<int>(path.size());
    const int wideLength = ::MultiByteToWideChar(CP_ACP, 0, path.data(), length, nullptr, 0);
    if (wideLength == 0) {
        throw EInOutError(EInOutError::kInvalidFilename);
    }
    std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, path.data(), length, wide.data(), wideLength);
    if (wide.rfind(L"\\\\?\\", 0) == 0) {
        return wide;
    }
    const DWORD needed = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (needed == 0) {
        throw LastError("GetFullPathNameW", EInOutError::kInvalidFilename);
    }
    std::wstring full(needed, L'\0');
    const DWORD fullLength = ::GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
    if (fullLength == 0) {
        throw LastError("GetFullPathNameW", EInOutError::kInvalidFilename);
    }
    if (fullLength >= needed) {  // the current folder changed in between
        throw EInOutError::WithoutSystemError(EInOutError::kInvalidFilename, "GetFullPathNameW");
    }
    full.resize(fullLength);
    if (full.rfind(L"\\\\", 0) == 0) {
        return L"\\\\?\\UNC\\" + full.substr(2);  // \\server\share\...
    }
    return L"\\\\?\\" + full;
}

namespace {

// Whether a name of `path` is longer than Windows allows one name to be (255). Windows refuses
// such a name as invalid; Wine passes it on to a file system that reports it missing.
bool HasOverlongName(const std::string& path) {
    constexpr std::size_t kMaxNameLength = 255;
    std::size_t length = 0;
    for (const char byte : path) {
        length = byte == '\\' || byte == '/' ? 0 : length + 1;
        if (length > kMaxNameLength) {
            return true;
        }
    }
    return false;
}

HANDLE CreateFileBytes(const std::string& path, DWORD desired, DWORD share, DWORD disposition) {
    if (path.size() < MAX_PATH) {
        return ::CreateFileA(path.c_str(), desired, share, nullptr, disposition,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    if (HasOverlongName(path)) {
        ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return INVALID_HANDLE_VALUE;
    }
    return ::CreateFileW(LongPath(path).c_str(), desired, share, nullptr, disposition,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The system's native calls (ntdll.dll) for the information of an open file. Windows XP has them
// as they are; the calls that came with Vista for the same (GetFileInformationByHandleEx,
// SetFileInformationByHandle) are made of them. They have no import library: each is looked up
// by name, once, in ntdll.dll, which every process has from its start.
struct NativeFileCalls {
    decltype(&::NtQueryInformationFile) query;
    decltype(&::NtSetInformationFile) set;
    decltype(&::RtlNtStatusToDosError) systemErrorOf;
};

template <typename Call>
Call NativeCall(HMODULE ntdll, const char* name) {
    const FARPROC address = ::GetProcAddress(ntdll, name);
    if (address == nullptr) {
        throw LastError(name, EInOutError::kAccessDenied);
    }
    // Through the one function type that converts to every other without a warning.
    return reinterpret_cast<Call>(reinterpret_cast<void (*)()>(address));
}

const NativeFileCalls& Native() {
    static const NativeFileCalls calls = [] {
        const HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
        if (ntdll == nullptr) {
            throw LastError("GetModuleHandleA", EInOutError::kAccessDenied);
        }
        return NativeFileCalls{
            NativeCall<decltype(NativeFileCalls::query)>(ntdll, "NtQueryInformationFile"),
            NativeCall<decltype(NativeFileCalls::set)>(ntdll, "NtSetInformationFile"),
            NativeCall<decltype(NativeFileCalls::systemErrorOf)>(ntdll, "RtlNtStatusToDosError"),
        };
    }();
    return calls;
}

// The failure of a native call, with the system error number that its status stands for.
EInOutError NativeError(const char* call, NTSTATUS status, int code) {
    return ErrorOfFailedCall(call, static_cast<int>(Native().systemErrorOf(status)), code);
}

template <typename Info>
Info QueryFile(HANDLE handle, FILE_INFORMATION_CLASS kind, int code) {
    Info info{};
    IO_STATUS_BLOCK io{};
    const NTSTATUS status = Native().query(handle, &io, &info, sizeof info, kind);
    if (!NT_SUCCESS(status)) {
        throw NativeError("NtQueryInformationFile", status, code);
    }
    return info;
}

// Asks for the attributes alone: GetFileInformationByHandle also names the file's volume, which
// Wine asks its mount manager for, a round trip to another process at every open. Under qemu-i386
// its answer, delivered to the thread by a signal, left the thread on another thread's state
// and the program hung (README, "Windows").
bool IsMarkedReadOnly(HANDLE handle) {
    const auto info =
        QueryFile<FILE_BASIC_INFORMATION>(handle, FileBasicInformation, EInOutError::kAccessDenied);
    return (info.FileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
}

bool IsMarkedReadOnly(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

// The file position, so that positioned access can put it back: a synchronous handle moves its
// position to the end of every transfer, even one at an explicit offset.
LARGE_INTEGER CurrentPosition(HANDLE handle) {
    LARGE_INTEGER zero{};
    LARGE_INTEGER position{};
    if (!::SetFilePointerEx(handle, zero, &position, FILE_CURRENT)) {
        throw LastError("SetFilePointerEx", EInOutError::kAccessDenied);
    }
    return position;
}

void RestorePosition(HANDLE handle, LARGE_INTEGER position) {
    if (!::SetFilePointerEx(handle, position, nullptr, FILE_BEGIN)) {
        throw LastError("SetFilePointerEx", EInOutError::kAccessDenied);
    }
}

OVERLAPPED At(std::int64_t offset) {
    OVERLAPPED overlapped{};
    const auto value = static_cast<std::uint64_t>(offset);
    overlapped.Offset = static_cast<DWORD>(value & 0xFFFFFFFFu);
    overlapped.OffsetHigh = static_cast<DWORD>(value >> 32);
    return overlapped;
}

// One transfer of at most a DWORD's worth of bytes.
DWORD Chunk(std::size_t count) {
    constexpr std::size_t kMaxChunk = 1u << 30;
    return static_cast<DWORD>(std::min(count, kMaxChunk));
}

}  // namespace

EInOutError ErrorFromSystem(int systemError) {
    switch (systemError) {
        // The system's numbers of these four are the table's own.
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_TOO_MANY_OPEN_FILES:
        case ERROR_ACCESS_DENIED:
            return EInOutError::Mapped(systemError, systemError);
        case ERROR_INVALID_NAME:
        case ERROR_FILENAME_EXCED_RANGE:
        case ERROR_BAD_PATHNAME:
            return EInOutError::Mapped(EInOutError::kInvalidFilename, systemError);
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return EInOutError::Mapped(EInOutError::kDiskFull, systemError);
        default:
            // A sharing violation reads "I/O error 32", a negative seek "I/O error 131". A number
            // that happens to be one of the table's own (100, 101, 106) still means the system's
            // error, so its message must not come from the table.
            return EInOutError::Unmapped(systemError);
    }
}

File File::Open(const std::string& path, Access access) {
    DWORD desired = 0;
    DWORD share = 0;
    DWORD disposition = OPEN_EXISTING;
    switch (access) {
        case Access::ReadShared:
            desired = GENERIC_READ;
            share = FILE_SHARE_READ;
            break;
        case Access::Update:
            desired = GENERIC_READ | GENERIC_WRITE;
            share = FILE_SHARE_READ | FILE_SHARE_WRITE;
            break;
        case Access::Replace:
            desired = GENERIC_READ | GENERIC_WRITE;
            share = FILE_SHARE_READ;
            disposition = OPEN_ALWAYS;  // emptied below, once the read-only mark is checked
            NoteMutation();
            break;
    }
    HANDLE handle = CreateFileBytes(path, desired, share, disposition);
    if (handle == INVALID_HANDLE_VALUE) {
        throw LastError("CreateFile", EInOutError::kFileNotFound);
    }
    File file(FromHandle(handle));
    // Windows refuses a read-only file for writing, but Wine running as root does not.
    if (access != Access::ReadShared && IsMarkedReadOnly(handle)) {
        throw EInOutError(EInOutError::kAccessDenied);
    }
    if (access == Access::Replace && !::SetEndOfFile(handle)) {
        throw LastError("SetEndOfFile", EInOutError::kAccessDenied);
    }
    return file;
}

void File::Release(std::intptr_t handle) noexcept {
    ::CloseHandle(ToHandle(handle));
}

void File::Close() {
    HANDLE handle = ToHandle(handle_);
    handle_ = kNoHandle;
    if (!::CloseHandle(handle)) {
        throw LastError("CloseHandle", EInOutError::kAccessDenied);
    }
}

std::int64_t File::Size() const {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(ToHandle(handle_), &size)) {
        throw LastError("GetFileSizeEx", EInOutError::kAccessDenied);
    }
    return size.QuadPart;
}

void File::Seek(std::int64_t offset) {
    LARGE_INTEGER position{};
    position.QuadPart = offset;
    if (!::SetFilePointerEx(ToHandle(handle_), position, nullptr, FILE_BEGIN)) {
        throw LastError("SetFilePointerEx", EInOutError::kAccessDenied);
    }
}

std::size_t File::Read(void* buffer, std::size_t count) {
    DWORD done = 0;
    if (!::ReadFile(ToHandle(handle_), buffer, Chunk(count), &done, nullptr)) {
        throw LastError("ReadFile", EInOutError::kReadBeyondEnd);
    }
    return done;
}

std::size_t File::Write(const void* buffer, std::size_t count) {
    NoteMutation();
    DWORD done = 0;
    if (!::WriteFile(ToHandle(handle_), buffer, Chunk(count), &done, nullptr)) {
        throw LastError("WriteFile", EInOutError::kDiskFull);
    }
    return done;
}

std::size_t File::ReadAt(std::int64_t offset, void* buffer, std::size_t count) const {
    if (offset < 0) {
        throw ErrorFromSystem(ERROR_NEGATIVE_SEEK);
    }
    HANDLE handle = ToHandle(handle_);
    const LARGE_INTEGER saved = CurrentPosition(handle);
    std::size_t total = 0;
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (total < count) {
        OVERLAPPED at = At(offset + static_cast<std::int64_t>(total));
        DWORD done = 0;
        if (!::ReadFile(handle, bytes + total, Chunk(count - total), &done, &at)) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_HANDLE_EOF) {
                break;  // a read at an offset past the end
            }
            throw ErrorOfFailedCall("ReadFile", static_cast<int>(error),
                                    EInOutError::kReadBeyondEnd);
        }
        if (done == 0) {
            break;
        }
        total += done;
    }
    RestorePosition(handle, saved);
    return total;
}

std::size_t File::WriteAt(std::int64_t offset, const void* buffer, std::size_t count) {
    NoteMutation();
    if (offset < 0) {
        throw ErrorFromSystem(ERROR_NEGATIVE_SEEK);
    }
    HANDLE handle = ToHandle(handle_);
    const LARGE_INTEGER saved = CurrentPosition(handle);
    std::size_t total = 0;
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    while (total < count) {
        OVERLAPPED at = At(offset + static_cast<std::int64_t>(total));
        DWORD done = 0;
        if (!::WriteFile(handle, bytes + total, Chunk(count - total), &done, &at)) {
            const DWORD error = ::GetLastError();
            if (total > 0 && (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL)) {
                break;  // report the short write; the caller knows where it stopped
            }
            throw ErrorOfFailedCall("WriteFile", static_cast<int>(error), EInOutError::kDiskFull);
        }
        if (done == 0) {
            break;
        }
        total += done;
    }
    RestorePosition(handle, saved);
    return total;
}

void File::Flush() {
    NoteMutation();
    if (!::FlushFileBuffers(ToHandle(handle_))) {
        throw LastError("FlushFileBuffers", EInOutError::kDiskFull);
    }
}

void File::Reserve(std::int64_t offset, std::int64_t count) {
    if (count <= 0) {
        return;
    }
    if (offset < 0) {
        throw ErrorFromSystem(ERROR_NEGATIVE_SEEK);
    }
    // Windows allocates a file from its start: the space up to the range's end is what a write
    // there needs. An allocation below the end of the file would cut the file short, so only a
    // larger one is ever set.
    HANDLE handle = ToHandle(handle_);
    const std::int64_t end = offset + count;
    const auto standard = QueryFile<FILE_STANDARD_INFORMATION>(handle, FileStandardInformation,
                                                               EInOutError::kAccessDenied);
    if (end <= standard.EndOfFile.QuadPart || end <= standard.AllocationSize.QuadPart) {
        return;
    }
    FILE_ALLOCATION_INFORMATION allocation{};
    allocation.AllocationSize.QuadPart = end;
    IO_STATUS_BLOCK io{};
    const NTSTATUS status =
        Native().set(handle, &io, &allocation, sizeof allocation, FileAllocationInformation);
    if (!NT_SUCCESS(status)) {
        throw NativeError("NtSetInformationFile", status, EInOutError::kDiskFull);
    }
}

void File::Resize(std::int64_t size) {
    NoteMutation();
    if (size < 0) {
        throw ErrorFromSystem(ERROR_NEGATIVE_SEEK);
    }
    HANDLE handle = ToHandle(handle_);
    const LARGE_INTEGER saved = CurrentPosition(handle);
    LARGE_INTEGER end{};
    end.QuadPart = size;
    if (!::SetFilePointerEx(handle, end, nullptr, FILE_BEGIN)) {
        throw LastError("SetFilePointerEx", EInOutError::kAccessDenied);
    }
    if (!::SetEndOfFile(handle)) {
        throw LastError("SetEndOfFile", EInOutError::kDiskFull);
    }
    RestorePosition(handle, saved);
}

char PathSeparator() {
    return '\\';
}

std::string ResolveIgnoringCase(const std::string& folder, const std::string& relative) {
    return folder + relative;
}

bool FileExists(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

void ReplaceTarget(const std::string& target, const std::string&,
                   const std::function<void(File& output)>& fill) {
    const DWORD attributes = ::GetFileAttributesA(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        // As for File::Open: Wine running as root would replace a read-only target.
        if (IsMarkedReadOnly(target) || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            throw EInOutError(EInOutError::kAccessDenied);
        }
        // A target another program holds without sharing is reported as opening it would be
        // ("I/O error 32"), before anything is written.
        File::Open(target, File::Access::Update).Close();
    }
    const std::string temporary = target + ".tmp";
    ::DeleteFileA(temporary.c_str());  // left by an interrupted copy
    try {
        File output = File::Open(temporary, File::Access::Replace);
        fill(output);
        output.Flush();
        output.Close();
        RenameOver(temporary, target);
    } catch (...) {
        ::DeleteFileA(temporary.c_str());
        throw;
    }
}

bool FolderExists(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsLink(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

void CreateFolder(const std::string& path) {
    NoteMutation();
    if (!::CreateDirectoryA(path.c_str(), nullptr)) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_ALREADY_EXISTS && FolderExists(path)) {
            return;
        }
        throw ErrorOfFailedCall("CreateDirectoryA", static_cast<int>(error),
                                EInOutError::kAccessDenied);
    }
}

void RemoveFolder(const std::string& path) {
    NoteMutation();
    if (!::RemoveDirectoryA(path.c_str())) {
        throw LastError("RemoveDirectoryA", EInOutError::kAccessDenied);
    }
}

bool RemoveFile(const std::string& path) {
    NoteMutation();
    if (!::DeleteFileA(path.c_str())) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND) {
            return false;
        }
        throw ErrorOfFailedCall("DeleteFileA", static_cast<int>(error), EInOutError::kAccessDenied);
    }
    return true;
}

void RenameOver(const std::string& source, const std::string& target) {
    NoteMutation();
    // Write-through: the call returns once the rename is on disk.
    if (!::MoveFileExA(source.c_str(), target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        throw LastError("MoveFileExA", EInOutError::kAccessDenied);
    }
}

void FlushFolder(const std::string&) {
    // Windows has no flush of a folder for a program without backup rights; RenameOver writes
    // its rename through, and a file's own flush carries its entry.
    NoteMutation();
}

std::vector<std::string> FilesIn(const std::string& folder) {
    const bool endsInSeparator = !folder.empty() && (folder.back() == '\\' || folder.back() == '/');
    const std::string pattern = folder + (endsInSeparator ? "*" : "\\*");
    WIN32_FIND_DATAA entry{};
    HANDLE search = ::FindFirstFileA(pattern.c_str(), &entry);
    std::vector<std::string> names;
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES) {
            return names;
        }
        throw ErrorOfFailedCall("FindFirstFileA", static_cast<int>(error),
                                EInOutError::kFileNotFound);
    }
    do {
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            names.push_back(entry.cFileName);
        }
    } while (::FindNextFileA(search, &entry));
    const DWORD error = ::GetLastError();
    ::FindClose(search);
    if (error != ERROR_NO_MORE_FILES) {
        throw ErrorOfFailedCall("FindNextFileA", static_cast<int>(error),
                                EInOutError::kFileNotFound);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string ExecutablePath() {
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            throw LastError("GetModuleFileNameA", EInOutError::kFileNotFound);
        }
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);  // cut short: try again with more room
    }
    return path;
}

std::string ExecutableFolder() {
    const std::string path = ExecutablePath();
    return path.substr(0, path.find_last_of("\\/") + 1);
}

std::string HomeFolder() {
    if (const char* profile = std::getenv("USERPROFILE"); profile != nullptr && *profile != '\0') {
        return profile;
    }
    const char* drive = std::getenv("HOMEDRIVE");
    const char* path = std::getenv("HOMEPATH");
    if (drive != nullptr && path != nullptr) {
        return std::string(drive) + path;
    }
    return "C:\\";
}

std::string FromWindowsPath(const std::string& windowsPath) {
    return windowsPath;
}

std::string CurrentFolder() {
    for (;;) {
        const DWORD needed = ::GetCurrentDirectoryA(0, nullptr);
        if (needed == 0) {
            throw LastError("GetCurrentDirectoryA", EInOutError::kFileNotFound);
        }
        std::string path(needed, '\0');
        const DWORD length = ::GetCurrentDirectoryA(needed, path.data());
        if (length == 0) {
            throw LastError("GetCurrentDirectoryA", EInOutError::kFileNotFound);
        }
        if (length < needed) {
            path.resize(length);
            return path;
        }
        // The folder changed in between and needs more room now.
    }
}

void SetCurrentFolder(const std::string& folder) {
    if (!::SetCurrentDirectoryA(folder.c_str())) {
        throw LastError("SetCurrentDirectoryA", EInOutError::kFileNotFound);
    }
}

std::vector<std::string> Subfolders(const std::string& folder) {
    const bool endsInSeparator = !folder.empty() && (folder.back() == '\\' || folder.back() == '/');
    const std::string pattern = folder + (endsInSeparator ? "*" : "\\*");
    WIN32_FIND_DATAA entry{};
    HANDLE search = ::FindFirstFileA(pattern.c_str(), &entry);
    std::vector<std::string> names;
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES) {
            return names;  // an empty root has not even "." and ".."
        }
        throw ErrorOfFailedCall("FindFirstFileA", static_cast<int>(error),
                                EInOutError::kFileNotFound);
    }
    do {
        const std::string name = entry.cFileName;
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && name != "." &&
            name != "..") {
            names.push_back(name);
        }
    } while (::FindNextFileA(search, &entry));
    const DWORD error = ::GetLastError();
    ::FindClose(search);
    if (error != ERROR_NO_MORE_FILES) {
        throw ErrorOfFailedCall("FindNextFileA", static_cast<int>(error),
                                EInOutError::kFileNotFound);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> Volumes() {
    std::string buffer(256, '\0');
    for (;;) {
        // A system without a drive letter fails here without an error number (Wine whose mount
        // manager is not running): cleared first, so that no earlier call's number is read.
        ::SetLastError(ERROR_SUCCESS);
        const DWORD length =
            ::GetLogicalDriveStringsA(static_cast<DWORD>(buffer.size()), buffer.data());
        if (length == 0) {
            throw LastError("GetLogicalDriveStringsA", EInOutError::kFileNotFound);
        }
        if (length < buffer.size()) {
            buffer.resize(length);
            break;
        }
        buffer.resize(length + 1);
    }
    // "A:\", "C:\", ... each ended by a zero byte.
    std::vector<std::string> volumes;
    std::size_t start = 0;
    while (start < buffer.size()) {
        const std::size_t end = buffer.find('\0', start);
        const std::size_t stop = end == std::string::npos ? buffer.size() : end;
        if (stop > start) {
            volumes.push_back(buffer.substr(start, stop - start));
        }
        start = stop + 1;
    }
    return volumes;
}

}  // namespace os

namespace {

// The milliseconds since the system started, as GetTickCount64 counts them, from the performance
// counter, which Windows XP has and reads without fail.
ULONGLONG WINAPI MillisecondsSinceStart() {
    LARGE_INTEGER frequency{};
    LARGE_INTEGER counter{};
    ::QueryPerformanceFrequency(&frequency);
    ::QueryPerformanceCounter(&counter);
    const auto ticks = static_cast<ULONGLONG>(counter.QuadPart);
    const auto perSecond = static_cast<ULONGLONG>(frequency.QuadPart);
    return ticks / perSecond * 1000 + ticks % perSecond * 1000 / perSecond;
}

}  // namespace

// The toolchain's thread library (winpthreads, under std::mutex and libstdc++'s own locks) times
// its waits with GetTickCount64, which came with Vista, so its import would keep the program from
// starting on Windows XP. The import's pointer is defined here instead, under the name by which
// the library refers to it: the linker then takes no GetTickCount64 from kernel32.dll, in every
// program that links this file (all of ours; tests/app checks the imports of those that ship).
#if defined(__i386__)
#define VORNA_IMPORT_POINTER "__imp__GetTickCount64@0"
#else
#define VORNA_IMPORT_POINTER "__imp_GetTickCount64"
#endif
extern "C" ULONGLONG(WINAPI* const vornaTickCount64)() __asm__(VORNA_IMPORT_POINTER);
extern "C" ULONGLONG(WINAPI* const vornaTickCount64)() = &MillisecondsSinceStart;
#undef VORNA_IMPORT_POINTER
