// The Windows system's errors in the installer's numbering; and, since every program of ours
// links this file, the start-up shim that keeps them running on Windows XP.
//
// The program runs on Windows XP and later: the toolchain keeps _WIN32_WINNT at XP's value, so
// that a call of a later system does not compile, and tests/app checks the executables' imports.

#include "WindowsApi.h"

#include "Os.h"
#include "Win32Error.h"

namespace os {

EInOutError LastError(const char* call, int code) {
    return ErrorOfFailedCall(call, static_cast<int>(::GetLastError()), code);
}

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
