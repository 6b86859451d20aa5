# The same sources give the same programs whatever folders they are built in: the paths that the
# compiler writes into objects (__FILE__, the debug information, and the build ID that the linker
# computes over it all, which stays after strip) name the source folder "." and the build folder
# "build". The build folder lies inside the source folder in the usual layout: GCC tries the
# prefix given last first, so it comes second.
if(NOT MSVC)
    add_compile_options("-ffile-prefix-map=${CMAKE_SOURCE_DIR}=."
                        "-ffile-prefix-map=${CMAKE_BINARY_DIR}=build")
endif()
