# xxHash (Debian's libxxhash-dev), used header-only (XXH_INLINE_ALL), so that no library of it is
# needed on either system. The one header is copied into the build tree and that folder is put on
# the include path: a cross build must not search the build machine's /usr/include, whose C
# headers would shadow MinGW's own.
set(VORNA_XXHASH_HEADER /usr/include/xxhash.h CACHE FILEPATH "xxHash's header, xxhash.h")
if(NOT EXISTS ${VORNA_XXHASH_HEADER})
    message(FATAL_ERROR "xxHash not found at ${VORNA_XXHASH_HEADER}: install libxxhash-dev")
endif()
set(xxhash_include ${CMAKE_BINARY_DIR}/xxhash-include)
configure_file(${VORNA_XXHASH_HEADER} ${xxhash_include}/xxhash.h COPYONLY)
add_library(vorna_xxhash INTERFACE)
target_include_directories(vorna_xxhash SYSTEM INTERFACE ${xxhash_include})
