# Finds the Debian packages Toskavelin builds against and wraps each in an interface target.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

# wxWidgets: FindwxWidgets overwrites its variables on every call, so the base-only set is
# captured first. The GUI-free libraries add wxUSE_GUI=0 themselves (FindwxWidgets drops it).
find_package(wxWidgets 3.2 REQUIRED COMPONENTS base)
add_library(tosk_wxbase INTERFACE)
target_include_directories(tosk_wxbase SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(tosk_wxbase INTERFACE ${wxWidgets_DEFINITIONS})
target_compile_options(tosk_wxbase INTERFACE ${wxWidgets_CXX_FLAGS})
target_link_libraries(tosk_wxbase INTERFACE ${wxWidgets_LIBRARIES} Threads::Threads)
add_library(tosk::wxbase ALIAS tosk_wxbase)

find_package(wxWidgets 3.2 REQUIRED COMPONENTS core base xml xrc html net adv propgrid aui)
add_library(tosk_wxgui INTERFACE)
target_include_directories(tosk_wxgui SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
target_compile_definitions(tosk_wxgui INTERFACE ${wxWidgets_DEFINITIONS})
target_compile_options(tosk_wxgui INTERFACE ${wxWidgets_CXX_FLAGS})
target_link_libraries(tosk_wxgui INTERFACE ${wxWidgets_LIBRARIES})
add_library(tosk::wxgui ALIAS tosk_wxgui)

find_package(LibIcal CONFIG REQUIRED)
add_library(tosk_ical INTERFACE)
target_link_libraries(tosk_ical INTERFACE ical icalss)
add_library(tosk::ical ALIAS tosk_ical)

find_package(CURL REQUIRED)
find_package(ZLIB REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(nlohmann_json 3 CONFIG REQUIRED)
find_package(pugixml CONFIG REQUIRED)

find_package(Lua 5.4 EXACT REQUIRED)
add_library(tosk_lua INTERFACE)
target_include_directories(tosk_lua SYSTEM INTERFACE ${LUA_INCLUDE_DIR})
target_link_libraries(tosk_lua INTERFACE ${LUA_LIBRARIES})
add_library(tosk::lua ALIAS tosk_lua)

pkg_check_modules(OSSPUUID REQUIRED IMPORTED_TARGET ossp-uuid)
add_library(tosk_uuid INTERFACE)
target_link_libraries(tosk_uuid INTERFACE PkgConfig::OSSPUUID)
add_library(tosk::uuid ALIAS tosk_uuid)

# PCRE2 with 32-bit code units (the toolkit's wide characters): the patterns of quick add.
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-32)
add_library(tosk_pcre2 INTERFACE)
target_link_libraries(tosk_pcre2 INTERFACE PkgConfig::PCRE2)
add_library(tosk::pcre2 ALIAS tosk_pcre2)

pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(CANBERRA REQUIRED IMPORTED_TARGET libcanberra libcanberra-gtk3)
# Xlib itself: the global hotkeys grab their keys on the X11 root window.
pkg_check_modules(XLIB REQUIRED IMPORTED_TARGET x11)
# The toolkit's accessibility bridge, which the program sets up itself after the start.
pkg_check_modules(ATKBRIDGE REQUIRED IMPORTED_TARGET atk-bridge-2.0)
add_library(tosk_gtk INTERFACE)
# libcanberra's header only: the library is loaded by the first sound (Application/Windows/CanberraLibrary.cpp).
target_include_directories(tosk_gtk SYSTEM INTERFACE ${CANBERRA_INCLUDE_DIRS})
target_link_libraries(tosk_gtk INTERFACE PkgConfig::GTK3 PkgConfig::XLIB PkgConfig::ATKBRIDGE)
add_library(tosk::gtk ALIAS tosk_gtk)

find_path(CIVETWEB_INCLUDE_DIR civetweb.h REQUIRED)
find_library(CIVETWEB_LIBRARY civetweb REQUIRED)
add_library(tosk_civetweb INTERFACE)
target_include_directories(tosk_civetweb SYSTEM INTERFACE ${CIVETWEB_INCLUDE_DIR})
# The header only: the library is loaded by the first server (Application/Shell/CivetwebLibrary.cpp).
target_link_libraries(tosk_civetweb INTERFACE Threads::Threads ${CMAKE_DL_LIBS})
add_library(tosk::civetweb ALIAS tosk_civetweb)
