// The libcanberra functions the sound player calls, each handing its call to the library's own.
// The program is not linked to libcanberra: the first sound loads it (and the sound libraries
// under it), so a program that never plays an alarm sound does not map them. When the library
// cannot be loaded, that is logged once and every call fails as the library reports a missing
// backend (CA_ERROR_NOTAVAILABLE).
#include <canberra.h>

#include "Application/Core/DeferredLibrary.h"

namespace
{
// The soname of libcanberra 0.x, stable since its first release.
CDeferredLibrary c_Library("libcanberra.so.0", "no sound can be played");
}   // namespace

extern "C"
{
int ca_context_create(ca_context** c)
{
    static const auto real = c_Library.Function<decltype(&ca_context_create)>("ca_context_create");
    return real ? real(c) : CA_ERROR_NOTAVAILABLE;
}

int ca_context_change_props_full(ca_context* c, ca_proplist* p)
{
    static const auto real =
        c_Library.Function<decltype(&ca_context_change_props_full)>("ca_context_change_props_full");
    return real ? real(c, p) : CA_ERROR_NOTAVAILABLE;
}

int ca_context_play_full(ca_context* c, uint32_t id, ca_proplist* p, ca_finish_callback_t cb, void* userdata)
{
    static const auto real = c_Library.Function<decltype(&ca_context_play_full)>("ca_context_play_full");
    return real ? real(c, id, p, cb, userdata) : CA_ERROR_NOTAVAILABLE;
}

int ca_context_cancel(ca_context* c, uint32_t id)
{
    static const auto real = c_Library.Function<decltype(&ca_context_cancel)>("ca_context_cancel");
    return real ? real(c, id) : CA_ERROR_NOTAVAILABLE;
}

int ca_proplist_create(ca_proplist** p)
{
    static const auto real = c_Library.Function<decltype(&ca_proplist_create)>("ca_proplist_create");
    return real ? real(p) : CA_ERROR_NOTAVAILABLE;
}

int ca_proplist_destroy(ca_proplist* p)
{
    static const auto real = c_Library.Function<decltype(&ca_proplist_destroy)>("ca_proplist_destroy");
    return real ? real(p) : CA_ERROR_NOTAVAILABLE;
}

int ca_proplist_sets(ca_proplist* p, const char* key, const char* value)
{
    static const auto real = c_Library.Function<decltype(&ca_proplist_sets)>("ca_proplist_sets");
    return real ? real(p, key, value) : CA_ERROR_NOTAVAILABLE;
}

const char* ca_strerror(int code)
{
    static const auto real = c_Library.Function<decltype(&ca_strerror)>("ca_strerror");
    return real ? real(code) : "libcanberra is not there";
}
}
