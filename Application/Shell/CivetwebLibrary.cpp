// The CivetWeb functions the sign-in's local HTTP server calls, each handing its call to the
// library's own. The program is not linked to CivetWeb: the first server loads it, so a program
// that never signs in to an online calendar does not map it. When the library cannot be
// loaded, that is logged once and every call fails as the library reports a failure (no
// server, nothing written).
#include <civetweb.h>

#include "Application/Core/DeferredLibrary.h"

namespace
{
// The soname of CivetWeb 1.x.
CDeferredLibrary c_Library("libcivetweb.so.1", "no sign-in can be made");
}   // namespace

extern "C"
{
unsigned mg_init_library(unsigned features)
{
    static const auto real = c_Library.Function<decltype(&mg_init_library)>("mg_init_library");
    return real ? real(features) : 0;
}

unsigned mg_exit_library(void)
{
    static const auto real = c_Library.Function<decltype(&mg_exit_library)>("mg_exit_library");
    return real ? real() : 0;
}

mg_context* mg_start(const mg_callbacks* callbacks, void* user_data, const char** configuration_options)
{
    static const auto real = c_Library.Function<decltype(&mg_start)>("mg_start");
    return real ? real(callbacks, user_data, configuration_options) : nullptr;
}

void mg_stop(mg_context* context)
{
    static const auto real = c_Library.Function<decltype(&mg_stop)>("mg_stop");
    if (real)
        real(context);
}

void mg_set_request_handler(mg_context* context, const char* uri, mg_request_handler handler, void* cbdata)
{
    static const auto real = c_Library.Function<decltype(&mg_set_request_handler)>("mg_set_request_handler");
    if (real)
        real(context, uri, handler, cbdata);
}

const mg_request_info* mg_get_request_info(const mg_connection* connection)
{
    static const auto real = c_Library.Function<decltype(&mg_get_request_info)>("mg_get_request_info");
    return real ? real(connection) : nullptr;
}

int mg_write(mg_connection* connection, const void* buf, size_t len)
{
    static const auto real = c_Library.Function<decltype(&mg_write)>("mg_write");
    return real ? real(connection, buf, len) : -1;
}
}
