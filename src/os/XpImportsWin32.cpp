// What keeps our programs starting on Windows XP, where the toolchain's own libraries would
// import a call of a later system.
//
// The program runs on Windows XP and later: the toolchain keeps _WIN32_WINNT at XP's value, so
// that a call of a later system does not compile, and tests/app checks the executables' imports.

#include "WindowsApi.h"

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
// the library refers to it: the linker then takes no GetTickCount64 from kernel32.dll. Every
// program that links the OS layer is made to link this file too (its CMakeLists.txt asks the
// linker for the pointer first); tests/app checks the imports of those that ship.
#if defined(__i386__)
#define VORNA_IMPORT_POINTER "__imp__GetTickCount64@0"
#else
#define VORNA_IMPORT_POINTER "__imp_GetTickCount64"
#endif
extern "C" ULONGLONG(WINAPI* const vornaTickCount64)() __asm__(VORNA_IMPORT_POINTER);
extern "C" ULONGLONG(WINAPI* const vornaTickCount64)() = &MillisecondsSinceStart;
#undef VORNA_IMPORT_POINTER
