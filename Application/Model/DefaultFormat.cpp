#include "Application/Model/DefaultFormat.h"

#include <wx/intl.h>

const wxString& CDefaultFormat::Translated()
{
    // The language in use is told by the translations object, the locale and the locale's
    // language: a new locale can take the place of the old one in memory, but then holds
    // another language, or the same translations.
    struct CTranslated
    {
        bool known = false;
        const void* translations = nullptr;
        const void* locale = nullptr;
        int language = 0;
        wxString text;
    };
    thread_local CTranslated cached;
    const wxLocale* locale = wxGetLocale();
    const void* translations = wxTranslations::Get();
    const int language = locale ? locale->GetLanguage() : 0;
    if (!cached.known || cached.translations != translations || cached.locale != locale || cached.language != language)
    {
        cached.text = _("Default");
        cached.translations = translations;
        cached.locale = locale;
        cached.language = language;
        cached.known = true;
    }
    return cached.text;
}

bool CDefaultFormat::Is(const wxString& format)
{
    return format.empty() || format == L"Default" || format == Translated();
}
