# The model library of a fuzzing target, compiled again with clang, coverage and sanitizers
# against the packages the main build finds. Included by the targets' own projects after they
# set TOSKAVELIN_ROOT; gives FUZZ_FLAGS and the target toskavelin_model (under its own name, so
# the folders' source lists add to it as in the main build).
include(${TOSKAVELIN_ROOT}/cmake/Dependencies.cmake)

set(FUZZ_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)

add_library(toskavelin_model STATIC)
add_subdirectory(${TOSKAVELIN_ROOT}/Application/Core ${CMAKE_BINARY_DIR}/Core)
add_subdirectory(${TOSKAVELIN_ROOT}/Application/Settings ${CMAKE_BINARY_DIR}/Settings)
add_subdirectory(${TOSKAVELIN_ROOT}/Application/Model ${CMAKE_BINARY_DIR}/Model)
target_include_directories(toskavelin_model PUBLIC ${TOSKAVELIN_ROOT} ${TOSKAVELIN_ROOT}/tests/fuzz)
target_link_libraries(toskavelin_model PUBLIC tosk::wxbase tosk::ical tosk::uuid tosk::lua tosk::pcre2 ZLIB::ZLIB)
target_compile_definitions(toskavelin_model PUBLIC wxUSE_GUI=0
    TOSKAVELIN_VERSION_MAJOR=0 TOSKAVELIN_VERSION_MINOR=0 TOSKAVELIN_VERSION_PATCH=0)
target_compile_options(toskavelin_model PRIVATE ${FUZZ_FLAGS} -fsanitize=fuzzer-no-link)
