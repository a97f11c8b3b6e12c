# What every fuzzing target's project sets before anything else: the language level and a build
# type with optimisation and debug information (a fuzzer without optimisation finds little in 60 s).
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
if(NOT CMAKE_BUILD_TYPE)
    set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "" FORCE)
endif()
set(TOSKAVELIN_ROOT ${CMAKE_CURRENT_LIST_DIR}/../..)

# One fuzzer executable from its source, linked to the given libraries, with coverage and the
# sanitizers of FUZZ_FLAGS.
function(toskavelin_add_fuzzer name source)
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE ${ARGN})
    target_compile_options(${name} PRIVATE ${FUZZ_FLAGS} -fsanitize=fuzzer -Wall -Wextra)
    target_link_options(${name} PRIVATE ${FUZZ_FLAGS} -fsanitize=fuzzer)
endfunction()
