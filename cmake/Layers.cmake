# The layers kept by the build. Each layer's library sees its own folder (PRIVATE); what the
# layers above may include is only the headers it names, linked into a folder of the build tree,
# <build>/public/<target>/, which is its PUBLIC include folder. A public header can include only
# public ones (its own layer's or those of the layers it links PUBLIC), so that a layer's users
# see its entry points and formats, never its machinery; including any other header of a layer
# from outside it does not compile. The headers keep their names: "Os.h" is "Os.h" everywhere.
#
# A layer in rooms (src/install: backup/, steps/) names them ROOMS: each room's folder is one of
# the layer's own include folders too, so that its include lines stay bare ("Backup.h"), and a
# public header in a room is linked by its name alone.
#
# <target>_internals gives the layer's own folders to its tests, fuzzers and benchmarks, never to
# another layer.
#
#   vorna_layer_headers(<target> [ROOMS <folder>...] PUBLIC <header>...)
function(vorna_layer_headers target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "ROOMS;PUBLIC")
    set(public ${CMAKE_BINARY_DIR}/public/${target})
    file(REMOVE_RECURSE ${public})
    file(MAKE_DIRECTORY ${public})
    foreach(header IN LISTS arg_PUBLIC)
        if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${header})
            message(FATAL_ERROR "${target}: no public header ${header}")
        endif()
        get_filename_component(name ${header} NAME)
        file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${header} ${public}/${name} SYMBOLIC)
    endforeach()
    set(own ${CMAKE_CURRENT_SOURCE_DIR})
    foreach(room IN LISTS arg_ROOMS)
        list(APPEND own ${CMAKE_CURRENT_SOURCE_DIR}/${room})
    endforeach()
    target_include_directories(${target} PUBLIC ${public} PRIVATE ${own})
    add_library(${target}_internals INTERFACE)
    target_include_directories(${target}_internals INTERFACE ${own})
    target_link_libraries(${target}_internals INTERFACE ${target})
endfunction()
