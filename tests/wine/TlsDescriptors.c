/* Two threads give one TLS descriptor (set_thread_area, the same entry number) each its own base,
   as 32-bit Wine does for each thread's TEB, and load %fs from it. The first thread then loads
   %fs again and reads which base it got. Linux keeps TLS descriptors per thread: its own. */
struct user_desc {
    unsigned int entry_number, base_addr, limit, flags;
};
typedef unsigned long pthread_t;
int pthread_create(pthread_t*, const void*, void* (*)(void*), void*);
int pthread_join(pthread_t, void**);
int printf(const char*, ...);
void exit(int);

static int set_thread_area(struct user_desc* d) {
    int r;
    __asm__ volatile("int $0x80" : "=a"(r) : "a"(243), "b"(d) : "memory");
    return r;
}
static unsigned int entry;
static const char* first = "first thread";
static const char* second = "second thread";

static void load_fs(const char** base) {
    struct user_desc d = {entry, (unsigned int)base, 0xfffff, 0x51}; /* 32-bit, pages, usable */
    set_thread_area(&d);
    entry = d.entry_number;
    __asm__ volatile("mov %0, %%fs" : : "r"(entry * 8 + 3));
}
static const char* read_fs(void) {
    const char* s;
    __asm__ volatile("mov %%fs, %%ax; mov %%ax, %%fs; mov %%fs:0, %0" : "=r"(s) : : "eax");
    return s;
}
static void* second_thread(void* unused) {
    (void)unused;
    load_fs(&second);
    printf("second thread: %%fs leads to the %s's base\n", read_fs());
    return 0;
}
int main(void) {
    entry = (unsigned int)-1;
    load_fs(&first);
    printf("first thread:  %%fs leads to the %s's base\n", read_fs());
    pthread_t t;
    pthread_create(&t, 0, second_thread, 0);
    pthread_join(t, 0);
    const char* now = read_fs();
    printf("first thread, %%fs loaded again: the %s's base\n", now);
    return now == first ? 0 : 1;
}
void _start(void) {
    exit(main());
}
