# Every target of the project compiles warning-free; a warning fails the build.
add_library(vorna_warnings INTERFACE)
if(MSVC)
    target_compile_options(vorna_warnings INTERFACE /W4 /WX)
else()
    target_compile_options(vorna_warnings INTERFACE
        -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
        -Wcast-align -Woverloaded-virtual -Wimplicit-fallthrough -Werror)
endif()
