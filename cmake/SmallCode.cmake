# The layers whose speed no one waits for (the windows, the command line, the start-up) are
# optimised for size: they are half of the program's own code. The engine and the installation
# (src/patch, src/install, src/os) keep the build type's optimisation, which the benchmarks
# measure.
add_library(vorna_small_code INTERFACE)
if(NOT MSVC)
    target_compile_options(vorna_small_code INTERFACE $<$<CONFIG:Release,RelWithDebInfo>:-Os>)
endif()
