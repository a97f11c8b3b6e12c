# The functions the program runs as it starts, laid out together at the front of its code.
# Spread over the whole code (in the order of the objects), they touch most of its pages, and
# the system maps 64 KiB around each page a program touches: the program kept some 3.5 MiB of its
# 5 MiB of code resident although the start runs 1.4 MiB of it. cmake/StartCode.txt lists their
# sections (written by scripts/start-code.sh). The program links with the linker's own default
# script with those sections named first in .text, so that the code stays one .text section
# (debuggers and valgrind find every function as before). A function renamed since simply stays
# where the default script puts it; a linker that prints no default script links as before.
function(toskavelin_lay_out_start_code target)
    set(list ${PROJECT_SOURCE_DIR}/cmake/StartCode.txt)
    set(script ${CMAKE_BINARY_DIR}/start-code.ld)
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list})

    # The default script for this program's link options, as the linker prints it.
    set(probe ${CMAKE_BINARY_DIR}/start-code-probe.cpp)
    file(WRITE ${probe} "int main() { return 0; }\n")
    get_property(options DIRECTORY ${PROJECT_SOURCE_DIR} PROPERTY LINK_OPTIONS)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} ${options} -Wl,--verbose ${probe} -o ${probe}.out
        OUTPUT_VARIABLE verbose ERROR_QUIET RESULT_VARIABLE result)
    file(REMOVE ${probe} ${probe}.out)
    set(rule "==================================================\n")
    string(FIND "${verbose}" "${rule}" first)
    string(FIND "${verbose}" "${rule}" last REVERSE)
    string(REGEX MATCH "\n  \\.text[ ]+:\n  {\n" text_start "${verbose}")
    if(NOT result EQUAL 0 OR first EQUAL -1 OR last LESS_EQUAL first OR NOT text_start)
        message(STATUS "The start's code keeps the order of the objects (the linker prints no default script)")
        return()
    endif()
    string(LENGTH "${rule}" rule_length)
    math(EXPR from "${first} + ${rule_length}")
    math(EXPR length "${last} - ${from}")
    string(SUBSTRING "${verbose}" ${from} ${length} default)

    file(STRINGS ${list} sections REGEX "^\\.text\\.")
    set(named "    /* The start's functions (cmake/StartCode.txt). */\n")
    foreach(section IN LISTS sections)
        string(APPEND named "    *(${section})\n")
    endforeach()
    string(FIND "${default}" "${text_start}" at)
    string(LENGTH "${text_start}" text_start_length)
    math(EXPR at "${at} + ${text_start_length}")
    string(SUBSTRING "${default}" 0 ${at} head)
    string(SUBSTRING "${default}" ${at} -1 tail)
    # Written only when it changes, so that a new configure relinks nothing.
    file(CONFIGURE OUTPUT ${script} CONTENT "${head}${named}${tail}" @ONLY)

    check_linker_flag(CXX "-Wl,-T,${script}" TOSKAVELIN_LINKER_ORDERS_START_CODE)
    if(TOSKAVELIN_LINKER_ORDERS_START_CODE)
        target_link_options(${target} PRIVATE "-Wl,-T,${script}")
        set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})
    endif()
endfunction()
