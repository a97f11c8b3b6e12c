#pragma once
// CLanguageCatalogs: the toolkit's file loader of message catalogues, made to list a domain's
// translations from the folders of the languages in question only.
//
// For each catalogue added, wxWidgets asks its loader for every language the domain has a
// catalogue for, and its own loader then looks into every language folder under every search
// folder (about 200 under /usr/share/locale, two file checks each), even once the language is
// set, when the list decides nothing. Without a language set, only a language the user's
// environment prefers can be chosen from it (or the language of the texts in the code, which the
// toolkit adds itself). So this loader looks only into the folders whose names begin with the
// language set or a preferred one ("de", "de_AT", "de_DE.UTF-8", "de@euro" for German), in the
// toolkit's search folders in its order, with the toolkit's own test for a catalogue there. The
// catalogues themselves load as before.
#include <string>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>
#include <wx/translation.h>

class CLanguageCatalogs : public wxFileTranslationsLoader
{
public:
    // `language`: the canonical name of the language set for the translations ("de_DE"); the
    // languages the environment prefers are added to it.
    explicit CLanguageCatalogs(const wxString& language);

    // Adds a folder to search, to the toolkit's list and to this loader's (the toolkit keeps its
    // list to itself): use it in place of wxFileTranslationsLoader::AddCatalogLookupPathPrefix.
    static void AddSearchFolder(const wxString& folder);
    // The folders the toolkit searches, in its order: the added ones, then its standard ones.
    static wxArrayString SearchFolders();
    // The part of a language or folder name before its region, script, encoding or modifier,
    // in lower case: "pt" for "pt_BR.UTF-8", "sr" for "sr@latin".
    static std::string LanguagePart(const wxString& name);

    wxArrayString GetAvailableTranslations(const wxString& domain) const override;

private:
    std::vector<std::string> m_Languages;   // the language parts looked for, without repeats
};
