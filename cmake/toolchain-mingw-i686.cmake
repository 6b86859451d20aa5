# Cross-compiles the Windows program with Debian's MinGW-w64 for 32-bit Windows
# (package g++-mingw-w64-i686-posix): one statically linked executable with no DLL beside it.
#
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake
set(VORNA_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/MingwToolchain.cmake)
