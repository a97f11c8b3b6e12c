# Puts the program's data beside the program in the build folder, so it runs from there.
# Files under resources/ are copied as they are, except the sources of the archives below:
#   resources/layouts/<name>.xrc  ->  resources/<name>.xrs  (a zip holding <name>.xrc)
#   resources/zrc/*               ->  resources/resources.zrc (a zip of the folder's files)
# resources/art holds the script that draws the archive's built-in images (not shipped),
# and resources/zoneinfo is a link to the system's time-zone database.
# resources/skins and resources/scripts are the program's skin and common script folders: they
# land beside the program as skins/ and scripts/ (the skins' picture generator stays behind).
file(GLOB_RECURSE TOSKAVELIN_RESOURCE_FILES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/resources/*)
list(FILTER TOSKAVELIN_RESOURCE_FILES EXCLUDE REGEX "\\.cmake$")
list(FILTER TOSKAVELIN_RESOURCE_FILES EXCLUDE REGEX "/resources/(layouts|zrc|art|skins|scripts)/")
set(TOSKAVELIN_RESOURCE_OUTPUTS)
foreach(src ${TOSKAVELIN_RESOURCE_FILES})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
    set(dst ${TOSKAVELIN_OUTPUT_DIR}/${rel})
    add_custom_command(OUTPUT ${dst} COMMAND ${CMAKE_COMMAND} -E copy_if_different ${src} ${dst}
        DEPENDS ${src} VERBATIM)
    list(APPEND TOSKAVELIN_RESOURCE_OUTPUTS ${dst})
endforeach()

# The default skins and the common scripts: resources/skins/X -> skins/X, resources/scripts/X -> scripts/X.
file(GLOB_RECURSE TOSKAVELIN_SKIN_FILES CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/resources/skins/* ${CMAKE_SOURCE_DIR}/resources/scripts/*)
list(FILTER TOSKAVELIN_SKIN_FILES EXCLUDE REGEX "/resources/skins/[^/]*\\.py$")
foreach(src ${TOSKAVELIN_SKIN_FILES})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/resources ${src})
    set(dst ${TOSKAVELIN_OUTPUT_DIR}/${rel})
    add_custom_command(OUTPUT ${dst} COMMAND ${CMAKE_COMMAND} -E copy_if_different ${src} ${dst}
        DEPENDS ${src} VERBATIM)
    list(APPEND TOSKAVELIN_RESOURCE_OUTPUTS ${dst})
endforeach()

set(TOSKAVELIN_RESOURCE_DIR ${TOSKAVELIN_OUTPUT_DIR}/resources)

# The dialog layouts: one zip archive per layout file.
file(GLOB TOSKAVELIN_LAYOUT_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/layouts/*.xrc)
foreach(src ${TOSKAVELIN_LAYOUT_FILES})
    get_filename_component(name ${src} NAME_WE)
    set(dst ${TOSKAVELIN_RESOURCE_DIR}/${name}.xrs)
    add_custom_command(OUTPUT ${dst}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${TOSKAVELIN_RESOURCE_DIR}
        COMMAND ${CMAKE_COMMAND} -E tar cf ${dst} --format=zip ${name}.xrc
        WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/resources/layouts
        DEPENDS ${src} VERBATIM)
    list(APPEND TOSKAVELIN_RESOURCE_OUTPUTS ${dst})
endforeach()

# The resource archive: every file of resources/zrc, by its path inside that folder.
file(GLOB_RECURSE TOSKAVELIN_ZRC_FILES CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/resources/zrc
    ${CMAKE_SOURCE_DIR}/resources/zrc/*)
list(SORT TOSKAVELIN_ZRC_FILES)
list(TRANSFORM TOSKAVELIN_ZRC_FILES PREPEND ${CMAKE_SOURCE_DIR}/resources/zrc/ OUTPUT_VARIABLE TOSKAVELIN_ZRC_DEPENDS)
set(dst ${TOSKAVELIN_RESOURCE_DIR}/resources.zrc)
add_custom_command(OUTPUT ${dst}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TOSKAVELIN_RESOURCE_DIR}
    COMMAND ${CMAKE_COMMAND} -E tar cf ${dst} --format=zip ${TOSKAVELIN_ZRC_FILES}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/resources/zrc
    DEPENDS ${TOSKAVELIN_ZRC_DEPENDS} VERBATIM)
list(APPEND TOSKAVELIN_RESOURCE_OUTPUTS ${dst})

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
