# The commit a build's programs were made from, in <build>/build-commit.txt, written each time
# the programs are built (the release takes finished builds and refuses those of another commit
# or of a tree with uncommitted changes, scripts/release/release.sh):
#
#   commit <the checkout's HEAD, or none outside a git checkout>
#   changes <none, or uncommitted: tracked files differed from HEAD when the programs were built>
#
# Included by the project: vorna_record_commit(<target>...) makes those targets refresh the file.
# Run as a script (cmake -DSOURCE=... -DOUT=... -P BuildCommit.cmake) it writes the file, and
# leaves it alone when nothing changed.
if(NOT CMAKE_SCRIPT_MODE_FILE)
    function(vorna_record_commit)
        set(out ${CMAKE_BINARY_DIR}/build-commit.txt)
        add_custom_target(vorna_build_commit
            COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR} -DOUT=${out}
                -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
            BYPRODUCTS ${out}
            COMMENT "The commit of the build (build-commit.txt)"
            VERBATIM)
        foreach(target IN LISTS ARGN)
            if(TARGET ${target})
                add_dependencies(${target} vorna_build_commit)
            endif()
        endforeach()
    endfunction()
    return()
endif()

find_package(Git QUIET)
set(commit none)
set(changes none)
if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE} rev-parse --verify HEAD
        OUTPUT_VARIABLE head RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT failed)
        set(commit ${head})
        # --no-optional-locks: two builds of one checkout at once must not fight over the index.
        execute_process(COMMAND ${GIT_EXECUTABLE} --no-optional-locks -C ${SOURCE} status
            --porcelain --untracked-files=no
            OUTPUT_VARIABLE status RESULT_VARIABLE failed ERROR_QUIET)
        if(failed OR NOT status STREQUAL "")
            set(changes uncommitted)
        endif()
    endif()
endif()
set(text "commit ${commit}\nchanges ${changes}\n")
if(EXISTS ${OUT})
    file(READ ${OUT} before)
    if(before STREQUAL text)
        return()
    endif()
endif()
file(WRITE ${OUT} "${text}")
