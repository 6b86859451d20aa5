/* Exits 0 when Wine lists the drive C:, 1 when it lists none. Wine's mount manager publishes the
   drive letters once it runs; scripts/wine-run.sh checks with this program that a newly started
   Wine server has one (under qemu-i386 its process sometimes dies at start). */
#include <windows.h>

int main(void) {
    return (GetLogicalDrives() & (1u << ('C' - 'A'))) != 0 ? 0 : 1;
}
