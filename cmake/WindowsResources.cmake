# The Windows resources of an executable: the program icon (ui/icons/veltrum.ico,
# made by scripts/make-icons.sh), version information from the project's version,
# and the manifest (windows/program.manifest.in).
#
#   vel_add_windows_resources(<target> "<description>")
set(VEL_PUBLISHER "The Veltrum developers")
set(VEL_COPYRIGHT "Copyright (c) 2026 The Veltrum developers")

function(vel_add_windows_resources target description)
    set(VEL_RES_NAME ${target})
    set(VEL_RES_DESCRIPTION "${description}")
    # Four numbers, as both the manifest and VERSIONINFO want them.
    set(parts ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR} ${PROJECT_VERSION_PATCH}
              ${PROJECT_VERSION_TWEAK})
    set(numbers "")
    foreach(part IN LISTS parts)
        if(part STREQUAL "")
            set(part 0)
        endif()
        list(APPEND numbers ${part})
    endforeach()
    list(JOIN numbers "." VEL_RES_VERSION4)
    list(JOIN numbers "," VEL_RES_VERSION_COMMAS)

    set(dir ${CMAKE_CURRENT_BINARY_DIR}/resources-${target})
    set(VEL_RES_ICON ${PROJECT_SOURCE_DIR}/ui/icons/veltrum.ico)
    set(VEL_RES_MANIFEST ${dir}/${target}.manifest)
    configure_file(${PROJECT_SOURCE_DIR}/windows/program.manifest.in ${VEL_RES_MANIFEST} @ONLY)
    configure_file(${PROJECT_SOURCE_DIR}/windows/program.rc.in ${dir}/${target}.rc @ONLY)
    target_sources(${target} PRIVATE ${dir}/${target}.rc)
    # The compiler sees only the .rc: the files it pulls in are named here.
    set_source_files_properties(${dir}/${target}.rc PROPERTIES
                                OBJECT_DEPENDS "${VEL_RES_ICON};${VEL_RES_MANIFEST}")
endfunction()
