// The libcurl functions the program calls, each handing its call to the library's own (see
// CurlLibrary.h). The header's type-checking macros would hide the names defined here.
#define CURL_DISABLE_TYPECHECK
#include "Plugins/Common/CurlLibrary.h"

#include <cstdarg>

#include <curl/curl.h>

#include "Application/Core/DeferredLibrary.h"

namespace
{
// The static is built when a call first gets here, and the language makes that construction happen
// once even with several threads arriving together.
CDeferredLibrary& Library()
{
    // The soname, stable since libcurl 7.16.
    static CDeferredLibrary library("libcurl.so.4", "no transfer can be made");
    return library;
}

// The library's own function with the name and type of the function defined here.
template <class Function>
Function Real(const char* name)
{
    // Function is the pointer type that decltype takes from curl.h, so the address is called with
    // the signature declared there. A missing library or name comes through as null, which the
    // callers below test.
    return Library().Function<Function>(name);
}
}   // namespace

void* CCurlLibrary::Function(const char* name)
{
    return Library().Function(name);
}

bool CCurlLibrary::IsLoaded()
{
    return Library().IsLoaded();
}

// C linkage gives these definitions the names curl.h declares, so calls to libcurl elsewhere in
// the program bind to them.
extern "C"
{
CURLcode curl_global_init(long flags)
{
    // The pattern of all the functions below: the static keeps the looked-up address, so the
    // search by name runs once per function. A null is kept too, so a failed lookup is not tried
    // again. decltype only takes this function's type and does not call it.
    static const auto real = Real<decltype(&curl_global_init)>("curl_global_init");
    return real ? real(flags) : CURLE_FAILED_INIT;
}

void curl_global_cleanup(void)
{
    // Nothing to clean up in a program that never made a transfer: the library is not loaded
    // for this.
    if (!CCurlLibrary::IsLoaded())
        return;
    // This static sits after the IsLoaded test on purpose. Looked up earlier, it would itself load
    // the library.
    static const auto real = Real<decltype(&curl_global_cleanup)>("curl_global_cleanup");
    if (real)
        real();
}

CURL* curl_easy_init(void)
{
    static const auto real = Real<decltype(&curl_easy_init)>("curl_easy_init");
    return real ? real() : nullptr;
}

CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...)
{
    static const auto real = Real<decltype(&curl_easy_setopt)>("curl_easy_setopt");
    // This return comes before va_start, so no argument list is left open on it.
    if (!real)
        return CURLE_FAILED_INIT;
    // The option's number tells the type of its value, as the library itself reads it.
    va_list arguments;
    va_start(arguments, option);
    CURLcode result = CURLE_OK;
    // libcurl numbers its options in blocks of 10000 by value type, and the tests climb through
    // them. CURLOPT_WRITEDATA is 10001 and takes the object pointer branch, CURLOPT_WRITEFUNCTION
    // is 20011 and takes the function pointer, CURLOPT_MAXFILESIZE_LARGE is 30117 and takes
    // curl_off_t. The caller must pass exactly the type of the block, a long and not an int in the
    // first one, because va_arg reads that type unchecked.
    if (option < CURLOPTTYPE_OBJECTPOINT)
        result = real(curl, option, va_arg(arguments, long));
    else if (option < CURLOPTTYPE_FUNCTIONPOINT)
        result = real(curl, option, va_arg(arguments, void*));
    else if (option < CURLOPTTYPE_OFF_T)
        result = real(curl, option, va_arg(arguments, void (*)()));
    else if (option < CURLOPTTYPE_BLOB)
        result = real(curl, option, va_arg(arguments, curl_off_t));
    else
        result = real(curl, option, va_arg(arguments, void*));
    va_end(arguments);
    return result;
}

CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...)
{
    static const auto real = Real<decltype(&curl_easy_getinfo)>("curl_easy_getinfo");
    // The caller's variable stays unwritten here, so it must not be used without looking at the
    // result.
    if (!real)
        return CURLE_FAILED_INIT;
    // Every kind of information is written through a pointer.
    va_list arguments;
    va_start(arguments, info);
    void* out = va_arg(arguments, void*);
    va_end(arguments);
    return real(curl, info, out);
}

