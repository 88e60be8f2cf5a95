# Each layer's library makes its own headers reachable as "folder/Name.h", and only
# its own: the folder it gives its users holds a link to that one source folder. A
# layer's users see the layers it links, and nothing above: a file that includes
# a higher layer's header finds none and fails to build.
function(vel_layer_includes target folder)
    string(REPLACE "/" "_" tag "${folder}")
    set(root "${CMAKE_BINARY_DIR}/layers/${tag}")
    set(link "${root}/${folder}")
    get_filename_component(parent "${link}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    if(NOT IS_SYMLINK "${link}" AND NOT EXISTS "${link}")
        # Where links cannot be made a copy stands in, as of this configure.
        file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${folder}" "${link}" SYMBOLIC COPY_ON_ERROR)
    endif()
    target_include_directories(${target} PUBLIC "${root}")
endfunction()
