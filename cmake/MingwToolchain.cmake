# Shared part of the MinGW-w64 toolchain files; VORNA_MINGW_TRIPLET names the target.
set(CMAKE_SYSTEM_NAME Windows)
if(VORNA_MINGW_TRIPLET MATCHES "^x86_64")
    set(CMAKE_SYSTEM_PROCESSOR AMD64)
else()
    set(CMAKE_SYSTEM_PROCESSOR x86)
endif()

# The posix thread model: GoogleTest needs std::mutex, which the win32 model of GCC 12 lacks.
# Linked statically, its thread library needs no DLL either.
find_program(CMAKE_C_COMPILER NAMES ${VORNA_MINGW_TRIPLET}-gcc-posix REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${VORNA_MINGW_TRIPLET}-g++-posix REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${VORNA_MINGW_TRIPLET}-windres REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${VORNA_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The programs run on Windows XP and later: the Windows headers declare nothing that came after
# XP, so that a later call fails to compile. What the run-times import is checked on the built
# programs (tests/app/check_imports.sh). Definitions rather than flags, so that a build folder
# configured before keeps to XP too.
add_compile_definitions(_WIN32_WINNT=0x0501 WINVER=0x0501)

# Everything the C and C++ run-times need goes into the executable itself.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# No link time in the PE header, so that the same sources give the same program (a release is
# checked by building it again). An option rather than a flag, so that a build folder configured
# before gets it too.
add_link_options(LINKER:--no-insert-timestamp)

# ctest and test discovery run the test programs under Wine.
get_filename_component(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh
                       ABSOLUTE)

# The shipped program carries no symbols.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
set(CMAKE_EXE_LINKER_FLAGS_MINSIZEREL_INIT "-s")