CURLcode curl_easy_perform(CURL* curl)
{
    static const auto real = Real<decltype(&curl_easy_perform)>("curl_easy_perform");
    return real ? real(curl) : CURLE_FAILED_INIT;
}

void curl_easy_reset(CURL* curl)
{
    static const auto real = Real<decltype(&curl_easy_reset)>("curl_easy_reset");
    if (real)
        real(curl);
}

void curl_easy_cleanup(CURL* curl)
{
    static const auto real = Real<decltype(&curl_easy_cleanup)>("curl_easy_cleanup");
    if (real)
        real(curl);
}

// The returned text comes from the library's allocator and goes back through curl_free, not free
// or delete.
char* curl_easy_escape(CURL* curl, const char* text, int length)
{
    static const auto real = Real<decltype(&curl_easy_escape)>("curl_easy_escape");
    return real ? real(curl, text, length) : nullptr;
}

void curl_free(void* memory)
{
    static const auto real = Real<decltype(&curl_free)>("curl_free");
    if (real)
        real(memory);
}

// A null result leaves the list passed in unchanged and still the caller's. Storing the result
// straight over the only pointer to that list would lose it.
curl_slist* curl_slist_append(curl_slist* list, const char* text)
{
    static const auto real = Real<decltype(&curl_slist_append)>("curl_slist_append");
    return real ? real(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist* list)
{
    static const auto real = Real<decltype(&curl_slist_free_all)>("curl_slist_free_all");
    if (real)
        real(list);
}

CURLU* curl_url(void)
{
    static const auto real = Real<decltype(&curl_url)>("curl_url");
    return real ? real() : nullptr;
}

void curl_url_cleanup(CURLU* url)
{
    static const auto real = Real<decltype(&curl_url_cleanup)>("curl_url_cleanup");
    if (real)
        real(url);
}

// CURLUcode has no value for a failed initialisation, so a missing library is reported as out of
// memory, and text is then left unwritten.
CURLUcode curl_url_get(CURLU* url, CURLUPart part, char** text, unsigned int flags)
{
    static const auto real = Real<decltype(&curl_url_get)>("curl_url_get");
    return real ? real(url, part, text, flags) : CURLUE_OUT_OF_MEMORY;
}

CURLUcode curl_url_set(CURLU* url, CURLUPart part, const char* text, unsigned int flags)
{
    static const auto real = Real<decltype(&curl_url_set)>("curl_url_set");
    return real ? real(url, part, text, flags) : CURLUE_OUT_OF_MEMORY;
}

curl_mime* curl_mime_init(CURL* curl)
{
    static const auto real = Real<decltype(&curl_mime_init)>("curl_mime_init");
    return real ? real(curl) : nullptr;
}

void curl_mime_free(curl_mime* mime)
{
    static const auto real = Real<decltype(&curl_mime_free)>("curl_mime_free");
    if (real)
        real(mime);
}

// The part belongs to its mime structure and is released with it by curl_mime_free.
curl_mimepart* curl_mime_addpart(curl_mime* mime)
{
    static const auto real = Real<decltype(&curl_mime_addpart)>("curl_mime_addpart");
    return real ? real(mime) : nullptr;
}

CURLcode curl_mime_name(curl_mimepart* part, const char* name)
{
    static const auto real = Real<decltype(&curl_mime_name)>("curl_mime_name");
    return real ? real(part, name) : CURLE_FAILED_INIT;
}

// libcurl copies the bytes, so the caller's buffer may go once this returns.
CURLcode curl_mime_data(curl_mimepart* part, const char* data, size_t size)
{
    static const auto real = Real<decltype(&curl_mime_data)>("curl_mime_data");
    return real ? real(part, data, size) : CURLE_FAILED_INIT;
}
}
