# The same Windows build for 64-bit Windows (package g++-mingw-w64-x86-64-posix). The program
# ships as 32-bit; this build lets the tests run under 64-bit Wine on hosts whose kernel cannot
# start 32-bit programs.
set(VORNA_MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/MingwToolchain.cmake)
