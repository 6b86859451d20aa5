// Another program holding a game file, for the end-to-end tests under Wine (run under the same
// wineserver as the installer, so that the sharing modes apply between the two):
//
//   file_holder.exe FILE SHARE UNTIL [AFTER]
//
// opens FILE for reading with SHARE ("r", "rw", "rwd" or "none") and keeps it open until UNTIL:
// a number of milliseconds, or a file whose appearance ends the hold. With AFTER, it first waits
// until the file AFTER is written (its time of last change moves), then takes FILE as soon as
// it can. Prints "held" on standard output once it holds the file, "released" at the end.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// After windows.h.
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>

namespace {

DWORD ShareOf(const wchar_t* letters) {
    DWORD share = 0;
    for (const wchar_t* c = letters; *c != L'\0'; ++c) {
        share |= *c == L'r'   ? FILE_SHARE_READ
                 : *c == L'w' ? FILE_SHARE_WRITE
                 : *c == L'd' ? FILE_SHARE_DELETE
                              : 0;
    }
    return share;
}

FILETIME LastWrite(const wchar_t* path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ::GetFileAttributesExW(path, GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

bool Exists(const wchar_t* path) {
    return ::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

int main() {
    int count = 0;
    wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (arguments == nullptr || count < 4) {
        std::fprintf(stderr, "file_holder.exe FILE SHARE UNTIL [AFTER]\n");
        return 2;
    }
    const wchar_t* file = arguments[1];
    const DWORD share = ShareOf(arguments[2]);
    const wchar_t* until = arguments[3];
    if (count > 4) {
        const FILETIME before = LastWrite(arguments[4]);
        for (;;) {
            const FILETIME now = LastWrite(arguments[4]);
            if (::CompareFileTime(&now, &before) != 0) {
                break;
            }
            ::Sleep(1);
        }
    }
    HANDLE handle = INVALID_HANDLE_VALUE;
    for (int attempt = 0; handle == INVALID_HANDLE_VALUE; ++attempt) {
        handle = ::CreateFileW(file, GENERIC_READ, share, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            if (attempt > 20000) {
                std::fprintf(stderr, "cannot open the file: error %lu\n", ::GetLastError());
                return 1;
            }
            ::Sleep(1);
        }
    }
    std::printf("held\n");
    std::fflush(stdout);
    wchar_t* end = nullptr;
    const long milliseconds = std::wcstol(until, &end, 10);
    if (*end == L'\0') {
        ::Sleep(static_cast<DWORD>(milliseconds));
    } else {
        while (!Exists(until)) {
            ::Sleep(10);
        }
    }
    ::CloseHandle(handle);
    std::printf("released\n");
    std::fflush(stdout);
    return 0;
}
