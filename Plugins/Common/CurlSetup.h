#pragma once
// A new libcurl transfer handle, with libcurl's global set-up made once before the first one
// rather than at every start: the set-up initializes the TLS library, some 2 MB of resident
// memory that a program reading only local calendars never needs. Any thread; null when
// libcurl cannot make a handle.
#include <mutex>

#include <curl/curl.h>

inline CURL* NewCurlHandle()
{
    static std::once_flag once;
    std::call_once(once, [] { (void)curl_global_init(CURL_GLOBAL_ALL); });
    return curl_easy_init();
}
