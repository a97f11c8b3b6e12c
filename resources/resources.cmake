# Puts the program's data beside the program in the build folder, so it runs from there.
# Files under resources/ are copied as they are; generated archives are added by their own rules.
file(GLOB_RECURSE TOSKAVELIN_RESOURCE_FILES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/resources/*)
list(FILTER TOSKAVELIN_RESOURCE_FILES EXCLUDE REGEX "\\.cmake$")
set(TOSKAVELIN_RESOURCE_OUTPUTS)
foreach(src ${TOSKAVELIN_RESOURCE_FILES})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
    set(dst ${TOSKAVELIN_OUTPUT_DIR}/${rel})
    add_custom_command(OUTPUT ${dst} COMMAND ${CMAKE_COMMAND} -E copy_if_different ${src} ${dst}
        DEPENDS ${src} VERBATIM)
    list(APPEND TOSKAVELIN_RESOURCE_OUTPUTS ${dst})
endforeach()
# The time-zone data folder that start-up hands to libical: a link to the system's tz database,
# which libical reads (no copy is shipped).
set(TOSKAVELIN_ZONEINFO ${TOSKAVELIN_OUTPUT_DIR}/resources/zoneinfo)
add_custom_command(OUTPUT ${TOSKAVELIN_ZONEINFO}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TOSKAVELIN_OUTPUT_DIR}/resources
    COMMAND ${CMAKE_COMMAND} -E create_symlink /usr/share/zoneinfo ${TOSKAVELIN_ZONEINFO}
    VERBATIM)
list(APPEND TOSKAVELIN_RESOURCE_OUTPUTS ${TOSKAVELIN_ZONEINFO})
add_custom_target(toskavelin_resources ALL DEPENDS ${TOSKAVELIN_RESOURCE_OUTPUTS})
add_dependencies(toskavelin toskavelin_resources)
