/* Preloaded into 32-bit Wine's processes where qemu-i386 runs them (scripts/wine-run.sh).

   32-bit Wine reaches each thread's TEB through %fs. It takes a TLS descriptor for it
   (set_thread_area) and gives it each thread's TEB as base: Linux keeps such descriptors per
   thread. qemu-i386 7.2 keeps one set for the whole process, so the base a thread gets when it
   loads %fs again (Wine does after every exception it dispatches) is the TEB of the thread that
   set the descriptor last: the thread then runs on as another, and the process soon dies. Wine
   falls back to descriptors of the process's LDT (modify_ldt), one per thread, when no TLS
   descriptor is free; qemu shares the LDT among threads as Linux does. So this takes every free
   TLS descriptor before Wine starts, and clears %fs, which the preloader points at one of its
   own (Wine would take that one). No C library: raw system calls only. */

struct user_desc {
    unsigned int entry_number;
    unsigned int base_addr;
    unsigned int limit;
    unsigned int flags; /* bit 0: seg_32bit; an all-zero descriptor would count as free */
};

static long set_thread_area(struct user_desc* descriptor) {
    long result;
    __asm__ volatile("int $0x80" : "=a"(result) : "a"(243), "b"(descriptor) : "memory");
    return result;
}

__attribute__((constructor)) static void TakeEveryFreeTlsDescriptor(void) {
    for (int i = 0; i < 3; ++i) { /* Linux and qemu have three */
        struct user_desc descriptor = {(unsigned int)-1, 0, 0, 1};
        if (set_thread_area(&descriptor) != 0) {
            break;
        }
    }
    __asm__ volatile("mov %0, %%fs" : : "r"(0));
}
