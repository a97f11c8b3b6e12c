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
add_custom_target(toskavelin_resources ALL DEPENDS ${TOSKAVELIN_RESOURCE_OUTPUTS})
add_dependencies(toskavelin toskavelin_resources)
