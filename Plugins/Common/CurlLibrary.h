#pragma once
// libcurl, loaded when the first transfer needs it rather than with the program.
//
// The program is not linked to libcurl: it defines the libcurl functions it calls
// (CurlLibrary.cpp), and each hands its call to the library's own function, which the first call
// loads. libcurl and the libraries it needs (TLS, Kerberos, LDAP, SSH and more: some 24, about
// 4 MB of resident memory) then stay out of a program that reads only local calendars. When the
// library cannot be loaded every call fails as libcurl reports a failure (a null handle,
// CURLE_FAILED_INIT), and the reason is logged once.
class CCurlLibrary
{
public:
    // The library's function of that name, loading the library on the first call (any thread);
    // null when the library or the function is not there.
    static void* Function(const char* name);
    // Whether a call has loaded the library so far.
    [[nodiscard]] static bool IsLoaded();
};
