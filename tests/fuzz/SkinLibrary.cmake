# The GUI library of the fuzzing targets of the skin readers (included after FuzzProject.cmake
# and ModelLibrary.cmake): the skins and the skin readers, under the GUI library's name so that
# the folders' source lists add to it as in the main build; the readers' builders reach down
# into the windows and items.
add_library(toskavelin_gui STATIC)
foreach(folder Skins Windows Items Calendar SkinReaders)
    add_subdirectory(${TOSKAVELIN_ROOT}/Application/${folder} ${CMAKE_BINARY_DIR}/${folder})
endforeach()
# The skin readers set the tray icon's element through the tray icon's own functions; the
# calendar items they build reach the application through the functions for calendar sources,
# which the tests' recording double stands in for.
find_package(OpenSSL REQUIRED)
target_sources(toskavelin_gui PRIVATE
    ${TOSKAVELIN_ROOT}/Application/Control/TrayIconImage.cpp
    ${TOSKAVELIN_ROOT}/tests/support/SourceApiRecorder.cpp
    ${TOSKAVELIN_ROOT}/tests/support/TempDir.cpp)
target_include_directories(toskavelin_gui PRIVATE ${TOSKAVELIN_ROOT}/tests/support)
target_link_libraries(toskavelin_gui PUBLIC toskavelin_model tosk::wxgui tosk::lua tosk::gtk OpenSSL::Crypto)
# The model library hands its users wxUSE_GUI=0; the skins draw, so they take it back (the
# option comes after the definitions on the command line).
target_compile_options(toskavelin_gui PUBLIC -UwxUSE_GUI)
target_compile_options(toskavelin_gui PRIVATE ${FUZZ_FLAGS} -fsanitize=fuzzer-no-link)
# The tray icon's class information lives with its window code, which this project leaves out;
# the dynamic type check would reach for it from the picture functions the readers call.
set_source_files_properties(${TOSKAVELIN_ROOT}/Application/Control/TrayIconImage.cpp
    PROPERTIES COMPILE_OPTIONS -fno-sanitize=vptr)
