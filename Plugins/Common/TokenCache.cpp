/*
 * Files each token in one of two maps and hands it back from there, with the map chosen by the
 * token's kind. Each public call holds the mutex for its whole run, so Clear is never seen half
 * done.
 */
#include "Plugins/Common/TokenCache.h"

std::mutex CTokenCache::c_Mutex;
CStringMap CTokenCache::c_AccessTokens;
CStringMap CTokenCache::c_RefreshTokens;

CStringMap* CTokenCache::Map(AUTH_TOKEN_TYPE type)
{
    switch (type)
    {
    case ACCESS_TOKEN: return &c_AccessTokens;
    case REFRESH_TOKEN: return &c_RefreshTokens;
    }
    return nullptr;
}

wxString CTokenCache::GetToken(AUTH_TOKEN_TYPE type, const wxString& id, const wxString& calendarType)
{
    std::lock_guard<std::mutex> lock(c_Mutex);
    const CStringMap* map = Map(type);
    if (!map)
        return wxString();
    // A miss must not use operator[], which would add an empty entry.
    auto it = map->find(calendarType + id);
    return it != map->end() ? it->second : wxString();
}

void CTokenCache::SetToken(AUTH_TOKEN_TYPE type, const wxString& id, const wxString& calendarType, const wxString& token)
{
    std::lock_guard<std::mutex> lock(c_Mutex);
    if (CStringMap* map = Map(type))
        (*map)[calendarType + id] = token;
}

void CTokenCache::Clear()
{
    std::lock_guard<std::mutex> lock(c_Mutex);
    c_AccessTokens.clear();
    c_RefreshTokens.clear();
}
