#pragma once
// CTokenCache: the process-wide, memory-only cache of OAuth tokens. Every source thread and the
// GUI thread may use it; one mutex guards both maps and nothing else is locked while it is held.
// A token's key is the source-type name followed directly by the account id.

#include <mutex>

#include <wx/string.h>

#include "Application/Model/Util.h"

enum AUTH_TOKEN_TYPE
{
    ACCESS_TOKEN = 0,
    REFRESH_TOKEN = 1,
};

class CTokenCache
{
public:
    CTokenCache() = delete;

    // The cached token of that kind for calendarType + id; empty when none was stored or the
    // kind is unknown.
    static wxString GetToken(AUTH_TOKEN_TYPE type, const wxString& id, const wxString& calendarType);
    // Stores the token (also an empty one) under calendarType + id, replacing an older one.
    // An unknown kind stores nothing.
    static void SetToken(AUTH_TOKEN_TYPE type, const wxString& id, const wxString& calendarType, const wxString& token);
    // Forgets every token (the user reset all settings).
    static void Clear();

private:
    static CStringMap* Map(AUTH_TOKEN_TYPE type);

    static std::mutex c_Mutex;            // guards both maps
    static CStringMap c_AccessTokens;
    static CStringMap c_RefreshTokens;
};
