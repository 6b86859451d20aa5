// Two threads that each take faults and raised exceptions in a loop, and check after each that
// they still run on their own thread block (TEB). 32-bit Wine reloads the thread's %fs after every
// exception it dispatches; where the emulator that runs it keeps one TLS descriptor for all
// threads, the thread comes back on the TEB of whichever thread set it last. Exit status 0: every
// thread kept its own; 1: one came back as another (named on standard error).
#include <windows.h>

#include <cstdio>

namespace {

constexpr int kRounds = 50;
constexpr DWORD kRaisedCode = 0xE0000001;

volatile LONG faults = 0;
// Both threads exist, each with its thread block set up, before either takes an exception.
HANDLE ready[2];
HANDLE start;

LONG CALLBACK SkipFault(EXCEPTION_POINTERS* exception) {
    const DWORD code = exception->ExceptionRecord->ExceptionCode;
    if (code == EXCEPTION_ILLEGAL_INSTRUCTION) {
        InterlockedIncrement(&faults);
#if defined(__i386__)
        exception->ContextRecord->Eip += 2;  // past the ud2
#else
        exception->ContextRecord->Rip += 2;
#endif
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    if (code == kRaisedCode) {
        InterlockedIncrement(&faults);
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

struct Identity {
    void* teb;
    DWORD threadId;
    int index;
};

// The TEB the thread's segment register leads to (as NtCurrentTeb reads it).
Identity Current() {
    void* teb = nullptr;
#if defined(__i386__)
    __asm__ volatile("movl %%fs:0x18, %0" : "=r"(teb));
#else
    __asm__ volatile("movq %%gs:0x30, %0" : "=r"(teb));
#endif
    return {teb, GetCurrentThreadId(), 0};
}

DWORD WINAPI Run(void* parameter) {
    Identity& slot = *static_cast<Identity*>(parameter);
    const Identity own = slot = {Current().teb, Current().threadId, slot.index};
    SetEvent(ready[own.index]);
    WaitForSingleObject(start, INFINITE);
    for (int round = 0; round < kRounds; ++round) {
        if (round % 2 == 0) {
            __asm__ volatile("ud2");  // a fault the system dispatches
        } else {
            RaiseException(kRaisedCode, 0, 0, nullptr);
        }
        const Identity now = Current();
        if (now.teb != own.teb || now.threadId != own.threadId) {
            std::fprintf(stderr,
                         "thread %lu (TEB %p) came back from exception %d as thread %lu (TEB %p)\n",
                         own.threadId, own.teb, round, now.threadId, now.teb);
            std::fflush(stderr);
            ExitProcess(1);
        }
    }
    return 0;
}

}  // namespace

int main() {
    AddVectoredExceptionHandler(1, SkipFault);
    Identity identities[2] = {{nullptr, 0, 0}, {nullptr, 0, 1}};
    HANDLE threads[2] = {};
    start = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    for (int i = 0; i < 2; ++i) {
        ready[i] = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        threads[i] = CreateThread(nullptr, 0, Run, &identities[i], 0, nullptr);
        if (threads[i] == nullptr) {
            std::fprintf(stderr, "CreateThread failed: %lu\n", GetLastError());
            return 2;
        }
    }
    WaitForMultipleObjects(2, ready, TRUE, INFINITE);
    SetEvent(start);
    WaitForMultipleObjects(2, threads, TRUE, INFINITE);
    for (HANDLE thread : threads) {
        DWORD status = 1;
        GetExitCodeThread(thread, &status);
        if (status != 0) {
            return 1;
        }
    }
    std::printf("2 threads, %ld exceptions, each thread on its own TEB\n", faults);
    return faults == 2 * kRounds ? 0 : 1;
}
