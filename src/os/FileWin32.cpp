// os::File on Windows. Paths are UTF-8 and go to the -W functions (Win32Path.h); Windows matches
// names without regard to case by itself. Every open waits out a file held for a moment
// (HeldFiles.h).

#include "WindowsApi.h"
// After windows.h.
#include <winternl.h>

#include <algorithm>
#include <string>

#include "CopyWay.h"
#include "HeldFiles.h"
#include "Mutation.h"
#include "Os.h"
#include "Win32Error.h"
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

// Opens or creates the file, waiting while another program holds it; INVALID_HANDLE_VALUE with
// the thread's error number set when it fails.
HANDLE CreateFileAt(const std::string& path, DWORD desired, DWORD share, DWORD disposition) {
    if (HasOverlongName(path)) {
        ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return INVALID_HANDLE_VALUE;
    }
    const std::wstring systemPath = SystemPath(path);
    HANDLE handle = INVALID_HANDLE_VALUE;
    bool created = false;
    const DWORD error = RetryWhileHeld(path, [&]() -> DWORD {
        handle = ::CreateFileW(systemPath.c_str(), desired, share, nullptr, disposition,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            return ::GetLastError();
        }
        // OPEN_ALWAYS leaves ERROR_ALREADY_EXISTS for a file that was there.
        created = disposition == OPEN_ALWAYS && ::GetLastError() != ERROR_ALREADY_EXISTS;
        return ERROR_SUCCESS;
    });
    if (created) {
        NoteCreatedFile(path);
    }
    ::SetLastError(error);
    return handle;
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
// Wine asks its mount manager for, a round trip to another process at every open.
bool IsMarkedReadOnly(HANDLE handle) {
    const auto info =
        QueryFile<FILE_BASIC_INFORMATION>(handle, FileBasicInformation, EInOutError::kAccessDenied);
    return (info.FileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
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
    HANDLE handle = CreateFileAt(path, desired, share, disposition);
    if (handle == INVALID_HANDLE_VALUE) {
        throw LastError("CreateFileW", EInOutError::kFileNotFound);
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

bool IsHeldByAnotherProgram(const std::string& path) {
    // What writing in place, replacing by a rename and removing need, beside whatever others do.
    const HANDLE handle =
        CreateFileAt(path, GENERIC_READ | GENERIC_WRITE | DELETE,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
    }
    ::CloseHandle(handle);
    return false;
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

std::int64_t File::CopyTo(File& output, std::int64_t count) {
    return CopyThroughBuffer(*this, output, count);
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

}  // namespace os
